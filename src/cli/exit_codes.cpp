#include "cli/exit_codes.h"

int ExitCodeFor(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::NoFileChosen:
    case UpdateOutcome::CannotOpen:
      return EXIT_CANNOT_OPEN;
    case UpdateOutcome::TooShort:
    case UpdateOutcome::NotAnUpdateFile:
    case UpdateOutcome::MadeForUart:
    case UpdateOutcome::NotExpectedFile:
      return EXIT_FILE_REFUSED;
    case UpdateOutcome::NoDevice:
      return EXIT_NO_DEVICE;
    case UpdateOutcome::LibraryMissing:
      return EXIT_LIBRARY_MISSING;
    case UpdateOutcome::InvalidPipe:
      return EXIT_INVALID_PIPE;
    case UpdateOutcome::LoadFailed:
    case UpdateOutcome::WorkerNotStarted:
      return EXIT_LOAD_OR_START;
    case UpdateOutcome::AnotherUpdate:
      return EXIT_ANOTHER_UPDATE;
    case UpdateOutcome::Started:  // the transfer's outcome decides
    case UpdateOutcome::Busy:     // nothing else runs a worker in this process
      break;
  }
  return EXIT_INTERNAL_FAILURE;
}

int ExitCodeFor(TransferOutcome outcome) {
  return outcome == TransferOutcome::Complete ? EXIT_COMPLETE : EXIT_CUT_SHORT;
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
     "flash: the whole image was sent; inspect: the header passes; "
     "probe: the receiver is connected"},
    {EXIT_INTERNAL_FAILURE, "unexpected internal failure"},
    {EXIT_USAGE, "bad arguments, or a --log file that cannot be opened"},
    {EXIT_CANNOT_OPEN, "the update file cannot be opened [1020]"},
    {EXIT_FILE_REFUSED,
     "the file is refused: not a USB update file [1022], too short [1023], not the one "
     "expected [1036]"},
    {EXIT_NO_DEVICE, "no receiver is connected [1021]"},
    {EXIT_LIBRARY_MISSING, "the device library is missing or incomplete [1031]"},
    {EXIT_INVALID_PIPE, "the receiver did not open its data channel [1034]"},
    {EXIT_CUT_SHORT, "the transfer was cut short [1032]"},
    {EXIT_LOAD_OR_START,
     "the file could not be loaded into memory, or the transfer could "
     "not be started"},
    {EXIT_ANOTHER_UPDATE, "another update is running on this computer [1035]"},
};
const std::size_t EXIT_CODE_DESCRIPTION_COUNT =
    sizeof EXIT_CODE_DESCRIPTIONS / sizeof EXIT_CODE_DESCRIPTIONS[0];
