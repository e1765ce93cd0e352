# The one version of the product is in src/version.h, which the code and the resource scripts
# read as well; the build takes it from there rather than repeating it.
#   OSVANE_VERSION               the product version, e.g. 1.1.0.0 (names the release archive)
#   OSVANE_FILE_VERSION          the executables' own version, dotted: the numeric fields of
#                                their version blocks and their manifests' assembly version
#   OSVANE_FILE_DESCRIPTION      the descriptions of Osvane.exe and osvane-cli.exe
#   OSVANE_CLI_FILE_DESCRIPTION
#   OSVANE_DEFAULT_REPORT_ADDRESS  the defaults of the distributor's addresses
#   OSVANE_DEFAULT_WEB_ADDRESS     (cmake/Distributor.cmake)
function(osvane_read_version header)
  file(STRINGS ${header} lines REGEX "^#define OSVANE_")
  foreach(prefix VERSION FILE_VERSION)
    set(parts)
    foreach(part MAJOR MINOR PATCH BUILD)
      set(name OSVANE_${prefix}_${part})
      if(NOT lines MATCHES "#define ${name} ([0-9]+)(;|$)")
        message(FATAL_ERROR "${header}: no \"#define ${name} N\"")
      endif()
      list(APPEND parts ${CMAKE_MATCH_1})
    endforeach()
    list(JOIN parts "." dotted)
    set(OSVANE_${prefix} ${dotted} PARENT_SCOPE)
  endforeach()
  # The addresses are the build options' defaults: the options themselves bear their names.
  foreach(name FILE_DESCRIPTION CLI_FILE_DESCRIPTION REPORT_ADDRESS WEB_ADDRESS)
    if(NOT lines MATCHES "#define OSVANE_${name} \"([^\"]*)\"")
      message(FATAL_ERROR "${header}: no \"#define OSVANE_${name} \"...\"\"")
    endif()
    set(value ${CMAKE_MATCH_1})
    set(variable OSVANE_${name})
    if(name MATCHES "_ADDRESS$")
      set(variable OSVANE_DEFAULT_${name})
    endif()
    set(${variable} ${value} PARENT_SCOPE)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()

# An executable's manifest from its template: @OSVANE_FILE_VERSION@ and the descriptions, as
# osvane_read_version has set them.
function(osvane_configure_manifest template output)
  configure_file(${template} ${output} @ONLY)
endfunction()

# As a script, for the tests that build the resources from another header:
#   cmake -DHEADER=version.h -DMANIFESTS="TEMPLATE;OUTPUT;..." -P cmake/Version.cmake
# makes each manifest and prints the product version (what names the release archive).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  osvane_read_version(${HEADER})
  while(MANIFESTS)
    list(POP_FRONT MANIFESTS template output)
    osvane_configure_manifest(${template} ${output})
  endwhile()
  message(NOTICE "${OSVANE_VERSION}")
endif()
