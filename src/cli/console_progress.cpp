#include "cli/console_progress.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "cli/message_text.h"
#include "platform/console.h"
#include "text/catalog_keys.h"

namespace {

constexpr std::uint64_t STALL_NOTICE_MS = 10000;

// How long to sleep until `wakeAtMs` (StallWatch::NEVER: until woken).
std::uint32_t WaitUntil(std::uint64_t wakeAtMs) {
  if (wakeAtMs == StallWatch::NEVER) {
    return WakeSignal::FOREVER;
  }
  const std::uint64_t now = MonotonicMilliseconds();
  return wakeAtMs <= now ? 0
                         : static_cast<std::uint32_t>(
                               std::min<std::uint64_t>(wakeAtMs - now, WakeSignal::FOREVER - 1));
}

}  // namespace

std::uint64_t StallNoticeMilliseconds() {
  // Only the end-to-end tests set it, so that a stall needs no 10 s of their time.
  const char* value = std::getenv("OSVANE_TEST_STALL_NOTICE_MS");
  // Digits alone: strtoull would take a sign too.
  if (value == nullptr || *value < '0' || *value > '9') {
    return STALL_NOTICE_MS;
  }
  char* end = nullptr;
  const unsigned long long ms = std::strtoull(value, &end, 10);
  return *end == '\0' && ms > 0 ? ms : STALL_NOTICE_MS;
}

ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out) {
  if (quiet) {
    return ProgressStyle::Silent;
  }
  return TerminalColumnsOf(out) > 0 ? ProgressStyle::Bar : ProgressStyle::Steps;
}

ConsoleProgress::~ConsoleProgress() {
  StopDrawing();
}

void ConsoleProgress::Reset() {
  reports.store(0, std::memory_order_relaxed);
  sentNow.store(0, std::memory_order_relaxed);
  lengthNow.store(0, std::memory_order_relaxed);
  reportedAtMs.store(0, std::memory_order_relaxed);
  stepsReached.store(0, std::memory_order_relaxed);
  steps.Reset();
  elapsedAtEndMs = 0;
  last = ProgressSample{};
  outcome = TransferOutcome::CutShort;
  finished.store(false, std::memory_order_release);
  begun.store(false, std::memory_order_release);
}

void ConsoleProgress::Begin() {
  startMs = MonotonicMilliseconds();
  begun.store(true, std::memory_order_release);
  StartDrawing();
  wake.Raise();  // a drawing that runs already starts watching for a stall
}

void ConsoleProgress::StartDrawing() {
  if (queueing.load(std::memory_order_acquire)) {
    return;
  }
  // The drawing's own state, before its thread can see it: from here until the drawing has
  // stopped only that thread touches it, so a reset of the transfer (the command's, after the
  // drawing started) leaves it alone.
  throttle.Reset();
  drawnSent = 0;
  stepsShown = 0;
  barShown = false;
  barLineOpen = false;
  endShown = false;
  watching = false;
  quit.store(false, std::memory_order_release);
  queueing.store(true, std::memory_order_release);
  // Without a thread of its own, everything is shown at the end: still never by the worker.
  drawer.Start(&ConsoleProgress::DrawMain, this);
}

std::uint32_t ConsoleProgress::DrawMain(void* self) {
  auto& progress = *static_cast<ConsoleProgress*>(self);
  while (!progress.quit.load(std::memory_order_acquire)) {
    progress.wake.Wait(WaitUntil(progress.DrawPending()));
  }
  return 0;
}

void ConsoleProgress::Write(const Message& message) {
  switch (message.kind) {
    case LineKind::Message:
      WriteMessage(message.stream, message.text);
      break;
    case LineKind::Error:
      PrintError(message.text, message.stream);
      break;
    case LineKind::Raw:
      std::fprintf(message.stream, "%s\n", message.text.c_str());
      std::fflush(message.stream);
      break;
  }
}

void ConsoleProgress::Say(std::FILE* stream, const std::string& text, LineKind kind) {
  if (!queueing.load(std::memory_order_acquire)) {
    Write(Message{stream, text, kind});
    return;
  }
  while (messagesLocked.test_and_set(std::memory_order_acquire)) {
  }
  messages.push_back(Message{stream, text, kind});
  messagesLocked.clear(std::memory_order_release);
  wake.Raise();
}

void ConsoleProgress::StopDrawing() {
  quit.store(true, std::memory_order_release);
  wake.Raise();
  drawer.Join();
  DrawPending();
  queueing.store(false, std::memory_order_release);
}

void ConsoleProgress::Drain() {
  StopDrawing();
}

void ConsoleProgress::EndBarLine() {
  if (barLineOpen) {
    std::fputc('\n', out);
    std::fflush(out);
    barLineOpen = false;
  }
}

void ConsoleProgress::WriteMessages() {
  std::vector<Message> taken;
  while (messagesLocked.test_and_set(std::memory_order_acquire)) {
  }
  taken.swap(messages);
  messagesLocked.clear(std::memory_order_release);
  for (const Message& message : taken) {
    EndBarLine();  // a message never lands on the bar's line
    Write(message);
  }
}

