// The screenshot run (--screenshots DIR): link as usual, wait for the unit read, or for the end
// of a scan that found no box (demo), then write one PNG of the window per page and report.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace kv90 {

class MainWindow;

class Screenshots : public QObject {
    Q_OBJECT
  public:
    Screenshots(MainWindow& window, QString dir, int deadlineMs = 60000);

    // The file name of a page's picture: page-0-InA.png ... page-8-gain.png.
    static QString FileName(int page);

  Q_SIGNALS:
    // code 0 with the files written, or 1 with the reason.
    void Finished(int code, const QString& message);

  private:
    void TakeAll();

    MainWindow& window_;
    QString dir_;
    bool taken_ = false;
};

} // namespace kv90
