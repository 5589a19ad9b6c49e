#include "editor/EditTracker.h"

#include "editor/EditorSession.h"
#include "editor/MainWindow.h"

namespace kv90 {

EditTracker::EditTracker(MainWindow& window) : QObject(&window), window_(window) {
    connect(&window, &MainWindow::SequenceEndedSignal, this, [this](const SequenceResult& r) {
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
    connect(&window, &MainWindow::LinkReadySignal, this, [this] {
        linked_ = true;
        if (window_.HasSession()) boxKnown_ = Body();
    });
    connect(&window, &MainWindow::UnlinkedSignal, this, [this] {
        if (linked_ && window_.HasSession()) boxKnown_ = Body();
        linked_ = false;
    });
}

void EditTracker::Begin() {
    boxKnown_ = Body();
}

bool EditTracker::UnseenByBox() const {
    return !linked_ && window_.HasSession() && !boxKnown_.empty() && Body() != boxKnown_;
}

Bytes EditTracker::Body() const {
    // The part of the image a preset holds: what a store or a preset file keeps.
    const auto image = window_.Session().Model().image.Bytes();
    return Bytes(image.begin() + 1, image.begin() + 1 + long(kPresetBodySize));
}

bool EditTracker::Unsaved() const {
    return !kept_.empty() && window_.HasSession() && Body() != kept_;
}

void EditTracker::Saved() {
    if (window_.HasSession()) kept_ = Body();
}

} // namespace kv90
