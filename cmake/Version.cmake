# The one version of the product is in src/version.h, which the code and the resource scripts
# read as well; the build takes it from there rather than repeating it.
#   OSVANE_VERSION          the version string, e.g. 1.1.0.0 (names the release archive)
#   OSVANE_FILE_VERSION     the numeric fields of the executables' version block, dotted
function(osvane_read_version header)
  file(STRINGS ${header} version_line REGEX "^#define OSVANE_VERSION_STRING ")
  file(STRINGS ${header} numbers_line REGEX "^#define OSVANE_FILE_VERSION_NUMBERS ")
  if(NOT version_line MATCHES "\"([0-9]+(\\.[0-9]+)*)\"$")
    message(FATAL_ERROR "${header}: no OSVANE_VERSION_STRING \"N.N.N.N\"")
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT numbers_line MATCHES "NUMBERS ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)$")
    message(FATAL_ERROR "${header}: no OSVANE_FILE_VERSION_NUMBERS N, N, N, N")
  endif()
  set(OSVANE_VERSION ${version} PARENT_SCOPE)
  set(OSVANE_FILE_VERSION
      "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
