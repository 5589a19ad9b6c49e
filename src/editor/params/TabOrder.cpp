#include "editor/params/TabOrder.h"

#include <QWidget>

namespace kv90 {

void ApplyTabOrder(const PageTable& table, QWidget* area) {
    if (!area) return;
    QWidget* previous = nullptr;
    for (const ControlRow& row : table.controls) {
        auto* w = area->findChild<QWidget*>(QString::fromStdString(row.name));
        if (!w) continue;
        if (row.kind == ControlKind::ValueBox) {
            // Still takes a click (and a handler may give it the keys), but Tab passes by.
            w->setFocusPolicy(Qt::ClickFocus);
            continue;
        }
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace kv90
