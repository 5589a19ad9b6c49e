/*
 * Records model edits as undo steps and puts earlier states back into the model and the link.
 * Model notifications reach Note, which opens a step and collects the changed keys; CloseStep then
 * compares a new snapshot with base_, the state after the previous step, and pushes a command if
 * something changed. The event filter keeps a step open while a mouse button is held, so one drag
 * makes one step. Undo and redo both end in Restore, which blocks recording while it writes and
 * then renews base_.
 */
#include "editor/EditHistory.h"

#include "editor/EditDescription.h"
#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/texts/Texts.h"
#include "model/ParamSetters.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstring>

namespace kv90 {

namespace {

constexpr int kUndoLimit = 500;

// One entry on the undo stack. It holds complete snapshots from before and after the edit, but
// restores only the listed keys unless whole_ is set. The snapshots are shared pointers, so one
// step's after can also serve as the next step's before without a copy.
class EditStep : public QUndoCommand {
  public:
    EditStep(EditHistory& history, EditHistory::ImagePtr before, EditHistory::ImagePtr after,
             std::vector<ParamKey> keys, bool whole)
        : history_(history), before_(std::move(before)), after_(std::move(after)),
          keys_(std::move(keys)), whole_(whole) {}

    void undo() override { history_.Restore(*before_, keys_, whole_); }
    void redo() override {
        // Pushed after the edit is done: the first redo has nothing to do.
        if (pushed_) history_.Restore(*after_, keys_, whole_);
        // QUndoStack::push calls redo() at once, and that first call only sets this flag; later
        // calls restore.
        pushed_ = true;
    }

    // What undoing (or redoing) the step changes, in words, and the page that shows it.
    QString Describe(bool undoing, const Texts& texts) const {
        // The direction decides which snapshot comes first. For an edit from 2 to 5, undo reads 5
        // -> 2 and redo reads 2 -> 5.
        const UnitImage& from = undoing ? after_->image : before_->image;
        const UnitImage& to = undoing ? before_->image : after_->image;
        return EditDescription::Describe(from, to, keys_, whole_, texts);
    }
    // Whole steps have no single page, so -1 leaves the current page in place.
    int Page() const {
        return whole_ || keys_.empty() ? -1 : EditDescription::PageOf(keys_.front());
    }

