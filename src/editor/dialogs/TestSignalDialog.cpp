/*
 * Builds a group of four source buttons and a frequency list, and turns a user's choice in either
 * into one SendTestSignal call on the model. The button's group id and the list index are passed
 * on as they stand, so the order of the two tables below fixes what is sent. The dialog keeps no
 * copy of the box's state: a new one starts on the analog input and sends nothing until the user
 * chooses.
 */
#include "editor/dialogs/TestSignalDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "model/LUnitControl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv90 {

namespace {
// Index of the sine entry in kSources; it must move with that entry.
constexpr int kSine = 3;
// The list index is what gets sent, so entries may not be reordered: "20Hz" is 0, "1KHz" is 17,
// "20KHz" is 30.
constexpr const char* kFrequencies[] = {
    "20Hz",  "25Hz",   "31.5Hz",  "40Hz",   "50Hz",    "63Hz",   "80Hz",    "100Hz",
    "125Hz", "160Hz",  "200Hz",   "250Hz",  "315Hz",   "400Hz",  "500Hz",   "630Hz",
    "800Hz", "1KHz",   "1.25KHz", "1.6KHz", "2KHz",    "2.5KHz", "3.15KHz", "4KHz",
    "5KHz",  "6.3KHz", "8KHz",    "10KHz",  "12.5KHz", "16KHz",  "20KHz",
};
struct Source {
    const char* name;
    const char* caption;
};
constexpr Source kSources[] = {{"rbAnalogIn", "Analog Input"},
                               {"rbPinkNoise", "Pink Noise"},
                               {"rbWhiteNoise", "White Noise"},
                               {"rbSineWave", "Sine Wave"}};
} // namespace

TestSignalDialog::TestSignalDialog(LUnitControl& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName("fmTest");
    setWindowTitle("Test Signal");
    sources_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    for (int tag = 0; tag < 4; ++tag) {
        auto* b = new QRadioButton(kSources[tag].caption);
        b->setObjectName(kSources[tag].name);
        b->setProperty("tag", tag);
        sources_->addButton(b, tag);
        layout->addWidget(b);
    }
    sources_->button(0)->setChecked(true);
    frequency_ = new QComboBox;
    frequency_->setObjectName("cbSineFreq");
    for (const char* f : kFrequencies)
        frequency_->addItem(f);
    layout->addWidget(frequency_);
    auto* ok = MakeButton("bnExit", "&OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(ButtonRow(ok));
    // idClicked and activated report user actions, not setChecked or setCurrentIndex from code, so
    // building the dialog sends nothing.
    connect(sources_, &QButtonGroup::idClicked, this, &TestSignalDialog::SourceClicked);
    connect(frequency_, &QComboBox::activated, this, &TestSignalDialog::FrequencySelected);
}

// The frequency index goes along with any source, also with noise.
void TestSignalDialog::SourceClicked(int source) {
    model_.SendTestSignal(source, frequency_->currentIndex());
}

// Choosing a frequency implies the sine. Checking the button from code raises no idClicked, so the
// signal is sent once, here.
void TestSignalDialog::FrequencySelected(int index) {
    sources_->button(kSine)->setChecked(true);
    model_.SendTestSignal(kSine, index);
}

} // namespace kv90
