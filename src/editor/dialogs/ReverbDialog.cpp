/*
 * Builds the reverb parameter panel from constant tables and writes each change straight to the
 * model's DSP words. BuildGroup turns a table row into sliders whose moves go through
 * SliderChanged, while switches go through SwitchClicked. A Hall button loads seven diffusion
 * delays at once in ApplyHall, with loading_ keeping the sliders from sending the same values a
 * second time. The controls start from the design values in the tables, not from the model, and
 * building or showing the panel writes nothing. Fields and captions are found again by object
 * name, so the names made by ControlName have to stay consistent.
 */
#include "editor/dialogs/ReverbDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <array>

namespace kv90 {

// One row of like sliders: isX0..isX<n-1> with their fields cvdX0.. and captions.
struct ReverbDialog::Group {
    const char* prefix;
    int count;
    // Address of slider k, for k from 0 to count - 1. It is a function because the diffusion
    // addresses are not one continuous run.
    uint32_t (*address)(int k);
    // Groups with fewer than seven sliders leave the remaining entries of these arrays zero or
    // null; BuildGroup stops at count and does not read them.
    std::array<int, 7> max;
    int page;
    std::array<int, 7> design;
    bool gain; // percent sent in thousandths, else a sample count sent as it is
    std::array<const char*, 7> captions;
    bool waitsForHall; // sends nothing while a Hall preset moves it
};

// A toggle writing 0 or 1; a polarity switch shows its state in the current language.
struct ReverbDialog::Switch {
    const char* name;
    const char* caption; // fixed caption, or the word before the polarity text
    // Also sets the sense of the written value: with true a pressed button writes 1, with false it
    // writes 0.
    bool polarity;
    bool designDown;
    uint32_t address;
};

namespace {

using Group = ReverbDialog::Group;

// Diffusion addresses skip a hole after the fourth section.
uint32_t DiffusionDelay(int k) {
    // Delays 0 to 3 are at 730342 to 730345, and delays 4 to 6 at 730354 to 730356.
    return k < 4 ? 730342u + uint32_t(k) : 730350u + uint32_t(k);
}
uint32_t DiffusionGain(int k) {
    // Gains 0 to 3 are at 730338 to 730341, and gains 4 to 6 at 730350 to 730352, each four below
    // the delay of the same section.
    return k < 4 ? 730338u + uint32_t(k) : 730346u + uint32_t(k);
}

constexpr int kTap = 7182;
constexpr int kShortTap = 4283;

const std::vector<Group>& Groups() {
    // The constructor picks groups by index, and BuildGroup recognises the diffusion delays as
    // entry 0, so the order matters. The vector is static because the slider connections keep
    // references to its elements.
    static const std::vector<Group> kGroups = {
        {"Delay",
         7,
         DiffusionDelay,
         {2400, 2400, 2400, 2400, 2400, 2400, 2400},
         20,
         {998, 662, 443, 303, 183, 96, 38},
         false,
         {"ApDly0", "ApDly1", "ApDly2", "ApDly3", "ApDly4", "ApDly5", "ApDly6"},
         true},
        {"Gain",
         7,
         DiffusionGain,
         {100, 100, 100, 100, 100, 100, 100},
         5,
         {22, 73, 78, 85, 85, 85, 85},
         true,
         {"Gain0", "Gain1", "Gain2", "Gain3", "Gain4", "Gain5", "Gain6"},
         false},
        {"ApDelay",
         4,
         [](int k) { return 730366u + uint32_t(k); },
         {4283, 4283, 4283, 4283},
         20,
         {1083, 2903, 1464, 4283},
         false,
         {"ApDly0", "ApDly1", "ApDly2", "ApDly3"},
         false},
        {"ApGain",
         4,
         [](int k) { return 730362u + uint32_t(k); },
         {100, 100, 100, 100},
         5,
         {70, 50, 70, 50},
         true,
         {"Gain0", "Gain1", "Gain2", "Gain3"},
         false},
        {"TankDelay",
         4,
         [](int k) { return 730374u + uint32_t(k); },
         {kTap, kTap, kTap, kTap},
         20,
         {1083, 5999, 6801, 5101},
         false,
         {"Delay0", "Delay1", "Delay2", "Delay3"},
         false},
        {"LeftOutDelay",
         7,
         [](int k) { return 730384u + uint32_t(k); },
         {kTap, kTap, kShortTap, kTap, kTap, kShortTap, kTap},
         20,
         {3861, 4796, 3085, 3219, 3209, 301, 1719},
         false,
         {"Dly0-D3", "Dly1-D3", "Dly2-A4", "Dly3-D4", "Dly4-D1", "Dly5-A2", "Dly6-D2"},
         false},
        {"RightOutDelay",
         7,
         [](int k) { return 730394u + uint32_t(k); },
         {kTap, kTap, kShortTap, kTap, kTap, kShortTap, kTap},
         20,
         {5085, 5269, 1980, 4311, 3404, 540, 195},
         false,
         {"Dly0-D1", "Dly1-D1", "Dly2-A2", "Dly3-D2", "Dly4-D3", "Dly5-A4", "Dly6-D4"},
         false},
    };
    return kGroups;
}

// A count of 1 drops the digit from the control names and the padding from the field text. The
// caption is empty here because showEvent supplies it in the current language.
const Group kEarlyReflect = {
    "RvbEarlyReflectGain", 1, [](int) { return 730595u; }, {100}, 10, {80}, true, {""}, false};

const std::vector<ReverbDialog::Switch>& Switches() {
    // Static for the same reason as the groups: each button's click handler refers to its entry
    // for as long as the dialog lives.
    static const std::vector<ReverbDialog::Switch> kSwitches = {
        {"rzbEchoInv", "Echo", true, false, 729557},
        {"rzbRvbInv", "Rvb", true, false, 729558},
        {"rzbExciterInv", "Exciter反向", false, true, 730216},
        {"rzbEchoAfterExciter", "Echo取Exciter後", false, true, 729569},
        {"rzbReverbAfterExciter", "Reverb取Exciter後", false, true, 729570},
        {"rzbBbeInv", "BBE反向", false, true, 730149},
    };
    return kSwitches;
}

// One row per Hall button, A to C, and one column per diffusion delay. Every value lies below the
// slider maximum of 2400, so no slider cuts it off.
constexpr std::array<std::array<int, 7>, 3> kHalls = {{
    {794, 649, 529, 437, 333, 236, 141},
    {1182, 989, 813, 612, 411, 286, 176},
    {1558, 1274, 1057, 879, 557, 387, 286},
}};

// isDelay3, cvdDelay3, lbDelay3; the early reflection has no digit.
QString ControlName(const char* kind, const Group& g, int k) {
    return QString::fromLatin1(kind) + QString::fromLatin1(g.prefix) +
           (g.count == 1 ? QString() : QString::number(k));
}

QString FieldText(const Group& g, int position) {
    if (g.count == 1) return QString("%1%").arg(position);
    // The number is right-aligned in four places: a gain of 85 reads "  85%", and a delay of 998
    // reads " 998" with no unit.
    return QString("%1%2").arg(position, 4).arg(g.gain ? "%" : "");
}

} // namespace

ReverbDialog::ReverbDialog(LUnitControl& model, Texts& texts, QWidget* parent)
    : QDialog(parent), model_(model), texts_(texts) {
    setObjectName("fmRvb");
    setWindowTitle(QString::fromUtf8("混響參數設定"));
    const auto& g = Groups();
    auto titled = [](const char* title, std::initializer_list<QWidget*> parts) {
        auto* box = new QGroupBox(title);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(0);
        for (QWidget* w : parts)
            row->addWidget(w);
        return box;
    };
    auto* diffusion = titled("Diffusion", {BuildGroup(g[0]), BuildGroup(g[1])});
    auto* tank = titled("Tank", {BuildGroup(g[2]), BuildGroup(g[3]), BuildGroup(g[4])});
    auto* left = titled("Left Output Delay", {BuildGroup(g[5])});
    auto* right = titled("Right Output Delay", {BuildGroup(g[6])});
    auto* early = titled("", {BuildGroup(kEarlyReflect)});

    auto* switches = new QVBoxLayout;
    switches->setSpacing(6);
    for (const Switch& sw : Switches()) {
        auto* b = MakeButton(sw.name, QString::fromUtf8(sw.caption), true);
        b->setChecked(sw.designDown);
        // The capture refers to the table entry itself, not to the loop variable, so it stays
        // valid after the loop.
        connect(b, &QPushButton::clicked, this, [this, &sw, b] { SwitchClicked(sw, b); });
        switches->addWidget(b);
    }
    switches->addSpacing(10);
    halls_ = new QButtonGroup(this);
    halls_->setObjectName("grpHall");
    const char* hallNames[] = {"rzbHallA", "rzbHallB", "rzbHallC"};
    for (int h = 0; h < 3; ++h) {
        auto* b = MakeButton(hallNames[h], QString("Hall %1").arg(QChar('A' + h)), true);
        // The id is the row of kHalls that ApplyHall loads.
        halls_->addButton(b, h);
        switches->addWidget(b);
    }
    halls_->button(2)->setChecked(true);
    connect(halls_, &QButtonGroup::idClicked, this, &ReverbDialog::ApplyHall);
    switches->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    grid->addWidget(diffusion, 0, 0, 1, 2);
    grid->addWidget(tank, 1, 0);
    grid->addWidget(early, 1, 1);
    auto* taps = new QHBoxLayout;
    taps->addWidget(left);
    taps->addWidget(right);
    grid->addLayout(taps, 2, 0, 1, 2);
    grid->addLayout(switches, 0, 2, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(grid);
}

QWidget* ReverbDialog::BuildGroup(const Group& group) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int k = 0; k < group.count; ++k) {
        auto* slider = MakeSlider(ControlName("is", group, k), 0, group.max[size_t(k)], group.page,
                                  group.design[size_t(k)]);
        auto* field = MakeValueBox(ControlName("cvd", group, k), 52);
        auto* caption =
            MakeLabel(ControlName("lb", group, k), QString::fromUtf8(group.captions[size_t(k)]));
        // Set by hand because the connection is made only afterwards; the starting value therefore
        // reaches the field without being written to the model.
        field->setText(FieldText(group, slider->value()));
        connect(slider, &QSlider::valueChanged, this,
                [this, &group, k](int position) { SliderChanged(group, k, position); });
        // Collected in order of k, so position k in the list matches column k of kHalls and
        // DiffusionDelay(k).
        if (&group == &Groups()[0]) diffusionDelays_.push_back(slider);
        row->addWidget(SliderColumn(caption, slider, field, 110));
    }
    return holder;
}

