// A value box that takes a typed value for its trackbar, where the trackbar's steps are too
// fine to reach a value by keys or the mouse (an output delay has 4800 steps of 1/48 ms).
// Return or leaving the box takes the value: it is checked against the trackbar's range and
// set on the trackbar as a move that has been let go, so the trackbar's handler stores and
// sends it once. Anything else is refused with a message and the box shows the value again.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QSlider;

namespace kv90 {

class TypedEntry : public QObject {
    Q_OBJECT
  public:
    struct Scale {
        double perStep = 1;               // what one trackbar step is worth, in the box's unit
        QStringList units;                // suffixes a typed value may carry ("ms", "m")
        std::function<QString(int)> text; // a trackbar position as the box shows it
    };
    // `refuse` gets the three parts of the message: the text typed, the lowest and the highest
    // value as the box shows them.
    TypedEntry(QSlider* slider, QLineEdit* box, Scale scale,
               std::function<void(const QString&, const QString&, const QString&)> refuse);

    // The trackbar position a text stands for, or nothing when it is no number in range.
    std::optional<int> PositionOf(const QString& text) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Commit();
    void Restore();

    QSlider* slider_;
    QLineEdit* box_;
    Scale scale_;
    std::function<void(const QString&, const QString&, const QString&)> refuse_;
};

} // namespace kv90