  private:
    EditHistory& history_;
    EditHistory::ImagePtr before_, after_;
    std::vector<ParamKey> keys_;
    bool whole_;
    bool pushed_ = false;
};

// Outputs read the set hiMode selects: the mode goes back before the bands and mixes.
std::vector<ParamKey> ModeFirst(std::vector<ParamKey> keys) {
    // The partition is stable, so the other keys stay in the order they were edited: Band, Mix,
    // HiMode becomes HiMode, Band, Mix.
    std::stable_partition(keys.begin(), keys.end(),
                          [](const ParamKey& k) { return k.family == ParamFamily::HiMode; });
    return keys;
}

} // namespace

EditHistory::EditHistory(EditorContext& editor)
    : QObject(&editor.Root()), editor_(editor), stack_(new QUndoStack(this)),
      scratch_(std::make_unique<LUnitControl>()), scratchAfter_(std::make_unique<LUnitControl>()) {
    setObjectName("editHistory");
    editor.Session().Model().AddObserver(this);
    // QUndoStack accepts a limit only while it is empty, so this is set before anything is pushed.
    // Past the limit, the oldest steps are dropped.
    stack_->setUndoLimit(kUndoLimit);
    // The first step needs a state to return to, so the snapshot is taken before any edit is
    // recorded.
    base_ = Take();
    // The filter is on the application because a gesture can start on any widget.
    qApp->installEventFilter(this);

    MainMenus& menus = editor.Menus();
    menus.OnChosen("Undo", [this](int) { Undo(); });
    menus.OnChosen("Redo", [this](int) { Redo(); });
    QAction* undo = menus.Item("Undo");
    QAction* redo = menus.Item("Redo");
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack signals only changes of state, so the initial disabled state is set by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(stack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);

    connect(&editor.Signals(), &EditorSignals::SequenceEndedSignal, this,
            [this](const SequenceResult& r) {
                // The box's settings replaced the model (or part of it, when the read was cut off):
                // the steps would restore other values. A link that kept the editor's settings, or
                // was declined before anything was read, replaced nothing.
                if (r.sequence != Sequence::UnitRead && r.sequence != Sequence::Recall &&
                    r.sequence != Sequence::FactoryDefault)
                    return;
                const bool kept = r.sequence == Sequence::UnitRead &&
                                  editor_.Session().Link().ReadKeptEditorSettings();
                // An unfinished sequence with an empty sid counts as declined and keeps the steps.
                // One that stopped with a sid set clears them, unless the link kept the editor's
                // settings.
                const bool declined = !r.Done() && r.sid.empty();
                if (!kept && !declined) Clear();
            });
}

EditHistory::~EditHistory() {
    qApp->removeEventFilter(this);
    // The session goes before the window's children; it may be gone already.
    if (Alive()) Model().RemoveObserver(this);
}

bool EditHistory::Alive() const {
    return editor_.HasSession();
}

LUnitControl& EditHistory::Model() const {
    return editor_.Session().Model();
}

// Copies the unit image and the three bypass arrays, which live beside the image in the model.
// Without a session it returns a fresh Image, so callers always get a valid pointer.
EditHistory::ImagePtr EditHistory::Take() const {
    auto image = std::make_shared<Image>();
    if (!Alive()) return image;
    const LUnitControl& m = Model();
    image->image = m.image;
    std::memcpy(image->bandBypass, m.bandBypass, sizeof m.bandBypass);
    std::memcpy(image->effectBandBypass, m.effectBandBypass, sizeof m.effectBandBypass);
    std::memcpy(image->danceBandBypass, m.danceBandBypass, sizeof m.danceBandBypass);
    return image;
}

// The counterpart of Take: a field added to one must be added to the other, or undo will not bring
// it back.
void EditHistory::Load(const Image& from, LUnitControl& into) const {
    into.image = from.image;
    std::memcpy(into.bandBypass, from.bandBypass, sizeof into.bandBypass);
    std::memcpy(into.effectBandBypass, from.effectBandBypass, sizeof into.effectBandBypass);
    std::memcpy(into.danceBandBypass, from.danceBandBypass, sizeof into.danceBandBypass);
}

// --- grouping ---------------------------------------------------------------------------------

void EditHistory::ParamChanged(const ParamKey& key) {
    Note(&key);
}

void EditHistory::ModelReset() {
    Note(nullptr);
}

// Collects one change into the open step, opening a step if there is none. A null key means the
// whole model was reset. Changes made by Restore are ignored, since recording them would turn each
// undo into a new edit.
void EditHistory::Note(const ParamKey* key) {
    if (restoring_ || !Alive()) return;
    // A refresh shows what the model holds; it is no edit. While a button is held, though,
    // controls that send on release store quietly: those stores belong to the gesture.
    if (editor_.Refresh().Refreshing() && !held_) return;
    if (!open_) {
        open_ = true;
        whole_ = false;
        keys_.clear();
    }
    // A change that cannot be restored by key makes the whole step a full restore, and it stays so
    // until the next step opens. Otherwise each key is kept once: five changes to the same band
    // leave one entry.
    if (!key || !RestoresByKey(key->family))
        whole_ = true;
    else if (std::find(keys_.begin(), keys_.end(), *key) == keys_.end())
        keys_.push_back(*key);
    ScheduleClose();
}

void EditHistory::ScheduleClose() {
    // While a button is held nothing is queued, because the release will call this again. The flag
    // keeps a burst of changes down to one timer.
    if (held_ || closeQueued_) return;
    closeQueued_ = true;
    // A zero timer fires once control is back in the event loop, so all stores made by one handler
    // fall into the same step. The button is checked again then, since a press may have come in
    // between.
    QTimer::singleShot(0, this, [this] {
        closeQueued_ = false;
        if (!held_) CloseStep();
    });
}

bool EditHistory::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // buttons() on a release event no longer includes the released button, so with two held
        // the gesture lasts until both are up. Checking moves as well corrects held_ when a
        // release was not seen here.
        const bool held = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        if (held_ && !held && open_) {
            // The gesture ends once the release has been handled.
            held_ = false;
            ScheduleClose();
        }
        held_ = held;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Decides whether a step is worth pushing. A whole step compares the complete snapshots; a keyed
// step compares only its own parameters, read from two scratch models because ParamValues works on
// a model.
bool EditHistory::Changed(const Image& before, const Image& after) const {
    Load(before, *scratch_);
    Load(after, *scratchAfter_);
    if (whole_) return std::memcmp(&before, &after, sizeof(Image)) != 0;
    return std::any_of(keys_.begin(), keys_.end(), [this](const ParamKey& k) {
        // A step containing the output mode always counts as changed, without a comparison.
        if (k.family == ParamFamily::HiMode) return true;
        return ParamValues(*scratch_, k) != ParamValues(*scratchAfter_, k);
    });
}

void EditHistory::CloseStep() {
    if (!open_ || !Alive()) return;
    open_ = false;
    ImagePtr after = Take();
    // A control moved from 10 to 14 and back to 10 within one step compares equal, so nothing is
    // pushed.
    if (Changed(*base_, *after))
        stack_->push(new EditStep(*this, base_, after, ModeFirst(std::move(keys_)), whole_));
    // A moved-from vector has no guaranteed content, so it is cleared explicitly. The base moves
    // on even when no step was pushed.
    keys_.clear();
    base_ = std::move(after);
}

void EditHistory::Clear() {
    // A close that is already queued then finds no open step and does nothing.
    open_ = false;
    keys_.clear();
    stack_->clear();
    base_ = Take();
}

void EditHistory::SendWholeModel() {
    // Pending edits become their own step first; sending the model adds none, so the earlier steps
    // stay undoable.
    CloseStep();
    Restore(*Take(), {}, true);
}

void EditHistory::Undo() {
    CloseStep();
    if (!stack_->canUndo()) return;
    // index() is the number of steps now applied. With five steps and index 3, undo takes command
    // 2 and redo takes command 3. The announcement comes first because undo() moves the index.
    Announce(true, stack_->command(stack_->index() - 1));
    stack_->undo();
}

void EditHistory::Redo() {
    CloseStep();
    if (!stack_->canRedo()) return;
    Announce(false, stack_->command(stack_->index()));
    stack_->redo();
}

void EditHistory::Announce(bool undoing, const QUndoCommand* command) {
    // The cast holds because CloseStep, the only place that pushes, pushes nothing but EditStep.
    const auto* step = static_cast<const EditStep*>(command);
    Texts& texts = editor_.GetTexts();
    // The page first: the change is then seen where it happens.
    if (const int page = step->Page(); page >= 0) editor_.ShowPage(page);
    editor_.ShowFeedback(texts.Text(undoing ? "SID_ST_UNDO" : "SID_ST_REDO") + ": " +
                         step->Describe(undoing, texts));
}

// --- restoring --------------------------------------------------------------------------------

void EditHistory::Restore(const Image& target, const std::vector<ParamKey>& keys, bool whole) {
    if (!Alive()) return;
    LUnitControl& m = Model();
    LinkManager& link = editor_.Session().Link();
    // Stays set through RefreshAll, so neither the stores below nor the refresh are recorded as
    // edits.
    restoring_ = true;
    Load(target, *scratch_);
    if (whole) {
        link.ApplyPresetFile(scratch_->BuildPresetBody());
        // The preset body carries neither the bands' bypass nor the channels' EQ bypass.
        for (int ch = 0; ch < kChannelCount; ++ch) {
            for (int b = 0; b < kBandCount[ch]; ++b)
                RestoreParam(m, *scratch_, {ParamFamily::Band, ch, b});
            // Channels 7 and 8 have their bands restored but are left out of the EQ bypass.
            if (ch < 7) RestoreParam(m, *scratch_, {ParamFamily::EqBypass, ch});
        }
    } else {
        for (const ParamKey& key : keys)
            RestoreParam(m, *scratch_, key);
    }
    editor_.RefreshAll();
    restoring_ = false;
    // Taken from the model rather than copied from target, so the next step is compared with what
    // the model really holds after a keyed restore.
    base_ = Take();
}

} // namespace kv90
