// Builders the dialogs share: named trackbars, value boxes, labels and buttons, and a column
// of caption, trackbar and value box as the effect dialogs lay them out.
#pragma once

#include <QString>
#include <Qt>

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace kv90 {

QSlider* MakeSlider(const QString& name, int min, int max, int page, int value,
                    Qt::Orientation orientation = Qt::Vertical);
// A read-only, centred value field.
QLineEdit* MakeValueBox(const QString& name, int width = 66);
QLabel* MakeLabel(const QString& name, const QString& text = {});
QPushButton* MakeButton(const QString& name, const QString& text = {}, bool checkable = false);
// Caption over trackbar over value box, centred in one column.
QWidget* SliderColumn(QLabel* caption, QSlider* slider, QLineEdit* value, int sliderHeight = 150);
// OK / Cancel style row: a stretch, then the buttons.
QBoxLayout* ButtonRow(QPushButton* first, QPushButton* second = nullptr);
// A question: the question icon beside the message (and its detail line, when given), the
// buttons below. The dialog takes the size its message needs.
void LayOutQuestion(QDialog* dialog, QLabel* message, QPushButton* ok, QPushButton* cancel,
                    QLabel* detail = nullptr);
// Sets a message and lets its label take the text's own width within bounds a dialog can
// show; longer lines wrap.
void SetMessage(QLabel* message, const QString& text);
// The line under a message that names a file: shortened in its middle where it is too long,
// with the whole text as its tooltip; hidden when empty.
QLabel* MakeDetailLine();
void SetDetail(QLabel* detail, const QString& text);

} // namespace kv90
