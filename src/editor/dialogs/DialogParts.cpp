/*
 * Builds and lays out the pieces of the dialogs. The Make functions return widgets without a
 * parent; they get one, and with it an owner, when a layout of a dialog or column takes them in.
 * For a question, LayOutQuestion places the labels once, then SetMessage and SetDetail refill them
 * and the dialog's size follows.
 */
#include "editor/dialogs/DialogParts.h"

#include "widgets/LElideLabel.h"
#include "widgets/LPushButton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kv90 {

QSlider* MakeSlider(const QString& name, int min, int max, int page, int value,
                    Qt::Orientation orientation) {
    auto* s = new QSlider(orientation);
    s->setObjectName(name);
    // The range has to come before the value: a new QSlider runs from 0 to 99, so a start of 499
    // would be cut to 99.
    s->setRange(min, max);
    s->setPageStep(page);
    s->setValue(value);
    return s;
}

QLineEdit* MakeValueBox(const QString& name, int width) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFocusPolicy(Qt::NoFocus);
    e->setProperty("valueBox", true);
    e->setFixedWidth(width);
    return e;
}

QLabel* MakeLabel(const QString& name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

QPushButton* MakeButton(const QString& name, const QString& text, bool checkable) {
    auto* b = new LPushButton(text);
    b->setObjectName(name);
    b->setCheckable(checkable);
    // A QPushButton in a dialog is otherwise auto-default, and Enter could press it just because
    // it has the focus.
    b->setAutoDefault(false);
    return b;
}

// The caption and value may be null and are then left out; the slider may not. Only the slider has
// a stretch factor, so it takes the spare height.
QWidget* SliderColumn(QLabel* caption, QSlider* slider, QLineEdit* value, int sliderHeight) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    if (caption) {
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption, 0, Qt::AlignHCenter);
    }
    slider->setMinimumHeight(sliderHeight);
    layout->addWidget(slider, 1, Qt::AlignHCenter);
    if (value) layout->addWidget(value, 0, Qt::AlignHCenter);
    return column;
}

QBoxLayout* ButtonRow(QPushButton* first, QPushButton* second) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    if (second) row->addWidget(second);
    return row;
}

void LayOutQuestion(QDialog* dialog, QLabel* message, QPushButton* ok, QPushButton* cancel,
                    QLabel* detail) {
    auto* icon = new QLabel;
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(message);
    if (detail) texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(ButtonRow(ok, cancel));
    // Sized to the message at every showing: a wrapped message is never cut.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

namespace {
// A message line is at least this wide (short ones do not make a narrow dialog) and at most
// this wide (long ones wrap instead of making a wide one).
constexpr int kMessageLeast = 320;
constexpr int kMessageMost = 560;
} // namespace

void SetMessage(QLabel* message, const QString& text) {
    message->setWordWrap(true);
    message->setText(text);
    // The widest line decides, measured in the label's own font. A line of 200 pixels gives 202,
    // raised to 320; 400 gives 402; 900 is held at 560 and wraps. An empty text gives 320.
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, message->fontMetrics().horizontalAdvance(line));
    message->setMinimumWidth(std::clamp(widest + 2, kMessageLeast, kMessageMost));
}

QLabel* MakeDetailLine() {
    auto* detail = new LElideLabel(Qt::ElideMiddle);
    detail->setObjectName("lbDetail");
    // The same bound as the message, so a long file name cannot widen the dialog past it.
    detail->setMaximumWidth(kMessageMost);
    detail->setTextInteractionFlags(Qt::NoTextInteraction);
    detail->hide();
    return detail;
}

void SetDetail(QLabel* detail, const QString& text) {
    detail->setText(text);
    detail->setToolTip(text);
    // The label must already be in the dialog's layout: a widget without a parent opens as a
    // window of its own when made visible.
    detail->setVisible(!text.isEmpty());
}

} // namespace kv90
