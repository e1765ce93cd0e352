# Packs the release archive (cmake -P, from the "package" target):
#   -DARCHIVE=  the .zip to write          -DSTAGE=  a directory to lay the files out in
#   -DVERSION=  the product version        -DWINDOW_PROGRAM= -DCLI_PROGRAM=  the executables
#   -DLANG_DIR= the catalogs (lang.ini is English; every other *.ini a translation)
#   -DREADME=   the users' README template, filled in here and given CRLF line ends
#   -DSTRIP=    the toolchain's strip
cmake_minimum_required(VERSION 3.20)
foreach(name ARCHIVE STAGE VERSION WINDOW_PROGRAM CLI_PROGRAM LANG_DIR README STRIP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_package.cmake: -D${name}= is missing")
  endif()
endforeach()

# Lines of at most 78 characters, each starting with INDENT.
function(wrap_text out text indent)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    if(line STREQUAL "")
      set(candidate "${indent}${word}")
    else()
      set(candidate "${line} ${word}")
    endif()
    string(LENGTH "${candidate}" length)
    if(length GREATER 78 AND NOT line STREQUAL "")
      string(APPEND lines "${line}\n")
      set(line "${indent}${word}")
    else()
      set(line "${candidate}")
    endif()
  endforeach()
  string(APPEND lines "${line}\n")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The [message] section of the English catalog, one entry per key: the key and its text.
# A semicolon would split CMake's lists: it stands as a marker until the end.
function(message_meanings out catalog)
  file(READ ${catalog} content)
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(section "")
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\\[([^]]*)\\]")
      set(section "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "message" AND line MATCHES "^[ \t]*([0-9]+)[ \t]*=[ \t]*(.*)$")
      wrap_text(entry "[${CMAKE_MATCH_1}] ${CMAKE_MATCH_2}" "  ")
      # Later lines of an entry line up under its text.
      string(REGEX REPLACE "\n  " "\n         " entry "${entry}")
      string(REGEX REPLACE "\n         $" "\n" entry "${entry}")
      string(APPEND text "${entry}")
    endif()
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "${catalog}: no [message] entries")
  endif()
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The translations: every catalog in LANG_DIR but the English lang.ini, and the English one
# again as lang/en.ini (unless there is one), so that a user can go back to it.
file(GLOB translations RELATIVE ${LANG_DIR} ${LANG_DIR}/*.ini)
list(REMOVE_ITEM translations lang.ini)
set(packed_catalogs ${translations})
if(NOT "en.ini" IN_LIST packed_catalogs)
  list(APPEND packed_catalogs en.ini)
endif()
list(SORT packed_catalogs)

# What the languages are, for the README: the file name and, for the codes we know, the
# language's English name.
set(language_names "de=German" "en=English" "es=Spanish" "fr=French" "it=Italian"
  "ja=Japanese" "ko=Korean" "nl=Dutch" "pl=Polish" "pt=Portuguese" "ru=Russian"
  "zh-Hans=Chinese (Simplified)" "zh-Hant=Chinese (Traditional)")
set(LANGUAGES "")
foreach(catalog IN LISTS packed_catalogs)
  string(REGEX REPLACE "\\.ini$" "" code "${catalog}")
  set(language "")
  foreach(pair IN LISTS language_names)
    if(pair MATCHES "^${code}=(.*)$")
      set(language "  ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(APPEND LANGUAGES "  lang\\${catalog}${language}\n")
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/lang)
file(COPY ${WINDOW_PROGRAM} ${CLI_PROGRAM} ${LANG_DIR}/lang.ini DESTINATION ${STAGE})
# A user needs no debugging information: it would make the download several times larger.
foreach(program ${WINDOW_PROGRAM} ${CLI_PROGRAM})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} --strip-all ${STAGE}/${name} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_package.cmake: ${STRIP} failed on ${name}")
  endif()
endforeach()
foreach(catalog IN LISTS translations)
  file(COPY ${LANG_DIR}/${catalog} DESTINATION ${STAGE}/lang)
endforeach()
if(NOT "en.ini" IN_LIST translations)
  configure_file(${LANG_DIR}/lang.ini ${STAGE}/lang/en.ini COPYONLY)
endif()

set(OSVANE_VERSION ${VERSION})
message_meanings(MESSAGES ${LANG_DIR}/lang.ini)
# CRLF throughout, in the filled-in parts too, for Notepad on any Windows.
file(READ ${README} readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${STAGE}/README.txt "${readme}")

get_filename_component(window_name ${WINDOW_PROGRAM} NAME)
get_filename_component(cli_name ${CLI_PROGRAM} NAME)
set(files ${window_name} ${cli_name} lang.ini)
foreach(catalog IN LISTS packed_catalogs)
  list(APPEND files lang/${catalog})
endforeach()
list(APPEND files README.txt)

# The format that sha256sum -c reads: the hash, two blanks, the name.
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 ${STAGE}/${file} hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${STAGE}/SHA256SUMS "${sums}")
list(APPEND files SHA256SUMS)

file(REMOVE ${ARCHIVE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ARCHIVE} --format=zip -- ${files}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "make_package.cmake: cannot write ${ARCHIVE}")
endif()
