# Run with -DSOURCE_DIR=<top>. Holds every C++ file of the layers in Layers.cmake to three
# rules, and fails naming each file that breaks one:
#  - a quoted include names a file of ours, and one of the includer's own layer, of a layer
#    it names below itself, or of no layer at all;
#  - a core file includes only core files;
#  - the portable layers include no Windows header, except the platform's *_win.cpp halves.
# A quoted include is looked for where the build's include paths find it: beside the
# includer, under src/, under the includer's own top folder (tests/, tools/, bench/), then
# under the top.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "check_includes.cmake: pass -DSOURCE_DIR=<top of the source tree>")
endif()
get_filename_component(top "${SOURCE_DIR}" ABSOLUTE)

set(windows_headers "windows|winbase|winuser|windef|winnt|wincon|bcrypt|mmsystem|commctrl")

# The layer that holds `relative` (a path from the top), or "" for a file in none.
function(layer_of relative out)
  set(found "")
  foreach(layer IN LISTS OSVANE_LAYERS)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${relative}" 0 ${length} head)
    if(head STREQUAL "${layer}/")
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(is_core relative out)
  layer_of("${relative}" layer)
  if(layer IN_LIST OSVANE_CORE_LAYERS)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The included file as a path from the top, or "" when it is none of ours.
function(resolve_include includer included out)
  get_filename_component(beside "${top}/${includer}" DIRECTORY)
  string(REGEX REPLACE "/.*" "" own_top "${includer}")
  set(${out} "" PARENT_SCOPE)
  foreach(root IN ITEMS "${beside}" "${top}/src" "${top}/${own_top}" "${top}")
    if(EXISTS "${root}/${included}" AND NOT IS_DIRECTORY "${root}/${included}")
      get_filename_component(path "${root}/${included}" ABSOLUTE)
      file(RELATIVE_PATH relative "${top}" "${path}")
      set(${out} "${relative}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(problems "")
foreach(layer IN LISTS OSVANE_LAYERS)
  file(GLOB_RECURSE files RELATIVE "${top}" "${top}/${layer}/*.h" "${top}/${layer}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    is_core("${file}" file_is_core)
    set(portable FALSE)
    if(layer IN_LIST OSVANE_PORTABLE_LAYERS AND NOT file MATCHES "^src/platform/[^/]*_win\\.cpp$")
      set(portable TRUE)
    endif()
    file(STRINGS "${top}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" included "${line}")
      if(included MATCHES "^(${windows_headers})\\.h$")
        if(portable)
          list(APPEND problems "${file}: includes ${included}, a Windows header, in portable code")
        endif()
        continue()
      endif()
      if(NOT line MATCHES "\"")
        continue()  # a system or library header
      endif()
      resolve_include("${file}" "${included}" target)
      if(target STREQUAL "")
        list(APPEND problems
             "${file}: \"${included}\" is neither beside it nor under src/, its top folder or the top")
        continue()
      endif()
      layer_of("${target}" target_layer)
      if(target_layer AND NOT target_layer STREQUAL layer
         AND NOT target_layer IN_LIST OSVANE_LAYER_USES_${layer})
        list(APPEND problems "${file}: includes ${target}, but ${layer} may not use ${target_layer}")
      endif()
      is_core("${target}" target_is_core)
      if(file_is_core AND target_layer AND NOT target_is_core)
        list(APPEND problems "${file}: includes ${target}, which is not part of the core")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " listing)
  message(FATAL_ERROR "Includes that break the layers:\n  ${listing}")
endif()
