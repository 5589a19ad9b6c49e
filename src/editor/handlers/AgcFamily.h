// The subwoofer's attenuation (AGC): an up-down in half-dB steps from -60.0 dB to 0.0 dB and
// an edit that takes a typed value such as "-12.5dB".
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <optional>

class QLineEdit;
class QSpinBox;

namespace kv90 {

// The up-down position (-120..0, half dB) of a typed attenuation, or nothing when the text is
// no number. A trailing unit (dB, DB, db, Db) is dropped; a valid number is cut toward zero to
// a multiple of 0.5 dB and kept within -60.0 .. 0.0 dB.
std::optional<int> ParseAttenuation(const QString& text);

class AgcFamily : public ControlFamily {
    Q_OBJECT
  public:
    explicit AgcFamily(EditorContext& editor);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Stepped(int position);
    void Typed();
    void ShowPosition(int position);

    QSpinBox* updown_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

} // namespace kv90
