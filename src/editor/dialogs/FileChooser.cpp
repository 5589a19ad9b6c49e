#include "editor/dialogs/FileChooser.h"

#include <QFileDialog>

namespace kv90 {

namespace {
QString Filter(FileKind kind) {
    return kind == FileKind::Preset ? "*.prs (*.prs)" : "*.unt (*.unt)";
}
} // namespace

QString DialogFileChooser::OpenFileName(QWidget* parent, FileKind kind) {
    return QFileDialog::getOpenFileName(parent, {}, {}, Filter(kind));
}

QString DialogFileChooser::SaveFileName(QWidget* parent, FileKind kind) {
    return QFileDialog::getSaveFileName(parent, {}, {}, Filter(kind), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace kv90
