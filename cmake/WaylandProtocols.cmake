# Idle notifications from Wayland compositors: the client code (and, for the tests, the
# compositor side) of two protocols is generated at build time by wayland-scanner from the
# protocol descriptions the distribution ships, and compiled as C.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS ${WAYLAND_SCANNER_PATH} REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_file(PLURIX_EXT_IDLE_NOTIFY_XML ext-idle-notify-v1.xml
  HINTS ${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify /usr/share/wayland-protocols/staging/ext-idle-notify
  NO_DEFAULT_PATH REQUIRED)
find_file(PLURIX_KDE_IDLE_XML idle.xml
  HINTS /usr/share/plasma-wayland-protocols ${CMAKE_INSTALL_PREFIX}/share/plasma-wayland-protocols
  NO_DEFAULT_PATH REQUIRED)

set(PLURIX_WAYLAND_GEN ${CMAKE_BINARY_DIR}/wayland)
file(MAKE_DIRECTORY ${PLURIX_WAYLAND_GEN})

# wayland_generate(<xml> <stem> <out-list-var> <kinds...>): kinds are client-header,
# server-header and private-code (the interface tables, shared by both sides).
function(wayland_generate xml stem out)
  set(_files)
  foreach(kind ${ARGN})
    if(kind STREQUAL "private-code")
      set(_file ${PLURIX_WAYLAND_GEN}/${stem}-protocol.c)
    elseif(kind STREQUAL "client-header")
      set(_file ${PLURIX_WAYLAND_GEN}/${stem}-client-protocol.h)
    else()
      set(_file ${PLURIX_WAYLAND_GEN}/${stem}-server-protocol.h)
    endif()
    add_custom_command(OUTPUT ${_file}
      COMMAND ${WAYLAND_SCANNER} ${kind} ${xml} ${_file}
      DEPENDS ${xml} VERBATIM)
    list(APPEND _files ${_file})
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

wayland_generate(${PLURIX_EXT_IDLE_NOTIFY_XML} ext-idle-notify-v1 _ext private-code client-header server-header)
wayland_generate(${PLURIX_KDE_IDLE_XML} kde-idle _kde private-code client-header server-header)

# The interface tables and both sides' headers; the program uses the client side only.
add_library(plurix_wayland_protocols STATIC ${_ext} ${_kde})
set_target_properties(plurix_wayland_protocols PROPERTIES LINKER_LANGUAGE C)
target_include_directories(plurix_wayland_protocols PUBLIC ${PLURIX_WAYLAND_GEN})
target_link_libraries(plurix_wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)
