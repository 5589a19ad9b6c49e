// The controls the page tables bind to parameters of the model's table (ControlRow::param).
// The binder finds each bound control by name once, when the window starts; stores and sends
// a user's edit through SetParam (the model's setters); keeps every control of one parameter
// (a trackbar, its value field and tooltip, its mirrors on other pages) showing the model,
// with their signals blocked; and shows the model in the window's refresh and on the model's
// change notices. A bound row whose control is missing, or is not the kind the row says, is
// listed in Unbound() and reported with qCritical at start: such a control would be dead.
//
// What a control does by its kind:
//   Slider, Fader   stored = position - minimum + the row's min; tooltip: the value's text
//   ValueBox, EditBox, Label   the value's text (shown only; typed entries stay with handlers)
//   ToggleButton    down = 1, up = 0; a caption key ending in "_OFF" turns to "_ON" when down
//   RadioButton     the button whose tag is the value is down; a click stores its tag
//   Counter         holds the value (hidden)
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "editor/params/ControlTable.h"

#include <QStringList>
#include <vector>

namespace kv90 {

struct ParamRow;
class SendOnRelease;

struct BoundControl {
    QWidget* widget = nullptr;
    ControlKind kind = ControlKind::Label;
    int tag = -1;
    std::string key; // caption key of a toggle
    std::string (*text)(int) = nullptr;
    SendWhen send = SendWhen::Moved;
};

struct BoundParam {
    std::string path;
    std::vector<const ParamRow*> rows; // one, or one per output set
    const ParamRow* cap = nullptr;
    std::vector<BoundControl> controls; // in table order: the pages 0..8, then the bottom strip
};

struct Bindings {
    std::vector<BoundParam> params;
    QStringList unbound; // "isGainInC (InC.gain): no such control"
};

// The bound rows of `tables` with their controls under `root`, one entry per path.
Bindings FindBindings(const std::vector<PageTable>& tables, const QWidget& root);

// Every page table of the window: the pages 0..8 and the bottom strip.
std::vector<PageTable> WindowTables();

class ParamBinder : public ControlFamily {
    Q_OBJECT
  public:
    // `tables`: the window's (WindowTables()).
    ParamBinder(EditorContext& editor, SendOnRelease& held, const std::vector<PageTable>& tables);

    // The bound rows that found no control of their kind (empty in a sound window).
    const QStringList& Unbound() const { return bindings_.unbound; }

    void ParamChanged(const ParamKey& key) override;
    void ModelReset() override {} // the window's refresh shows everything

  private:
    void Connect(BoundParam& p, BoundControl& c);
    void Moved(BoundParam& p, QSlider* slider, SendWhen send, int position);
    void Edit(BoundParam& p, int stored);
    void ShowParam(const BoundParam& p);
    // The row of the output set the model edits now (the only row when there is one set).
    const ParamRow& ActiveRow(const BoundParam& p) const;

    SendOnRelease& held_;
    Bindings bindings_;
};

} // namespace kv90
