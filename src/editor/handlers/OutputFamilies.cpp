/*
 * Connects the sliders and fields of the output strips to the model. The constructor gathers the
 * widgets into three lists, and the signal handlers and refresh callbacks then work on entries of
 * those lists. A moved slider updates its fields and then the model; a refresh or a change notice
 * goes from the model to the widgets. Mixes write nothing while a refresh is running, and a delay
 * moved by hand updates the model quietly until the slider is released. Mixes have a refresh step
 * of their own because they change with the output set.
 */
#include "editor/handlers/OutputFamilies.h"

#include "editor/EditorContext.h"
#include "editor/handlers/SendOnRelease.h"
#include "editor/handlers/TypedEntry.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QLineEdit>
#include <QSlider>

namespace kv90 {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

struct DelayNames {
    DelayLine line;
    const char* slider;
    const char* time;
    const char* distance;
};
constexpr DelayNames kDelays[] = {
    {DelayLine::Out1Left, "isLDelayOut1", "cvdLDelayOut1", "cvdLMeterOut1"},
    {DelayLine::Out1Right, "isRDelayOut1", "cvdRDelayOut1", "cvdRMeterOut1"},
    {DelayLine::Out2, "isDelayOut2", "cvdDelayOut2", "cvdMeterOut2"},
    {DelayLine::Out3, "isDelayOut3", "cvdDelayOut3", "cvdMeterOut3"},
    {DelayLine::Out4Left, "isLDelayOut4", "cvdLDelayOut4", "cvdLMeterOut4"},
    {DelayLine::Out4Right, "isRDelayOut4", "cvdRDelayOut4", "cvdRMeterOut4"},
};

} // namespace

OutputFamilies::OutputFamilies(EditorContext& editor, SendOnRelease& held)
    : ControlFamily(editor), held_(held) {
    const char* mixNames[] = {"Mic", "Music", "Echo", "Rvb"};
    // Widget names are put together from a prefix, the mix and the channel suffix. With the suffix
    // Out1, mix 0 gives isMicBalOut1 for the page and isMicBalBackupOut1 for its mirror.
    for (int ch = 3; ch <= 6; ++ch) {
        const std::string s = ChannelSuffix(ch);
        for (int i = 0; i < 4; ++i) {
            const std::string m = mixNames[i];
            mixes_.push_back({ch, i, Find<QSlider>(Q("is" + m + "Bal" + s)),
                              Find<QSlider>(Q("is" + m + "BalBackup" + s)),
                              Find<QWidget>(Q("cvd" + m + "Bal" + s)),
                              Find<QWidget>(Q("cvd" + m + "BalBackup" + s))});
        }
        thresholds_.push_back({ch, Find<QSlider>(Q("isCompThreshold" + s)),
                               Find<QWidget>(Q("cvdCompThreshold" + s))});
    }
    for (const DelayNames& d : kDelays)
        delays_.push_back(
            {d.line, Find<QSlider>(d.slider), Find<QWidget>(d.time), Find<QWidget>(d.distance)});

    // The handlers below hold references to elements of these vectors. All three must therefore be
    // filled before the first connect and must not grow afterwards, or the references would
    // dangle.
    for (const Mix& mix : mixes_)
        for (QSlider* s : {mix.page, mix.mirror})
            if (s)
                connect(s, &QSlider::valueChanged, this,
                        [this, &mix](int v) { MixChanged(mix, v); });
    for (const Delay& d : delays_) {
        if (!d.slider) continue;
        connect(d.slider, &QSlider::valueChanged, this, [this, &d](int v) { DelayChanged(d, v); });
        // Runs DelayChanged once more with the slider's final value, because the changes made
        // during the hold were kept quiet.
        held_.Watch(d.slider, [this, &d] {
            if (Alive()) DelayChanged(d, d.slider->value());
        });
        // A delay is typed in milliseconds or, in the distance box, in metres.
        auto refuse = [this](const QString& typed, const QString& low, const QString& high) {
            Editor().ShowFeedback(GetTexts().Text("SID_TYPED_RANGE").arg(typed, low, high));
        };
        // The cast gives null for a missing widget and also for one that is not a line edit; such
        // a field shows the time but takes no typing.
        if (auto* time = qobject_cast<QLineEdit*>(d.time))
            new TypedEntry(d.slider, time,
                           {kDelayStepMs, {"ms"}, [](int v) { return Q(DelayText(v)); }}, refuse);
        if (auto* distance = qobject_cast<QLineEdit*>(d.distance))
            new TypedEntry(
                d.slider, distance,
                {kDistancePerDelayStepM, {"m"}, [](int v) { return Q(DistanceText(v)); }}, refuse);
    }
    for (const Threshold& t : thresholds_)
        if (t.slider)
            connect(t.slider, &QSlider::valueChanged, this,
                    [this, &t](int p) { ThresholdChanged(t, p); });

    // The mixes belong to the output set in use; the delays and compressors exist once.
    editor.Refresh().Add(RefreshFrame::kOutputs, [this] { RefreshMixes(); });
    editor.Refresh().Add(RefreshFrame::kOutputStrips, [this] { RefreshStrips(); });
}

