/*
 * Builds the editor's window and ties its widgets to the session, which holds the link and the
 * model. The constructor makes texts, dialogs, bars, pages and menus first, because the session is
 * given views and plots that must already exist. Clicks go to the link manager through the
 * session; the link answers through the overridden view and listener methods, which set widgets or
 * pass the news on as signals. Model values reach the screen through the refresh frame, run whole
 * by RefreshAll or in part by RefreshPart. Closing takes two passes, one to ask and one to drop
 * the session, so several methods test session_ before they use it.
 */
#include "editor/MainWindow.h"

#include "editor/Curves.h"
#include "editor/DialogActions.h"
#include "editor/EditHistory.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/Meters.h"
#include "editor/Theme.h"
#include "editor/dialogs/AboutDialog.h"
#include "editor/dialogs/ConnectionDialog.h"
#include "editor/dialogs/ExitDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/ProgressDialog.h"
#include "editor/handlers/ControlFamily.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/handlers/Handlers.h"
#include "editor/pages/PlotGroups.h"
#include "editor/params/ControlTable.h"
#include "editor/params/PageBuilder.h"
#include "editor/texts/AccessibleNames.h"
#include "editor/texts/Texts.h"
#include "model/ValueScales.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/LPushButton.h"
#include "widgets/TMyPEQGain.h"
#include "widgets/WidgetAccessibility.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace kv90 {

namespace {

constexpr int kMinWidth = 1118;
constexpr int kMinHeight = 712;
constexpr int kParamAreaHeight = 300;
constexpr int kPageButtonWidth = 76;

// `page` is both the button's group id and the index in the two page stacks, while the place in
// the table sets only the order in the bar: page 8 comes first there, yet is the last page of the
// stacks.
struct PageButtonRow {
    int page;
    const char* name;
    const char* key;
};
// Left to right in the top bar.
constexpr PageButtonRow kPageButtons[] = {
    {8, "rzbMenuGain", "SID_PANEL_GAIN"},    {0, "rzbMenuInA", "SID_PANEL_MICA"},
    {1, "rzbMenuInB", "SID_PANEL_MICB"},     {2, "rzbMenuInC", "SID_PANEL_MUSIC"},
    {3, "rzbMenuOut1", "SID_PANEL_MAIN"},    {4, "rzbMenuOut2", "SID_PANEL_CENTER"},
    {5, "rzbMenuOut3", "SID_PANEL_SUBWOOF"}, {6, "rzbMenuOut4", "SID_PANEL_AUX"},
    {7, "rzbMenuOut5", "SID_PANEL_EFFECT"},
};

// Page numbers other than the gain page's are used directly as channel numbers. The result ends
// the parameter group's object name, as in rzgParamGain.
QString PageSuffix(int page) {
    if (page == kGainPage) return "Gain";
    return QString::fromStdString(ChannelSuffix(page));
}

// The parent owns the button. The number is kept as the dynamic property "tag", and the caption
// comes from `key` through the text binding.
LPowerButton* FloatingButton(QWidget* parent, const char* name, const char* key, int tag,
                             Texts& texts) {
    auto* b = new LPowerButton(parent);
    b->setObjectName(name);
    b->setProperty("tag", tag);
    texts.Bind(b, key);
    return b;
}

} // namespace

