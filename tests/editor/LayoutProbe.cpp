/*
 * Measures a laid-out window and reports in plain lines where text does not fit its control or
 * where a control is cut off by a parent. One pass over the shown widgets compares the width each
 * text needs, in the widget's own font, with the room the widget or its style leaves, then follows
 * the widget's rectangle up through its ancestors. The band tables get a second, stricter look,
 * because a column that has to be scrolled to counts as a finding there. The steps share no state
 * but the list of messages, which each appends to. Geometry is read as it stands, so the window
 * must be shown and laid out first.
 */
#include "editor/LayoutProbe.h"

#include "widgets/LElideLabel.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/LProgressBar.h"
#include "widgets/TMyPEQGain.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace kv90::test {

namespace {

// The text as painted, so that markers for shortcut keys add no width: "Save &As" becomes "Save
// As". A lone "&" at the very end has nothing to mark and stays.
QString WithoutMnemonics(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i; // "&&" shows one "&", "&F" shows "F"
        }
        out += text[i];
    }
    return out;
}

// Leaves out hidden and zero-sized widgets, and dialogs parented to the root: those are windows of
// their own, and their position says nothing about the root's layout.
bool Shown(const QWidget* w, const QWidget* root) {
    return w->isVisible() && w->width() > 0 && w->height() > 0 &&
           (w == root || root->isAncestorOf(w)) && (w == root || !w->isWindow());
}

// The scroll area whose viewport `w` is, if any.
const QAbstractScrollArea* AreaOfViewport(const QWidget* w) {
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    // Scroll bars and other helpers also have the area as an ancestor, so being its child is not
    // enough: only the viewport's contents move when it scrolls.
    return area && area->viewport() == w ? area : nullptr;
}

bool CanScroll(const QAbstractScrollArea* area, Qt::Orientation o) {
    const QScrollBar* bar =
        o == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    const Qt::ScrollBarPolicy policy =
        o == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    // The bar can have a range while its policy keeps it hidden. Then the user has no bar to drag,
    // so the contents do not count as reachable.
    return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
}

QString Sized(int need, int has) {
    return QString("needs %1 px, has %2").arg(need).arg(has);
}

} // namespace

