// The console's view of a running transfer: a redrawn bar on a terminal, a line per 10 % step
// in a log or pipe, or nothing at all. It also keeps how the transfer ended.
#ifndef OSVANE_CLI_CONSOLE_PROGRESS_H
#define OSVANE_CLI_CONSOLE_PROGRESS_H

#include <cstdint>
#include <cstdio>

#include "cli/progress_format.h"
#include "update/transfer.h"

enum class ProgressStyle {
  Bar,     // one line redrawn with '\r'
  Steps,   // plain lines
  Silent,  // --quiet
};

// Bar on a terminal, steps otherwise; silent when asked to be quiet.
ProgressStyle ChooseProgressStyle(bool quiet);

class ConsoleProgress : public TransferObserver {
 public:
  ConsoleProgress(ProgressStyle style, std::FILE* out) : style(style), out(out) {}

  // Back to the start-up state; the clock starts with Begin.
  void Reset();
  void Begin();

  // On the worker's thread.
  void OnProgress(int position, std::uint32_t bytesSent, std::uint32_t payloadLength) override;
  void OnFinished(TransferOutcome outcome, std::uint32_t bytesSent,
                  std::uint32_t payloadLength) override;

  // Valid once the worker has been joined.
  bool Finished() const { return finished; }
  TransferOutcome Outcome() const { return outcome; }
  std::uint32_t BytesSent() const { return last.bytesSent; }
  std::uint32_t PayloadLength() const { return last.payloadLength; }
  // From Begin to the end of the transfer.
  std::uint64_t ElapsedMs() const { return elapsedAtEndMs; }

 private:
  void DrawBar();

  ProgressStyle style;
  std::FILE* out;
  std::uint64_t startMs = 0;
  std::uint64_t elapsedAtEndMs = 0;
  ProgressSample last;
  RedrawThrottle throttle;
  StepTracker steps;
  bool barShown = false;
  bool lastDrawCurrent = true;
  bool finishedAt = false;  // the bar is drawn as it ended
  bool finished = false;
  TransferOutcome outcome = TransferOutcome::CutShort;
};

#endif
