// A power button: a toggle with a small lamp that shows its Active state, for switches that
// stand out from ordinary buttons (EQ reset, bypass, output mode, mic routing).
//
// Setting the state from code (SetActive) emits no click, so handlers run only for the user.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kv90 {

class LPowerButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit LPowerButton(QWidget* parent = nullptr);

    bool Active() const { return isChecked(); }
    void SetActive(bool on) { setChecked(on); }
    // The lamp's colour when active.
    void SetLampColour(const QColor& c);
    // A button that keeps no state (EQ reset) shows its lamp only while pressed.
    void SetMomentary(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QColor lamp_{0x39, 0xd3, 0x53};
    bool hover_ = false;
};

} // namespace kv90
