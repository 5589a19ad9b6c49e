// The band editor for assistive technology: a table with one row per band (band, frequency,
// Q, gain, type, bypass); its cells are the editor's own controls, so the keyboard's focus
// and the reader's table are the same objects.
#pragma once

class QAccessibleInterface;
class QObject;

namespace kv90 {

// The table interface of a band editor, or the cell interface of one of its controls;
// nullptr for any other object.
QAccessibleInterface* PeqAccessibleFor(QObject* object);

} // namespace kv90
