/*
 * Builds the framed plot groups: one for a single channel, one for the two effects and one for the
 * gain page. Small helpers create the titles, power buttons and plots, giving them the object
 * names and tags by which other code can find and tell them apart. Each builder puts a header row
 * over its plots in a grid and lets the plots take the spare space. Through floatSlot the caller
 * receives an empty layout in the channel group's header, or null from the other two builders.
 */
#include "editor/pages/PlotGroups.h"

#include "editor/pages/LevelMeter.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv90 {

namespace {

// Indexed by channel number: 0 to 2 are the inputs, 3 to 6 the outputs, 7 the echo and 8 the
// reverb. The order must not change.
const char* const kChannelTitles[] = {"SID_PANEL_MICA", "SID_PANEL_MICB",   "SID_PANEL_MUSIC",
                                      "SID_PANEL_MAIN", "SID_PANEL_CENTER", "SID_PANEL_SUBWOOF",
                                      "SID_PANEL_AUX",  "SID_ECHO",         "SID_RVB"};

QString ObjectName(const std::string& prefix, const std::string& suffix) {
    return QString::fromStdString(prefix + suffix);
}

QLabel* Title(const QString& name, Texts& texts, const char* key) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setProperty("plotTitle", true);
    texts.Bind(l, key);
    return l;
}

// The tag tells the receiver of a click which channel or curve the button stands for. A momentary
// button is used for the reset, which is an action and not a state.
LPowerButton* Power(const QString& name, Texts& texts, const char* key, int tag,
                    bool momentary = false) {
    auto* b = new LPowerButton;
    b->setObjectName(name);
    b->setProperty("tag", tag);
    b->SetMomentary(momentary);
    texts.Bind(b, key);
    return b;
}

// The plot has no parent yet; it gets one when the caller's layout is installed on the group. The
// minimum size set here is a default that a caller may lower afterwards.
LMyFFTDraw* ChannelPlot(const QString& name, int tag) {
    auto* draw = new LMyFFTDraw;
    draw->setObjectName(name);
    draw->setProperty("tag", tag);
    draw->ApplyChannelPlotSettings();
    draw->setMinimumSize(300, 140);
    draw->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    draw->setMouseTracking(true);
    return draw;
}

// Title, key help, and the EQ buttons of one channel over its plot.
QHBoxLayout* PlotHeader(int channel, Texts& texts, bool bypass) {
    const std::string s = ChannelSuffix(channel);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(Title(ObjectName("lbFftChannel", s), texts, kChannelTitles[channel]));
    auto* help = new QLabel;
    help->setObjectName(ObjectName("lbFftParam", s));
    help->setProperty("keyHelp", true);
    // Channels 7 and 8 are the effects, which have a key help text of their own.
    texts.Bind(help, channel >= 7 ? "SID_EFFECT_PARAM" : "SID_PARAM");
    help->setVisible(false); // shown once a band is selected
    row->addWidget(help);
    // Pushes what follows to the right edge. Together with the title and the help it fills places
    // 0 to 2 of the row, and BuildChannelPlotGroup counts on that.
    row->addStretch(1);
    if (bypass) row->addWidget(Power(ObjectName("vrbEqBypass", s), texts, "SID_BYPASS_EQ", channel));
    row->addWidget(Power(ObjectName("vrbEqReset", s), texts, "SID_RESET_EQ", channel, true));
    row->addWidget(Power(ObjectName("vrbEqShowAll", s), texts, "SID_SHOW_ALL_EQ", channel));
    return row;
}

QFrame* Group(const QString& name) {
    auto* g = new QFrame;
    g->setObjectName(name);
    g->setProperty("plotGroup", true);
    return g;
}

} // namespace

