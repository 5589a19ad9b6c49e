/*
 * Keeps bound widgets and the model in step. At start FindBindings groups the table rows by
 * parameter path and looks up their widgets; the constructor then connects sliders and buttons and
 * adds the refresh steps. A user's change runs through Moved or Edit into SetParam, and ShowParam
 * then redraws each control of that parameter from the model. The window's refresh and the model's
 * change notices use ShowParam too, so display has a single route. The handlers hold references
 * into bindings_, whose parameter list must not change after construction.
 */
#include "editor/params/ParamBinder.h"

#include "editor/EditorContext.h"
#include "editor/handlers/SendOnRelease.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ParamSetters.h"
#include "model/ParamTable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QtDebug>
#include <algorithm>
#include <map>

namespace kv90 {

namespace {

// The control of a row's kind, or null when the widget is another kind.
QWidget* OfKind(QWidget* w, ControlKind kind) {
    // qobject_cast gives null for a null pointer as well as for a wrong type, so callers need no
    // check before the call. Kinds such as Combo or PushButton fall to the default, and a row that
    // binds one is reported as unbound.
    switch (kind) {
    case ControlKind::Slider:
    case ControlKind::Fader:
        return qobject_cast<QSlider*>(w);
    case ControlKind::ValueBox:
    case ControlKind::EditBox:
        return qobject_cast<QLineEdit*>(w);
    case ControlKind::Label:
        return qobject_cast<QLabel*>(w);
    case ControlKind::ToggleButton:
    case ControlKind::RadioButton:
        return qobject_cast<QAbstractButton*>(w);
    case ControlKind::Counter:
        return qobject_cast<QSpinBox*>(w);
    default:
        return nullptr; // no kind the binder shows
    }
}

// The path's rows: one, or one per output set ('*' in place of the set).
std::vector<const ParamRow*> RowsOfPath(const std::string& path) {
    // An empty result means the path names no parameter.
    if (path.find('*') != std::string::npos) return ParamTable::Get().Match(path);
    const ParamRow* row = ParamTable::Get().Find(path);
    return row ? std::vector<const ParamRow*>{row} : std::vector<const ParamRow*>{};
}

// The window refresh's step a parameter is shown in, as its place in the box says.
int RefreshOrderOf(const ParamRow& row) {
    // The order of the tests matters. A mute whose path starts with "Out" must be caught here, or
    // it would be shown with the output strips.
    if (row.key.family == ParamFamily::Mute) return RefreshFrame::kMutes;
    if (row.set != OutputSet::None) return RefreshFrame::kOutputs;
    if (row.path.starts_with("Out")) return RefreshFrame::kOutputStrips;
    if (row.path.starts_with("echo.") || row.path.starts_with("reverb."))
        return RefreshFrame::kEffects;
    return RefreshFrame::kInputs;
}

// The caption key of a two-state caption for the state shown.
std::string CaptionKey(const std::string& key, bool down) {
    // "SID_OUT1_INV_OFF" becomes "SID_OUT1_INV_ON" when down and stays as it is when up. A key
    // without the ending, such as "SID_OUT1_MUTE", gives an empty string, which tells ShowParam to
    // leave the caption alone.
    constexpr std::string_view off = "_OFF";
    if (!key.ends_with(off)) return {};
    return down ? key.substr(0, key.size() - off.size()) + "_ON" : key;
}

} // namespace

// The order of the tables sets the order of a parameter's controls, and ShowParam takes its text
// limits from the first slider among them.
std::vector<PageTable> WindowTables() {
    std::vector<PageTable> tables;
    for (int page = 0; page < kPageCount; ++page)
        tables.push_back(PageTableOf(page));
    tables.push_back(BottomStripTable());
    return tables;
}

Bindings FindBindings(const std::vector<PageTable>& tables, const QWidget& root) {
    Bindings b;
    std::map<std::string, size_t> byPath;
    for (const PageTable& table : tables)
        for (const ControlRow& row : table.controls) {
            const ParamBinding& bind = row.param;
            if (bind.path.empty()) continue;
            const QString what = QString::fromStdString(row.name + " (" + bind.path + ")");
            // Stores the index the new entry is about to get. An index stays right while the
            // vector grows; a pointer or reference kept in the map would not.
            auto [at, added] = byPath.emplace(bind.path, b.params.size());
            if (added) {
                BoundParam p;
                p.path = bind.path;
                p.rows = RowsOfPath(bind.path);
                b.params.push_back(std::move(p));
            }
            BoundParam& p = b.params[at->second];
            // The entry stays for now, without rows, so that further controls on the same unknown
            // path are reported as well.
            if (p.rows.empty()) {
                b.unbound << what + ": no such parameter";
                continue;
            }
            const ParamRow* cap = bind.cap.empty() ? nullptr : ParamTable::Get().Find(bind.cap);
            if (!bind.cap.empty() && !cap) {
                b.unbound << what + ": no parameter " + QString::fromStdString(bind.cap) + " to stop at";
                continue;
            }
            // The cap belongs to the whole parameter, though a single row may name it; if several
            // do, the last one counts.
            if (cap) p.cap = cap;
            QWidget* found = root.findChild<QWidget*>(QString::fromStdString(row.name));
            QWidget* w = OfKind(found, row.kind);
            if (!w) {
                b.unbound << what + (found ? ": not a control of its row's kind"
                                           : ": no such control");
                continue;
            }
            p.controls.push_back({w, row.kind, row.tag, row.key, bind.text, bind.send});
        }
    // Removal waits until the end because it shifts the indices in byPath. Controls are added only
    // after the rows were found, so each entry left has at least one row, which the calls to
    // rows.front() depend on.
    std::erase_if(b.params, [](const BoundParam& p) { return p.controls.empty(); });
    return b;
}

// The widgets are looked up while the members are initialised, so the window's controls must
// already exist under the editor's root.
ParamBinder::ParamBinder(EditorContext& editor, SendOnRelease& held,
                         const std::vector<PageTable>& tables)
    : ControlFamily(editor), held_(held), bindings_(FindBindings(tables, editor.Root())) {
    setObjectName("paramBinder");
    if (!bindings_.unbound.isEmpty())
        qCritical().noquote() << "Controls bound to parameters but not found, left dead:\n  " +
                                     bindings_.unbound.join("\n  ");
    // The parameters are final now: the handlers keep references to them.
    std::map<int, std::vector<const BoundParam*>> steps;
    for (BoundParam& p : bindings_.params) {
        for (BoundControl& c : p.controls)
            Connect(p, c);
        steps[RefreshOrderOf(*p.rows.front())].push_back(&p);
    }
    // Each step gets its own list of pointers into bindings_. The list is moved into the handler
    // because the map ends with the constructor.
    for (auto& [order, params] : steps)
        editor.Refresh().Add(order, [this, params = std::move(params)] {
            for (const BoundParam* p : params)
                ShowParam(*p);
        });
}

// Only sliders and buttons report edits. Value fields, labels and counters are connected to
// nothing here and just show the value.
void ParamBinder::Connect(BoundParam& p, BoundControl& c) {
    if (auto* slider = qobject_cast<QSlider*>(c.widget)) {
        const SendWhen send = c.send;
        connect(slider, &QSlider::valueChanged, this,
                [this, &p, slider, send](int v) { Moved(p, slider, send, v); });
        // On release the slider's position goes through Moved once more, so a value that was only
        // stored during the drag is now sent.
        if (send != SendWhen::Moved)
            held_.Watch(slider, [this, &p, slider, send] {
                if (Alive()) Moved(p, slider, send, slider->value());
            });
    } else if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
        // -1 marks a toggle, which stores 1 or 0; a radio button stores its tag, which must
        // therefore not be negative.
        const int value = c.kind == ControlKind::RadioButton ? c.tag : -1;
        connect(button, &QAbstractButton::clicked, this, [this, &p, value](bool down) {
            Edit(p, value >= 0 ? value : down ? 1 : 0);
        });
    }
}