void ReverbDialog::showEvent(QShowEvent* event) {
    // Captions that depend on the language are renewed at each showing; the others keep the fixed
    // text from the tables.
    if (auto* l = findChild<QLabel*>("lbRvbEarlyReflectGain"))
        l->setText(texts_.Text("SID_BBE_HI_GAIN"));
    for (const Switch& sw : Switches())
        if (auto* b = findChild<QPushButton*>(sw.name); b && sw.polarity)
            ShowPolarityCaption(sw, b);
    QDialog::showEvent(event);
}

// The field follows every move, even while a Hall preset is loading; only the write is held back
// then.
void ReverbDialog::SliderChanged(const Group& group, int k, int position) {
    if (auto* field = findChild<QLineEdit*>(ControlName("cvd", group, k)))
        field->setText(FieldText(group, position));
    if (group.waitsForHall && loading_) return;
    // Gains go out in thousandths, so a slider at 85 percent writes 850. Delays are written as the
    // slider position itself.
    if (group.gain)
        model_.WriteDspThousandths(group.address(k), unsigned(position) * 10, false);
    else
        model_.WriteDspWord(group.address(k), uint32_t(position), false);
}

// The caption depends on the button's state, so it has to be renewed after each click as well as
// at each showing.
void ReverbDialog::ShowPolarityCaption(const Switch& sw, QPushButton* button) {
    button->setText(QString::fromUtf8(sw.caption) +
                    texts_.Text(button->isChecked() ? "SID_MIC_INV_ON" : "SID_MIC_INV_OFF"));
}

