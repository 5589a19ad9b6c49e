/*
 * Adds a row of three mode buttons and a help button to the shared band dialog. A click on a mode
 * goes to the model, while Reload sets bands and mode from the model without sending anything
 * back. The help button only emits a signal, so showing the help is left to whoever connects to
 * it.
 */
#include "editor/dialogs/BbeDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kv90 {

namespace {
// Filled by position, so the order of fields in Setup and Preset matters. The Expert preset equals
// the design positions: low gain 10, low frequency 57, high frequency 242, high gain 14.
BandPairDialog::Setup BbeSetup() {
    return {"fmBbe",         "Bbe",           "SID_BBE",           {25, 73, 5, 57},
            {0, 20, 1, 10},  {208, 288, 10, 242}, {0, 20, 1, 14}, {10, 57, 242, 14},
            {10, 66, 214, 16}};
}
// The position in this list is the button's id and the mode number.
constexpr const char* kModeKeys[] = {"SID_BBE_OFF", "SID_BBE_ON", "SID_BBE_AUTO"};
} // namespace

BbeDialog::BbeDialog(LUnitControl& model, Texts& texts, QWidget* parent)
    : BandPairDialog(BbeSetup(), model, texts, parent) {
    modeCaption_ = MakeLabel("lbBbeMode");
    ButtonArea()->addSpacing(12);
    ButtonArea()->addWidget(modeCaption_);
    modes_ = new QButtonGroup(this);
    modes_->setObjectName("grpBbeMode");
    for (int mode = 0; mode < 3; ++mode) {
        auto* b = MakeButton(QString("rzbMode%1").arg(mode), {}, true);
        b->setProperty("tag", mode);
        modes_->addButton(b, mode);
        ButtonArea()->addWidget(b);
    }
    modes_->button(0)->setChecked(true);
    // idClicked comes from user clicks only, so checking a button in Reload sends no command.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int mode) { Model().SetBbeMode(mode); });
    auto* help = new QToolButton;
    help->setObjectName("sbBbeAuto");
    help->setText("?");
    connect(help, &QToolButton::clicked, this, &BbeDialog::AutoHelpRequested);
    ButtonArea()->addWidget(help);
}

void BbeDialog::Reload() {
    LoadBands();
    const int mode = Model().image.inputs[2].exciterMode;
    // A mode outside 0 to 2 has no button, and the previous choice then stays checked.
    if (auto* b = modes_->button(mode)) b->setChecked(true);
}

void BbeDialog::showEvent(QShowEvent* event) {
    modeCaption_->setText(GetTexts().Text("SID_BBE_MODE"));
    for (int mode = 0; mode < 3; ++mode)
        modes_->button(mode)->setText(GetTexts().Text(kModeKeys[mode]));
    BandPairDialog::showEvent(event);
}

} // namespace kv90