void ConsoleProgress::DrawBar(const ProgressSample& sample, bool finishedBar) {
  // The width of the terminal drawn on, which need not be standard output's.
  const int ownColumns = TerminalColumnsOf(out);
  const int columns = ownColumns > 0 ? ownColumns : TerminalColumns();
  const std::string line =
      finishedBar ? FormatFinishedBarLine(sample, columns) : FormatBarLine(sample, columns);
  std::fprintf(out, "\r%s", line.c_str());
  std::fflush(out);
  barShown = true;
  barLineOpen = true;
}

std::uint64_t ConsoleProgress::WakeAtNextReport(std::uint32_t seen) {
  // Sequentially consistent with the worker's count and look at the flag: either it sees the
  // wish, or this sees its report.
  reportWanted.store(true, std::memory_order_seq_cst);
  return reports.load(std::memory_order_seq_cst) == seen ? StallWatch::NEVER : 0;
}

std::uint64_t ConsoleProgress::NoticeStall() {
  if (!begun.load(std::memory_order_acquire) || finished.load(std::memory_order_acquire)) {
    watching = false;
    return StallWatch::NEVER;
  }
  if (!watching) {
    watching = true;
    stall.Start(startMs, stallNoticeMs);
  }
  const std::uint32_t seen = reports.load(std::memory_order_seq_cst);
  const std::uint64_t reportedMs = startMs + reportedAtMs.load(std::memory_order_relaxed);
  if (stall.Due(seen, reportedMs, MonotonicMilliseconds())) {
    EndBarLine();
    Write(
        Message{err, NoteLineWithSeconds(KEY_RECEIVER_STALLED, stallNoticeMs), LineKind::Message});
  }
  const std::uint64_t dueAt = stall.DueAtMs();
  // Once told, the next report starts the watch again.
  return dueAt != StallWatch::NEVER ? dueAt : WakeAtNextReport(seen);
}

std::uint64_t ConsoleProgress::DrawPending() {
  WriteMessages();
  std::uint64_t wakeAt = NoticeStall();
  switch (style) {
    case ProgressStyle::Steps: {
      const int reached = stepsReached.load(std::memory_order_acquire);
      for (; stepsShown < reached; ++stepsShown) {
        std::fprintf(out, "%s\n", FormatStepLine(stepSamples[stepsShown]).c_str());
        std::fflush(out);
      }
      break;
    }
    case ProgressStyle::Bar: {
      if (endShown || finished.load(std::memory_order_acquire)) {
        break;
      }
      const std::uint32_t seen = reports.load(std::memory_order_seq_cst);
      const std::uint32_t sent = sentNow.load(std::memory_order_acquire);
      const std::uint32_t length = lengthNow.load(std::memory_order_acquire);
      if (seen == 0 || (barShown && sent == drawnSent)) {
        wakeAt = std::min(wakeAt, WakeAtNextReport(seen));
        break;
      }
      const std::uint64_t now = MonotonicMilliseconds();
      ProgressSample sample;
      sample.position = ProgressPosition(sent, length);
      sample.bytesSent = sent;
      sample.payloadLength = length;
      sample.elapsedMs = now - startMs;
      if (throttle.Due(now, sample.position >= 100)) {
        DrawBar(sample, false);
        drawnSent = sent;
      }
      // What comes meanwhile is drawn once the next redraw is due.
      wakeAt = std::min(wakeAt, throttle.NextDueMs());
      break;
    }
    case ProgressStyle::Silent:
      break;
  }
  if (style == ProgressStyle::Bar && !endShown && finished.load(std::memory_order_acquire)) {
    endShown = true;
    // The bar shows where the transfer really ended, and in how long, before the final line
    // goes below it.
    if (barShown || reports.load(std::memory_order_acquire) > 0) {
      ProgressSample sample = last;
      sample.elapsedMs = elapsedAtEndMs;
      DrawBar(sample, true);
    }
    EndBarLine();
  }
  return wakeAt;
}

void ConsoleProgress::OnProgress(int position, std::uint32_t bytesSent,
                                 std::uint32_t payloadLength) {
  const std::uint64_t now = MonotonicMilliseconds();
  reportedAtMs.store(static_cast<std::uint32_t>(now - startMs), std::memory_order_relaxed);
  lengthNow.store(payloadLength, std::memory_order_relaxed);
  sentNow.store(bytesSent, std::memory_order_release);
  reports.fetch_add(1, std::memory_order_seq_cst);
  if (reportWanted.load(std::memory_order_seq_cst) &&
      reportWanted.exchange(false, std::memory_order_seq_cst)) {
    wake.Raise();
  }
  if (style == ProgressStyle::Steps && steps.Due(position)) {
    const int reached = stepsReached.load(std::memory_order_relaxed);
    if (reached < STEP_COUNT) {
      ProgressSample& sample = stepSamples[reached];
      sample.position = position;
      sample.bytesSent = bytesSent;
      sample.payloadLength = payloadLength;
      sample.elapsedMs = now - startMs;
      stepsReached.store(reached + 1, std::memory_order_release);
      wake.Raise();
    }
  }
}

void ConsoleProgress::OnFinished(TransferOutcome transferOutcome, std::uint32_t bytesSent,
                                 std::uint32_t payloadLength) {
  last.bytesSent = bytesSent;
  last.payloadLength = payloadLength;
  last.position = ProgressPosition(bytesSent, payloadLength);
  outcome = transferOutcome;
  elapsedAtEndMs = MonotonicMilliseconds() - startMs;
  finished.store(true, std::memory_order_release);
  wake.Raise();
}
