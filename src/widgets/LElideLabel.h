// A caption that shortens itself with "…" when its place is too narrow for the whole text,
// and then shows the whole text as its tooltip. Paths elide in the middle, so that both the
// folder they start in and the file name stay readable.
#pragma once

#include <QLabel>

namespace kv90 {

class LElideLabel : public QLabel {
    Q_OBJECT
  public:
    explicit LElideLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    // The text as painted: the whole text, or its shortened form.
    QString ShownText() const;
    bool IsElided() const { return ShownText() != text(); }
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void UpdateToolTip();

    Qt::TextElideMode mode_;
    bool ownToolTip_ = false;
};

} // namespace kv90
