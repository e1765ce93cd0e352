# Packs the release archive (cmake -P, from the "package" target):
#   -DARCHIVE=  the .zip to write          -DSTAGE=  a directory to lay the files out in
#   -DVERSION=  the product version        -DWINDOW_PROGRAM= -DCLI_PROGRAM=  the executables
#   -DLANG_DIR= the catalogs (lang.ini is English; every other *.ini a translation)
#   -DREADME=   the users' README template, filled in here and given CRLF line ends
#   -DLICENSE=  the licence, packed as LICENSE.txt with CRLF line ends
#   -DREPORT_ADDRESS= where a user reports a problem, for the README
#   -DSTRIP=    the toolchain's strip          -DPYTHON=  the Python that writes the zip
#   -DSOURCE_DIR= the source tree, whose last commit gives the time (optional)
#   -DOSSLSIGNCODE= the signing tool (optional; needed only to sign)
# Everything lies in one folder, Osvane-<version>, so that unpacking it anywhere (Downloads,
# say) gives one new folder and scatters nothing.
# The same sources give the same archive, byte for byte: every time in it is SOURCE_DATE_EPOCH
# from the environment or else the time of the last commit. With OSVANE_SIGN_CERT and
# OSVANE_SIGN_KEY (a PEM certificate and its key) both executables are signed, with a time
# stamp from OSVANE_SIGN_TIMESTAMP_URL when that is set.
cmake_minimum_required(VERSION 3.20)
foreach(name ARCHIVE STAGE VERSION WINDOW_PROGRAM CLI_PROGRAM LANG_DIR README LICENSE
    REPORT_ADDRESS STRIP PYTHON)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_package.cmake: -D${name}= is missing")
  endif()
endforeach()
get_filename_component(archive_name ${ARCHIVE} NAME)
set(folder Osvane-${VERSION})
# A package that fails leaves no archive of an earlier run behind to pass for its own.
file(REMOVE ${ARCHIVE})

# Without git (a source tarball, say) the time is fixed: the earliest a zip entry can hold.
set(epoch 315532800)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "make_package.cmake: SOURCE_DATE_EPOCH is \"${epoch}\", "
      "not a count of seconds since 1970")
  endif()