// session_ stays null until late in this constructor, so nothing before that point may call
// Session(). The lambdas made here capture the window and look session_ up when they run, which
// lets the menus and the link button be wired before there is a link.
MainWindow::MainWindow(const EditorOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), texts_(std::make_unique<Texts>(options.language)) {
    setObjectName("fmMain");
    InstallWidgetAccessibility();
    setWindowTitle(QString::fromUtf8(kWindowTitle.data(), int(kWindowTitle.size())));

    // The dialogs the link reaches, made once and kept.
    connection_ = new ConnectionDialog(*texts_, this);
    progress_ = new ProgressDialog(*texts_, this);
    information_ = new InformationDialog(*texts_, this);
    exit_ = new ExitDialog(*texts_, this);
    about_ = new AboutDialog(this);

    // The window: a scrolling area below the minimum size, stretching above it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("scrMain");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls, not to their frame
    auto* main = new QWidget;
    main->setObjectName("rzgMain");
    // The panel's own minimum is 1112 by 629, taken from the opening size of 1118 by 712. The
    // resizable setting above lets it grow with the window; when the view gets smaller than this
    // minimum, scroll bars appear.
    main->setMinimumSize(kMinWidth - 6, kMinHeight - 83);
    PaintArea(main, Area::Main);
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildTopBar(main, layout);
    BuildPages(layout);
    BuildBottomStrip(layout);
    // Up to here the panel and its pages have no parent window. Handing the filled panel over
    // makes them descendants of the window, which the findChild calls below depend on.
    scroll->setWidget(main);
    setCentralWidget(scroll);
    BuildMenus();
    // The status line also carries the menus' hints (their status tips).
    statusBar()->setObjectName("stbMain");
    // A permanent widget of the status bar is not covered by showMessage, so the link's state and
    // the feedback of the last action can be read side by side.
    linkActivity_ = new QLabel;
    linkActivity_->setObjectName("lbLinkActivity");
    statusBar()->addPermanentWidget(linkActivity_);
    resize(kMinWidth, kMinHeight);

    // The twelve plot holders, bound to their controls.
    std::array<PlotSink*, EditorSession::kPlotCount> sinks{};
    // The lookup goes by object name, so renaming a plot in its page builder breaks it here:
    // findChild then returns null and that sink stays empty.
    for (int ch = 0; ch < kChannelCount; ++ch)
        sinks[size_t(ch)] =
            findChild<LMyFFTDraw*>(QString::fromStdString("fftDraw" + ChannelSuffix(ch)));
    sinks[EditorSession::kGainMusicPlot] = findChild<LMyFFTDraw*>("fftGainInC");
    sinks[EditorSession::kGainMicPlot] = findChild<LMyFFTDraw*>("fftGainInA");
    sinks[EditorSession::kGainEffectPlot] = findChild<LMyFFTDraw*>("fftGainOut5");

    // Shows a key shift reported by the meters. The blocker keeps the counter from emitting
    // valueChanged, so the new value is not taken for an edit by the user; it lasts to the end of
    // the if's body. Each widget is tested, as either may be absent.
    meters_ = std::make_unique<Meters>(this, [this](int keyShift) {
        if (auto* counter = findChild<QSpinBox*>("udKeyShiftInC")) {
            const QSignalBlocker block(counter);
            counter->setValue(keyShift);
        }
        if (auto* text = findChild<QLineEdit*>("cvdKeyShiftInC"))
            text->setText(QString::fromStdString(KeyShiftText(keyShift)));
    });
    // Used in two steps: it adds its roles to the views before the session receives them, and its
    // Install waits until the session and the handlers are in place.
    auto* dialogs = new DialogActions(*this, *meters_);
    LinkViews views = LinkViews::Of(*this);
    views.texts = texts_.get();
    views.connection = connection_;
    views.progress = progress_;
    views.messages = information_;
    views.meters = meters_.get();
    dialogs->AddRoles(views);
    session_ = std::make_unique<EditorSession>(options_, views, sinks);
    // The session needs the meters among its views and the meters need the session's model. The
    // circle is cut by making the meters first and giving them the model afterwards.
    meters_->SetModel(&session_->Model());
    curves_ = std::make_unique<Curves>(*session_);

    progress_->SetCancelAction([this] { session_->Link().CancelSequence(); });
    connection_->SetActions([this] { session_->Link().RescanClick(); },
                            [this] { session_->Link().DemoClick(); });
    // The network candidate's progress shows in the connection dialog.
    if (TransportChannels* real = session_->Channels()) {
        // Channels() may return null, and then no socket is watched. The connection belongs to the
        // socket and ends with it, so the captured pointer is not used after the socket is gone.
        // States other than connecting and connected leave the scan text as it is.
        QTcpSocket* socket = &real->Socket().Socket();
        connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](auto state) {
            if (state == QAbstractSocket::ConnectingState)
                connection_->SetScanText(texts_->LookupText("SID_SCAN_NET"));
            else if (state == QAbstractSocket::ConnectedState)
                connection_->SetScanText(texts_->LookupText("SID_CONNECT_IP") +
                                         socket->peerAddress().toString().toStdString());
        });
    }
    // Confirming sets the flag before close(), because closeEvent reads it: without the flag the
    // second pass would open the dialog again. Rejecting the dialog clears it.
    connect(exit_, &ExitDialog::Confirmed, this, [this] {
        exitConfirmed_ = true;
        close();
    });
    connect(exit_, &QDialog::rejected, this, [this] { exitConfirmed_ = false; });

    // The refresh frame: what the shell itself shows of the model.
    refresh_.Add(RefreshFrame::kPresetArea, [this] {
        const int preset = session_->Link().CurrentPreset();
        // The name is read as exactly seven characters with no search for a terminating zero.
        // SetCurrentPresetLabel turns unprintable ones into spaces.
        const auto& name = session_->Model().image.presetName;
        SetCurrentPresetLabel(PresetKeyText(preset), std::string(name, name + 7));
    });
    refresh_.Add(RefreshFrame::kStatus, [this] { ShowWorkingStatus(); });
    refresh_.AddRedraw([this] { curves_->RebuildAll(); });

    // Handlers reach the window through EditorContext, whose accessors dereference the session,
    // curves and menus without a test. All of these must exist by now.
    InstallHandlers(*this);
    dialogs->Install();
    // The gain page's small plots carry no markers: the keys have nothing to do there.
    for (const char* name : {"fftGainInA", "fftGainInC", "fftGainOut5"})
        if (auto* plot = findChild<QWidget*>(name)) plot->setFocusPolicy(Qt::NoFocus);
    (new AccessibleNames(*this))->Apply();
    ApplyLanguage();
    RefreshAll();
    // The window opens on the gain page, also when the settings link the microphones.
    ShowPage(kGainPage);
    // ShowPage returns early when the gain page is already up, and would then leave the floating
    // buttons unplaced. When it did switch, this call merely repeats the placement.
    PlaceFloatingButtons(kGainPage);
}

