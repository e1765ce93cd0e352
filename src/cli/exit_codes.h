// The exit codes of osvane-cli, and how the outcomes of the core map onto them.
#ifndef OSVANE_CLI_EXIT_CODES_H
#define OSVANE_CLI_EXIT_CODES_H

#include <cstddef>
#include <string>

#include "device/presence_check.h"
#include "update/transfer.h"
#include "update/update_command.h"
#include "update/update_file_header.h"

enum ExitCode : int {
  EXIT_COMPLETE = 0,          // the whole image was sent; inspect: header passes; probe: present
  EXIT_INTERNAL_FAILURE = 1,  // something that should not happen
  EXIT_USAGE = 2,             // bad arguments
  EXIT_CANNOT_OPEN = 3,       // "1020"
  EXIT_FILE_REFUSED = 4,      // "1022", "1023"
  EXIT_NO_DEVICE = 5,         // "1021"
  EXIT_LIBRARY_MISSING = 6,   // "1031"
  EXIT_INVALID_PIPE = 7,      // "1034"
  EXIT_CUT_SHORT = 8,         // "1032"
  EXIT_LOAD_OR_START = 9,     // the whole-file load or the worker start failed
  EXIT_ANOTHER_UPDATE = 10,   // "1035": another update runs on this computer; "1037"
  // flash: the whole image was sent, but the record asked for was not written
  EXIT_RECORD_NOT_WRITTEN = 11,
};

// The exit code of a run that ended with `exitCode` and whose record, asked for with --json or
// --log, was or was not written: a run that would end with success does not when its record
// is missing; any other end keeps its own code.
int RecordExitCode(int exitCode, bool recordWritten);

// For an outcome other than Started; Started alone says nothing yet of the transfer.
int ExitCodeFor(UpdateOutcome outcome);
int ExitCodeFor(TransferOutcome outcome);
int ExitCodeFor(Presence presence);
// For a header's verdict: EXIT_COMPLETE when it passes, else the code that flash gives the
// same file.
int ExitCodeFor(HeaderVerdict verdict);

// One line of the exit-code table: its meaning in the whole table of `osvane-cli --help`, and
// in each command's own help, where nullptr leaves out a code that the command never gives.
struct ExitCodeDescription {
  int code;
  const char* meaning;
  const char* inspect;
  const char* probe;
  const char* flash;
};
extern const ExitCodeDescription EXIT_CODE_DESCRIPTIONS[];
extern const std::size_t EXIT_CODE_DESCRIPTION_COUNT;

// "Exit codes:" and one aligned line per code: the whole table for an empty `command`, else
// the codes of that command alone ("inspect", "probe", "flash").
std::string ExitCodeList(const std::string& command = std::string());

#endif
