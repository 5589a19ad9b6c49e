#include "editor/handlers/MusicFamilies.h"

#include "editor/EditorContext.h"
#include "model/LUnitControl.h"

#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

namespace kv90 {

MusicFamilies::MusicFamilies(EditorContext& editor) : ControlFamily(editor) {
    keyShift_ = Find<QSpinBox>("udKeyShiftInC");
    if (auto* b = Find<QPushButton>("rzsKeyShiftAddInC"))
        connect(b, &QPushButton::clicked, this, [this] { ShiftKey(1); });
    if (auto* b = Find<QPushButton>("rzsKeyShiftSubInC"))
        connect(b, &QPushButton::clicked, this, [this] { ShiftKey(-1); });
}

void MusicFamilies::ShiftKey(int delta) {
    if (!keyShift_) return;
    if (auto* link = Find<QWidget>("rzbMenuLink")) link->setFocus();
    // The counter may show the box's own key (the meters report it), so the step starts there.
    const int v =
        std::clamp(keyShift_->value() + delta, keyShift_->minimum(), keyShift_->maximum());
    Model().SetKeyShift(v); // its change notice shows the counter and the text
}

} // namespace kv90
