/*
 * Creates the editor's dialogs in two stages and routes menu choices, page buttons and dialog
 * answers to the link, the model and the undo history. The constructor makes what needs only the
 * editor context, and AddRoles passes three of those objects to the link's views. Install needs a
 * live session: it makes the remaining dialogs, then connects everything. After that a menu item
 * or button opens a dialog, and the answer usually returns through a callback that calls the link
 * manager.
 */
#include "editor/DialogActions.h"

#include "editor/EditHistory.h"
#include "editor/EditTracker.h"
#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/EqFileActions.h"
#include "editor/FileActions.h"
#include "editor/MainMenus.h"
#include "editor/Meters.h"
#include "editor/PresetActions.h"
#include "editor/dialogs/BbeDialog.h"
#include "editor/dialogs/CompressorDialog.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/EchoFbEqDialog.h"
#include "editor/dialogs/ExciterDialog.h"
#include "editor/dialogs/FileChooser.h"
#include "editor/dialogs/HidDataDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/LinkChoiceDialog.h"
#include "editor/dialogs/LockSetupDialog.h"
#include "editor/dialogs/NetworkDialog.h"
#include "editor/dialogs/ReverbDialog.h"
#include "editor/dialogs/TestSignalDialog.h"
#include "editor/dialogs/UnlockDialog.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "widgets/LRectLed.h"

#include <QAction>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace kv90 {

DialogActions::DialogActions(EditorContext& editor, Meters& meters)
    : QObject(&editor.Root()), editor_(editor), meters_(meters) {
    setObjectName("dialogActions");
    Texts& texts = editor.GetTexts();
    // The tracker and the confirm dialog come before the file and preset actions, which both take
    // references to them.
    edits_ = new EditTracker(editor);
    confirm_ = new ConfirmDialog("fmConfirm", texts, &editor_.Root());
    files_ = new FileActions(editor, *edits_, *confirm_);
    presets_ = new PresetActions(editor, *edits_, *confirm_);
    unlock_ = new UnlockDialog(texts, &editor_.Root());
    hidData_ = new HidDataDialog(&editor_.Root());
    linkAddress_ = new NetworkDialog("fmNetworkSetup", "SID_LINK_IP", texts, &editor_.Root());
    moduleAddress_ = new NetworkDialog("fmChangeIp", "SID_CHANGE_IP", texts, &editor_.Root());
    lockSetup_ = new LockSetupDialog(texts, &editor_.Root());
    // Both languages of each document are made up front, so the language is chosen only when help
    // is opened. The Chinese viewer of document 1, for example, is help_[1][1].
    for (int d = 0; d < 3; ++d)
        for (int chinese = 0; chinese < 2; ++chinese)
            help_[size_t(d)][size_t(chinese)] =
                new HelpViewer(HelpViewer::Document(d), chinese != 0, texts, &editor_.Root());
}

DialogActions::~DialogActions() = default;

void DialogActions::AddRoles(LinkViews& views) {
    views.unlock = unlock_;
    views.files = files_;
    views.monitor = hidData_;
}

// Looked up through the session on each call instead of being stored, because this object is
// constructed before the session exists. Call it only once there is a session.
LinkManager& DialogActions::Link() const {
    return editor_.Session().Link();
}

void DialogActions::SetFileChooser(std::unique_ptr<FileChooser> chooser) {
    files_->SetChooser(std::move(chooser));
}

// The document's enum value is the first index, so it must stay within 0 to 2, the range the
// constructor fills.
HelpViewer& DialogActions::Help(HelpViewer::Document document, bool chinese) const {
    return *help_[size_t(document)][chinese ? 1 : 0];
}

