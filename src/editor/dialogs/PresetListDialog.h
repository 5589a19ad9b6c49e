// fmStorePreset and fmRecallPreset: the box's presets as a two-column list (number, name).
// The store list has U01..U16; the recall list F01 and then U01..U16. Choosing a row opens
// the name dialog over the list.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kv90 {

class Texts;

class PresetListDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Store, Recall };
    PresetListDialog(Mode mode, Texts& texts, QWidget* parent = nullptr);

    Mode ListMode() const { return mode_; }
    // Names of U01..U16 at 1..16 (7 characters each; an empty one shows "Default").
    void SetNames(const std::array<QString, 17>& names);
    int RowCount() const;
    // Row r counted from 1: its key ("F01", "U03") and its 7-character name.
    QString KeyAt(int row) const;
    QString NameAt(int row) const;

  Q_SIGNALS:
    void RowChosen(int row);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Mode mode_;
    Texts& texts_;
    QLabel* select_;
    QTableWidget* list_;
    QPushButton* cancel_;
};

} // namespace kv90
