// The text of the progress display and of the last line of a transfer, apart from any
// console so that it can be tested.
#ifndef OSVANE_CLI_PROGRESS_FORMAT_H
#define OSVANE_CLI_PROGRESS_FORMAT_H

#include <cstdint>
#include <string>

#include "update/transfer.h"

struct ProgressSample {
  int position = 0;  // 0..100, as the transfer reports it
  std::uint32_t bytesSent = 0;
  std::uint32_t payloadLength = 0;
  std::uint64_t elapsedMs = 0;  // since the worker started
};

// "1.2 MiB/s", "512 B/s"; "-- B/s" while nothing can be measured.
std::string FormatRate(std::uint32_t bytes, std::uint64_t elapsedMs);

// "512 B", "410.0 KiB", "1.2 MiB".
std::string FormatSize(double bytes);

// "8.4 s" under a minute, then "m:ss" or "h:mm:ss".
std::string FormatDuration(std::uint64_t milliseconds);

// "m:ss" or "h:mm:ss"; "--:--" while the rate is not known.
std::string FormatTimeLeft(std::uint32_t bytesSent, std::uint32_t payloadLength,
                           std::uint64_t elapsedMs);

// One terminal line of exactly `columns - 1` characters (so it never wraps), to be drawn
// after a '\r': "[#####.....]  40%  419840 / 1048576 bytes  1.2 MiB/s  0:03 left". The bar
// is left out on a narrow terminal, the tail cut on a very narrow one.
std::string FormatBarLine(const ProgressSample& sample, int columns);

// The bar's last drawing once the transfer has ended, as wide as FormatBarLine: the time left
// gives way to what was sent in how long, "[####]  100%  1048576 / 1048576 bytes  1.0 MiB
// in 8.4 s".
std::string FormatFinishedBarLine(const ProgressSample& sample, int columns);

// A plain line for a log or pipe: "progress  40%  419840 of 1048576 bytes".
std::string FormatStepLine(const ProgressSample& sample);

// Whether a redraw is due: at most one every REDRAW_INTERVAL_MS, but always the first and
// the final one.
class RedrawThrottle {
 public:
  static constexpr std::uint64_t REDRAW_INTERVAL_MS = 100;
  bool Due(std::uint64_t nowMs, bool final);
  // When the next redraw that is not the final one is due: at once before the first.
  std::uint64_t NextDueMs() const { return drawn ? lastMs + REDRAW_INTERVAL_MS : 0; }
  void Reset() { drawn = false; }

 private:
  bool drawn = false;
  std::uint64_t lastMs = 0;
};

// Plain lines at each 10 % step reached: true when `position` reaches a step not yet shown.
class StepTracker {
 public:
  bool Due(int position);
  void Reset() { lastStep = 0; }

 private:
  int lastStep = 0;
};

// Whether a transfer has gone `noticeMs` without progress: true once per stall, when the count
// of reports has stood still that long since the start or since its last report.
class StallWatch {
 public:
  static constexpr std::uint64_t NEVER = ~std::uint64_t{0};
  void Start(std::uint64_t nowMs, std::uint64_t noticeMs);
  // `reports` so far, the last of them made at `reportedMs` (seen later, maybe long after).
  bool Due(std::uint32_t reports, std::uint64_t reportedMs, std::uint64_t nowMs);
  // When the notice falls due if no report comes; NEVER once it is told, until one comes.
  std::uint64_t DueAtMs() const { return told ? NEVER : movedMs + noticeAfterMs; }

 private:
  std::uint64_t noticeAfterMs = 0;
  std::uint64_t movedMs = 0;
  std::uint32_t reportsSeen = 0;
  bool told = false;
};

// The last line of a transfer: `countsText`, the catalog's words for how it ended with
// {sent}, {total}, {time} and {rate} filled in ("complete: 8388608 bytes in 8.4 s (1.0
// MiB/s)."), then `keyedText`, the end's key and its text, once.
std::string FormatFinalLine(const std::string& countsText, std::uint32_t bytesSent,
                            std::uint32_t payloadLength, std::uint64_t elapsedMs,
                            const std::string& keyedText);

#endif
