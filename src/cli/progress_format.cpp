#include "cli/progress_format.h"

#include <cstdio>

#include "cli/message_text.h"

namespace {

constexpr int BAR_MAX_WIDTH = 40;
constexpr int BAR_MIN_WIDTH = 10;

std::string Printf(const char* format, double value, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, format, value, unit);
  return text;
}

// "m:ss" or "h:mm:ss".
std::string ClockText(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

// The counts and `after` in one line of exactly `columns - 1` characters, the bar before them
// when there is room.
std::string BarLine(const ProgressSample& sample, int columns, const std::string& after) {
  const int width = columns > 1 ? columns - 1 : 0;
  char counts[64];
  std::snprintf(counts, sizeof counts, " %3d%%  %lu / %lu bytes  ", sample.position,
                static_cast<unsigned long>(sample.bytesSent),
                static_cast<unsigned long>(sample.payloadLength));
  const std::string tail = counts + after;

  std::string line;
  int barWidth = width - static_cast<int>(tail.size()) - 2;
  if (barWidth > BAR_MAX_WIDTH) {
    barWidth = BAR_MAX_WIDTH;
  }
  if (barWidth >= BAR_MIN_WIDTH) {
    const int position = sample.position < 0 ? 0 : sample.position > 100 ? 100 : sample.position;
    const int filled = barWidth * position / 100;
    line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]";
  }
  line += tail;
  // Exactly one width: a shorter line would leave the end of the previous one behind.
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

}  // namespace

std::string FormatSize(double bytes) {
  if (bytes < 1024.0) {
    return Printf("%.0f %s", bytes, "B");
  }
  if (bytes < 1024.0 * 1024.0) {
    return Printf("%.1f %s", bytes / 1024.0, "KiB");
  }
  return Printf("%.1f %s", bytes / (1024.0 * 1024.0), "MiB");
}

std::string FormatRate(std::uint32_t bytes, std::uint64_t elapsedMs) {
  if (elapsedMs == 0) {
    return "-- B/s";
  }
  return FormatSize(static_cast<double>(bytes) * 1000.0 / static_cast<double>(elapsedMs)) + "/s";
}

std::string FormatDuration(std::uint64_t milliseconds) {
  const std::uint64_t tenths = (milliseconds + 50) / 100;
  if (tenths < 600) {  // what would round to "60.0 s" reads as "1:00"
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%llu s", static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10));
    return text;
  }
  return ClockText((milliseconds + 500) / 1000);
}

std::string FormatTimeLeft(std::uint32_t bytesSent, std::uint32_t payloadLength,
                           std::uint64_t elapsedMs) {
  if (bytesSent == 0 || elapsedMs == 0 || bytesSent > payloadLength) {
    return "--:--";
  }
  const std::uint64_t remaining = payloadLength - bytesSent;
  // Rounded up, so that "0:00" shows only when nothing is left.
  const std::uint64_t leftMs = (remaining * elapsedMs + bytesSent - 1) / bytesSent;
  return ClockText((leftMs + 999) / 1000);
}

std::string FormatBarLine(const ProgressSample& sample, int columns) {
  return BarLine(sample, columns,
                 FormatRate(sample.bytesSent, sample.elapsedMs) + "  " +
                     FormatTimeLeft(sample.bytesSent, sample.payloadLength, sample.elapsedMs) +
                     " left");
}

std::string FormatFinishedBarLine(const ProgressSample& sample, int columns) {
  return BarLine(sample, columns,
                 FormatSize(sample.bytesSent) + " in " + FormatDuration(sample.elapsedMs));
}

std::string FormatStepLine(const ProgressSample& sample) {
  char text[80];
  std::snprintf(text, sizeof text, "progress %3d%%  %lu of %lu bytes", sample.position,
                static_cast<unsigned long>(sample.bytesSent),
                static_cast<unsigned long>(sample.payloadLength));
  return text;
}

bool RedrawThrottle::Due(std::uint64_t nowMs, bool final) {
  if (drawn && !final && nowMs - lastMs < REDRAW_INTERVAL_MS) {
    return false;
  }
  drawn = true;
  lastMs = nowMs;
  return true;
}

void StallWatch::Start(std::uint64_t nowMs, std::uint64_t noticeMs) {
  noticeAfterMs = noticeMs;
  movedMs = nowMs;
  reportsSeen = 0;
  told = false;
}

bool StallWatch::Due(std::uint32_t reports, std::uint64_t reportedMs, std::uint64_t nowMs) {
  if (reports != reportsSeen) {
    reportsSeen = reports;
    movedMs = reportedMs;
    told = false;
  }
  if (told || nowMs < movedMs + noticeAfterMs) {
    return false;
  }
  told = true;
  return true;
}

bool StepTracker::Due(int position) {
  const int step = position / 10;
  if (step <= lastStep) {
    return false;
  }
  lastStep = step;
  return true;
}

std::string FormatFinalLine(const std::string& countsText, std::uint32_t bytesSent,
                            std::uint32_t payloadLength, std::uint64_t elapsedMs,
                            const std::string& keyedText) {
  const std::string counts = FillIn(countsText, {{"sent", std::to_string(bytesSent)},
                                                 {"total", std::to_string(payloadLength)},
                                                 {"time", FormatDuration(elapsedMs)},
                                                 {"rate", FormatRate(bytesSent, elapsedMs)}});
  return counts.empty() ? keyedText : counts + " " + keyedText;
}