// Looked up at each use, since the model's active set can change. If no row belongs to that set,
// the first one is used.
const ParamRow& ParamBinder::ActiveRow(const BoundParam& p) const {
    if (p.rows.size() > 1) {
        const OutputSet set = ActiveSet(Model());
        for (const ParamRow* r : p.rows)
            if (r->set == set) return *r;
    }
    return *p.rows.front();
}

void ParamBinder::Moved(BoundParam& p, QSlider* slider, SendWhen send, int position) {
    if (Refreshing()) return; // the refresh shows the model; a control does not write it
    const ParamRow& row = ActiveRow(p);
    // The distance from the slider's start, counted from the row's min. Position -20 on a slider
    // from -80 to 40 is 60 steps in, so it stores row.min + 60.
    const int stored = position - slider->minimum() + row.min;
    if (p.cap) {
        const int cap = p.cap->read(Model());
        if (stored > cap) {
            // Stops at the cap; the slider's handler runs again with it.
            slider->setValue(cap - row.min + slider->minimum());
            return;
        }
    }
    if (send == SendWhen::Released && held_.Held()) {
        // The model follows the hand; the box gets the value once, on release.
        Quietly([&] { SetParam(Model(), row, stored); });
    } else {
        SetParam(Model(), row, stored);
    }
    // Also updates the parameter's other controls, such as its value fields and mirrors on other
    // pages.
    ShowParam(p);
}

