/*
 * Waits for the link to be ready or broken, whichever comes first, then shows and saves the pages
 * one after another. Both signals lead to TakeAll, which works once, and the outcome is reported
 * through Finished.
 */
#include "editor/Screenshots.h"

#include "editor/MainWindow.h"
#include "editor/dialogs/ConnectionDialog.h"
#include "editor/params/ControlTable.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

namespace kv90 {

Screenshots::Screenshots(MainWindow& window, QString dir, int deadlineMs)
    : QObject(&window), window_(window), dir_(std::move(dir)) {
    connect(&window_.Signals(), &EditorSignals::LinkReadySignal, this, [this] {
        QTimer::singleShot(300, this, [this] { TakeAll(); }); // let the first levels arrive
    });
    // No box answered: work as the demo does and take the pictures of the unlinked window.
    connect(&window_.Signals(), &EditorSignals::LinkBrokenSignal, this, [this] {
        if (window_.Connection().ScanDialogVisible()) window_.Connection().CloseScanDialog();
        QTimer::singleShot(100, this, [this] { TakeAll(); });
    });
    // Counted from construction; it stays silent once the pictures have been started, even if they
    // failed.
    QTimer::singleShot(deadlineMs, this, [this] {
        if (!taken_) Q_EMIT Finished(1, "the box was neither read nor given up in time");
    });
}

QString Screenshots::FileName(int page) {
    const QString name =
        page == kGainPage ? "gain"
                          : QString::fromStdString(ChannelSuffix(page == kEffectPage ? 7 : page));
    return QString("page-%1-%2.png").arg(page).arg(page == kEffectPage ? "effect" : name);
}

void Screenshots::TakeAll() {
    // The flag is set before anything can fail, so a later link signal does not start a second
    // run.
    if (taken_) return;
    taken_ = true;
    if (!QDir().mkpath(dir_)) {
        Q_EMIT Finished(1, dir_ + ": cannot create the folder");
        return;
    }
    QStringList written;
    for (int page = 0; page < kPageCount; ++page) {
        window_.ShowPage(page);
        // Lets the page just shown handle its pending layout and paint events before it is
        // grabbed.
        QApplication::processEvents();
        const QString path = QDir(dir_).filePath(FileName(page));
        if (!window_.grab().save(path)) {
            Q_EMIT Finished(1, path + ": cannot write the picture");
            return;
        }
        written << path;
    }
    // Leaves the window on the gain page after a full run; a failed save returns earlier.
    window_.ShowPage(kGainPage);
    Q_EMIT Finished(0, written.join('\n'));
}

} // namespace kv90
