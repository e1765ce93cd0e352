#include "cli/console_progress.h"

#include "platform/console.h"

ProgressStyle ChooseProgressStyle(bool quiet) {
  if (quiet) {
    return ProgressStyle::Silent;
  }
  return StandardOutputIsTerminal() ? ProgressStyle::Bar : ProgressStyle::Steps;
}

void ConsoleProgress::Reset() {
  last = ProgressSample{};
  throttle.Reset();
  steps.Reset();
  barShown = false;
  lastDrawCurrent = true;
  finishedAt = false;
  finished = false;
  outcome = TransferOutcome::CutShort;
}

void ConsoleProgress::Begin() {
  startMs = MonotonicMilliseconds();
}

void ConsoleProgress::DrawBar() {
  const int columns = TerminalColumns();
  const std::string line =
      finishedAt ? FormatFinishedBarLine(last, columns) : FormatBarLine(last, columns);
  std::fprintf(out, "\r%s", line.c_str());
  std::fflush(out);
  barShown = true;
  lastDrawCurrent = true;
}

void ConsoleProgress::OnProgress(int position, std::uint32_t bytesSent,
                                 std::uint32_t payloadLength) {
  const std::uint64_t now = MonotonicMilliseconds();
  last.position = position;
  last.bytesSent = bytesSent;
  last.payloadLength = payloadLength;
  last.elapsedMs = now - startMs;
  lastDrawCurrent = false;
  switch (style) {
    case ProgressStyle::Bar:
      if (throttle.Due(now, position >= 100)) {
        DrawBar();
      }
      break;
    case ProgressStyle::Steps:
      if (steps.Due(position)) {
        std::fprintf(out, "%s\n", FormatStepLine(last).c_str());
        std::fflush(out);
      }
      break;
    case ProgressStyle::Silent:
      break;
  }
}

void ConsoleProgress::OnFinished(TransferOutcome transferOutcome, std::uint32_t bytesSent,
                                 std::uint32_t payloadLength) {
  last.bytesSent = bytesSent;
  last.payloadLength = payloadLength;
  last.position = ProgressPosition(bytesSent, payloadLength);
  outcome = transferOutcome;
  elapsedAtEndMs = MonotonicMilliseconds() - startMs;
  if (style == ProgressStyle::Bar) {
    // The bar shows where the transfer really ended, and in how long, before the final line
    // goes below it.
    if (barShown || !lastDrawCurrent) {
      last.elapsedMs = elapsedAtEndMs;
      finishedAt = true;
      DrawBar();
    }
    if (barShown) {
      std::fputc('\n', out);
      std::fflush(out);
    }
  }
  finished = true;
}
