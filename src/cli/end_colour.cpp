#include "cli/end_colour.h"

#include <atomic>
#include <cstdlib>

#include "cli/text_wrap.h"
#include "platform/console.h"
#include "platform/console_text.h"

namespace {

constexpr const char* GREEN = "\x1b[32m";
constexpr const char* RED = "\x1b[31m";
constexpr const char* RESET = "\x1b[0m";

std::atomic<ColourChoice> processChoice{ColourChoice::Auto};

}  // namespace

std::optional<ColourChoice> ColourChoiceNamed(const std::string& word) {
  if (word == "auto") {
    return ColourChoice::Auto;
  }
  if (word == "always") {
    return ColourChoice::Always;
  }
  if (word == "never") {
    return ColourChoice::Never;
  }
  return std::nullopt;
}

bool ColourWanted(ColourChoice choice, bool terminalShowsColour, const char* noColour) {
  switch (choice) {
    case ColourChoice::Always:
      return true;
    case ColourChoice::Never:
      return false;
    case ColourChoice::Auto:
      break;
  }
  return terminalShowsColour && (noColour == nullptr || *noColour == '\0');
}

void SetColourChoice(ColourChoice choice) {
  processChoice.store(choice, std::memory_order_relaxed);
}

std::string InEndColour(std::FILE* stream, const std::string& text, EndTone tone) {
  const ColourChoice choice = processChoice.load(std::memory_order_relaxed);
  // Asked under Always too: a Windows console then shows the sequences where it can.
  const bool terminal = choice != ColourChoice::Never && TerminalShowsColour(stream);
  if (!ColourWanted(choice, terminal, std::getenv("NO_COLOR"))) {
    return text;
  }
  return (tone == EndTone::Good ? GREEN : RED) + text + RESET;
}

void WriteEndLine(std::FILE* stream, const std::string& text, EndTone tone) {
  const int columns = TerminalColumnsOf(stream);
  const std::string wrapped = columns > 1 ? WrapToColumns(text, columns - 1) : text;
  WriteText(stream, InEndColour(stream, wrapped, tone) + "\n");
  std::fflush(stream);
}
