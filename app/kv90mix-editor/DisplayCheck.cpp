/*
 * Judges from environment variables and socket files whether a window could open, and words the
 * reason when it could not. The two-argument DisplayProblem holds the decision and reaches the
 * system only through its callbacks; the one without arguments hands it getenv and the file
 * system. A display whose socket path cannot be worked out counts as present, so doubt lets the
 * start go on.
 */
#include "DisplayCheck.h"

#include <cstdlib>
#include <filesystem>

namespace kv90 {

namespace {

constexpr const char* kHint = "run it in a desktop session, or use --screenshots DIR to draw the "
                              "window into image files without a display";

// A local X display (":0", ":1.0", "unix:2") has its socket in /tmp/.X11-unix; a remote one
// cannot be checked without connecting, so it is trusted.
bool XDisplayThere(const std::string& display, const PathExists& exists) {
    std::string rest;
    if (display.rfind(':', 0) == 0)
        rest = display.substr(1);
    else if (display.rfind("unix:", 0) == 0)
        rest = display.substr(5);
    else
        return true;
    // ":1.0" leaves "1.0" in rest and "1" here, so the socket looked for is /tmp/.X11-unix/X1.
    // Without a dot, find gives npos and the whole rest is kept.
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
    return exists("/tmp/.X11-unix/X" + number);
}

bool WaylandThere(const std::string& name, const EnvLookup& env, const PathExists& exists) {
    if (!name.empty() && name.front() == '/') return exists(name);
    const std::string runtime = env("XDG_RUNTIME_DIR");
    return runtime.empty() || exists(runtime + "/" + name);
}

} // namespace

std::string DisplayProblem(const EnvLookup& env, const PathExists& exists) {
    const std::string platform = env("QT_QPA_PLATFORM");
    const std::string x = env("DISPLAY");
    const std::string wayland = env("WAYLAND_DISPLAY");
    const bool wantsX = platform.rfind("xcb", 0) == 0;
    const bool wantsWayland = platform.rfind("wayland", 0) == 0;
    // Any other platform chosen by name (offscreen, vnc, eglfs ...) brings its own output.
    if (!platform.empty() && !wantsX && !wantsWayland) return {};
    const bool xThere = !x.empty() && XDisplayThere(x, exists);
    const bool waylandThere = !wayland.empty() && WaylandThere(wayland, env, exists);
    // A platform chosen by name needs its own display, even if the other kind is there; with none
    // chosen, either will do.
    if (wantsX ? xThere : wantsWayland ? waylandThere : xThere || waylandThere) return {};
    std::string why;
    if (wantsX || (!wantsWayland && wayland.empty()))
        why = x.empty() ? "DISPLAY is not set" : "no X server answers at DISPLAY=" + x;
    else
        why = wayland.empty() ? "WAYLAND_DISPLAY is not set"
                              : "no Wayland server at WAYLAND_DISPLAY=" + wayland;
    return "kv90mix-editor: no display to open the window on (" + why + "); " + kHint;
}

std::string DisplayProblem() {
    return DisplayProblem(
        [](const char* name) {
            // getenv gives null for an unset variable, which std::string must not be built from;
            // unset and empty therefore look alike.
            const char* v = std::getenv(name);
            return std::string(v ? v : "");
        },
        [](const std::string& path) {
            // With an error_code, exists returns false on failure instead of throwing.
            std::error_code ec;
            return std::filesystem::exists(path, ec);
        });
}

} // namespace kv90