// Call this once, with the session in place. Until then the members made here are null, and
// accessors such as History() and EqFiles() must not be used. Order matters inside too: bbe_ is
// passed to its information dialog, and history_ takes its first snapshot of the model as it is
// constructed.
void DialogActions::Install() {
    LUnitControl& model = editor_.Session().Model();
    Texts& texts = editor_.GetTexts();
    compressor_ = new CompressorDialog(model, texts, &editor_.Root());
    exciter_ = new ExciterDialog(model, texts, &editor_.Root());
    bbe_ = new BbeDialog(model, texts, &editor_.Root());
    bbeInformation_ = new InformationDialog(texts, bbe_);
    bbeInformation_->setObjectName("fmBbeInformation");
    reverb_ = new ReverbDialog(model, texts, &editor_.Root());
    echoFbEq_ = new EchoFbEqDialog(model, &editor_.Root());
    test_ = new TestSignalDialog(model, &editor_.Root());
    history_ = new EditHistory(editor_);
    eqFiles_ = new EqFileActions(editor_, *files_, *confirm_);

    // Both ways out of the prompt report to the link: a password is submitted, and giving up is
    // passed on as a cancel.
    unlock_->SetActions([this](const std::string& password) { Link().SubmitUnlock(password); },
                        [this] { Link().CancelUnlock(); });
    lockSetup_->SetAction([this](const std::string& password) { Link().SetLock(password); });
    connect(linkAddress_, &NetworkDialog::AddressChosen, this,
            [this](uint32_t ip) { Link().SetLinkIp(ip); });
    // The module's address first: it compares the new address with the link address.
    connect(moduleAddress_, &NetworkDialog::AddressChosen, this, [this](uint32_t ip) {
        Link().SetModuleIp(ip);
        Link().SetLinkIp(ip);
    });
    for (NetworkDialog* d : {linkAddress_, moduleAddress_})
        connect(d, &NetworkDialog::AddressRefused, this,
                [this] { editor_.Information().ShowInformation("SID_INFO_ERROR_IP", nullptr); });
    connect(bbe_, &BbeDialog::AutoHelpRequested, this,
            [this] { bbeInformation_->ShowText(editor_.GetTexts().Text("SID_BBE_AUTO_MEG")); });
    compressor_->SetThresholdMirror(
        [this](int channel, int position) { ShowThresholdOnPage(channel, position); });
    // One compressor dialog serves several channels, so a report counts only when it is for the
    // channel now loaded. With channel 4 in the dialog, a report for channel 3 is dropped.
    meters_.onCompressorLed = [this](int channel, bool active) {
        if (compressor_->Channel() == channel) compressor_->Led()->SetActive(active);
    };
    editor_.Refresh().Add(RefreshFrame::kDialogs, [this] {
        bbe_->Reload();
        compressor_->Reload();
    });
    WireMenus();
    WirePageButtons();
    WireLinkChoice();
}

void DialogActions::WireLinkChoice() {
    edits_->Begin();
    linkChoice_ = new LinkChoiceDialog(editor_.GetTexts(), &editor_.Root());
    // The answer is a callback because the user may have to be asked. With no unseen edits it is
    // called at once with Box; otherwise the choice dialog takes it over.
    editor_.SetSettingsChooser([this](std::function<void(SettingsSource)> answer) {
        if (!edits_->UnseenByBox()) return answer(SettingsSource::Box);
        linkChoice_->Ask(std::move(answer));
    });
    // The link kept the editor's settings: they go to the box the way a preset file does
    // (muted while it loads), with what a preset file does not carry.
    connect(&editor_.Signals(), &EditorSignals::SequenceEndedSignal, this,
            [this](const SequenceResult& r) {
                // The zero timer lets the other handlers of this signal finish before the whole
                // model is sent. EditHistory listens to the same signal, and SendWholeModel should
                // not run in the middle of that round. Passing this as the context drops the call
                // if the object is destroyed first.
                if (r.sequence == Sequence::UnitRead && r.Done() && Link().ReadKeptEditorSettings())
                    QTimer::singleShot(0, this, [this] { history_->SendWholeModel(); });
            });
}

void DialogActions::WireMenus() {
    MainMenus& menus = editor_.Menus();
    // The flag says whether the address can be edited while connected: true blocks editing during
    // a connection, false leaves it enabled.
    menus.OnChosen("LinkIpAddrSetting", [this](int) { ShowNetworkSetup(linkAddress_, true); });
    menus.OnChosen("UnitIpAddrChange", [this](int) { ShowNetworkSetup(moduleAddress_, false); });
    menus.OnChosen("LockSetup", [this](int) { lockSetup_->open(); });
    menus.OnChosen("WorkingStatusHelp",
                   [this](int) { ShowHelp(HelpViewer::Document::WorkingStatus); });
    menus.OnChosen("Rs232Code", [this](int) { ShowHelp(HelpViewer::Document::Rs232Code); });
    menus.OnChosen("InfraredCode", [this](int) { ShowHelp(HelpViewer::Document::InfraredCode); });
    for (const char* item : {"Effect1", "Effect2", "Effect3", "Effect4", "Effect5", "Effect6"})
        menus.OnChosen(item, [this](int tag) { TemplateClick(tag); });
    menus.OnChosen("HidData", [this](int) {
        hidData_->show();
        hidData_->raise();
    });
    menus.OnChosen("Rvb", [this](int) { reverb_->open(); });
    menus.OnChosen("Tone", [this](int) { test_->open(); });
    menus.OnChosen("EchoEbEq1", [this](int) { echoFbEq_->open(); });
}