// The slider may also have been moved by a refresh. The fields are updated in that case too, but
// the value came from the model and is not written back.
void OutputFamilies::MixChanged(const Mix& mix, int value) {
    ShowMix(mix, value);
    if (!Refreshing()) Model().SetMix(ChannelIndex(mix.channel), mix.index, value);
}

// Moving either the page slider or its mirror brings both sliders and both fields to the same
// value.
void OutputFamilies::ShowMix(const Mix& mix, int value) {
    const QString text = Q(LevelText(value));
    Show(mix.page, value);
    Show(mix.mirror, value);
    ShowValue(mix.page, mix.pageField, text);
    ShowValue(mix.mirror, mix.mirrorField, text);
}

// The fields follow each movement, held or not; only the way the model is told differs.
void OutputFamilies::DelayChanged(const Delay& delay, int value) {
    ShowDelay(delay, value);
    if (held_.Held()) {
        // The model follows the hand; the box gets the value once, on release.
        Quietly([&] { Model().SetDelay(delay.line, value); });
        return;
    }
    Model().SetDelay(delay.line, value);
}

void OutputFamilies::ShowDelay(const Delay& delay, int value) {
    const QString time = Q(DelayText(value));
    const QString distance = Q(DistanceText(value));
    ShowText(delay.time, time);
    ShowText(delay.distance, distance);
    if (delay.slider) delay.slider->setToolTip(time + "  " + distance);
}

// The model counts thresholds from 0 while the slider may start elsewhere: with a minimum of -60,
// position -45 is stored as 15. Only sliders that were found are connected, so t.slider is not
// null here.
void OutputFamilies::ThresholdChanged(const Threshold& t, int position) {
    const int stored = position - t.slider->minimum();
    ShowValue(t.slider, t.field, Q(CompThresholdText(stored)));
    if (Refreshing()) return;
    // SetComp takes the four compressor values together, so the other three are read first and
    // passed back unchanged.
    const CompValues c = Model().GetComp(ChannelIndex(t.channel));
    Model().SetComp(ChannelIndex(t.channel), c.ratio, c.attack, c.release, stored);
}

void OutputFamilies::ShowThreshold(const Threshold& t, int stored) {
    if (!t.slider) return;
    // The text follows the slider, which keeps a stored value beyond its range at its end.
    Show(t.slider, stored + t.slider->minimum());
    ShowValue(t.slider, t.field, Q(CompThresholdText(t.slider->value() - t.slider->minimum())));
}

void OutputFamilies::RefreshMixes() {
    for (const Mix& mix : mixes_)
        ShowMix(mix, Model().GetMix(ChannelIndex(mix.channel), mix.index));
}

void OutputFamilies::RefreshStrips() {
    // Time and distance are worked out from the model's value, not read back from the slider as
    // the threshold text is.
    for (const Delay& d : delays_) {
        const int v = Model().GetDelay(d.line);
        Show(d.slider, v);
        ShowDelay(d, v);
    }
    for (const Threshold& t : thresholds_)
        ShowThreshold(t, Model().GetComp(ChannelIndex(t.channel)).threshold);
}

// The key is matched differently for each family: a mix by channel and index, a delay by its line
// number in key.index, a compressor by channel alone. A compressor notice reads just the
// threshold, whichever of the four values changed.
void OutputFamilies::ParamChanged(const ParamKey& key) {
    switch (key.family) {
    case ParamFamily::Mix:
        for (const Mix& mix : mixes_)
            if (mix.channel == key.channel && mix.index == key.index)
                ShowMix(mix, Model().GetMix(ChannelIndex(mix.channel), mix.index));
        break;
    case ParamFamily::Delay:
        for (const Delay& d : delays_)
            if (ToInt(d.line) == key.index) {
                const int v = Model().GetDelay(d.line);
                Show(d.slider, v);
                ShowDelay(d, v);
            }
        break;
    case ParamFamily::Comp:
        for (const Threshold& t : thresholds_)
            if (t.channel == key.channel)
                ShowThreshold(t, Model().GetComp(ChannelIndex(t.channel)).threshold);
        break;
    default:
        break;
    }
}

} // namespace kv90
