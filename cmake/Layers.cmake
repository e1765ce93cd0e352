# The folders of the source tree as layers. A folder includes only its own files and those of
# the layers it names below itself; cmake/check_includes.cmake holds every file to that, and
# src/CMakeLists.txt builds the core library from the same lists. Used by the build and, with
# `cmake -P`, by the check alone.

# The portable core, lowest first: platform < text < device < update.
set(OSVANE_CORE_LAYERS src/platform src/text src/device src/update)
# The window's parts, lowest first: afx < controls.
set(OSVANE_WINDOW_LAYERS src/afx src/controls)
# The bar's geometry and the text colours are portable: the core carries them, though they
# live with the window's controls.
set(OSVANE_CORE_EXTRA_FILES src/controls/gradient_geometry.h src/controls/gradient_geometry.cpp
  src/controls/text_colours.h src/controls/text_colours.cpp)
# The folders whose code builds on Linux too: no Windows header in them, except in the
# Windows halves of the platform services.
set(OSVANE_PORTABLE_LAYERS ${OSVANE_CORE_LAYERS} src/cli)

# OSVANE_LAYERS names every layer; OSVANE_LAYER_USES_<layer> what it may include besides its
# own files. A file in no layer (src/version.h) is open to all.
set(OSVANE_LAYERS "")
macro(osvane_layer name)
  list(APPEND OSVANE_LAYERS ${name})
  set(OSVANE_LAYER_USES_${name} ${ARGN})
endmacro()

osvane_layer(src/platform)
osvane_layer(src/text src/platform)
osvane_layer(src/device src/platform src/text)
osvane_layer(src/update src/platform src/text src/device)
osvane_layer(src/afx)
osvane_layer(src/controls src/afx)
osvane_layer(src/app ${OSVANE_CORE_LAYERS} ${OSVANE_WINDOW_LAYERS})
osvane_layer(src/cli ${OSVANE_CORE_LAYERS})
osvane_layer(tools ${OSVANE_CORE_LAYERS} ${OSVANE_WINDOW_LAYERS} src/app src/cli)
osvane_layer(tests ${OSVANE_CORE_LAYERS} ${OSVANE_WINDOW_LAYERS} src/app src/cli tools)
osvane_layer(bench ${OSVANE_CORE_LAYERS} ${OSVANE_WINDOW_LAYERS} src/app src/cli tools)

# osvane_core_sources(<out> <top> <platform suffix: win or posix>): the core library's .cpp
# files for one platform, absolute. A service's other-platform half is left out.
function(osvane_core_sources out top suffix)
  if(suffix STREQUAL "win")
    set(other posix)
  else()
    set(other win)
  endif()
  set(files "")
  foreach(layer IN LISTS OSVANE_CORE_LAYERS)
    file(GLOB layer_files CONFIGURE_DEPENDS ${top}/${layer}/*.cpp)
    list(FILTER layer_files EXCLUDE REGEX "_${other}\\.cpp$")
    list(APPEND files ${layer_files})
  endforeach()
  foreach(extra IN LISTS OSVANE_CORE_EXTRA_FILES)
    if(extra MATCHES "\\.cpp$")
      list(APPEND files ${top}/${extra})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
