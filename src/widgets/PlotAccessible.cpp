/*
 * Presents the plot's marked blocks to assistive technology as the items of a list. Items are
 * keyed by the plot's slot number while child indexes count along MarkedBlocks, so each query
 * fetches that list afresh and translates between the two. An item is made and registered when
 * first needed, reads its text, place and state live from the plot, and is removed in the
 * destructor.
 */
#include "PlotAccessible.h"

#include "LMyFFTDraw.h"

#include <QPointer>
#include <algorithm>

namespace kv90 {

namespace {

// One marker of the plot as a list item. It holds the plot by a guarded pointer: a reader may
// ask after the window has gone.
class PlotBandItem : public QAccessibleInterface {
  public:
    PlotBandItem(PlotAccessible* list, LMyFFTDraw* plot, int slot)
        : list_(list), plot_(plot), slot_(slot) {}

    bool isValid() const override { return !plot_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window(); }
    QAccessibleInterface* parent() const override { return list_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override {
        if (!plot_) return {};
        if (t == QAccessible::Name) return plot_->BlockText(slot_);
        if (t == QAccessible::Description) return plot_->accessibleDescription();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!plot_) return {};
        const QRect r = plot_->BlockRect(slot_);
        // BlockRect is in the plot's own coordinates, but accessibility works in screen
        // coordinates; only the corner needs mapping, since the size stays the same.
        return QRect(plot_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!plot_) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const bool current = plot_->CurrentBlock() == slot_;
        s.selected = current;
        // An item has no widget that could hold the focus, so the current one borrows the plot's.
        s.focused = current && plot_->hasFocus();
        s.invisible = !plot_->isVisible();
        return s;
    }

  private:
    PlotAccessible* list_;
    QPointer<LMyFFTDraw> plot_;
    int slot_;
};

} // namespace

PlotAccessible::PlotAccessible(LMyFFTDraw* plot) : QAccessibleWidget(plot, QAccessible::List) {}

PlotAccessible::~PlotAccessible() {
    // Deleting by id takes the item out of Qt's interface cache and frees it as well, so it must
    // not be deleted a second time by hand.
    for (auto& [slot, item] : items_)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
}

LMyFFTDraw* PlotAccessible::Plot() const {
    return static_cast<LMyFFTDraw*>(widget());
}

QAccessibleInterface* PlotAccessible::Item(int slot) const {
    // A reference into the map: a slot asked for the first time gets a null entry, which is then
    // filled in place.
    QAccessibleInterface*& item = items_[slot];
    if (!item) {
        item = new PlotBandItem(const_cast<PlotAccessible*>(this), Plot(), slot);
        QAccessible::registerAccessibleInterface(item);
    }
    return item;
}

int PlotAccessible::childCount() const {
    return int(Plot()->MarkedBlocks().size());
}

QAccessibleInterface* PlotAccessible::child(int index) const {
    const std::vector<int> slots = Plot()->MarkedBlocks();
    // With markers at slots 0, 3 and 7, index 1 gives the item of slot 3.
    return index >= 0 && index < int(slots.size()) ? Item(slots[size_t(index)]) : nullptr;
}

int PlotAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<int> slots = Plot()->MarkedBlocks();
    for (int i = 0; i < int(slots.size()); ++i) {
        // Looks in the map without creating anything: an item that was never made cannot be the
        // one asked about.
        const auto it = items_.find(slots[size_t(i)]);
        if (it != items_.end() && it->second == child) return i;
    }
    return -1;
}

QAccessibleInterface* PlotAccessible::focusChild() const {
    const int current = Plot()->CurrentBlock();
    if (!Plot()->hasFocus() || current < 0) return nullptr;
    const std::vector<int> slots = Plot()->MarkedBlocks();
    // The current block may have no marker; then no item has the focus.
    return std::find(slots.begin(), slots.end(), current) != slots.end() ? Item(current) : nullptr;
}

QAccessibleInterface* PlotAccessible::childAt(int x, int y) const {
    for (int slot : Plot()->MarkedBlocks()) {
        QAccessibleInterface* item = Item(slot);
        // Where markers overlap, the first in MarkedBlocks order wins.
        if (item->rect().contains(x, y)) return item;
    }
    return nullptr;
}

QString PlotAccessible::text(QAccessible::Text t) const {
    // The value a reader announces for the list: the selected band.
    if (t == QAccessible::Value) return Plot()->BlockText(Plot()->CurrentBlock());
    return QAccessibleWidget::text(t);
}

} // namespace kv90
