// The editor's look: one dark theme for every window, close to the plots' black, with clear
// type at any DPI and CJK fonts for the Chinese texts.
#pragma once

class QApplication;

namespace kv90 {

void ApplyTheme(QApplication& app);

} // namespace kv90
