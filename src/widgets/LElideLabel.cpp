#include "widgets/LElideLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace kv90 {

namespace {
// Shorter than this a caption says nothing; the tooltip would have to say it all.
constexpr int kLeastCharacters = 3;
} // namespace

LElideLabel::LElideLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setProperty("elides", true);
}

QString LElideLabel::ShownText() const {
    const int room = contentsRect().width() - 2 * margin();
    const QFontMetrics fm = fontMetrics();
    QStringList lines = text().split('\n');
    for (QString& line : lines)
        line = fm.elidedText(line, mode_, room);
    return lines.join('\n');
}

QSize LElideLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    const QFontMetrics fm = fontMetrics();
    const int least = fm.horizontalAdvance(text().left(kLeastCharacters) + QChar(0x2026)) +
                      2 * margin() + contentsMargins().left() + contentsMargins().right();
    size.setWidth(std::min(size.width(), least));
    return size;
}

void LElideLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

void LElideLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

bool LElideLabel::event(QEvent* event) {
    // A new text (a language switch) may fit where the old one did not, or the other way.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::Polish ||
        event->type() == QEvent::FontChange)
        UpdateToolTip();
    return QLabel::event(event);
}

void LElideLabel::UpdateToolTip() {
    // Only the tooltip this label set itself follows the text; one given from outside stays.
    if (!ownToolTip_ && !toolTip().isEmpty()) return;
    ownToolTip_ = IsElided();
    setToolTip(ownToolTip_ ? text() : QString());
}

} // namespace kv90
