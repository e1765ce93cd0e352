// The console's view of a running transfer: a redrawn bar on a terminal, a line per 10 % step
// in a log or pipe, or nothing at all. It also keeps how the transfer ended.
//
// The worker only publishes where it is: a thread of the console's own draws, so that a
// terminal whose output is paused, or a pipe that nobody reads, never holds a write to the
// receiver. A bar drawn late shows the latest position, the frames in between dropped; the
// step lines and the messages are all written, in order, however late. That thread sleeps
// until it is woken with something to show, or until a redraw or the stall notice falls due:
// never in steps, so the end of a run waits for nothing but what is still to be written.
#ifndef OSVANE_CLI_CONSOLE_PROGRESS_H
#define OSVANE_CLI_CONSOLE_PROGRESS_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/progress_format.h"
#include "platform/wake_signal.h"
#include "platform/worker_thread.h"
#include "update/transfer.h"

enum class ProgressStyle {
  Bar,     // one line redrawn with '\r'
  Steps,   // plain lines
  Silent,  // --quiet
};

// Bar when `out` is a terminal, steps otherwise; silent when asked to be quiet.
ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out = stdout);

// How long a transfer goes without progress before the console says that the receiver takes
// nothing: 10 s, or for the tests the milliseconds in OSVANE_TEST_STALL_NOTICE_MS.
std::uint64_t StallNoticeMilliseconds();

class ConsoleProgress : public TransferObserver {
 public:
  // The progress on `out`; the notice of a stalled receiver, in every style, on `err`.
  ConsoleProgress(ProgressStyle style, std::FILE* out, std::FILE* err = stderr)
      : style(style), out(out), err(err) {}
  // Ends a drawing thread that is left, showing what it still has.
  ~ConsoleProgress() override;
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;

  // The transfer's state back to the start-up state, also while the drawing runs; never while
  // a worker reports, nor between a transfer's end and its Drain.
  void Reset();
  // Starts the drawing thread, its own state new: from here on every line goes through it, so
  // that nothing of the run waits on the console.
  void StartDrawing();
  // Before Begin: the time without progress after which the drawing says, once per stall,
  // that the receiver takes nothing (a stalled write has no time-out: Ctrl+C stops it).
  void SetStallNoticeMs(std::uint64_t ms) { stallNoticeMs = ms; }
  // Starts the transfer's clock, and the drawing thread if it does not run yet.
  void Begin();
  // How a line is written: as a message (wrapped on a terminal), as one of osvane-cli's own
  // errors ("osvane-cli: " before it), or as it stands.
  enum class LineKind { Message, Error, Raw };
  // A line on `stream`, from any thread: while the drawing thread runs it writes the line, in
  // order with the progress; otherwise the line is written at once.
  void Say(std::FILE* stream, const std::string& text, LineKind kind = LineKind::Message);
  // Once the worker has ended: shows what is still to be shown, waiting as long as the output
  // makes it wait, then ends the drawing thread.
  void Drain();

  // On the worker's thread: they only publish, never write.
  void OnProgress(int position, std::uint32_t bytesSent, std::uint32_t payloadLength) override;
  void OnFinished(TransferOutcome outcome, std::uint32_t bytesSent,
                  std::uint32_t payloadLength) override;

  // Valid once the worker has been joined.
  bool Finished() const { return finished.load(std::memory_order_acquire); }
  TransferOutcome Outcome() const { return outcome; }
  std::uint32_t BytesSent() const { return last.bytesSent; }
  std::uint32_t PayloadLength() const { return last.payloadLength; }
  // From Begin to the end of the transfer.
  std::uint64_t ElapsedMs() const { return elapsedAtEndMs; }

 private:
  struct Message {
    std::FILE* stream;
    std::string text;
    LineKind kind;
  };
  static void Write(const Message& message);
  static constexpr int STEP_COUNT = 10;

  static std::uint32_t DrawMain(void* self);
  // Writes what has been published since the last call; on the drawing thread, or on the
  // caller's once that thread has ended. Returns when there is next something to do unless
  // the thread is woken first: a MonotonicMilliseconds time, or StallWatch::NEVER.
  std::uint64_t DrawPending();
  void WriteMessages();
  std::uint64_t NoticeStall();
  // Asks the worker to wake the drawing at its next report, `seen` being the count of
  // reports the drawing has looked at: 0 (look again now) when one came since.
  std::uint64_t WakeAtNextReport(std::uint32_t seen);
  void DrawBar(const ProgressSample& sample, bool finishedBar);
  void EndBarLine();
  void StopDrawing();

  const ProgressStyle style;
  std::FILE* const out;
  std::FILE* const err;
  std::uint64_t stallNoticeMs = StallNoticeMilliseconds();
  // Set before `begun` is raised.
  std::uint64_t startMs = 0;
  std::atomic<bool> begun{false};

  // Published by the worker.
  std::atomic<std::uint32_t> reports{0};
  std::atomic<std::uint32_t> reportedAtMs{0};  // the last report's, from startMs
  std::atomic<std::uint32_t> sentNow{0};
  std::atomic<std::uint32_t> lengthNow{0};
  ProgressSample stepSamples[STEP_COUNT];
  std::atomic<int> stepsReached{0};
  StepTracker steps;  // the worker's own
  // Set before `finished` is raised.
  std::uint64_t elapsedAtEndMs = 0;
  ProgressSample last;
  TransferOutcome outcome = TransferOutcome::CutShort;
  std::atomic<bool> finished{false};

  // Messages waiting for the drawing thread, behind a lock held only to add or take them.
  std::atomic_flag messagesLocked = ATOMIC_FLAG_INIT;
  std::vector<Message> messages;

  // The drawing thread's own.
  RedrawThrottle throttle;
  std::uint32_t drawnSent = 0;
  int stepsShown = 0;
  bool barShown = false;
  bool barLineOpen = false;  // a bar is on the line, without its line end
  bool endShown = false;
  StallWatch stall;
  bool watching = false;  // `stall` runs for the transfer begun

  // From Begin until the drawing has stopped: messages go through the drawing.
  std::atomic<bool> queueing{false};
  std::atomic<bool> quit{false};
  // Raised for the drawing at each change it has to show; by the worker's reports only while
  // `reportWanted` (a bar redrawn ten times a second needs no wake at every chunk).
  WakeSignal wake;
  std::atomic<bool> reportWanted{false};
  WorkerThread drawer;
};

#endif
