// The one version of the product. The code, both resource scripts (windres reads this file
// too) and CMake (cmake/Version.cmake: the manifests, the release archive's name and the
// addresses' defaults) take it from here, so it holds nothing but preprocessor definitions,
// each number alone on its line.
#ifndef OSVANE_VERSION_H
#define OSVANE_VERSION_H

// The product version: the version block's texts, the About box and --version.
#define OSVANE_VERSION_MAJOR 1
#define OSVANE_VERSION_MINOR 1
#define OSVANE_VERSION_PATCH 0
#define OSVANE_VERSION_BUILD 0

// The executables' own numbering: the version block's numeric fields and the manifests'
// assembly version. It is counted apart from the product version.
#define OSVANE_FILE_VERSION_MAJOR 1
#define OSVANE_FILE_VERSION_MINOR 0
#define OSVANE_FILE_VERSION_PATCH 0
#define OSVANE_FILE_VERSION_BUILD 1

// "1.1.0.0" and "1, 0, 0, 1" from the numbers, as C++ and windres both read them.
#define OSVANE_TEXT_OF_(number) #number
#define OSVANE_TEXT_OF(number) OSVANE_TEXT_OF_(number)
#define OSVANE_DOTTED(a, b, c, d) \
  OSVANE_TEXT_OF(a) "." OSVANE_TEXT_OF(b) "." OSVANE_TEXT_OF(c) "." OSVANE_TEXT_OF(d)

#define OSVANE_VERSION_STRING                                                     \
  OSVANE_DOTTED(OSVANE_VERSION_MAJOR, OSVANE_VERSION_MINOR, OSVANE_VERSION_PATCH, \
                OSVANE_VERSION_BUILD)
#define OSVANE_FILE_VERSION_NUMBERS                                                \
  OSVANE_FILE_VERSION_MAJOR, OSVANE_FILE_VERSION_MINOR, OSVANE_FILE_VERSION_PATCH, \
      OSVANE_FILE_VERSION_BUILD

#define OSVANE_PRODUCT_NAME "Osvane"
#define OSVANE_FILE_DESCRIPTION "Upgrade Osvane"
#define OSVANE_EXECUTABLE_NAME "Osvane.exe"
#define OSVANE_CLI_NAME "osvane-cli"
#define OSVANE_CLI_FILE_DESCRIPTION "Osvane command line"
#define OSVANE_CLI_EXECUTABLE_NAME "osvane-cli.exe"
#define OSVANE_ABOUT_TEXT "Osvane update " OSVANE_VERSION_STRING
#define OSVANE_NOTICE_TEXT "(C) 2026 The Osvane developers"

// Where a user reports a problem (osvane-cli's internal failure, README.txt) and the address on
// the window's bottom line. A distributor sets them with the build options of the same names,
// which the build writes into the header below; these are their defaults.
#ifdef OSVANE_DISTRIBUTOR_HEADER
#include "osvane_distributor.h"
#endif
#ifndef OSVANE_REPORT_ADDRESS
#define OSVANE_REPORT_ADDRESS "https://osvane.example/issues"
#endif
#ifndef OSVANE_WEB_ADDRESS
#define OSVANE_WEB_ADDRESS "osvane.example"
#endif

#endif
