// Names and descriptions of the window's controls for assistive technology, from the language
// tables, renewed at every language switch. A control is named by its own caption, or else by
// the caption that stands beside it (same row, to the left) or above it (same column) in its
// layout; the description says where it is (the page, or the dialog's title). The program's
// own controls (plots, level bars, band tables) get names from their own keys.
#pragma once

#include <QObject>

class QWidget;

namespace kv90 {

class EditorContext;
class Texts;

class AccessibleNames : public QObject {
    Q_OBJECT
  public:
    explicit AccessibleNames(EditorContext& editor);

    // Names every control of the window and of its dialogs.
    void Apply();
    // Names the controls under `root`, described by `context`.
    static void NameControls(QWidget* root, const QString& context, const Texts& texts);
    // The caption a control's layout places beside or above it; empty when none.
    static QString CaptionOf(const QWidget* w, const Texts& texts);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString PageOf(const QWidget* w) const;
    void NameOwnControls();

    EditorContext& editor_;
};

} // namespace kv90
