// fmEqImport: the preview of a filter list before it goes to a channel. The requested curve
// (the file's exact values) and the curve the box will run (the snapped values) on one plot,
// and the import's report per filter. Apply hands the import on; Cancel changes nothing.
#pragma once

#include "eqfile/EqImport.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kv90 {

class LMyFFTDraw;
class Texts;

class EqImportDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EqImportDialog(Texts& texts, QWidget* parent = nullptr);

    // Shows `import` of the file `source` for the channel captioned `channel`; `report` is the
    // import's report text. `apply` runs when the user applies it.
    void Preview(const EqImport& import, const QString& channel, const QString& source,
                 const QString& report, std::function<void()> apply);

    LMyFFTDraw* Plot() const { return plot_; }
    QPlainTextEdit* Report() const { return report_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Texts& texts_;
    QLabel* heading_;
    LMyFFTDraw* plot_;
    QLabel* requested_;
    QLabel* snapped_;
    QPlainTextEdit* report_;
    QPushButton* apply_;
    QPushButton* cancel_;
    std::function<void()> onApply_;
};

} // namespace kv90
