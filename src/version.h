// One version for the code and the resource scripts: windres reads this file too,
// so it holds nothing but preprocessor definitions.
#ifndef OSVANE_VERSION_H
#define OSVANE_VERSION_H

#define OSVANE_PRODUCT_NAME "Osvane"
#define OSVANE_VERSION_STRING "1.1.0.0"
#define OSVANE_FILE_VERSION_NUMBERS 1, 0, 0, 1
#define OSVANE_FILE_DESCRIPTION "Upgrade Osvane"
#define OSVANE_CLI_NAME "osvane-cli"
#define OSVANE_EXECUTABLE_NAME "Osvane.exe"
#define OSVANE_ABOUT_TEXT "Osvane update 1.1.0.0"
#define OSVANE_NOTICE_TEXT "(C) 2026 The Osvane developers"
#define OSVANE_WEB_ADDRESS "osvane.example"

#endif
