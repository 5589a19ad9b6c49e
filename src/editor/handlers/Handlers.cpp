#include "editor/handlers/Handlers.h"

#include "editor/MainWindow.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/handlers/GainFamilies.h"

namespace kv90 {

void InstallHandlers(MainWindow& window) {
    // Each family is a child of the window and lives as long as it.
    new GainFamilies(window);
    new EqFamilies(window);
}

} // namespace kv90
