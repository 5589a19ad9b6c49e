/*
 * Attaches a TypedEntry to the time and distance boxes of six output delays. Both boxes of a row
 * drive the same slider and differ in step size, accepted unit and formatter, so the slider
 * position remains the one value behind them. After construction the entries do the work; this
 * class supplies the message for a refused value.
 */
#include "editor/handlers/DelayEntries.h"

#include "editor/EditorContext.h"
#include "editor/handlers/TypedEntry.h"
#include "editor/texts/Texts.h"
#include "model/ValueScales.h"

#include <QLineEdit>
#include <QSlider>

namespace kv90 {

namespace {

// Widget names of one delay: the slider and its two boxes.
struct DelayNames {
    const char* slider;
    const char* time;
    const char* distance;
};
constexpr DelayNames kDelays[] = {
    {"isLDelayOut1", "cvdLDelayOut1", "cvdLMeterOut1"},
    {"isRDelayOut1", "cvdRDelayOut1", "cvdRMeterOut1"},
    {"isDelayOut2", "cvdDelayOut2", "cvdMeterOut2"},
    {"isDelayOut3", "cvdDelayOut3", "cvdMeterOut3"},
    {"isLDelayOut4", "cvdLDelayOut4", "cvdLMeterOut4"},
    {"isRDelayOut4", "cvdRDelayOut4", "cvdRMeterOut4"},
};

} // namespace

DelayEntries::DelayEntries(EditorContext& editor) : ControlFamily(editor) {
    auto refuse = [this](const QString& typed, const QString& low, const QString& high) {
        // The three-argument arg() fills the placeholders in one pass, so a "%1" typed by the user
        // is not expanded in turn.
        Editor().ShowFeedback(GetTexts().Text("SID_TYPED_RANGE").arg(typed, low, high));
    };
    for (const DelayNames& d : kDelays) {
        auto* slider = Find<QSlider>(d.slider);
        // A row without its slider is skipped; a missing box leaves the other one working.
        if (!slider) continue;
        if (auto* time = Find<QLineEdit>(d.time))
            new TypedEntry(slider, time,
                           {kDelayStepMs, {"ms"}, [](int v) { return QString::fromStdString(DelayText(v)); }}, refuse);
        if (auto* distance = Find<QLineEdit>(d.distance))
            new TypedEntry(
                slider, distance,
                {kDistancePerDelayStepM, {"m"}, [](int v) { return QString::fromStdString(DistanceText(v)); }}, refuse);
    }
}

} // namespace kv90