// The address in floatSlot is written without a check, so it must not be null. The layout handed
// back belongs to the header row, and the caller only adds widgets to it.
QFrame* BuildChannelPlotGroup(int channel, Texts& texts, QHBoxLayout** floatSlot) {
    const std::string s = ChannelSuffix(channel);
    QFrame* g = Group(ObjectName("rzgFft", s));
    auto* grid = new QGridLayout(g);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    QHBoxLayout* header = PlotHeader(channel, texts, true);
    auto* slot = new QHBoxLayout;
    slot->setSpacing(4);
    // Place 3 comes right after the title, the help and the stretch, so floated widgets stand to
    // the left of the bypass button. An item added earlier in PlotHeader would shift this number.
    header->insertLayout(3, slot);
    *floatSlot = slot;
    grid->addLayout(header, 0, 0);
    grid->addWidget(ChannelPlot(ObjectName("fftDraw", s), channel), 1, 0);
    grid->addWidget(new LevelMeter(ObjectName("pbLevelBackup", s), QString::fromStdString(s), true), 1,
                    1);
    // Only the plot's column stretches; the level meter beside it keeps its fixed width.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    return g;
}

QFrame* BuildEffectPlotGroup(Texts& texts, QHBoxLayout** floatSlot) {
    QFrame* g = Group("rzgFftOut5");
    auto* grid = new QGridLayout(g);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int k = 0; k < 2; ++k) {
        // Column 0 is channel 7, the echo, and column 1 channel 8, the reverb. Their headers come
        // without the bypass button.
        const int channel = 7 + k;
        grid->addLayout(PlotHeader(channel, texts, false), 0, k);
        grid->addWidget(ChannelPlot(ObjectName("fftDraw", ChannelSuffix(channel)), channel), 1, k);
        grid->setColumnStretch(k, 1);
    }
    grid->setRowStretch(1, 1);
    *floatSlot = nullptr;
    return g;
}

QFrame* BuildGainPlotGroup(Texts& texts, QHBoxLayout** floatSlot) {
    QFrame* g = Group("rzgFftGain");
    auto* grid = new QGridLayout(g);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    struct Small {
        const char* plot;
        const char* title;
        const char* titleKey;
        const char* toggleA;
        const char* keyA;
        const char* toggleB;
        const char* keyB;
    };
    // The rows are in the order of the columns, from left to right. The toggles come in pairs:
    // only toggleA is tested below, so a row that sets it must also fill keyA, toggleB and keyB.
    const Small plots[] = {
        {"fftGainInC", "lbFftGainInC", "SID_PANEL_MUSIC", nullptr, nullptr, nullptr, nullptr},
        {"fftGainInA", "lbFftGainInA", "SID_PANEL_MIC", "vrbFftGainMicA", "SID_VOL_MICA",
         "vrbFftGainMicB", "SID_VOL_MICB"},
        {"fftGainOut5", "lbFftGainOut5", "SID_PANEL_EFFECT", "vrbFftGainEcho", "SID_ECHO_CURVE",
         "vrbFftGainReverb", "SID_RVB_CURVE"},
    };
    for (int k = 0; k < 3; ++k) {
        const Small& p = plots[k];
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        header->addWidget(Title(p.title, texts, p.titleKey));
        header->addStretch(1);
        if (p.toggleA) {
            // The tags 0 and 1 number the two curves within one plot; here they are not channel
            // numbers.
            header->addWidget(Power(p.toggleA, texts, p.keyA, 0));
            header->addWidget(Power(p.toggleB, texts, p.keyB, 1));
        }
        grid->addLayout(header, 0, k);
        // All three plots carry tag 0, so only the object name distinguishes them.
        LMyFFTDraw* draw = ChannelPlot(p.plot, 0);
        // Has to follow ChannelPlot, which sets 300 by 140; three plots side by side need to
        // shrink further.
        draw->setMinimumSize(200, 120);
        grid->addWidget(draw, 1, k);
        grid->setColumnStretch(k, 1);
    }
    grid->setRowStretch(1, 1);
    *floatSlot = nullptr;
    return g;
}

} // namespace kv90