void DialogActions::WirePageButtons() {
    // Buttons 1 to 4 open channels 3 to 6. The channel is captured by value, so each button keeps
    // its own number after the loop has moved on. A button that is not found is skipped.
    for (int n = 1; n <= 4; ++n)
        if (auto* b = editor_.Root().findChild<QPushButton*>(QString("rzbCompOut%1").arg(n)))
            connect(b, &QPushButton::clicked, this,
                    [this, channel = 2 + n] { OpenCompressor(channel); });
    // The position in this array is the microphone number passed to OpenExciter: 0 for the first
    // name, 1 for the second.
    const char* exciters[] = {"rzsExciterSetupInA", "rzsExciterSetupInB"};
    for (int mic = 0; mic < 2; ++mic)
        if (auto* b = editor_.Root().findChild<QPushButton*>(exciters[mic]))
            connect(b, &QPushButton::clicked, this, [this, mic] { OpenExciter(mic); });
    if (auto* b = editor_.Root().findChild<QPushButton*>("rzsBBESetup"))
        connect(b, &QPushButton::clicked, this, [this] { bbe_->open(); });
}

void DialogActions::OpenCompressor(int channel) {
    // The dialog is shared between channels, so the channel is loaded before the dialog appears.
    compressor_->Load(channel);
    compressor_->open();
}

void DialogActions::OpenExciter(int mic) {
    exciter_->Load(mic);
    exciter_->open();
}

void DialogActions::ShowThresholdOnPage(int channel, int position) {
    auto* slider = editor_.Root().findChild<QSlider*>(
        QString("isCompThreshold%1").arg(QString::fromStdString(ChannelSuffix(channel))));
    if (!slider) return;
    // Shown, not sent: the dialog sends the compressor as a whole.
    const RefreshFrame::Scope quiet = editor_.Refresh().Quiet();
    // The quiet scope must still be alive here, because QSlider emits valueChanged from inside
    // setValue when the position differs.
    slider->setValue(position);
}

void DialogActions::ShowHelp(HelpViewer::Document document) {
    // Every language other than English opens the Chinese document.
    const bool chinese = editor_.GetTexts().Current() != Language::English;
    Help(document, chinese).open();
}

void DialogActions::ShowNetworkSetup(NetworkDialog* dialog, bool editsFollowLink) {
    LinkManager& link = Link();
    // A text no table holds never matches the link button, so the group stays usable.
    auto* button = editor_.Root().findChild<QPushButton*>("rzbMenuLink");
    // The link state is read from the button's caption: the group is locked only when no USB link
    // is open and the button shows the online text. Changing that caption elsewhere also changes
    // this test.
    const bool locked =
        !link.UsbLinkOpen() && button && button->text() == editor_.GetTexts().Text("SID_ONLINE");
    // For the link address, editsFollowLink is true, so a live connection disables editing. For
    // the module address it is false, so the first half of the test already enables editing.
    const bool editsEnabled = !editsFollowLink || !link.IsConnected();
    dialog->Prepare(link.LinkIp(), editsEnabled, !locked);
    dialog->open();
}

void DialogActions::TemplateClick(int number) {
    editor_.Session().Model().ApplyTemplate(number);
    // A template sets the effects alone; the other pages keep what they show.
    editor_.RefreshEffectPage();
    const Texts& texts = editor_.GetTexts();
    editor_.ShowFeedback(
        texts.Text("SID_ST_TEMPLATE")
            .arg(texts.Text("SID_MIC_EFF_EFFECT" + std::to_string(number + 1)).trimmed()));
}

} // namespace kv90
