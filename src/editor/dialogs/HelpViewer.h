// The help viewers: one bundled document (working status, RS-232 protocol, infrared remote)
// in a scrolling window. The document keeps a fixed width and stays centred in a wide window;
// Page Up/Down scroll by the window's height, the arrows and the wheel by 30 pixels; closing
// brings the window back to its normal size for the next showing.
#pragma once

#include <QDialog>
#include <QSize>
#include <string>

class QTextBrowser;

namespace kv90 {

class Texts;

class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    enum class Document { WorkingStatus, Rs232Code, InfraredCode };
    struct Layout;
    static const Layout& LayoutOf(Document document, bool chinese);

    HelpViewer(Document document, bool chinese, Texts& texts, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }
    // Where the document's text begins, from the window's left edge.
    int ContentLeft() const { return left_; }
    QSize RestoreSize() const { return restore_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void PlaceContent();
    void Scroll(int dx, int dy);

    const Layout& layout_;
    Texts& texts_;
    QTextBrowser* browser_;
    QSize restore_;
    int left_ = 0;
};

// The document's HTML, with the RS-232 tables filled in from the code's command list.
QString HelpDocumentHtml(HelpViewer::Document document, bool chinese);

} // namespace kv90
