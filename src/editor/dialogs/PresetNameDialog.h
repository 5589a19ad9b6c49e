// fmStoreName: the name of the preset chosen in the store or recall list. In store mode the
// name can be edited (at most 7 characters); in recall mode it is only shown.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv90 {

class Texts;

class PresetNameDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PresetNameDialog(Texts& texts, QWidget* parent = nullptr);

    // `index` is the chosen row counted from 0; `title` the "U03 : " key of the row.
    void Prepare(int index, bool storeMode, const QString& title, const QString& name);
    int PresetIndex() const { return presetIndex_; }
    bool StoreMode() const { return storeMode_; }

  Q_SIGNALS:
    // OK: the name padded with blanks to 7 characters.
    void Confirmed(int presetIndex, bool storeMode, const QString& name);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Ok();

    Texts& texts_;
    QLabel* title_;
    QLabel* caption_;
    QLineEdit* name_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int presetIndex_ = 0;
    bool storeMode_ = true;
};

} // namespace kv90
