/*
 * Switches the two microphones between separate and linked, and makes the window show which of the
 * two holds. A click on the link button only opens a dialog; accepting it runs LinkOperation,
 * which copies one microphone in the model, refreshes both microphone pages and calls Present.
 * Separating runs the same operation without asking. Refresh presents the state found in the model
 * and copies nothing.
 */
#include "editor/handlers/MicRoutingFamily.h"

#include "editor/Curves.h"
#include "editor/EditorContext.h"
#include "editor/dialogs/MicRoutingDialog.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "widgets/LPowerButton.h"

#include <QPushButton>

namespace kv90 {

namespace {

void SetActive(LPowerButton* b, bool on) {
    if (b) b->SetActive(on);
}

} // namespace

MicRoutingFamily::MicRoutingFamily(EditorContext& editor) : ControlFamily(editor) {
    separate_ = Find<LPowerButton>("vrbMicAorB");
    link_ = Find<LPowerButton>("vrbMicAandB");
    gainMicA_ = Find<LPowerButton>("vrbFftGainMicA");
    gainMicB_ = Find<LPowerButton>("vrbFftGainMicB");
    gainPairTitle_ = Find<QWidget>("lbFftGainInA");
    plotTitleA_ = Find<QWidget>("lbFftChannelInA");
    levelTitleA_ = Find<QWidget>("lbGainInA");
    dialog_ = new MicRoutingDialog(GetTexts(), &editor.Root());
    if (link_) connect(link_, &LPowerButton::clicked, this, [this] { LinkClicked(); });
    if (separate_) connect(separate_, &LPowerButton::clicked, this, [this] { SeparateClicked(); });
    connect(dialog_, &QDialog::accepted, this, [this] {
        LinkOperation(micLinkChoice_, true);
        Editor().ShowPage(0);
    });
    // Nothing has been copied yet at this point, so turning the link button off is all a refusal
    // has to undo.
    connect(dialog_, &QDialog::rejected, this, [this] { SetActive(link_, false); });
    editor.Refresh().Add(RefreshFrame::kMicLink, [this] { Refresh(); });
}

void MicRoutingFamily::LinkClicked() {
    // When the pair is already linked there is nothing to confirm, and the click only leaves the
    // button active.
    if (Model().image.system.micLink != 0) {
        SetActive(link_, true);
        return;
    }
    const int page = Editor().CurrentPage();
    if (page != 0 && page != 1) {
        SetActive(link_, false);
        return;
    }
    // Page numbers double as copy choices: on page 1 the choice is 1, which copies B over A. It is
    // kept in a member because open() returns at once and the accepted handler reads it later.
    micLinkChoice_ = page; // copy the microphone whose page is shown
    dialog_->SetSourceMic(page);
    dialog_->open();
}

void MicRoutingFamily::SeparateClicked() {
    if (Model().image.system.micLink != 0) {
        LinkOperation(2, false);
        return;
    }
    SetActive(separate_, true);
    if (QPushButton* a = Editor().PageButton(0)) GetTexts().Bind(a, "SID_PANEL_MICA");
}

void MicRoutingFamily::LinkOperation(int choice, bool linked) {
    // The copy has to come first, since the pages are refreshed from the model.
    Model().CopyMic(choice);
    // Both microphone pages change as a whole; the other pages keep what they show.
    Editor().RefreshMicPages();
    micLinkChoice_ = linked ? 2 : 0;
    Present(linked);
}

void MicRoutingFamily::Present(bool linked) {
    EditorContext& w = Editor();
    Texts& t = GetTexts();
    if (QPushButton* b = w.PageButton(1)) b->setEnabled(!linked);
    if (linked && w.GetCurves().gainPageMicB) {
        // The gain page's mic plot shows the pair, which is mic A.
        w.GetCurves().gainPageMicB = false;
        SetActive(gainMicA_, true);
        SetActive(gainMicB_, false);
        w.GetCurves().RefreshGainMirrors();
    }
    // The pair's title and the two microphone toggles take turns: one is visible while the other
    // is hidden.
    if (gainPairTitle_) gainPairTitle_->setVisible(linked);
    for (QWidget* toggle : {static_cast<QWidget*>(gainMicA_), static_cast<QWidget*>(gainMicB_)})
        if (toggle) toggle->setVisible(!linked);
    SetActive(separate_, !linked);
    SetActive(link_, linked);
    // Page 1 cannot stay in view, as its button has just been disabled.
    if (linked && w.CurrentPage() == 1) w.ShowPage(0);
    if (plotTitleA_) t.Bind(plotTitleA_, linked ? "SID_VOL_MIC" : "SID_PANEL_MICA");
    if (levelTitleA_) t.Bind(levelTitleA_, linked ? "SID_MIC_LEVEL" : "SID_MICA_LEVEL");
    if (QPushButton* a = w.PageButton(0)) t.Bind(a, linked ? "SID_VOL_MIC" : "SID_PANEL_MICA");
}

void MicRoutingFamily::Refresh() {
    const bool linked = Model().image.system.micLink != 0;
    // Mics newly linked by what was read or loaded: the pair is edited on mic A's page.
    const bool newlyLinked = linked && link_ && !link_->isChecked();
    micLinkChoice_ = linked ? 2 : 0;
    Present(linked);
    if (newlyLinked) Editor().ShowPage(0);
}

} // namespace kv90
