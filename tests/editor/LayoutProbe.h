// Looks at a window as a user would: every shown text must fit the control that shows it, every
// control must be wholly on screen or reachable by a scroll bar, and every column of a band
// table must be wholly visible. Each finding is one line naming the control.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kv90::test {

class LayoutProbe {
  public:
    // Findings in the shown part of `root` (a window or dialog); `where` prefixes each line.
    // A caption that elides (and then has its whole text as tooltip) passes only when
    // `elidedCaptionsPass`.
    static QStringList Check(QWidget* root, const QString& where, bool elidedCaptionsPass = false);

    // The width a text takes in `w`'s font (the widest line; "&" mnemonics removed).
    static int TextWidth(const QWidget* w, const QString& text);
    // A control's place in the tree, for the findings: "rzgParamInC/secPeqInC/peqPeqInC".
    static QString PathOf(const QWidget* w, const QWidget* root);

  private:
    static void CheckText(QWidget* w, const QWidget* root, bool elidedPass, QStringList& out);
    static void CheckClipped(QWidget* w, const QWidget* root, QStringList& out);
    static void CheckBandTables(QWidget* root, QStringList& out);
};

} // namespace kv90::test
