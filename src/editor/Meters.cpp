/*
 * Turns the bytes of a reply into bar positions, LED states and the look of the input buttons,
 * finding each widget by name on every call. LevelReply handles the whole payload and hands the
 * compressor mask to CompLedReply, which also accepts a single byte by itself. Input flags end in
 * SetInputFlag, which restyles a button when its state changes. The model may be null: the
 * compressor mask is then shown unfiltered and the key shift is ignored.
 */
#include "editor/Meters.h"

#include "model/LUnitControl.h"
#include "widgets/LProgressBar.h"
#include "widgets/LRectLed.h"

#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <cstring>

namespace kv90 {

namespace {

constexpr size_t kCompMaskAt = 39;
constexpr size_t kInputFlagsAt = 40;
constexpr size_t kKeyShiftAt = 41;
// Covers the mask at 39 and the flags at 40. The key shift at 41 needs a 42nd byte, so LevelReply
// tests for it separately.
constexpr size_t kShortestReply = 41;

template <class T> T* Find(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

} // namespace

Meters::Meters(QWidget* window, std::function<void(int)> onKeyShift)
    : window_(window), onKeyShift_(std::move(onKeyShift)) {}

void Meters::ResetMeters() {
    for (const char* name :
         {"pbLevelBackupInA", "pbLevelBackupInB", "pbLevelBackupInC", "pbLevelBackupOut1",
          "pbLevelBackupOut2", "pbLevelBackupOut3", "pbLevelBackupOut4", "pbLevelOut1",
          "pbLevelOut2", "pbLevelOut3", "pbLevelOut4"})
        if (auto* bar = Find<LProgressBar>(window_, name)) bar->SetPosition(0);
    for (int i = 0; i < 4; ++i) {
        if (auto* led = Find<LRectLed>(window_, QString("ilrCompLedOut%1").arg(i + 1)))
            led->SetActive(false);
        if (onCompressorLed) onCompressorLed(3 + i, false);
    }
    // Back to "present" until a reply says otherwise; the rzbBackup buttons are not touched here.
    for (int i = 1; i <= 4; ++i)
        SetInputFlag(QString("rzbIn%1").arg(i).toLatin1().constData(), nullptr, true, false);
}

void Meters::LevelReply(std::span<const uint8_t> payload) {
    if (payload.size() < kShortestReply) return;
    const std::array<int, 7> positions = LevelPositions(payload);
    const char* inputs[] = {"InA", "InB", "InC"};
    for (int i = 0; i < 3; ++i) {
        auto* bar = Find<LProgressBar>(window_, QString("pbLevelBackup") + inputs[i]);
        if (!bar) return;
        bar->SetPosition(positions[size_t(i)]);
    }
    for (int n = 1; n <= 4; ++n) {
        auto* gain = Find<LProgressBar>(window_, QString("pbLevelOut%1").arg(n));
        auto* page = Find<LProgressBar>(window_, QString("pbLevelBackupOut%1").arg(n));
        if (!gain || !page) return;
        // Positions 0 to 2 are the inputs, so output 1 reads position 3 and output 4 reads
        // position 6.
        gain->SetPosition(positions[size_t(2 + n)]);
        page->SetPosition(positions[size_t(2 + n)]);
    }
    CompLedReply(payload[kCompMaskAt]);
    const uint8_t flags = payload[kInputFlagsAt];
    // Bit 0 is not used here: flags of 2 make rzbIn1 present and rzbIn2 absent.
    SetInputFlag("rzbIn1", "rzbBackupIn1", flags & 2, true);
    SetInputFlag("rzbIn2", "rzbBackupIn2", flags & 4, true);
    if (model_ && payload.size() > kKeyShiftAt && onKeyShift_) {
        // The display shows a key the box took from elsewhere; once the box agrees with the
        // model again it shows the model's key (a reply sent before a key change reached the
        // box would otherwise leave the old key on screen).
        const int boxKey = payload[kKeyShiftAt];
        const bool differs = boxKey != model_->image.inputs[2].keyShift;
        // With 0 in the model and 3 from the box, 3 is shown on each reply; the first 0 after that
        // is shown once, and later zeros call nothing.
        if (differs || keyShiftShown_) onKeyShift_(boxKey);
        keyShiftShown_ = differs;
    }
}

void Meters::CompLedReply(uint8_t bits) {
    for (int i = 0; i < 4; ++i) {
        // A compressor whose ratio is 0 in the model stays dark even with its bit set. Bits of 5
        // light LEDs 1 and 3, reported to the dialog as outputs 3 and 5.
        const bool active =
            (bits >> i & 1) && (!model_ || model_->image.voiceOutputs[i].compRatio != 0);
        if (auto* led = Find<LRectLed>(window_, QString("ilrCompLedOut%1").arg(i + 1)))
            led->SetActive(active);
        if (onCompressorLed) onCompressorLed(3 + i, active);
    }
}

void Meters::InputFlagsReply(uint8_t bits) {
    SetInputFlag("rzbIn1", nullptr, bits & 2, false);
    SetInputFlag("rzbIn2", nullptr, bits & 4, false);
}

void Meters::SetInputFlag(const char* page, const char* mirror, bool present, bool mirrors) {
    for (const char* name : {page, mirrors ? mirror : nullptr}) {
        if (!name) continue;
        auto* button = Find<QPushButton>(window_, name);
        if (!button) continue;
        const char* state = present ? "present" : "absent";
        // A style sheet is not applied again when a dynamic property changes, hence the unpolish
        // and polish below; an unchanged state skips that cost.
        if (button->property("signal").toString() == state) continue;
        button->setProperty("signal", state);
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

} // namespace kv90
