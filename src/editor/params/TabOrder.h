// The keyboard's way through a page: Tab follows the page's table (column by column, top to
// bottom within a section); value boxes that only show a value are left out of it, those that
// take a typed value are in it.
#pragma once

#include "editor/params/ControlTable.h"

class QWidget;

namespace kv90 {

void ApplyTabOrder(const PageTable& table, QWidget* area);

} // namespace kv90
