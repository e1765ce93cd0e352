#include "cli/exit_codes.h"

#include <cstdio>

#include "cli/transfer_end.h"

int ExitCodeFor(TransferOutcome outcome) {
  return TransferEndFor(outcome, false).exitCode;
}

int RecordExitCode(int exitCode, bool recordWritten) {
  return exitCode == EXIT_COMPLETE && !recordWritten ? EXIT_RECORD_NOT_WRITTEN : exitCode;
}

int ExitCodeFor(Presence presence) {
  switch (presence) {
    case Presence::Present:
      return EXIT_COMPLETE;
    case Presence::Absent:
      return EXIT_NO_DEVICE;
    case Presence::LibraryMissing:
      return EXIT_LIBRARY_MISSING;
  }
  return EXIT_INTERNAL_FAILURE;
}

int ExitCodeFor(HeaderVerdict verdict) {
  return verdict == HeaderVerdict::Passes ? EXIT_COMPLETE : ExitCodeFor(OutcomeFor(verdict));
}

const ExitCodeDescription EXIT_CODE_DESCRIPTIONS[] = {
    {EXIT_COMPLETE,
     "flash: the whole image was sent; inspect: the header passes; probe: the receiver is "
     "connected",
     "the header passes every test", "the receiver is connected", "the whole image was sent"},
    {EXIT_INTERNAL_FAILURE, "unexpected internal failure", "unexpected internal failure",
     "unexpected internal failure", "unexpected internal failure"},
    {EXIT_USAGE,
     "bad arguments; flash: also a --log file that cannot be opened for appending, or one that "
     "is the update file",
     "bad arguments", "bad arguments",
     "bad arguments, a --log file that cannot be opened for appending, or one that is the "
     "update file"},
    {EXIT_CANNOT_OPEN, "the update file cannot be opened [1020]",
     "the update file cannot be opened [1020]", nullptr, "the update file cannot be opened [1020]"},
    {EXIT_FILE_REFUSED,
     "the file is refused: not a USB update file [1022], too short [1023], not the one expected "
     "[1036]",
     "the header fails a test: not a USB update file [1022], too short [1023]", nullptr,
     "the file is refused: not a USB update file [1022], too short [1023], not the one expected "
     "[1036]"},
    {EXIT_NO_DEVICE, "no receiver is connected [1021]", nullptr, "no receiver is connected [1025]",
     "no receiver is connected [1021], or none came within --wait"},
    {EXIT_LIBRARY_MISSING, "the device library is missing or lacks an entry point [1031]", nullptr,
     "the device library is missing or lacks an entry point [1031]",
     "the device library is missing or lacks an entry point [1031]"},
    {EXIT_INVALID_PIPE, "the receiver did not open its data channel [1034]", nullptr, nullptr,
     "the receiver did not open its data channel [1034]"},
    {EXIT_CUT_SHORT, "the transfer was cut short [1032] or stopped on request [1104]", nullptr,
     nullptr,
     "the transfer was cut short [1032] or stopped on request [1104], also during a --wait or "
     "while the file was read"},
    {EXIT_LOAD_OR_START,
     "the file could not be loaded into memory (4 GiB or more), or the transfer could not be "
     "started",
     "the file is 4 GiB or more, too large to be loaded", nullptr,
     "the file could not be loaded into memory (4 GiB or more), or the transfer could not be "
     "started"},
    {EXIT_ANOTHER_UPDATE,
     "another update is running on this computer [1035], or its update lock cannot be taken "
     "safely [1037]",
     nullptr, nullptr,
     "another update is running on this computer [1035], or its update lock cannot be taken "
     "safely [1037]"},
    {EXIT_RECORD_NOT_WRITTEN,
     "flash: the whole image was sent, but its record was not written (--log, --json)", nullptr,
     nullptr,
     "the whole image was sent, but its record was not written: the --log file was held by "
     "another program, full or past a size limit, or --json output failed"},
};
const std::size_t EXIT_CODE_DESCRIPTION_COUNT =
    sizeof EXIT_CODE_DESCRIPTIONS / sizeof EXIT_CODE_DESCRIPTIONS[0];

std::string ExitCodeList(const std::string& command) {
  std::string list = "Exit codes:\n";
  for (std::size_t i = 0; i < EXIT_CODE_DESCRIPTION_COUNT; ++i) {
    const ExitCodeDescription& row = EXIT_CODE_DESCRIPTIONS[i];
    const char* meaning = command.empty()        ? row.meaning
                          : command == "inspect" ? row.inspect
                          : command == "probe"   ? row.probe
                          : command == "flash"   ? row.flash
                                                 : nullptr;
    if (meaning == nullptr) {
      continue;
    }
    // Right-aligned codes: 0 and 10 start their texts in one column.
    char code[8];
    std::snprintf(code, sizeof code, "%4d  ", row.code);
    list += code;
    list += meaning;
    list += "\n";
  }
  return list;
}
