// The editor's look: one dark theme for every window, close to the plots' black, with clear
// type at any DPI and CJK fonts for the Chinese texts. Controls opt into special looks by
// properties the page builders set: "valueBox", "keyBox", "plotTitle", "keyHelp",
// "scaleLabel", "columnTitle", "section", "plotGroup", "pageButton", "bandButton", "kind"
// (toggle, radio), "signal" (absent).
#pragma once

class QApplication;
class QWidget;

namespace kv90 {

void ApplyTheme(QApplication& app);

enum class Area { Main, Bar };
// Paints the background of one of the window's areas (top bar, bottom strip, main area).
void PaintArea(QWidget* area, Area kind);

} // namespace kv90
