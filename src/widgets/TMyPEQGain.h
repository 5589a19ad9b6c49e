// The band editor: one row per equaliser band with frequency, Q and gain cells, a type list
// and a bypass button. Values are kept as integer positions on the box's scales so that what
// the cells show is always exactly what the box can hold.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv90 {

class TMyPEQGain : public QGroupBox {
    Q_OBJECT
  public:
    explicit TMyPEQGain(QWidget* parent = nullptr);
    ~TMyPEQGain() override;

    // --- reading (rows outside the editor read as 0) ---
    double GetFreqValue(int index) const;
    double GetGainValue(int index) const;
    double GetQValue(int index) const;
    int GetTypeValue(int index) const;
    int GetBypassValue(int index) const;
    int GetNowIndex() const { return nowIndex_; }
    int GetPreviousIndex() const { return previousIndex_; }
    int GetChannelNumber() const { return channelNumber_; }
    // Stored positions: frequency index - 170, Q index, gain steps.
    int FreqPosition(int index) const;
    int QPosition(int index) const;
    int GainPosition(int index) const;

    // --- writing: store, refresh the cell, then Change (rows outside are ignored) ---
    void SetFreqValue(int index, double hertz);
    void SetGainValue(int index, double dB);
    void SetQValue(int index, double qPosition);
    void SetTypeValue(int index, int type);
    void SetBypassValue(int index, int flag);
    void SetEqParamValue(int index, double hertz, double qPosition, double dB, int type,
                         int bypass);
    void SetNowIndex(int index);
    // SetNowIndex(index) then SetNowIndex(-1): the row is current with no row highlighted,
    // without highlighting it in between.
    void ParkNowIndex(int index);
    void SetColor(int index, uint32_t colour);
    void SetEqTypeString(const QString& text, int i);
    // The six column titles (band, frequency, Q, gain, type, bypass) shown over the rows
    // while the title is visible.
    void SetHeaderTexts(const QStringList& texts);
    void SetBypassString(const QString& text);
    void ChangeLanguage();

    // --- properties ---
    void SetChannelNumber(int n);
    void SetUpdownVisable(bool on);
    void SetTitleVisable(bool on);
    void SetTopBottomSpace(int pixels);
    void SetLabelColor(uint32_t c);
    void SetEditBackColor(uint32_t c);
    void SetBypassBackColor(uint32_t c);
    uint32_t BypassBackColor() const { return bypassBackColor_; }

    // For tests and the gallery: a row's children and colours.
    QLineEdit* FreqCell(int row) const;
    QLineEdit* QCell(int row) const;
    QLineEdit* GainCell(int row) const;
    QComboBox* TypeBox(int row) const;
    QPushButton* BypassButton(int row) const;
    uint32_t BypassButtonColor(int row) const;
    uint32_t CellFontColor(int row) const;
    // Where a row's band number sits; other controls of the row (a band button) can cover it.
    QRect NumberRect(int row) const;

    QSize minimumSizeHint() const override;
    // --- the rows as a table, for assistive technology ---
    static constexpr int kColumns = 6; // band, frequency, Q, gain, type, bypass
    // The control in a cell; column 0 is the row's number.
    QWidget* CellWidget(int row, int column) const;
    // Where `w` stands in the table; false when it is no cell.
    bool CellOf(const QWidget* w, int* row, int* column) const;
    QString ColumnTitle(int column) const;

    static constexpr uint32_t kBypassedColour = 0x8080FF;
    static constexpr uint32_t kCurrentColour = 0x00B000;

  Q_SIGNALS:
    void OnChange(QObject* sender);
    // The rows were placed anew (size or row count changed).
    void LaidOut();
    // The keyboard entered a row (Tab into one of its controls).
    void RowEntered(int row);
    void OnEditMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                         int x, int y);
    // The wheel turned over a type box (sender); the box itself does not change.
    void OnPeqTypeMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int wheelDelta,
                             QPoint mousePos, bool* handled);

  protected:
    struct Traits {
        int maxRows;
        QStringList typeTexts;
        int gainStepsPerDb;   // 10, or 2 in the high/low-pass editor
        bool singleArguments; // setters take float values
    };
    TMyPEQGain(QWidget* parent, Traits traits);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Row;
    enum class Cell { Freq, Q, Gain };

    bool ValidRow(int index) const { return index >= 0 && index < int(rows_.size()); }
    // Row r with its controls, made on first use.
    Row& Built(int r) const;
    double Arg(double v) const;
    void Change();
    void BeginUserAction(int row);
    void CommitCell(int row, Cell cell);
    void RefreshCell(int row, Cell cell);
    void ShowGain(int row, double dB);
    void PaintBypass(int row);
    void PaintRowFont(int row, uint32_t colour);
    void Layout();
    std::array<int, 5> ColumnNeeds() const;
    void FillTypeBox(QComboBox* box, int select);

    Traits traits_;
    std::vector<Row*> rows_;
    std::vector<QLabel*> headers_;
    int channelNumber_ = 0;
    bool updownVisable_ = false;
    bool titleVisable_ = false;
    int topBottomSpace_ = 15;
    uint32_t labelColor_ = 0;
    uint32_t editBackColor_ = 0xFFFFFF;
    uint32_t bypassBackColor_ = 0xFFFFFF;
    uint32_t normalFontColor_ = 0;
    bool haveNormalFont_ = false;
    QString bypassText_;
    int nowIndex_ = 0;
    int previousIndex_ = 0;
    QSize laidOut_;
    static constexpr int kNumberLeft = 8, kFirstCellLeft = 34, kColumnGap = 6, kRightMargin = 2;
};

} // namespace kv90
