# The distributor's addresses, as build options whose defaults are src/version.h's:
#   OSVANE_REPORT_ADDRESS  where a user reports a problem (osvane-cli's internal failure,
#                          README.txt, the manual page)
#   OSVANE_WEB_ADDRESS     the address on the window's bottom line
# The code and the resource scripts get them through version.h, which includes the header
# written here when OSVANE_DISTRIBUTOR_HEADER is defined (windres loses the quotes of a string
# given on its command line); the texts written at build time take the variables.
set(OSVANE_REPORT_ADDRESS "${OSVANE_DEFAULT_REPORT_ADDRESS}" CACHE STRING
  "Where a user reports a problem: the internal failure's text, README.txt, the manual page")
set(OSVANE_WEB_ADDRESS "${OSVANE_DEFAULT_WEB_ADDRESS}" CACHE STRING
  "The address on the window's bottom line")
foreach(name OSVANE_REPORT_ADDRESS OSVANE_WEB_ADDRESS)
  # An address goes into C strings, a resource script and plain text: one word of printable
  # ASCII, which a URL or a mail address is.
  if(NOT ${name} MATCHES "^[]!#-[^-~]+$")
    message(FATAL_ERROR "${name} is \"${${name}}\": an address is one word of printable ASCII "
      "without blanks, quotes or backslashes, e.g. https://example.org/issues")
  endif()
endforeach()
set(OSVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/osvane_distributor.h.in
  ${OSVANE_GENERATED_DIR}/osvane_distributor.h @ONLY)
include_directories(${OSVANE_GENERATED_DIR})
add_compile_definitions(OSVANE_DISTRIBUTOR_HEADER)
