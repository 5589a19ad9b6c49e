/*
 * Keeps an up-down and a text field showing one attenuation, which the model holds as a positive
 * count of half dB while the up-down runs negative. Steps and typed text both end in SetAgc
 * followed by ShowPosition, which writes both controls. Refreshes and model notifications enter at
 * ShowPosition and so write nothing back.
 */
#include "editor/handlers/AgcFamily.h"

#include "editor/EditorContext.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace kv90 {

namespace {

// The box's own editors take at most five typed characters ("-12.5").
constexpr int kMaxTyped = 5;

} // namespace

// Works on the text first and converts afterwards: "-12.5dB" gives -25, "-12.7" is trimmed and
// truncated to -25, and "-12.3" loses its fraction and gives -24.
std::optional<int> ParseAttenuation(const QString& text) {
    QString s = text;
    for (const char* unit : {"dB", "DB", "db", "Db"})
        if (s.contains(QLatin1String(unit))) s.chop(2);
    if (s.isEmpty() || s == "-" || s == ".") return std::nullopt;
    for (const QChar c : s)
        if (!QString("0123456789.-").contains(c)) return std::nullopt;
    if (s.count('.') > 1 || s.count('-') > 1) return std::nullopt;
    const qsizetype point = s.indexOf('.');
    if (point >= 0) {
        if (point + 1 >= s.size()) return std::nullopt; // nothing after the point
        const char16_t d = s[point + 1].unicode();
        if (d > u'5')
            s.truncate(point + 2);
        else if (d < u'5')
            s.truncate(point); // the whole part alone
    }
    // A sign or nothing before a cut-off point is zero ("-.3" is -0.3, cut to 0).
    if (s.isEmpty() || s == "-") s = "0";
    bool ok = false;
    double dB = s.toDouble(&ok);
    if (!ok) return std::nullopt; // a sign in the middle ("5-")
    // A positive entry becomes 0 and anything below -60 becomes -120 half-dB steps.
    dB = std::clamp(dB, -60.0, 0.0);
    return int(std::trunc(dB * 2));
}

AgcFamily::AgcFamily(EditorContext& editor) : ControlFamily(editor) {
    updown_ = Find<QSpinBox>("udOut3Agc");
    edit_ = Find<QLineEdit>("edOut3Agc");
    if (updown_) connect(updown_, &QSpinBox::valueChanged, this, [this](int n) { Stepped(n); });
    if (edit_) edit_->installEventFilter(this);
    editor.Refresh().Add(RefreshFrame::kOutputStrips, [this] { Refresh(); });
}

// Position -25 is stored as 25, that is 12.5 dB of attenuation.
void AgcFamily::Stepped(int position) {
    position = std::clamp(position, updown_->minimum(), updown_->maximum());
    Model().SetAgc(-position);
    ShowPosition(position);
}

// Text that cannot be parsed leaves the model alone and is replaced by the up-down's current
// value.
void AgcFamily::Typed() {
    const std::optional<int> position = ParseAttenuation(edit_->text());
    if (!position) {
        ShowPosition(updown_ ? updown_->value() : 0);
        edit_->end(false);
        return;
    }
    Model().SetAgc(-*position);
    ShowPosition(*position);
}

void AgcFamily::ShowPosition(int position) {
    if (updown_) {
        // Without the block, setValue would call Stepped and write the model again.
        const QSignalBlocker block(updown_);
        updown_->setValue(position);
    }
    if (edit_) edit_->setText(QString::fromStdString(AgcText(-position)));
}

bool AgcFamily::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || !Alive()) return false;
    // Leaving the field enters its text as Return does. The event is passed on, because the line
    // edit has its own work to do on losing focus.
    if (event->type() == QEvent::FocusOut) {
        Typed();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Typed();
        // Return is consumed here, so it does not travel on to the window.
        return true;
    }
    // At most five characters typed: what would make the text longer is refused.
    const QString typed = key->text();
    if (!typed.isEmpty() && typed[0].isPrint()) {
        // Selected characters are about to be replaced and do not count: with "-12.5" fully
        // selected, typing "3" gives 5 - 5 + 1 = 1. Backspace and similar keys carry no printable
        // text and skip this test.
        const qsizetype after = edit_->text().size() - edit_->selectedText().size() + typed.size();
        if (after > kMaxTyped) return true;
    }
    return false;
}

void AgcFamily::Refresh() {
    ShowPosition(-int(Model().image.voiceOutputs[2].agc));
}

void AgcFamily::ParamChanged(const ParamKey& key) {
    if (key.family == ParamFamily::Agc) ShowPosition(-int(Model().image.voiceOutputs[2].agc));
}

} // namespace kv90
