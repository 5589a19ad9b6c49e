// The response plot for assistive technology: a list with one item per band marker and cut
// filter, each named with its frequency, Q and gain; the selected band is the selected (and,
// while the plot has the keys, focused) item. The band keys change it through the editor.
#pragma once

#include <QAccessibleWidget>
#include <map>

namespace kv90 {

class LMyFFTDraw;

class PlotAccessible : public QAccessibleWidget {
  public:
    explicit PlotAccessible(LMyFFTDraw* plot);
    ~PlotAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

    LMyFFTDraw* Plot() const;

  private:
    // One interface per slot, made on first use and kept for the plot's life, so that an
    // assistive technology sees the same object each time it asks.
    QAccessibleInterface* Item(int slot) const;
    mutable std::map<int, QAccessibleInterface*> items_;
};

} // namespace kv90