// Width of the widest line, since a text with line breaks needs only as much room as its longest
// line.
int LayoutProbe::TextWidth(const QWidget* w, const QString& text) {
    const QFontMetrics fm = w->fontMetrics();
    int widest = 0;
    for (const QString& line : WithoutMnemonics(text).split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Names from just below the root down to the widget, skipping unnamed holders and Qt's internal
// "qt_" widgets. An unnamed widget ends the path with its class, as in "page/QLabel"; the root
// itself gives an empty path unless it has no name.
QString LayoutProbe::PathOf(const QWidget* w, const QWidget* root) {
    QStringList names;
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_"))
            names.prepend(p->objectName());
    if (w->objectName().isEmpty()) names << w->metaObject()->className();
    return names.join('/');
}

// Each branch returns, so a widget is judged by the first type it matches and gives at most one
// message; the project's own controls are therefore tried before the general Qt classes. With
// elidedPass a shortened caption is accepted as long as its tooltip carries the whole text. Types
// that match no branch are not measured.
void LayoutProbe::CheckText(QWidget* w, const QWidget* root, bool elidedPass, QStringList& out) {
    auto report = [&](const QString& text, const QString& what) {
        out << PathOf(w, root) + " \"" + text + "\": " + what;
    };
    if (auto* caption = qobject_cast<LElideLabel*>(w)) {
        if (!caption->IsElided()) return;
        if (!elidedPass)
            report(caption->text(), "elided to \"" + caption->ShownText() + "\"");
        else if (caption->toolTip() != caption->text())
            report(caption->text(), "elided without the whole text as tooltip");
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull()) return;
        // QLabel keeps its margin apart from the contents rectangle, so it has to be taken off
        // here.
        const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                         -label->margin(), -label->margin());
        // AutoText is resolved with the test QLabel itself applies; measured as plain text, the
        // tags would count as width.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setHtml(text);
            // A document has a margin of its own by default, which would be added to the need.
            doc.setDocumentMargin(0);
            // With wrapping the width is fixed first, so an ideal width above it means a piece
            // that cannot be broken, and the height is that of the wrapped lines. Without it the
            // ideal width is that of the longest line.
            if (label->wordWrap()) doc.setTextWidth(box.width());
            const int needW = int(std::ceil(doc.idealWidth()));
            const int needH = int(std::ceil(doc.size().height()));
            // One pixel of width and two of height are allowed for rounding. Height is looked at
            // only when the width fits, as a text too wide is already a finding.
            if (needW > box.width() + 1)
                report(text, Sized(needW, box.width()));
            else if (needH > box.height() + 2)
                report(text, QString("needs %1 px of height, has %2").arg(needH).arg(box.height()));
            return;
        }
        if (label->wordWrap()) {
            // A line cannot break inside a word (Chinese breaks between any two characters):
            // the longest piece must fit the width.
            int longest = 0;
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            // Walks the pieces between permitted breaks until the finder returns -1. "Low cut"
            // gives "Low " and "cut"; trimming drops the blank, which may hang over the end of a
            // line.
            for (qsizetype from = 0, to = breaks.toNextBoundary(); to >= 0;
                 from = to, to = breaks.toNextBoundary())
                longest = std::max(longest, TextWidth(label, text.mid(from, to - from).trimmed()));
            if (longest > box.width() + 1) {
                report(text, "a word " + Sized(longest, box.width()));
                return;
            }
            // heightForWidth takes and returns sizes of the whole label, margins included, so it
            // is compared with the label's height and not with the box.
            const int needH = label->heightForWidth(label->width());
            if (needH > label->height() + 2)
                report(text,
                       QString("wraps to %1 px of height, has %2").arg(needH).arg(label->height()));
            return;
        }
        const int need = TextWidth(label, text);
        if (need > box.width() + 1) report(text, Sized(need, box.width()));
        return;
    }
    if (auto* power = qobject_cast<LPowerButton*>(w)) {
        const int need = TextWidth(power, power->text()) + 30; // lamp at the left, margin
        if (need > power->width()) report(power->text(), Sized(need, power->width()));
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return;
        // The style option is filled by hand because the button's own initStyleOption is
        // protected. The style then tells how much room is left inside the bevel.
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        const QRect box =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        // Blanks around a centred text show nothing.
        const int need = TextWidth(button, button->text().trimmed()) +
                         (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        if (need > box.width()) report(button->text(), Sized(need, box.width()));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal ||
            edit->palette().color(QPalette::Text).alpha() == 0)
            return; // nothing shown
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        // A frameless edit must pass 0, or the style would take a frame off the room that is not
        // there.
        opt.lineWidth = edit->hasFrame()
                            ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit)
                            : 0;
        const QRect box = edit->style()
                              ->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                              .marginsRemoved(edit->textMargins());
        const int has = box.width() - 4; // the edit keeps two pixels each side of its text
        const int need = TextWidth(edit, edit->text());
        if (need > has) report(edit->text(), Sized(need, has));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Trailing blanks show nothing, so they must not cause a finding. Only the current entry
        // is measured, not the others in the list.
        QString text = combo->currentText();
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        if (text.isEmpty()) return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.currentText = combo->currentText();
        // The edit field is the part beside the arrow, so text that would run under the arrow
        // counts as too wide.
        const QRect box = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                         QStyle::SC_ComboBoxEditField, combo);
        const int need = TextWidth(combo, text) + 2;
        if (need > box.width()) report(text, Sized(need, box.width()));
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty()) return;
        const int need = TextWidth(group, group->title()) + 12;
        if (need > group->width()) report(group->title(), Sized(need, group->width()));
    }
}

