/*
 * Loads a bundled HTML page, chosen by document and language at construction, into a text browser.
 * A static table gives each viewer its names, sizes and centring values. PlaceContent recomputes
 * the left margin at construction and after each resize, an event filter turns the wheel and
 * certain keys into scroll steps, and done puts the window back to its restore size.
 */
#include "editor/dialogs/HelpViewer.h"

#include "editor/dialogs/CommandCatalogue.h"
#include "editor/texts/Texts.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kv90 {

// Sizes and the centring rule of each viewer: below `narrow` pixels the text starts at
// `margin`; wider, it moves right by half of the extra width.
struct HelpViewer::Layout {
    const char* name;
    const char* file;
    const char* captionKey;
    // The size the window is built with.
    QSize design;
    // The size set at closing, which can differ from the first: the Chinese infrared viewer opens
    // 705 high and comes back 666 high.
    QSize restore;
    int narrow;
    int margin;
};

namespace {
constexpr int kStep = 30;
} // namespace

// Rows follow the order of Document, columns are English and then Chinese, so InfraredCode in
// Chinese is entry [2][1]. A new document needs its row at the matching place. The table is
// static, which is why a viewer can keep a reference to its entry.
const HelpViewer::Layout& HelpViewer::LayoutOf(Document document, bool chinese) {
    static const Layout kLayouts[3][2] = {
        {{"fmWorkingStatusEnglish",
          "working-status.en.html",
          "SID_WORK_STATUS_HELP",
          {700, 677},
          {700, 677},
          600,
          10},
         {"fmWorkingStatus",
          "working-status.zh.html",
          "SID_WORK_STATUS_HELP",
          {700, 677},
          {700, 677},
          600,
          10}},
        {{"fmRs232CodeEnglish", "rs232.en.html", "SID_RS232_CODE", {744, 666}, {755, 666}, 750, 50},
         {"fmRs232Code", "rs232.zh.html", "SID_RS232_CODE", {755, 666}, {755, 666}, 750, 50}},
        {{"fmIrCodeEnglish",
          "infrared.en.html",
          "SID_INFRARED_CODE",
          {733, 710},
          {733, 710},
          730,
          50},
         {"fmIrCode", "infrared.zh.html", "SID_INFRARED_CODE", {733, 705}, {733, 666}, 730, 50}},
    };
    return kLayouts[int(document)][chinese ? 1 : 0];
}

QString HelpDocumentHtml(HelpViewer::Document document, bool chinese) {
    QFile file(QString(":/help/") + HelpViewer::LayoutOf(document, chinese).file);
    // A page that cannot be opened gives an empty string, and the viewer then shows a blank page.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString html = QString::fromUtf8(file.readAll());
    // The markers are HTML comments that the generated tables replace; the other documents are
    // returned as read.
    if (document == HelpViewer::Document::Rs232Code) {
        html.replace("<!--ADDRESSES-->", AddressTableHtml(chinese));
        html.replace("<!--EXAMPLES-->", FrameExamplesHtml(chinese));
        html.replace("<!--COMMANDS-->", CommandTableHtml(chinese));
        html.replace("<!--REPLIES-->", ReplyTableHtml(chinese));
    }
    return html;
}

// The restore size is read through layout_, which works because layout_ is declared before
// restore_ in the class.
HelpViewer::HelpViewer(Document document, bool chinese, Texts& texts, QWidget* parent)
    : QDialog(parent), layout_(LayoutOf(document, chinese)), texts_(texts),
      restore_(layout_.restore) {
    setObjectName(layout_.name);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    browser_ = new QTextBrowser;
    browser_->setObjectName("RTFLabel");
    // A click on a link must not navigate away from the page.
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // A printed page: dark text on white, whatever the window's theme.
    browser_->setStyleSheet("QTextBrowser#RTFLabel { background: #ffffff; color: #1b1f24; }");
    // Has to come before setHtml, because a default style sheet only affects HTML that is set
    // after it.
    browser_->document()->setDefaultStyleSheet(
        "h1 { font-size: 16pt; color: #123c63; } h2 { font-size: 12pt; color: #1e5a8c; }"
        "table.grid { border-collapse: collapse; } table.grid td, table.grid th { border: 1px "
        "solid #b8c2cc; padding: 2px 6px; } th { background: #e6ebf0; } code { color: #7a3e00; }");
    browser_->setHtml(HelpDocumentHtml(document, chinese));
    // Key presses reach the browser but wheel events reach its viewport, so both are watched.
    browser_->installEventFilter(this);
    browser_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(layout_.design);
    // A window not yet shown gets its resize event only at showing, so the first placement is made
    // here.
    PlaceContent();
}

void HelpViewer::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain(layout_.captionKey));
    QDialog::showEvent(event);
}

void HelpViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceContent();
}

// With narrow 750 and margin 50 the text is 650 wide. A 950 pixel window gives a left margin of
// 100 + 50 = 150 and a wrap at 800; a 700 pixel window gives 50 and 700. At exactly 750 both
// branches give 50, so the text does not jump.
void HelpViewer::PlaceContent() {
    const int w = frameGeometry().width();
    left_ = w < layout_.narrow ? layout_.margin : (w - layout_.narrow) / 2 + layout_.margin;
    const int textWidth = layout_.narrow - 2 * layout_.margin;
    QTextFrame* root = browser_->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(left_);
    format.setRightMargin(0);
    root->setFrameFormat(format);
    // The wrap width counts from the page's edge and includes the left margin, so the margin is
    // added to keep the text width constant.
    browser_->setLineWrapColumnOrWidth(left_ + textWidth);
}

// The scroll bars clamp the value to their range, so a step past either end stops there.
void HelpViewer::Scroll(int dx, int dy) {
    if (dx)
        browser_->horizontalScrollBar()->setValue(browser_->horizontalScrollBar()->value() + dx);
    if (dy) browser_->verticalScrollBar()->setValue(browser_->verticalScrollBar()->value() + dy);
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Only the sign counts: a delta of 120 or 240 moves up one step. A purely sideways turn
        // has delta 0 and is swallowed without moving.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta) Scroll(0, delta > 0 ? -kStep : kStep);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageUp:
            Scroll(0, -height());
            return true;
        case Qt::Key_PageDown:
            Scroll(0, height());
            return true;
        case Qt::Key_Up:
            Scroll(0, -kStep);
            return true;
        case Qt::Key_Down:
            Scroll(0, kStep);
            return true;
        case Qt::Key_Left:
            Scroll(-kStep, 0);
            return true;
        case Qt::Key_Right:
            Scroll(kStep, 0);
            return true;
        // Other keys, such as those for copying, keep their normal handling.
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HelpViewer::done(int result) {
    // The next showing starts at the normal size, even after maximising.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // Follows the state change so that the size applies to a normal window, not a maximised one.
    resize(restore_);
    QDialog::done(result);
}

} // namespace kv90
