// fmNetwork: the connection dialog. It shows the scan's candidates one by one and offers a new
// scan (btnOK) or work without a box (btnExit) once the scan has ended.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kv90 {

class Texts;

class ConnectionDialog : public QDialog, public ConnectionView {
    Q_OBJECT
  public:
    ConnectionDialog(Texts& texts, QWidget* parent = nullptr);

    // What the two buttons do (the link manager's RescanClick and DemoClick).
    void SetActions(std::function<void()> rescan, std::function<void()> demo);

    // --- ConnectionView ---
    void ShowScanDialog() override;
    void CloseScanDialog() override;
    bool ScanDialogVisible() const override;
    void SetScanText(const std::string& text) override;
    void SetScanCounter(const std::string& text) override;
    void SetScanProgress(int max, int position) override;
    void SetScanButtonsEnabled(bool enabled) override;

    QString ScanText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Escape and the close box work as "Demo" once the scan has ended

  private:
    Texts& texts_;
    QLabel* scan_;
    QLabel* deviceId_;
    QProgressBar* progress_;
    QComboBox* ports_;
    QPushButton* rescan_;
    QPushButton* demo_;
    std::function<void()> onRescan_, onDemo_;
};

} // namespace kv90