// For button clicks, which store their value directly; a cap is applied to sliders only.
void ParamBinder::Edit(BoundParam& p, int stored) {
    if (Refreshing()) return;
    SetParam(Model(), ActiveRow(p), stored);
    ShowParam(p);
}

void ParamBinder::ShowParam(const BoundParam& p) {
    const ParamRow& row = ActiveRow(p);
    const int v = row.read(Model());
    // Texts follow the trackbar, which holds a value beyond its range at its end.
    int shown = v;
    for (const BoundControl& c : p.controls)
        if (auto* s = qobject_cast<QSlider*>(c.widget)) {
            // For a slider of 0..4800 and a row min of 0, a stored 5000 is shown as 4800. Only the
            // texts and the position are limited; the model keeps 5000.
            shown = std::clamp(v, row.min, row.min + s->maximum() - s->minimum());
            break;
        }
    auto text = [&](const BoundControl& c) {
        return QString::fromStdString(c.text ? c.text(shown) : DisplayText(row.display, shown));
    };
    for (const BoundControl& c : p.controls) {
        switch (c.kind) {
        case ControlKind::Slider:
        case ControlKind::Fader: {
            auto* s = static_cast<QSlider*>(c.widget);
            const int position = std::clamp(v - row.min + s->minimum(), s->minimum(), s->maximum());
            if (s->value() != position) {
                // Without the block valueChanged would reach Moved, which could write the limited
                // position back into the model.
                const QSignalBlocker block(s);
                s->setValue(position);
            }
            const QString tip = text(c).trimmed();
            if (s->toolTip() != tip) s->setToolTip(tip);
            break;
        }
        case ControlKind::ValueBox:
        case ControlKind::EditBox:
        case ControlKind::Label:
            ShowText(c.widget, text(c));
            break;
        case ControlKind::ToggleButton: {
            auto* b = static_cast<QAbstractButton*>(c.widget);
            const bool down = v != 0;
            // No blocker is needed for the binder: it listens to clicked, which setChecked does
            // not emit.
            if (b->isChecked() != down) b->setChecked(down);
            // Bound, so the caption follows a language switch.
            const std::string key = CaptionKey(c.key, down);
            if (!key.empty() && GetTexts().BoundKey(b) != key) GetTexts().Bind(b, key);
            break;
        }
        case ControlKind::RadioButton: {
            // A value with no button leaves the group as it is.
            auto* b = static_cast<QAbstractButton*>(c.widget);
            // Only the matching button is checked; an exclusive group releases the previous one
            // itself.
            if (c.tag == v && !b->isChecked()) b->setChecked(true);
            break;
        }
        case ControlKind::Counter: {
            auto* counter = static_cast<QSpinBox*>(c.widget);
            if (counter->value() != v) {
                const QSignalBlocker block(counter);
                counter->setValue(v);
            }
            break;
        }
        default:
            break;
        }
    }
}

// The first row stands for all rows of a path, so they need to share one key. The loop runs on
// after a match because several paths may have the same key.
void ParamBinder::ParamChanged(const ParamKey& key) {
    // The rows of one key are those ParamTable::RowsOf(key) covers; a parameter of two output
    // sets shows the one in use.
    for (const BoundParam& p : bindings_.params)
        if (p.rows.front()->key == key) ShowParam(p);
}

} // namespace kv90
