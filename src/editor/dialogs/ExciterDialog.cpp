/*
 * Passes a fixed set-up to BandPairDialog and adds an on/off button to its button area. Load
 * chooses the mic, and Channel derives from it where later changes go.
 */
#include "editor/dialogs/ExciterDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kv90 {

namespace {
BandPairDialog::Setup ExciterSetup() {
    return {"fmExciter",
            "Exciter",
            "SID_EXCITER",
            {55, 96, 5, 87},
            {0, 20, 1, 3},
            {160, 270, 10, 256},
            {0, 20, 1, 1},
            {2, 70, 225, 2},
            {1, 90, 214, 12}};
}
} // namespace

ExciterDialog::ExciterDialog(LUnitControl& model, Texts& texts, QWidget* parent)
    : BandPairDialog(ExciterSetup(), model, texts, parent) {
    bypass_ = MakeButton("bnBypass", {}, true);
    bypass_->setMinimumWidth(110);
    ButtonArea()->addWidget(bypass_);
    // Only a click raises this signal, so the setChecked call in Load does not write the state
    // back to the model.
    connect(bypass_, &QPushButton::clicked, this, [this] {
        ShowBypassCaption();
        Model().SetMicExciter(Channel(), bypass_->isChecked() ? 1 : 0);
    });
}

// Any value but 1 counts as mic A, which keeps the index at 0 or 1. The mic is stored first
// because Channel depends on it.
void ExciterDialog::Load(int mic) {
    mic_ = mic == 1 ? 1 : 0;
    LoadBands();
    bypass_->setChecked(Model().image.inputs[size_t(mic_)].exciterMode == 1);
    ShowBypassCaption();
}

void ExciterDialog::ShowBypassCaption() {
    bypass_->setText(GetTexts().Text(bypass_->isChecked() ? "SID_EXCITER_ON" : "SID_EXCITER_OFF"));
}

void ExciterDialog::showEvent(QShowEvent* event) {
    ShowBypassCaption();
    BandPairDialog::showEvent(event);
}

} // namespace kv90