elseif(DEFINED SOURCE_DIR)
  find_program(GIT git)
  if(GIT)
    # Only the source tree's own history counts, not that of a repository around it.
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
      OUTPUT_VARIABLE top RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(result EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${SOURCE_DIR}" source)
    endif()
    if(result EQUAL 0 AND top STREQUAL source)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      if(result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(epoch ${commit_time})
      endif()
    endif()
  endif()
endif()
# strip writes this time into the executables' headers.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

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

# Signs the staged copies of the programs in place, when a certificate and key are given;
# says in one line that the release is unsigned otherwise. Nothing of the key is ever shown:
# only the names of the files.
function(sign_programs)
  set(cert "$ENV{OSVANE_SIGN_CERT}")
  set(key "$ENV{OSVANE_SIGN_KEY}")
  if(cert STREQUAL "" AND key STREQUAL "")
    message("${archive_name}: the executables are unsigned "
      "(OSVANE_SIGN_CERT and OSVANE_SIGN_KEY name no certificate and key)")
    return()
  endif()
  foreach(name cert key)
    string(TOUPPER ${name} upper)
    if(${name} STREQUAL "")
      message(FATAL_ERROR "make_package.cmake: cannot sign: OSVANE_SIGN_${upper} is not set "
        "(OSVANE_SIGN_CERT and OSVANE_SIGN_KEY go together)")
    elseif(NOT EXISTS "${${name}}" OR IS_DIRECTORY "${${name}}")
      message(FATAL_ERROR "make_package.cmake: cannot sign: OSVANE_SIGN_${upper} names "
        "${${name}}, which is not a file")
    endif()
  endforeach()
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "make_package.cmake: cannot sign: osslsigncode is not installed")
  endif()
  set(timestamp "")
  if(NOT "$ENV{OSVANE_SIGN_TIMESTAMP_URL}" STREQUAL "")
    set(timestamp -ts "$ENV{OSVANE_SIGN_TIMESTAMP_URL}")
  endif()
  set(signed "")
  foreach(program IN LISTS ARGN)
    get_filename_component(name ${program} NAME)
    list(APPEND signed ${name})
    set(staged ${STAGE}/${name})
    file(REMOVE ${staged}.signed)
    # No terminal: a key that wants a passphrase fails at once instead of waiting for one.
    execute_process(COMMAND ${OSSLSIGNCODE} sign -certs ${cert} -key ${key} -h sha256
        -n Osvane ${timestamp} -in ${staged} -out ${staged}.signed
      INPUT_FILE /dev/null OUTPUT_VARIABLE output ERROR_VARIABLE output
      RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0 OR NOT EXISTS ${staged}.signed)
      file(REMOVE ${staged}.signed)
      if(output MATCHES "consistency of a private key")
        set(reason "the key in ${key} does not belong to the certificate in ${cert}")
      elseif(output MATCHES "decode private key|pass phrase")
        set(reason "cannot read the key in ${key} (it must be a PEM key without a passphrase)")
      elseif(output MATCHES "[Tt]imestamp")
        set(reason "no time stamp from $ENV{OSVANE_SIGN_TIMESTAMP_URL}")
      else()
        string(REGEX REPLACE "\n.*" "" first "${output}")
        set(reason "osslsigncode said \"${first}\" (${result})")
      endif()
      message(FATAL_ERROR "make_package.cmake: cannot sign ${name}: ${reason}")
    endif()
    file(RENAME ${staged}.signed ${staged})
  endforeach()
  list(JOIN signed " and " signed)
  message("${archive_name}: signed ${signed} with the certificate in ${cert}")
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
# The names stand in one column, as wide as the longest file name.
set(name_width 0)
foreach(catalog IN LISTS packed_catalogs)
  string(LENGTH "lang\\${catalog}" length)
  if(length GREATER name_width)
    set(name_width ${length})
  endif()
endforeach()
set(LANGUAGES "")
foreach(catalog IN LISTS packed_catalogs)
  string(REGEX REPLACE "\\.ini$" "" code "${catalog}")
  set(language "")
  foreach(pair IN LISTS language_names)
    if(pair MATCHES "^${code}=(.*)$")
      set(language "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(entry "lang\\${catalog}")
  if(NOT language STREQUAL "")
    string(LENGTH "${entry}" length)
    math(EXPR padding "${name_width} - ${length} + 2")
    string(REPEAT " " ${padding} gap)
    string(APPEND entry "${gap}${language}")
  endif()
  string(APPEND LANGUAGES "  ${entry}\n")
endforeach()

file(REMOVE_RECURSE ${STAGE})
set(top_stage ${STAGE})
set(STAGE ${top_stage}/${folder})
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
sign_programs(${WINDOW_PROGRAM} ${CLI_PROGRAM})
foreach(catalog IN LISTS translations)
  file(COPY ${LANG_DIR}/${catalog} DESTINATION ${STAGE}/lang)
endforeach()
if(NOT "en.ini" IN_LIST translations)
  configure_file(${LANG_DIR}/lang.ini ${STAGE}/lang/en.ini COPYONLY)
endif()

set(OSVANE_VERSION ${VERSION})
set(OSVANE_REPORT_ADDRESS ${REPORT_ADDRESS})
message_meanings(MESSAGES ${LANG_DIR}/lang.ini)
# CRLF throughout, in the filled-in parts too, for Notepad on any Windows.
function(write_crlf text target)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endfunction()
file(READ ${README} readme)
string(CONFIGURE "${readme}" readme @ONLY)
write_crlf("${readme}" ${STAGE}/README.txt)
file(READ ${LICENSE} licence)
write_crlf("${licence}" ${STAGE}/LICENSE.txt)

get_filename_component(window_name ${WINDOW_PROGRAM} NAME)
get_filename_component(cli_name ${CLI_PROGRAM} NAME)
set(files ${window_name} ${cli_name} lang.ini)
foreach(catalog IN LISTS packed_catalogs)
  list(APPEND files lang/${catalog})
endforeach()
list(APPEND files README.txt LICENSE.txt)

# The format that sha256sum -c reads: the hash, two blanks, the name, from inside the folder.
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 ${STAGE}/${file} hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${STAGE}/SHA256SUMS "${sums}")
list(APPEND files SHA256SUMS)
list(TRANSFORM files PREPEND ${folder}/)

execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_zip.py ${ARCHIVE} ${top_stage}
    ${epoch} ${files}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "make_package.cmake: cannot write ${ARCHIVE}")
endif()
