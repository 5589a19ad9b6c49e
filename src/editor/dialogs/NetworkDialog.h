// fmNetworkSetup (the address the editor links to) and fmChangeIp (a new address for the
// box's network module): four octet edits in one group and OK. An address with an empty
// octet, or one above 255, is refused and changes nothing.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv90 {

class Texts;

class NetworkDialog : public QDialog {
    Q_OBJECT
  public:
    NetworkDialog(const QString& name, std::string captionKey, Texts& texts,
                  QWidget* parent = nullptr);

    // Before showing: the address shown, whether its edits and the group can be used (edits
    // that cannot are silver).
    void Prepare(uint32_t ip, bool editsEnabled, bool groupEnabled);
    // Shows `ip` in the edits.
    void SetOctets(uint32_t ip);
    // The address of the four edits, if each holds 0..255.
    std::optional<uint32_t> Address() const;

  Q_SIGNALS:
    void AddressChosen(uint32_t ip);
    void AddressRefused();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Ok();

    std::string captionKey_;
    Texts& texts_;
    QGroupBox* group_;
    QLabel* title_;
    std::array<QLineEdit*, 4> edits_{};
    QRadioButton* manual_;
    QRadioButton* automatic_;
    QPushButton* ok_;
    uint32_t shown_ = 0;
};

} // namespace kv90
