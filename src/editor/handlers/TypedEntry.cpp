/*
 * Turns text typed into a value box into a position of its trackbar. The event filter watches the
 * box: Return, Enter or loss of focus leads to Commit, which parses the text with PositionOf and
 * either moves the slider or restores the box and reports the refusal. The box's modified flag
 * decides whether there is anything to commit.
 */
#include "editor/handlers/TypedEntry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cmath>

namespace kv90 {

// The box is the parent, so this object is deleted with it. The slider is not owned and must live
// as long as the box can still commit.
TypedEntry::TypedEntry(QSlider* slider, QLineEdit* box, Scale scale,
                       std::function<void(const QString&, const QString&, const QString&)> refuse)
    : QObject(box), slider_(slider), box_(box), scale_(std::move(scale)),
      refuse_(std::move(refuse)) {
    box_->setReadOnly(false);
    box_->setFocusPolicy(Qt::StrongFocus);
    box_->setProperty("typedEntry", true);
    box_->installEventFilter(this);
}

std::optional<int> TypedEntry::PositionOf(const QString& text) const {
    QString number = text.trimmed();
    for (const QString& unit : scale_.units)
        if (number.endsWith(unit, Qt::CaseInsensitive)) {
            number.chop(unit.size());
            break;
        }
    // A decimal comma is read as a point.
    number = number.trimmed().replace(',', '.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // With 1/48 ms a step, "10,5 ms" becomes 10.5 and then step 504. The range is checked while
    // the value is still a double, as converting a huge number to int would be undefined.
    const double steps = std::round(value / scale_.perStep);
    if (steps < slider_->minimum() || steps > slider_->maximum()) return std::nullopt;
    return int(steps);
}

void TypedEntry::Commit() {
    if (!box_->isModified()) return;
    // Cleared before anything else runs, so a focus change caused by refuse_ finds nothing left to
    // commit.
    box_->setModified(false);
    const QString typed = box_->text();
    const std::optional<int> position = PositionOf(typed);
    if (!position) {
        Restore();
        if (refuse_)
            refuse_(typed.trimmed(), scale_.text(slider_->minimum()).trimmed(),
                    scale_.text(slider_->maximum()).trimmed());
        return;
    }
    // Setting a slider to the value it already has emits no valueChanged, so the box would keep
    // the raw typed text.
    if (*position == slider_->value())
        Restore();
    else
        slider_->setValue(*position); // its handler shows, stores and sends the value
}

void TypedEntry::Restore() {
    box_->setText(scale_.text(slider_->value()));
    box_->setModified(false);
}

bool TypedEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit();
            box_->selectAll();
            return true;
        }
        // With nothing typed, Escape is left to the normal handling.
        if (key == Qt::Key_Escape && box_->isModified()) {
            Restore();
            return true;
        }
        break;
    }
    // The selection waits for the event loop, since the mouse click that gave the focus would
    // otherwise clear it again.
    case QEvent::FocusIn:
        // Typing replaces the value shown.
        QTimer::singleShot(0, box_, [box = box_] { box->selectAll(); });
        break;
    case QEvent::FocusOut:
        Commit();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv90
