// Every way an update run ends, declared once: the update command's outcome, the catalog key
// that the front-ends show for it, the exit code of osvane-cli, the record's "outcome" word,
// and the plain words of an outcome that no catalog message tells.
#ifndef OSVANE_UPDATE_UPDATE_OUTCOMES_H
#define OSVANE_UPDATE_UPDATE_OUTCOMES_H

#include <cstddef>

enum class UpdateOutcome {
  Started,           // the worker runs and owns the job
  Busy,              // a worker still owns the job, or a run is under way: nothing was done
  NoFileChosen,      // "1020"
  CannotOpen,        // "1020": cannot be opened or read, or no regular file (also at the load),
                     // or its header at the load is not the one judged
  TooShort,          // "1023" (also when the file shrank before the whole-file load)
  NotAnUpdateFile,   // "1022", first byte
  MadeForUart,       // "1022", port
  NoDevice,          // "1021"
  LibraryMissing,    // "1031"
  InvalidPipe,       // "1034"
  AnotherUpdate,     // "1035": another update holds the machine's lock; the pipe stays shut
  LockUnsafe,        // "1037": the machine's lock cannot be taken safely; the pipe stays shut
  NotExpectedFile,   // "1036": the loaded file's SHA-256 is not the one expected
  LoadFailed,        // the whole-file load failed: ended without a message
  WorkerNotStarted,  // ended without a message; everything released
};

// The exit codes of osvane-cli.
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

// The values of a flash record's "outcome".
constexpr const char* FLASH_COMPLETE = "complete";
constexpr const char* FLASH_CUT_SHORT = "cut-short";
constexpr const char* FLASH_STOPPED = "stopped";
constexpr const char* FLASH_REFUSED = "refused";

struct UpdateOutcomeRow {
  UpdateOutcome outcome;
  int exitCode;               // Started's is never given: the transfer's end decides
  const char* key;            // the catalog key shown, or nullptr for none
  const char* recordOutcome;  // nullptr for Started: the transfer's end decides
  // What failed in plain words, for an outcome that ends without a catalog message; nullptr
  // for the others. An internal failure's words are followed by what to do about it.
  const char* failureText;
};
extern const UpdateOutcomeRow UPDATE_OUTCOMES[];
extern const std::size_t UPDATE_OUTCOME_COUNT;

const UpdateOutcomeRow& UpdateOutcomeRowFor(UpdateOutcome outcome);

// The catalog key shown for an outcome, or nullptr for none.
inline const char* MessageKeyFor(UpdateOutcome outcome) {
  return UpdateOutcomeRowFor(outcome).key;
}
// For an outcome other than Started; Started alone says nothing yet of the transfer.
inline int ExitCodeFor(UpdateOutcome outcome) {
  return UpdateOutcomeRowFor(outcome).exitCode;
}

#endif
