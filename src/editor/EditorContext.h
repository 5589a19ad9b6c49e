// What the control handlers, the edit history and the file, preset and dialog actions use of
// the editor's window: its session, texts, menus, curves and refresh, its messages and status
// line, the pages and the root widget their controls live under, and the window's signals.
// The window implements it; the handlers never see the window itself, so a handler cannot
// come to depend on the shell's layout or its link roles.
#pragma once

#include "editor/RefreshFrame.h"
#include "link/LinkViews.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace kv90 {

class Curves;
class EditorSession;
class InformationDialog;
class MainMenus;
class Texts;

// PageIndex: 0..6 the channel pages (InA .. Out4), 7 the effect page, 8 the gain page.
inline constexpr int kPageCount = 9;
inline constexpr int kGainPage = 8;
inline constexpr int kEffectPage = 7;

// The window's notifications, owned by the window and emitted by it only.
class EditorSignals : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  Q_SIGNALS:
    void PageChanged(int page);
    void LinkReadySignal();
    void LinkBrokenSignal();
    void UnlinkedSignal();
    void SequenceEndedSignal(const kv90::SequenceResult& result);
    void PresetNamesChanged();
};

class EditorContext {
  public:
    virtual EditorSession& Session() = 0;
    // False once the window has let its session go (while it is being torn down).
    virtual bool HasSession() const = 0;
    virtual Texts& GetTexts() = 0;
    virtual MainMenus& Menus() = 0;
    virtual Curves& GetCurves() = 0;
    virtual RefreshFrame& Refresh() = 0;
    virtual InformationDialog& Information() = 0;
    // The window: the controls are found under it, and dialogs and handlers are its children.
    virtual QWidget& Root() = 0;
    virtual EditorSignals& Signals() = 0;

    virtual int CurrentPage() const = 0;
    // Switches to `page` as a click of its page button does.
    virtual void ShowPage(int page) = 0;
    // The page button, plot group and parameter group of a page.
    virtual QPushButton* PageButton(int page) const = 0;
    virtual QWidget* PlotGroup(int page) const = 0;
    virtual QWidget* ParamGroup(int page) const = 0;
    // The preset names of the box's user presets U01..U16 as the lists show them.
    virtual const std::array<QString, 17>& PresetNames() const = 0;
    // What the last action did, on the status line.
    virtual void ShowFeedback(const QString& text) = 0;

    virtual void RefreshAll() = 0;
    // The microphone pages, or the effect page, from the model.
    virtual void RefreshMicPages() = 0;
    virtual void RefreshEffectPage() = 0;
    // Who answers when a link must choose between the box's settings and the editor's.
    using SettingsChooser = std::function<void(std::function<void(SettingsSource)>)>;
    virtual void SetSettingsChooser(SettingsChooser chooser) = 0;

  protected:
    ~EditorContext() = default;
};

} // namespace kv90