// Left to Qt, the child objects would be deleted in the QWidget destructor, after the members of
// this class are gone. Deleting the handlers and the history here avoids that. After a normal
// close session_ is already null and the reset does nothing.
MainWindow::~MainWindow() {
    // The handlers go first, while the window they reach is whole; then the link, which closes
    // its transport while the views it reaches still exist.
    qDeleteAll(findChildren<ControlFamily*>(Qt::FindDirectChildrenOnly));
    delete findChild<EditHistory*>(QString(), Qt::FindDirectChildrenOnly);
    session_.reset();
}

// --- building ---------------------------------------------------------------------------------

void MainWindow::BuildTopBar(QWidget* parent, QVBoxLayout* layout) {
    topBar_ = new QFrame(parent);
    topBar_->setObjectName("rzgFunction");
    PaintArea(topBar_, Area::Bar);
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    // A button group is exclusive by default, so checking one page button unchecks the one before
    // it.
    pageButtons_ = new QButtonGroup(this);
    pageButtons_->setObjectName("grpPages");
    for (const PageButtonRow& p : kPageButtons) {
        auto* b = new LPushButton;
        b->setObjectName(p.name);
        b->setCheckable(true);
        b->setProperty("pageButton", true);
        b->setProperty("tag", p.page);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumWidth(kPageButtonWidth); // a row of equal tabs, whatever their words
        texts_->Bind(b, p.key);
        pageButtons_->addButton(b, p.page);
        row->addWidget(b);
    }
    // idClicked reports clicks, not setChecked, so ShowPage can check the button itself without
    // being called again.
    connect(pageButtons_, &QButtonGroup::idClicked, this, [this](int page) { ShowPage(page); });
    workingStatus_ = new QLabel;
    workingStatus_->setObjectName("lbWorkingStatus");
    workingStatus_->setAlignment(Qt::AlignCenter);
    // The stretch of 1 gives the status label all spare width, which keeps the link button at the
    // right end.
    row->addWidget(workingStatus_, 1);
    linkButton_ = new LPushButton;
    linkButton_->setObjectName("rzbMenuLink");
    linkButton_->setCheckable(true);
    linkButton_->setMinimumWidth(kPageButtonWidth);
    // The button shows the link state; only the link manager moves it.
    connect(linkButton_, &QPushButton::clicked, this, [this] {
        // A checkable button has already toggled itself when clicked arrives. This puts it back:
        // if unlinked, the click has just checked it and IsLinked() unchecks it again. It changes
        // for good when the link calls SetLinkButton.
        linkButton_->setChecked(session_->Link().IsLinked());
        session_->Link().LinkButtonClick();
    });
    row->addWidget(linkButton_);
    layout->addWidget(topBar_);
}

