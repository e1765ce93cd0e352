// The tally of `flash --repeat`: which runs let the bench go on, its summary line and object,
// and its exit code.
#ifndef OSVANE_CLI_REPEAT_SUMMARY_H
#define OSVANE_CLI_REPEAT_SUMMARY_H

#include <cstdint>
#include <string>

enum class RepeatEnd {
  Stopped,            // a stop on request between two receivers
  StoppedInTransfer,  // a stop on request during a transfer
  // A first Ctrl+C on a terminal during a transfer: that receiver's run went to its end, and
  // the bench ended after it.
  StoppedAfterReceiver,
  NoReceiver,   // no receiver came within the --wait limit
  FileRefused,  // the file itself was refused: every receiver would be
  Failed,       // a failure that is not the receiver's, such as a missing library
  NotRecorded,  // a receiver's record could not be written
};

struct RepeatSummary {
  unsigned flashed = 0;  // complete + cutShort
  unsigned complete = 0;
  unsigned cutShort = 0;  // cut short, stopped, or no data channel opened
  // Complete right after one cut short: most likely that receiver replugged and updated again,
  // as the bench asks (which receiver it is cannot be told).
  unsigned retried = 0;
  bool lastCutShort = false;  // the last receiver counted was cut short
  std::uint64_t elapsedMs = 0;
  std::uint64_t waitLimitMs = 0;  // the --wait limit per receiver, if one was given
  RepeatEnd end = RepeatEnd::Stopped;
  int endCode = 0;          // the exit code of the run that ended the bench
  std::int64_t timeMs = 0;  // its record's time, ms since 1970 UTC; 0: when it is rendered

  // Counts a run on a receiver by its record's outcome and its exit code; false when the bench
  // ends with it (then `end` and `endCode` say why).
  bool Count(const char* outcome, int exitCode);
  // A run refused before any receiver was used: the file, or a failure that is not the
  // receiver's. Ends the bench.
  void EndWithRefusal(int exitCode);
  // The last run's record could not be written: the bench ends after it.
  void EndWithoutRecord();
};

// 0 when no flashed receiver was cut short; 8 when one was or a transfer was stopped (a bench
// ended after a receiver on request counts as one ended between two receivers); 5 when
// the --wait limit passed before the first receiver; the refusal's code when a refusal ended it;
// 11 when a record could not be written.
int RepeatExitCode(const RepeatSummary& summary);

// "summary: 3 receivers flashed, 2 complete, 1 cut short, in 12.4 s; ended on request.", with
// "2 complete (1 updated again after a cut short)" when one was.
std::string RepeatSummaryLine(const RepeatSummary& summary);

// {"schema":1,"record":"summary","time":"...","flashed":3,"complete":2,"cutShort":1,
//  "retried":1,"seconds":12.4,"end":"stopped","exitCode":8,"version":"..."}, without a line end.
std::string RepeatSummaryJson(const RepeatSummary& summary);

#endif