void ReverbDialog::SwitchClicked(const Switch& sw, QPushButton* button) {
    // Qt has already toggled the button when clicked arrives, so this is the new state.
    const bool down = button->isChecked();
    if (sw.polarity) ShowPolarityCaption(sw, button);
    // The polarity switches write their state; the others its inverse.
    const uint32_t value = (down == sw.polarity) ? 1 : 0;
    model_.WriteDspWord(sw.address, value, true);
}

// Moves the seven diffusion sliders to a preset and writes its values. Hall B, for example, puts
// 1182 at 730342 for delay 0 and 411 at 730354 for delay 4. The gains and the other delays stay as
// they are.
void ReverbDialog::ApplyHall(int hall) {
    if (hall < 0 || hall > 2) return;
    // Changes nothing after a click, but keeps the button right when the method is called
    // directly. It does not call back here, because idClicked comes only from clicks.
    halls_->button(hall)->setChecked(true);
    // Has to be set before the first setValue, whose valueChanged signal runs SliderChanged at
    // once; without it, moved sliders would write their delay twice.
    loading_ = true;
    for (size_t k = 0; k < diffusionDelays_.size(); ++k)
        diffusionDelays_[k]->setValue(kHalls[size_t(hall)][k]);
    // Written from the table rather than by the sliders, because a slider already at its value
    // emits no signal; this way all seven words are sent every time.
    for (size_t k = 0; k < diffusionDelays_.size(); ++k)
        model_.WriteDspWord(DiffusionDelay(int(k)), uint32_t(kHalls[size_t(hall)][k]), true);
    // Cleared only after the sliders have moved; left set, it would silence later moves of the
    // diffusion delays by hand.
    loading_ = false;
}

} // namespace kv90
