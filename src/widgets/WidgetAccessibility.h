// How the program's own controls show themselves to assistive technology (screen readers and
// their like over AT-SPI): the response plot as a list of its bands, the band editors as
// tables, the level bars as read-only values, the lamp buttons as check buttons and the LEDs
// as indicators; a reader's action on the window's push buttons (LPushButton) clicks them, as
// the mouse does. Installed once, before the first window is shown.
#pragma once

namespace kv90 {

void InstallWidgetAccessibility();

} // namespace kv90