// Both stacks are filled in the same loop, one widget per page in each, so a page number is a
// valid index in either. Adding a widget to one stack alone would shift the pairs that ShowPage
// selects.
void MainWindow::BuildPages(QVBoxLayout* layout) {
    plotStack_ = new QStackedWidget;
    plotStack_->setObjectName("stkPlot");
    paramStack_ = new QStackedWidget;
    paramStack_->setObjectName("stkParam");
    paramStack_->setFixedHeight(kParamAreaHeight);
    QFont small = paramStack_->font();
    small.setPointSizeF(8);
    paramStack_->setFont(small); // the parameter areas are dense
    PageBuilder builder(*texts_);
    for (int page = 0; page < kPageCount; ++page) {
        // The group builders return the header layout for the floating buttons through this
        // pointer. It may stay null; PlaceFloatingButtons then hides the buttons on that page.
        QHBoxLayout* slot = nullptr;
        QFrame* plot = page == kGainPage     ? BuildGainPlotGroup(*texts_, &slot)
                       : page == kEffectPage ? BuildEffectPlotGroup(*texts_, &slot)
                                             : BuildChannelPlotGroup(page, *texts_, &slot);
        floatSlots_[size_t(page)] = slot;
        auto* plotHolder = new QWidget;
        auto* plotLayout = new QVBoxLayout(plotHolder);
        plotLayout->setContentsMargins(6, 6, 6, 0);
        plotLayout->addWidget(plot);
        plotStack_->addWidget(plotHolder);
        plotGroups_[size_t(page)] = plot;

        auto* param = new QWidget;
        param->setObjectName("rzgParam" + PageSuffix(page));
        builder.Build(PageTableOf(page), param);
        paramStack_->addWidget(param);
        paramGroups_[size_t(page)] = param;
    }
    // The parameter area has a fixed height of 300, so extra window height goes to the plots.
    layout->addWidget(plotStack_, 1);
    layout->addWidget(paramStack_);

    // The floating buttons: one set, moved into the header of the page that shows them.
    // Children of the window from the start, so the handlers find them by name.
    micRouting_ = new QWidget(this);
    micRouting_->setObjectName("pnlMicRouting");
    auto* routing = new QHBoxLayout(micRouting_);
    routing->setContentsMargins(0, 0, 0, 0);
    routing->setSpacing(4);
    routing->addWidget(FloatingButton(micRouting_, "vrbMicAorB", "SID_VOL_MICAB", 0, *texts_));
    routing->addWidget(FloatingButton(micRouting_, "vrbMicAandB", "SID_VOL_MICA+B", 1, *texts_));
    outputMode_ = new QWidget(this);
    outputMode_->setObjectName("pnlOutputMode");
    auto* mode = new QHBoxLayout(outputMode_);
    mode->setContentsMargins(0, 0, 0, 0);
    mode->setSpacing(4);
    // Tags repeat within this panel: Auto, Manual and the mic EQ bypass carry 0, Voice 1 and Dance
    // 2. A tag alone does not identify a button here; its object name does.
    mode->addWidget(FloatingButton(outputMode_, "vrbHiModeAuto", "SID_HI_MODE_AUTO", 0, *texts_));
    mode->addWidget(
        FloatingButton(outputMode_, "vrbHiModeManual", "SID_HI_MODE_MANUAL", 0, *texts_));
    mode->addWidget(FloatingButton(outputMode_, "vrbHiModeVoice", "SID_HI_MODE_VOICE", 1, *texts_));
    mode->addWidget(FloatingButton(outputMode_, "vrbHiModeDance", "SID_HI_MODE_DANCE", 2, *texts_));
    micEqBypass_ =
        FloatingButton(outputMode_, "vrbMicEqBypass", "SID_OUT_MIC_EQ_BYPASS", 0, *texts_);
    mode->addSpacing(10);
    mode->addWidget(micEqBypass_);
    // Both panels stay hidden until PlaceFloatingButtons puts one into a page header; as bare
    // children of the window they have no place in its layout.
    micRouting_->hide();
    outputMode_->hide();
}

