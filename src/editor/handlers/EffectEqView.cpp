/*
 * Watches keyboard focus on the echo and reverb controls and shows the matching band table. The
 * constructor maps the controls it finds to 0 or 1; the event filter looks up the focused one and
 * Select changes selector and page. It neither touches the model nor consumes an event.
 */
#include "editor/handlers/EffectEqView.h"

#include <QEvent>
#include <QPushButton>
#include <QStackedWidget>

namespace kv90 {

EffectEqView::EffectEqView(QWidget* window) : QObject(window) {
    stack_ = window->findChild<QStackedWidget*>("stkEqOut5");
    selectors_[0] = window->findChild<QPushButton*>("rzbEqSelEcho");
    selectors_[1] = window->findChild<QPushButton*>("rzbEqSelRvb");
    groups_[0] = window->findChild<QWidget*>("rzgEqOut5");
    groups_[1] = window->findChild<QWidget*>("rzgEqOut6");
    // The direct sound is not the echo's own: it leaves the table as it is.
    struct Watched {
        const char* name;
        int effect;
    };
    const Watched watched[] = {
        {"isEchoRepeat", 0},   {"isEchoRepeat2", 0}, {"isEchoDelay", 0},  {"isEchoDelay2", 0},
        {"isEchoPreDelay", 0}, {"isEchoGain", 0},    {"rzbEchoType1", 0}, {"rzbEchoType2", 0},
        {"rzbEchoMono", 0},    {"rzbEchoStereo", 0}, {"isRvbGain", 1},    {"isRvbTime", 1},
        {"isRvbPreDelay", 1},  {"isRvbExciter", 1},  {"isRvbStereo", 1},  {"isRvbReflect", 1},
    };
    // Controls not found stay out of the map and get no filter.
    for (const Watched& w : watched)
        if (auto* control = window->findChild<QWidget*>(w.name)) {
            effectOf_[control] = w.effect;
            control->installEventFilter(this);
        }
}

bool EffectEqView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto it = effectOf_.find(watched);
        if (it != effectOf_.end()) Select(it->second);
    }
    // Returning false lets the control handle its focus event as usual.
    return false;
}

void EffectEqView::Select(int effect) {
    QPushButton* selector = selectors_[effect];
    // A checked selector means the table is in front already, so moving between faders of one
    // effect does nothing.
    if (!selector || selector->isChecked()) return;
    // Pressed as shown, not clicked: the focus stays with the control the user went to.
    selector->setChecked(true);
    // setChecked raises no clicked signal, so the page has to be turned here as well.
    if (stack_ && groups_[effect]) stack_->setCurrentWidget(groups_[effect]);
}

} // namespace kv90
