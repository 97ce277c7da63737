# Wayland protocol code generated at build time by wayland-scanner, for the program's Wayland
# driver and for the tests' own compositor and clients:
#
#   tobble_wayland_protocols(<target> CLIENT|SERVER <protocol.xml>...)
#
# adds to <target> the client or server header of each protocol and its interface tables, and puts
# the headers on its include path as "<protocol>-client-protocol.h" / "<protocol>-server-protocol.h".
# The protocols our copy keeps are in platform/linux/wayland/protocols (TOBBLE_OWN_PROTOCOLS_DIR);
# the others come from Debian's wayland-protocols (TOBBLE_WAYLAND_PROTOCOLS_DIR).

# Per directory: the directories it sets its variables in are not one inside the other.
include_guard(DIRECTORY)

find_package(PkgConfig REQUIRED)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(TOBBLE_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT TOBBLE_WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols not found (scripts/install-deps installs it)")
endif()
set(TOBBLE_OWN_PROTOCOLS_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/linux/wayland/protocols)
cmake_path(NORMAL_PATH TOBBLE_OWN_PROTOCOLS_DIR)

# One rule per generated file and directory, however many targets of that directory use it.
function(_tobble_wayland_generate output mode xml)
  get_property(generated DIRECTORY PROPERTY TOBBLE_WAYLAND_GENERATED)
  if(output IN_LIST generated)
    return()
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${WAYLAND_SCANNER} ${mode} ${xml} ${output}
    DEPENDS ${xml}
    COMMENT "wayland-scanner ${mode} ${xml}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TOBBLE_WAYLAND_GENERATED ${output})
endfunction()

function(tobble_wayland_protocols target side)
  string(TOLOWER ${side} side)
  if(NOT side MATCHES "^(client|server)$")
    message(FATAL_ERROR "tobble_wayland_protocols: CLIENT or SERVER, not ${side}")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${dir})
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WLE)
    set(header ${dir}/${name}-${side}-protocol.h)
    # The interface tables are the same for both sides; "private" keeps them out of the
    # symbols a program exports.
    set(code ${dir}/${name}-protocol.c)
    _tobble_wayland_generate(${header} ${side}-header ${xml})
    _tobble_wayland_generate(${code} private-code ${xml})
    target_sources(${target} PRIVATE ${header} ${code})
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
