// What the equaliser handlers share: the editor's context, the controls of the nine channels, and
// the marker being dragged on a plot. The band editor's change handler is inert while a drag is on,
// because the drag stores the band itself.
#pragma once

#include "editor/handlers/EqChannel.h"
#include "model/ChannelCaps.h"

#include <array>
#include <cstddef>

class QString;
class QWidget;

namespace kv90 {

class LinkManager;
class LUnitControl;
class EditorContext;
class Plot;

inline constexpr int kNoDrag = -1;
// The band selector's position that selects no band.
inline constexpr int kNoBandSelected = 15;
// The subwoofer output's channel number, for the limits only it has.
inline constexpr int kOut3 = ToInt(kSubwoofer);

class EqContext {
  public:
    explicit EqContext(EditorContext& editor);

    EditorContext& Editor() const { return editor_; }
    // The window the controls live under.
    QWidget& Root() const;
    LUnitControl& Model() const;
    LinkManager& Link() const;
    Plot& PlotOf(int channel) const;
    bool Refreshing() const;
    // False once the window has let its session go (while it is being torn down).
    bool Alive() const;

    EqChannel& Channel(int channel) { return channels_[std::size_t(channel)]; }
    // The channel whose plot is `plot`, or -1.
    int ChannelOfPlot(const QObject* plot) const;

    // The marker slot being dragged: -1 none, 0..31 a band, 32 the low cut, 33 the high cut.
    int dragSlot = kNoDrag;
    // Nesting depth of the handlers' own model writes, so the model's change notifications
    // of those writes are not taken for changes made elsewhere.
    int ownWrites = 0;

    // Writes the text of a value field (a line edit or a label).
    static void ShowText(QWidget* field, const QString& text);

  private:
    EditorContext& editor_;
    std::array<EqChannel, 9> channels_;
};

// Marks the model writes of a handler as its own for as long as it lives.
class OwnWrites {
  public:
    explicit OwnWrites(EqContext& c) : c_(c) { ++c_.ownWrites; }
    ~OwnWrites() { --c_.ownWrites; }
    OwnWrites(const OwnWrites&) = delete;
    OwnWrites& operator=(const OwnWrites&) = delete;

  private:
    EqContext& c_;
};

} // namespace kv90
