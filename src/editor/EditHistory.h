// Undo and redo of the user's edits. The history hears every change the model announces and
// groups those of one gesture into one step: everything from a mouse press to its release (a
// drag, a slider, a click, a dialog's OK), or the changes of one event-loop turn while no
// button is held (a typed value, a key step). A step keeps the model as it was before and
// after; undo and redo put back exactly the parameters the step changed, through the model's
// setters, so the box receives those and nothing else. A step that replaced the whole image
// (template, preset file) goes back the way a preset file goes in.
//
// Changes made while the window refreshes from the box are not edits, and the history starts
// again when the box's settings replace the model (unit read, recall, factory default).
#pragma once

#include "model/LUnitControl.h"
#include "model/ModelObserver.h"

#include <QObject>
#include <memory>
#include <vector>

class QUndoCommand;
class QUndoStack;

namespace kv90 {

class EditorContext;

class EditHistory : public QObject, public ModelObserver {
    Q_OBJECT
  public:
    // What a step restores: the parameters of the model that a restore by key touches.
    struct Image {
        UnitImage image{};
        uint8_t bandBypass[7][kInputSlots]{};
        uint8_t effectBandBypass[2][kEffectSlots]{};
        uint8_t danceBandBypass[4][kInputSlots]{};
    };
    using ImagePtr = std::shared_ptr<const Image>;

    explicit EditHistory(EditorContext& editor);
    ~EditHistory() override;

    QUndoStack& Stack() { return *stack_; }
    // Closes the gesture in progress, then steps back or forward.
    void Undo();
    void Redo();
    // Ends the gesture in progress now: its changes become one step.
    void CloseStep();
    // Forgets every step; the model as it is is the new start.
    void Clear();

    // Puts the model back to `target`: the parameters `keys` name, or the whole image.
    void Restore(const Image& target, const std::vector<ParamKey>& keys, bool whole);
    // Sends the model as it is to the box, as a whole (a link that kept the editor's settings).
    void SendWholeModel();

    // --- ModelObserver ---
    void ParamChanged(const ParamKey& key) override;
    void ModelReset() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // False once the window has let its session go (while it is being torn down).
    bool Alive() const;
    LUnitControl& Model() const;
    ImagePtr Take() const;
    void Load(const Image& from, LUnitControl& into) const;
    void Note(const ParamKey* key);
    void ScheduleClose();
    bool Changed(const Image& before, const Image& after) const;
    // Says what the step is about to change, on the page that shows it.
    void Announce(bool undoing, const QUndoCommand* command);

    EditorContext& editor_;
    QUndoStack* stack_;
    ImagePtr base_; // the model after the last step (or the start)
    std::vector<ParamKey> keys_;
    bool open_ = false, whole_ = false;
    bool held_ = false; // a mouse button is down
    bool closeQueued_ = false;
    bool restoring_ = false;
    std::unique_ptr<LUnitControl> scratch_, scratchAfter_; // no host: reads only
};

} // namespace kv90
