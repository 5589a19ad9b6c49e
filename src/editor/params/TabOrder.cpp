#include "editor/params/TabOrder.h"

#include <QWidget>

namespace kv90 {

void ApplyTabOrder(const PageTable& table, QWidget* area) {
    if (!area) return;
    QWidget* previous = nullptr;
    for (const ControlRow& row : table.controls) {
        auto* w = area->findChild<QWidget*>(QString::fromStdString(row.name));
        if (!w) continue;
        if (w->property("takesKeys").toBool()) {
            w->setFocusPolicy(Qt::StrongFocus);
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
            continue;
        }
        if (row.kind == ControlKind::ValueBox && !w->property("typedEntry").toBool()) {
            // A value shown is no stop for Tab or a click; the box that takes the band keys
            // gets them from its handler.
            w->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace kv90
