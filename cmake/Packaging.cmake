# `make package`: one Debian package with the programs and their Linux integration, its
# dependencies read from the shared libraries the programs use.
set(KV90MIX_MAINTAINER "KV-90MIX editor developers <maintainers@kv90mix.org>"
  CACHE STRING "The Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv90mix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KV-90MIX editor developers")
set(CPACK_PACKAGE_CONTACT ${KV90MIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "editor, command-line tool and simulator of the KV-90MIX karaoke DSP box")
# The long description; CPack indents it and marks the empty lines as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
  "The KV-90MIX is a karaoke digital signal processor between the microphones,
the music source and the amplifiers of a karaoke room.

kv90mix-editor edits every parameter of a box live over USB, Ethernet
or RS-232. kv90mix prints, compares and charts preset and unit files and
drives a box from scripts. kv90mix-sim is a software box on 127.0.0.1.
kv90mixd keeps every room's box of a venue linked and serves them over
HTTP and WebSocket; its systemd unit is installed but not enabled.

A udev rule lets the user at the seat reach a box over USB without root.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV90MIX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor draws its window icon from SVG through Qt's SVG plugins, which no program links
# against; it starts in Simplified Chinese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
# After installation: the udev rules reloaded, so a plugged-in box is reachable at once, and
# the venue controller's user made. Before removal the controller is stopped.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/linux/debian/postinst
  ${CMAKE_SOURCE_DIR}/resources/linux/debian/prerm ${CMAKE_SOURCE_DIR}/resources/linux/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
