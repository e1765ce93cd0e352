// How the outcomes of the core map onto the exit codes of osvane-cli, and their help table.
#ifndef OSVANE_CLI_EXIT_CODES_H
#define OSVANE_CLI_EXIT_CODES_H

#include <cstddef>
#include <string>

#include "device/presence_check.h"
#include "update/transfer.h"
#include "update/update_command.h"
#include "update/update_file_header.h"
#include "update/update_outcomes.h"

// The exit code of a run that ended with `exitCode` and whose record, asked for with --json or
// --log, was or was not written: a run that would end with success does not when its record
// is missing; any other end keeps its own code.
int RecordExitCode(int exitCode, bool recordWritten);

// ExitCodeFor(UpdateOutcome) and the codes themselves come with the outcomes' table.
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