// Reports a control that an ancestor cuts off, unless scrolling can bring the hidden part into
// view. Only the innermost ancestor that cuts it beyond reach is named.
void LayoutProbe::CheckClipped(QWidget* w, const QWidget* root, QStringList& out) {
    // What a user reads or works; frames, holders and painted parts of a control may reach
    // past their parents on purpose.
    const bool control = (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty()) ||
                         qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<TMyPEQGain*>(w) ||
                         qobject_cast<LMyFFTDraw*>(w) || qobject_cast<LProgressBar*>(w);
    if (w == root || !control) return;
    // The part of w inside each ancestor in turn, in w's own coordinates.
    QRect part = w->rect();
    QPoint offset(0, 0);
    for (const QWidget* cur = w; cur != root && cur->parentWidget(); cur = cur->parentWidget()) {
        // The offset adds up on the way, so each parent's rectangle can be moved into the widget's
        // coordinates. A widget 100 px wide at x 150 in a parent 200 px wide sees that parent as
        // -150 to 49: 50 px of it are kept and cutX is set.
        offset += cur->pos();
        const QWidget* parent = cur->parentWidget();
        const QRect inParent = parent->rect().translated(-offset);
        const QRect kept = part & inParent;
        if (kept != part) {
            const bool cutX = part.left() < inParent.left() || part.right() > inParent.right();
            const bool cutY = part.top() < inParent.top() || part.bottom() > inParent.bottom();
            const QAbstractScrollArea* area = AreaOfViewport(parent);
            // Each direction that is cut needs its own working scroll bar; a vertical bar does not
            // help a control cut at the right. A parent that is no viewport cannot scroll at all.
            const bool reachable = area && (!cutX || CanScroll(area, Qt::Horizontal)) &&
                                   (!cutY || CanScroll(area, Qt::Vertical));
            if (!reachable) {
                out << PathOf(w, root) + QString(": shows %1x%2 of %3x%4 inside %5")
                                             .arg(kept.width())
                                             .arg(kept.height())
                                             .arg(w->width())
                                             .arg(w->height())
                                             .arg(PathOf(parent, root));
                return;
            }
        }
        // Carrying on with the kept part means an outer ancestor is judged on what is still
        // visible, not on a cut already accepted further in.
        part = kept;
        if (part.isEmpty()) return; // scrolled out of view: reachable, nothing more to see
    }
}

// Checks that the five columns of each shown table are in view, taking the cells of band 0 to
// stand for their columns.
void LayoutProbe::CheckBandTables(QWidget* root, QStringList& out) {
    for (TMyPEQGain* table : root->findChildren<TMyPEQGain*>()) {
        if (!Shown(table, root) || table->GetChannelNumber() <= 0) continue;
        const QWidget* cells[] = {table->FreqCell(0), table->QCell(0), table->GainCell(0),
                                  table->TypeBox(0), table->BypassButton(0)};
        // Must keep the order of the cells above, as both are read with the same index.
        const char* titles[] = {"frequency", "Q", "gain", "type", "bypass"};
        for (int k = 0; k < 5; ++k) {
            const QWidget* cell = cells[k];
            if (!cell || !cell->isVisible()) {
                out << PathOf(table, root) + ": the " + titles[k] + " column is not shown";
                continue;
            }
            // Horizontally the column must be wholly in view, whatever a scroll bar could do.
            QRect part = cell->rect();
            QPoint offset(0, 0);
            for (const QWidget* cur = cell; cur != root && cur->parentWidget();
                 cur = cur->parentWidget()) {
                offset += cur->pos();
                const QRect inParent = cur->parentWidget()->rect().translated(-offset);
                // Only left and right are narrowed: band 0 may be scrolled out of view vertically
                // without its column being lost, and a full intersection would then come out
                // empty.
                part.setLeft(std::max(part.left(), inParent.left()));
                part.setRight(std::min(part.right(), inParent.right()));
            }
            // A column 60 px wide at x 180 in a 200 px parent keeps 0 to 19, reported as 20 of 60.
            // One wholly outside gives a negative width, hence the floor at 0 in the message.
            if (part.width() < cell->width())
                out << PathOf(table, root) + QString(": %1 of %2 px of the %3 column in view")
                                                 .arg(std::max(0, part.width()))
                                                 .arg(cell->width())
                                                 .arg(titles[k]);
        }
    }
}

// Returns one line for each finding, prefixed with the caller's description of the place; an empty
// list means nothing was found. Pages hidden at the time are skipped, so each needs its own call
// while it is shown.
QStringList LayoutProbe::Check(QWidget* root, const QString& where, bool elidedCaptionsPass) {
    QStringList found;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren returns descendants only, so the root is added for its own text to be measured.
    all.prepend(root);
    for (QWidget* w : all) {
        if (!Shown(w, root)) continue;
        CheckText(w, root, elidedCaptionsPass, found);
        CheckClipped(w, root, found);
    }
    CheckBandTables(root, found);
    for (QString& line : found)
        line.prepend(where + ": ");
    return found;
}

} // namespace kv90::test
