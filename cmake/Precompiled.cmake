# Precompiled headers for the libraries with many sources that read the same heavy headers
# (Qt widgets, Qt core, the JSON library): each library compiles them once instead of once
# per source. Measured on the editor library: a source compiles in about 35% less CPU time.
# The test programs keep plain headers: their time goes into their own code, and their
# differing definitions would make a shared header unusable.
# GCC only: clang refuses a header built with other flags, and its trees (race detector,
# fuzzing) build few of these sources. -Winvalid-pch says when GCC falls back to the plain
# headers. Sources must still include what they use: a build with KV90MIX_PCH=OFF shows any
# include that only the precompiled header supplied.
option(KV90MIX_PCH "Precompile the heavy third-party headers (GCC)" ON)

if(KV90MIX_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kv90_pch_enabled TRUE)
endif()

set(kv90_pch_std <algorithm> <array> <functional> <map> <memory> <optional> <string>
    <string_view> <vector>)
set(kv90_pch_qtcore <QObject> <QString> <QTimer>)
set(kv90_pch_qtwidgets <QAction> <QApplication> <QBoxLayout> <QComboBox> <QDialog> <QLabel>
    <QLineEdit> <QPainter> <QPushButton> <QSlider> <QWidget>)

# kv90_precompile(TARGET HEADER...): TARGET's sources get HEADER... precompiled.
function(kv90_precompile target)
  if(kv90_pch_enabled)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()
