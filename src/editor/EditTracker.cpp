#include "editor/EditTracker.h"

#include "editor/EditorContext.h"
#include "editor/EditorSession.h"

namespace kv90 {

EditTracker::EditTracker(EditorContext& editor) : QObject(&editor.Root()), editor_(editor) {
    connect(&editor_.Signals(), &EditorSignals::SequenceEndedSignal, this,
            [this](const SequenceResult& r) {
                if (!r.Done()) return;
                switch (r.sequence) {
                case Sequence::UnitRead:
                case Sequence::Store:
                case Sequence::Recall:
                case Sequence::FactoryDefault:
                case Sequence::PresetFileApply:
                    Saved();
                    break;
                default:
                    break;
                }
            });
    // While linked every edit reaches the box: what it holds is the model when the link ends.
    // A link that ended before it was ready (declined, cut off during the read) changed
    // nothing the box holds.
    connect(&editor_.Signals(), &EditorSignals::LinkReadySignal, this, [this] {
        linked_ = true;
        if (editor_.HasSession()) boxKnown_ = Body();
    });
    connect(&editor_.Signals(), &EditorSignals::UnlinkedSignal, this, [this] {
        if (linked_ && editor_.HasSession()) boxKnown_ = Body();
        linked_ = false;
    });
}

void EditTracker::Begin() {
    boxKnown_ = Body();
}

bool EditTracker::UnseenByBox() const {
    return !linked_ && editor_.HasSession() && !boxKnown_.empty() && Body() != boxKnown_;
}

Bytes EditTracker::Body() const {
    // The part of the image a preset holds: what a store or a preset file keeps.
    const auto image = editor_.Session().Model().image.Bytes();
    return Bytes(image.begin() + 1, image.begin() + 1 + long(kPresetBodySize));
}

bool EditTracker::Unsaved() const {
    return !kept_.empty() && editor_.HasSession() && Body() != kept_;
}

void EditTracker::Saved() {
    if (editor_.HasSession()) kept_ = Body();
}

} // namespace kv90