// The strip goes into the main layout below both stacks, so it stays in view when the page
// changes.
void MainWindow::BuildBottomStrip(QVBoxLayout* layout) {
    auto* strip = new QFrame;
    strip->setObjectName("rzgPreset");
    PaintArea(strip, Area::Bar);
    PageBuilder(*texts_).Build(BottomStripTable(), strip);
    layout->addWidget(strip);
}

// Names given to Item must occur in the menu table, as the result is used without a test. This
// runs before the session exists, which is fine because the actions read session_ only when
// chosen.
void MainWindow::BuildMenus() {
    menus_ = std::make_unique<MainMenus>(menuBar(), *texts_);
    // The keys every desktop program answers to.
    menus_->Item("Open")->setShortcut(QKeySequence::Open);
    menus_->Item("Save")->setShortcut(QKeySequence::Save);
    menus_->Item("Exit")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menus_->Item("WorkingStatusHelp")->setShortcut(QKeySequence::HelpContents);
    // Connect takes its caption from the link state, not from one key.
    menus_->OnChosen("Connect", [this](int) { session_->Link().LinkButtonClick(); });
    // open() returns at once and leaves the event loop running; the answer arrives through the
    // dialog's signals, not as a return value.
    menus_->OnChosen("Exit", [this](int) { exit_->open(); });
    menus_->OnChosen("About", [this](int) { about_->open(); });
    // One handler serves all three items, and the tag from the menu table tells it which mode was
    // chosen.
    for (const char* item : {"Memorize", "Forget", "U01"})
        menus_->OnChosen(item, [this](int tag) { WorkingStatusClick(tag); });
    for (const char* item : {"ChineseSimplified", "ChineseTraditional", "English"})
        menus_->OnChosen(item, [this](int tag) { LanguageClick(tag); });
}

// --- pages ------------------------------------------------------------------------------------

QPushButton* MainWindow::PageButton(int page) const {
    // Gives null for a page out of range, and also for a group id that has no button.
    return page >= 0 && page < kPageCount ? qobject_cast<QPushButton*>(pageButtons_->button(page))
                                          : nullptr;
}

QWidget* MainWindow::PlotGroup(int page) const {
    return page >= 0 && page < kPageCount ? plotGroups_[size_t(page)] : nullptr;
}

QWidget* MainWindow::ParamGroup(int page) const {
    return page >= 0 && page < kPageCount ? paramGroups_[size_t(page)] : nullptr;
}

// Numbers out of range are ignored. The button is checked before the early return, so it matches
// the page even when the call does not come from a click.
void MainWindow::ShowPage(int page) {
    if (page < 0 || page >= kPageCount) return;
    if (QPushButton* b = PageButton(page)) b->setChecked(true);
    // Comparing currentPage_ alone is not enough: it starts as the gain page while a new stack
    // shows index 0, so the first call would be skipped and the wrong page would stay up.
    if (page == currentPage_ && plotStack_->currentIndex() == page) return;
    plotStack_->setCurrentIndex(page);
    paramStack_->setCurrentIndex(page);
    PlaceFloatingButtons(page);
    if (page == kGainPage) curves_->RefreshGainMirrors();
    // Set before the signal goes out, so a listener that asks CurrentPage() gets the new page.
    // RefreshGainMirrors above still runs with the old number.
    currentPage_ = page;
    Q_EMIT notifier_.PageChanged(page);
}

// `page` must be in range, since it indexes floatSlots_ untested. Page 1 shows the mic routing;
// page 4 the output mode with the bypass; page 5 the output mode without it; page 8 neither.
void MainWindow::PlaceFloatingButtons(int page) {
    // Mic routing on the microphone pages; output mode on Out1 .. Out4, with the mic EQ bypass
    // except on the subwoofer.
    QHBoxLayout* slot = floatSlots_[size_t(page)];
    const bool mics = page == 0 || page == 1;
    const bool outputs = page >= 3 && page <= 6;
    for (QWidget* w : {micRouting_, outputMode_}) {
        const bool here = w == micRouting_ ? mics : outputs;
        if (here && slot) {
            // Adding a widget to a layout takes it out of its former one and gives it the new
            // parent, so a single set of buttons can move between pages. It is shown explicitly
            // because it was hidden before.
            slot->addWidget(w);
            w->show();
        } else {
            w->hide();
        }
    }
    micEqBypass_->setVisible(outputs && page != 5);
}

