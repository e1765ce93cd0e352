// One version for the code, the resource scripts and the build: windres reads this file too,
// and CMake takes the version from it (cmake/Version.cmake), so it holds nothing but
// preprocessor definitions, the two version lines in the form that CMake looks for.
#ifndef OSVANE_VERSION_H
#define OSVANE_VERSION_H

#define OSVANE_VERSION_STRING "1.1.0.0"
#define OSVANE_FILE_VERSION_NUMBERS 1, 0, 0, 1

#define OSVANE_PRODUCT_NAME "Osvane"
#define OSVANE_FILE_DESCRIPTION "Upgrade Osvane"
#define OSVANE_EXECUTABLE_NAME "Osvane.exe"
#define OSVANE_CLI_NAME "osvane-cli"
#define OSVANE_CLI_FILE_DESCRIPTION "Osvane command line"
#define OSVANE_CLI_EXECUTABLE_NAME "osvane-cli.exe"
#define OSVANE_ABOUT_TEXT "Osvane update " OSVANE_VERSION_STRING
#define OSVANE_NOTICE_TEXT "(C) 2026 The Osvane developers"
#define OSVANE_WEB_ADDRESS "osvane.example"

#endif
