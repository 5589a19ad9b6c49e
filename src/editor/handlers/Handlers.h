// Every control family of the window, made once the window and its session exist.
#pragma once

namespace kv90 {

class EditorContext;

void InstallHandlers(EditorContext& editor);

} // namespace kv90