// --- texts ------------------------------------------------------------------------------------

void MainWindow::SetLanguage(Language language) {
    // The language has to change first, because ApplyLanguage reads its captions from the same
    // Texts object.
    texts_->SetLanguage(language);
    ApplyLanguage();
}

void MainWindow::LanguageClick(int tag) {
    const Language language = tag == 2   ? Language::English
                              : tag == 1 ? Language::ChineseBIG5
                                         : Language::ChineseGB;
    const char* names[] = {"ChineseSimplified", "ChineseTraditional", "English"};
    // SetLanguage ends in ApplyLanguage, which ticks the item again from the language in force, so
    // that tick has the last word.
    menus_->CheckOnly(names[std::clamp(tag, 0, 2)]);
    SetLanguage(language);
}

// Rewrites the texts that need more than a bound caption: those that depend on the link or the
// model, the status tips, and the names inside the band editors.
void MainWindow::ApplyLanguage() {
    Texts& t = *texts_;
    // Menu hints of the power-on memory modes.
    menus_->Item("Memorize")->setStatusTip(t.Text("SID_MEMORY_MEG"));
    menus_->Item("Forget")->setStatusTip(t.Text("SID_FORGET_MEG"));
    menus_->Item("U01")->setStatusTip(t.Text("SID_U01_MEG"));
    // Without a session the link counts as down. The two captions differ on purpose: when linked,
    // the menu item offers the action (SID_DISCONNECT) while the button names the state
    // (SID_LINK).
    const bool linked = session_ && session_->Link().IsLinked();
    menus_->Item("Connect")->setText(t.Text(linked ? "SID_DISCONNECT" : "SID_CONNECT"));
    linkButton_->setText(t.Text(linked ? "SID_LINK" : "SID_UNLINK"));
    ShowWorkingStatus();
    if (session_) session_->Link().RestateLinkActivity();
    // The band editors' type and bypass names.
    for (TMyPEQGain* peq : findChildren<TMyPEQGain*>()) {
        // Fills the five type names, SID_EQ_TYPE0 to SID_EQ_TYPE4. ChangeLanguage follows once
        // these and the bypass name are set.
        for (int i = 0; i < 5; ++i)
            peq->SetEqTypeString(t.Text("SID_EQ_TYPE" + std::to_string(i)), i);
        peq->SetBypassString(t.Text("SID_EQ_BYPASS"));
        peq->ChangeLanguage();
    }
    const char* checked = t.Current() == Language::English       ? "English"
                          : t.Current() == Language::ChineseBIG5 ? "ChineseTraditional"
                                                                 : "ChineseSimplified";
    menus_->CheckOnly(checked);
}

void MainWindow::ShowWorkingStatus() {
    if (!session_) return;
    static const char* const kModes[] = {"SID_MEMORIZE", "SID_FORGET", "SID_U01"};
    static const char* const kItems[] = {"Memorize", "Forget", "U01"};
    // The clamp keeps the model's value inside both three-entry tables: a stored 7 is shown as
    // entry 2, U01. The tables must keep the same order, since one index serves the label and the
    // menu tick.
    const int mode = std::clamp(int(session_->Model().image.system.workingStatus), 0, 2);
    workingStatus_->setText(texts_->Plain("SID_WORK_STATUS") + " : " + texts_->Plain(kModes[mode]));
    menus_->CheckOnly(kItems[mode]);
}

// The label and the tick are redrawn from the model, not from `mode`, so they show what the model
// holds after the link has handled the request.
void MainWindow::WorkingStatusClick(int mode) {
    session_->Link().SetWorkingStatus(mode);
    ShowWorkingStatus();
}

// --- linking ----------------------------------------------------------------------------------

void MainWindow::StartLinking() {
    session_->Link().StartConnectTimer();
}

