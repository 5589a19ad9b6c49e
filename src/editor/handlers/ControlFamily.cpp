/*
 * Gives control handlers their link to the session's model and the widget helpers they share. A
 * family observes the model from construction to destruction, and reaches model, texts and refresh
 * state through the context at each call instead of caching them. The display helpers accept null
 * widgets, so a family may pass on a failed lookup.
 */
#include "editor/handlers/ControlFamily.h"

#include "editor/EditorContext.h"
#include "editor/EditorSession.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace kv90 {

ControlFamily::ControlFamily(EditorContext& editor)
    : QObject(&editor.Root()), editor_(editor), root_(&editor.Root()) {
    editor_.Session().Model().AddObserver(this);
}

ControlFamily::~ControlFamily() {
    // The session goes before the window's children; it may be gone already.
    if (editor_.HasSession()) editor_.Session().Model().RemoveObserver(this);
}

LUnitControl& ControlFamily::Model() const {
    return editor_.Session().Model();
}

Texts& ControlFamily::GetTexts() const {
    return editor_.GetTexts();
}

bool ControlFamily::Refreshing() const {
    return editor_.Refresh().Refreshing();
}

// Model() needs a session, so handlers that may run late ask this first.
bool ControlFamily::Alive() const {
    return editor_.HasSession();
}

RefreshFrame& ControlFamily::Frame() {
    return editor_.Refresh();
}

void ControlFamily::Show(QSlider* slider, int value) {
    if (!slider) return;
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

void ControlFamily::ShowText(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // Equal text is not set again, which would move the cursor of a field being edited.
        if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(field)) {
        if (label->text() != text) label->setText(text);
    }
}

void ControlFamily::ShowValue(QSlider* slider, QWidget* field, const QString& text) {
    ShowText(field, text);
    // Padding that aligns the text in its field is not wanted in the tooltip.
    if (slider) slider->setToolTip(text.trimmed());
}

} // namespace kv90
