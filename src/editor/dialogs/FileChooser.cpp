/*
 * Asks for file names with Qt's static file dialogs, which block until the user answers and return
 * an empty string on cancel.
 */
#include "editor/dialogs/FileChooser.h"

#include <QFileDialog>

namespace kv90 {

namespace {
QString Filter(FileKind kind) {
    switch (kind) {
    case FileKind::Preset:
        return "*.prs (*.prs)";
    case FileKind::Unit:
        return "*.unt (*.unt)";
    // Leaves the switch for the text filter below, which offers all files as a second choice.
    case FileKind::EqText:
        break;
    }
    return "*.txt (*.txt);;* (*)";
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
