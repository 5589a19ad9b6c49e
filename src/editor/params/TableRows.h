// Short forms for the rows of the page tables.
#pragma once

#include "editor/params/ControlTable.h"
#include "response/CutDesign.h"

#include <initializer_list>
#include <utility>

namespace kv90::rows {

// The cut filters' slope combo items, in slope-code order.
inline std::vector<std::string> SlopeItems() {
    return {kSlopeTexts.begin(), kSlopeTexts.end()};
}

inline ControlRow Make(std::string name, ControlKind kind, std::string section, int row, int col) {
    ControlRow r;
    r.name = std::move(name);
    r.kind = kind;
    r.section = std::move(section);
    r.row = row;
    r.col = col;
    return r;
}

// A trackbar: min..max, page step, initial position.
inline ControlRow Slider(std::string name, std::string section, int row, int col, int min, int max,
                         int page, int value = 0, bool vertical = false) {
    ControlRow r = Make(std::move(name), vertical ? ControlKind::Fader : ControlKind::Slider,
                        std::move(section), row, col);
    r.min = min;
    r.max = max;
    r.pageStep = page;
    r.value = value;
    return r;
}

inline ControlRow Fader(std::string name, std::string section, int row, int col, int min, int max,
                        int page, int value = 0) {
    return Slider(std::move(name), std::move(section), row, col, min, max, page, value, true);
}

inline ControlRow Counter(std::string name, std::string section, int min, int max, int value) {
    ControlRow r = Make(std::move(name), ControlKind::Counter, std::move(section), 0, 0);
    r.min = min;
    r.max = max;
    r.value = value;
    return r;
}

inline ControlRow Value(std::string name, std::string section, int row, int col, int width = 0) {
    ControlRow r = Make(std::move(name), ControlKind::ValueBox, std::move(section), row, col);
    r.width = width;
    return r;
}

inline ControlRow Edit(std::string name, std::string section, int row, int col, int width = 0) {
    ControlRow r = Make(std::move(name), ControlKind::EditBox, std::move(section), row, col);
    r.width = width;
    return r;
}

// A label captioned by a key of the language tables.
inline ControlRow Caption(std::string name, std::string section, int row, int col, std::string key,
                          int colSpan = 1) {
    ControlRow r = Make(std::move(name), ControlKind::Label, std::move(section), row, col);
    r.key = std::move(key);
    r.colSpan = colSpan;
    return r;
}

// A label whose text is the same in every language (or written by a handler).
inline ControlRow Fixed(std::string name, std::string section, int row, int col, std::string text,
                        int colSpan = 1) {
    ControlRow r = Make(std::move(name), ControlKind::Label, std::move(section), row, col);
    r.text = std::move(text);
    r.colSpan = colSpan;
    return r;
}

inline ControlRow Button(std::string name, ControlKind kind, std::string section, int row, int col,
                         std::string key, int tag = -1, int group = -1) {
    ControlRow r = Make(std::move(name), kind, std::move(section), row, col);
    r.key = std::move(key);
    r.tag = tag;
    r.group = group;
    return r;
}

// A button with a caption that is the same in every language.
inline ControlRow FixedButton(std::string name, ControlKind kind, std::string section, int row,
                              int col, std::string text, int tag = -1, int group = -1) {
    ControlRow r = Make(std::move(name), kind, std::move(section), row, col);
    r.text = std::move(text);
    r.tag = tag;
    r.group = group;
    return r;
}

inline ControlRow Combo(std::string name, std::string section, int row, int col,
                        std::vector<std::string> items) {
    ControlRow r = Make(std::move(name), ControlKind::Combo, std::move(section), row, col);
    r.items = std::move(items);
    return r;
}

// A control showing the parameter `path` of the model's table, in the table's text or `text`.
inline ControlRow Bound(ControlRow r, std::string path, std::string (*text)(int) = nullptr) {
    r.param.path = std::move(path);
    r.param.text = text;
    return r;
}

// A bound trackbar that sends once it is let go (or on every move and once more then).
inline ControlRow SentOnRelease(ControlRow r, SendWhen when = SendWhen::Released) {
    r.param.send = when;
    return r;
}

// A bound trackbar that never goes above the value of `cap`.
inline ControlRow Capped(ControlRow r, std::string cap) {
    r.param.cap = std::move(cap);
    return r;
}

inline ControlRow WithTag(ControlRow r, int tag) {
    r.tag = tag;
    return r;
}

inline ControlRow Spanning(ControlRow r, int rowSpan, int colSpan = 1) {
    r.rowSpan = rowSpan;
    r.colSpan = colSpan;
    return r;
}

inline ControlRow Wide(ControlRow r, int width) {
    r.width = width;
    return r;
}

inline SectionRow Section(std::string name, int column, int stretch = 0, bool framed = true) {
    SectionRow s;
    s.name = std::move(name);
    s.column = column;
    s.stretch = stretch;
    s.framed = framed;
    return s;
}

} // namespace kv90::rows