void MainWindow::SetConnectedPort(const std::string& port) {
    setWindowTitle(QString::fromStdString(WindowCaption(port)));
}

// setChecked does not emit clicked, so the link can move the button without starting another
// LinkButtonClick.
void MainWindow::SetLinkButton(const std::string& text, bool pressed) {
    linkButton_->setText(QString::fromStdString(text));
    linkButton_->setChecked(pressed);
}

// The button and the Connect item both lead to LinkButtonClick, so they are enabled and disabled
// together.
void MainWindow::SetLinkButtonEnabled(bool enabled) {
    linkButton_->setEnabled(enabled);
    menus_->Item("Connect")->setEnabled(enabled);
}

void MainWindow::SetConnectCaption(const std::string& caption) {
    menus_->Item("Connect")->setText(QString::fromStdString(caption));
}

// Any value other than UnitIpAddrChange is taken as the factory default item; a new LinkMenuItem
// value needs its own branch here.
void MainWindow::SetMenuItemVisible(LinkMenuItem item, bool visible) {
    menus_->Item(item == LinkMenuItem::UnitIpAddrChange ? "UnitIpAddrChange" : "FactoryDefault")
        ->setVisible(visible);
}

void MainWindow::SetMainWindowEnabled(bool enabled) {
    // The status bar is left out, so messages and link activity still show normally while the
    // controls are disabled.
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

void MainWindow::SetWorkingStatusText(const std::string& text) {
    // Once a session exists, ShowWorkingStatus replaces this text at once with the one built from
    // the model. The text passed in stays only while session_ is null.
    workingStatus_->setText(QString::fromStdString(text));
    ShowWorkingStatus();
}

void MainWindow::SetCurrentPresetLabel(const std::string& number, const std::string& name) {
    // A QPointer becomes null when its label is destroyed, so the next call searches again instead
    // of using a dead pointer.
    if (!presetNumber_) presetNumber_ = findChild<QLabel*>("lbPstNum");
    if (!presetName_) presetName_ = findChild<QLabel*>("lbPstName");
    if (QLabel* l = presetNumber_) l->setText(QString::fromStdString(number));
    if (QLabel* l = presetName_) {
        QString shown;
        // Replacing rather than dropping characters keeps the length: "AB" followed by five zero
        // bytes becomes "AB" and five spaces. Bytes from 0x7F up become spaces too, whether char
        // is signed or not.
        for (char c : name)
            shown += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar(' ');
        l->setText(shown);
    }
}

void MainWindow::SetLinkActivity(const std::string& text) {
    linkActivity_->setText(QString::fromStdString(text));
}

void MainWindow::ShowFeedback(const QString& text) {
    statusBar()->showMessage(text);
}

QString MainWindow::Feedback() const {
    return statusBar()->currentMessage();
}

QString MainWindow::LinkActivity() const {
    return linkActivity_->text();
}

void MainWindow::RefreshAll() {
    // The refresh steps read the model through the session, so without one nothing is run.
    if (session_) refresh_.Run();
}

void MainWindow::RefreshMicPages() {
    RefreshPart({RefreshFrame::kMicrophones, RefreshFrame::kInputs}, {0, 1});
}

void MainWindow::RefreshEffectPage() {
    // The effect limit and volume mirrors are written with the microphones' and inputs'.
    RefreshPart({RefreshFrame::kMicrophones, RefreshFrame::kInputs, RefreshFrame::kEffects},
                {7, 8});
}

void MainWindow::RefreshPart(std::initializer_list<int> orders,
                             std::initializer_list<int> channels) {
    // Saves the selected band of every channel, runs the given refresh orders, redraws the given
    // channels and restores the bands. All channels are saved, not just those in `channels`,
    // because an order may fill editors of others. Without the EQ families the orders still run,
    // but the redraw and the restoring are skipped; -1 marks a channel with nothing to restore.
    if (!session_) return;
    EqFamilies* eq = EqFamilies::Of(*this);
    std::array<int, kChannelCount> selected{};
    for (int ch = 0; ch < kChannelCount; ++ch)
        selected[size_t(ch)] = eq ? eq->SelectedBand(ch) : -1;
    for (int order : orders)
        refresh_.RunOrder(order);
    if (!eq) return;
    eq->RedrawChannels(channels);
    // Filling a band editor moves its row marker to band 1: each goes back to its band.
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (selected[size_t(ch)] >= 0) eq->SelectBand(ch, selected[size_t(ch)]);
}

void MainWindow::PresetListNameChanged(int number, const std::string& name) {
    // The array has 17 entries so that the preset number is the index: U01 is at 1, U16 at 16, and
    // entry 0 is not written. Numbers such as 0 or 17 are dropped without a signal.
    if (number < 1 || number > 16) return;
    presetNames_[size_t(number)] = QString::fromLatin1(name.data(), int(name.size()));
    Q_EMIT notifier_.PresetNamesChanged();
}

void MainWindow::LinkReady() {
    // The link's calls are passed on as signals, so handlers can follow the link without being its
    // listener.
    Q_EMIT notifier_.LinkReadySignal();
}

void MainWindow::LinkBroken() {
    Q_EMIT notifier_.LinkBrokenSignal();
}

void MainWindow::Unlinked() {
    Q_EMIT notifier_.UnlinkedSignal();
}

void MainWindow::SequenceEnded(const SequenceResult& result) {
    // The signal goes out first; a status message set by a directly connected listener is then
    // replaced if SequenceFeedback writes one.
    Q_EMIT notifier_.SequenceEndedSignal(result);
    SequenceFeedback(result);
    // A sequence stopped half-way says why and what the box now holds.
    if (!result.stateSid.empty() && !result.sid.empty())
        information_->ShowText(texts_->Text(result.sid) + "\n" + texts_->Text(result.stateSid));
}

// Turns a result into one status message. A sequence that is not done gives its reason, or stays
// silent when the reason key is empty; sequences without a case below also leave the status line
// alone.
void MainWindow::SequenceFeedback(const SequenceResult& result) {
    const Texts& t = *texts_;
    if (!result.Done()) {
        // The unit read reports through the link activity; a declined link needs no word.
        if (result.sid.empty()) return;
        ShowFeedback(t.Text("SID_ST_NOT_DONE").arg(t.Text(result.sid)));
        return;
    }
    if (!session_) return;
    const LinkManager& link = session_->Link();
    const QString preset = QString::fromStdString(PresetKeyText(link.CurrentPreset()));
    switch (result.sequence) {
    case Sequence::Store: {
        const auto& name = session_->Model().image.presetName;
        // Both values go into one arg call, which fills the places in a single pass. With two
        // chained calls, a preset name containing "%1" could itself be taken for a place to fill.
        // Trimming removes the padding of the seven-character name.
        ShowFeedback(t.Text("SID_ST_STORED").arg(preset, QString::fromLatin1(name, 7).trimmed()));
        break;
    }
    case Sequence::Recall:
        ShowFeedback(t.Text("SID_ST_RECALLED").arg(preset));
        break;
    case Sequence::FactoryDefault:
        ShowFeedback(t.Text("SID_ST_FACTORY"));
        break;
    case Sequence::Upload:
        ShowFeedback(t.Text("SID_ST_UPLOADED"));
        break;
    case Sequence::Download:
        ShowFeedback(t.Text("SID_ST_DOWNLOADED"));
        break;
    case Sequence::PresetFileApply:
        // Without a connection nothing went to the box, so the message about sending is left out.
        if (link.IsConnected()) ShowFeedback(t.Text("SID_ST_PRESET_SENT"));
        break;
    default:
        break;
    }
}

void MainWindow::ChooseSettingsSource(std::function<void(SettingsSource)> answer) {
    // A chooser takes over `answer` and may call it later. Without one, `answer` runs before this
    // method returns, so callers must cope with both.
    if (settingsChooser_)
        settingsChooser_(std::move(answer));
    else
        answer(SettingsSource::Box);
}

// --- closing ----------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // The first pass refuses the close and opens the exit dialog. Its Confirmed signal sets the
    // flag and calls close(), which comes back here and goes through.
    if (!exitConfirmed_) {
        event->ignore();
        exit_->open();
        return;
    }
    event->accept();
    // From here HasSession() is false, and RefreshAll, RefreshPart and ShowWorkingStatus return
    // without doing anything.
    session_.reset(); // every transport closed before the program ends
}

} // namespace kv90
