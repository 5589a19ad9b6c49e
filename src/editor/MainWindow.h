// fmMain: the editor's window. The shell holds the top bar (page buttons, working status, link
// button), the nine page pairs (plot group over parameter group), the bottom strip and the
// menus; it plays the link's status, model and listener roles. The controls' handlers live in
// their own files and reach the window through the EditorContext it implements.
#pragma once

#include "editor/EditorContext.h"
#include "editor/EditorOptions.h"
#include "editor/RefreshFrame.h"
#include "link/LinkViews.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kv90 {

class AboutDialog;
class ConnectionDialog;
class Curves;
class EditorSession;
class ExitDialog;
class InformationDialog;
class LPowerButton;
class MainMenus;
class Meters;
class ProgressDialog;
class Texts;

class MainWindow : public QMainWindow,
                   public LinkStatusView,
                   public ModelView,
                   public PresetListView,
                   public LinkListener,
                   public EditorContext {
    Q_OBJECT
  public:
    explicit MainWindow(const EditorOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- the window's parts, for the handlers and the tests ---
    EditorSession& Session() override { return *session_; }
    bool HasSession() const override { return session_ != nullptr; }
    Texts& GetTexts() override { return *texts_; }
    MainMenus& Menus() override { return *menus_; }
    Curves& GetCurves() override { return *curves_; }
    RefreshFrame& Refresh() override { return refresh_; }
    InformationDialog& Information() override { return *information_; }
    ConnectionDialog& Connection() { return *connection_; }
    ProgressDialog& Progress() { return *progress_; }
    QWidget& Root() override { return *this; }
    // The window's signals (page shown, link ready or broken, sequence ended, preset names).
    EditorSignals& Signals() override { return notifier_; }
    int CurrentPage() const override { return currentPage_; }
    // The page button, plot group and parameter group of a page.
    QPushButton* PageButton(int page) const override;
    QWidget* PlotGroup(int page) const override;
    QWidget* ParamGroup(int page) const override;
    // The preset names of the box's user presets U01..U16 as the lists show them.
    const std::array<QString, 17>& PresetNames() const override { return presetNames_; }

    // Switches to `page` as a click of its page button does; the page shown does nothing.
    void ShowPage(int page) override;
    // Writes every text of the window in the current language.
    void ApplyLanguage();
    void SetLanguage(Language language);
    bool ExitConfirmed() const { return exitConfirmed_; }
    // Starts the first link attempt (the start-connection timer).
    void StartLinking();

    // --- LinkStatusView ---
    void SetConnectedPort(const std::string& port) override;
    void SetLinkButton(const std::string& text, bool pressed) override;
    void SetLinkButtonEnabled(bool enabled) override;
    void SetConnectCaption(const std::string& caption) override;
    void SetMenuItemVisible(LinkMenuItem item, bool visible) override;
    void SetMainWindowEnabled(bool enabled) override;
    void SetWorkingStatusText(const std::string& text) override;
    void SetCurrentPresetLabel(const std::string& number, const std::string& name) override;
    void SetLinkActivity(const std::string& text) override;

    // --- the status line: what the link does (kept on its right), and what the last action
    // did (until the next one, or a menu hint, takes its place) ---
    void ShowFeedback(const QString& text) override;
    QString Feedback() const;
    QString LinkActivity() const;
    // --- ModelView ---
    bool IsRefreshing() const override { return refresh_.Refreshing(); }
    void RefreshAll() override;
    // The microphone pages, or the effect page, from the model: the other pages keep what
    // they show, and every channel keeps its selected band.
    void RefreshMicPages() override;
    void RefreshEffectPage() override;
    // --- PresetListView ---
    void PresetListNameChanged(int number, const std::string& name) override;
    // --- LinkListener ---
    void LinkReady() override;
    void LinkBroken() override;
    void Unlinked() override;
    void SequenceEnded(const SequenceResult& result) override;
    void ChooseSettingsSource(std::function<void(SettingsSource)> answer) override;
    // Who answers ChooseSettingsSource (unset: the box's settings are read).
    void SetSettingsChooser(SettingsChooser chooser) override {
        settingsChooser_ = std::move(chooser);
    }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildTopBar(QWidget* parent, QVBoxLayout* layout);
    void BuildPages(QVBoxLayout* layout);
    void BuildBottomStrip(QVBoxLayout* layout);
    void BuildMenus();
    void PlaceFloatingButtons(int page);
    void WorkingStatusClick(int mode);
    void LanguageClick(int tag);
    void ShowWorkingStatus();
    void SequenceFeedback(const SequenceResult& result);
    void RefreshPart(std::initializer_list<int> orders, std::initializer_list<int> channels);

    EditorOptions options_;
    EditorSignals notifier_;
    std::unique_ptr<Texts> texts_;
    std::unique_ptr<MainMenus> menus_;
    ConnectionDialog* connection_ = nullptr;
    ProgressDialog* progress_ = nullptr;
    InformationDialog* information_ = nullptr;
    ExitDialog* exit_ = nullptr;
    AboutDialog* about_ = nullptr;
    std::unique_ptr<Meters> meters_;
    std::unique_ptr<EditorSession> session_;
    std::unique_ptr<Curves> curves_;
    RefreshFrame refresh_;

    QFrame* topBar_ = nullptr;
    QButtonGroup* pageButtons_ = nullptr;
    QLabel* workingStatus_ = nullptr;
    QPushButton* linkButton_ = nullptr;
    QLabel* linkActivity_ = nullptr;
    QStackedWidget* plotStack_ = nullptr;
    QStackedWidget* paramStack_ = nullptr;
    std::array<QWidget*, kPageCount> plotGroups_{};
    std::array<QWidget*, kPageCount> paramGroups_{};
    std::array<QHBoxLayout*, kPageCount> floatSlots_{};
    QWidget* micRouting_ = nullptr; // vrbMicAorB, vrbMicAandB
    QWidget* outputMode_ = nullptr; // vrbHiModeAuto .. Dance, vrbMicEqBypass
    LPowerButton* micEqBypass_ = nullptr;
    // The preset labels, found once: every refresh sets them, and a search of the whole
    // window's children cost about a millisecond.
    QPointer<QLabel> presetNumber_, presetName_;

    int currentPage_ = kGainPage;
    bool exitConfirmed_ = false;
    std::array<QString, 17> presetNames_{};
    SettingsChooser settingsChooser_;
};

} // namespace kv90
