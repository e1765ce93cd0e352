#include "cli/command_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "update/update_file_read.h"

namespace {

using Taken = std::optional<std::string>;

// A day: longer is surely a mistake.
constexpr double MAX_WAIT_SECONDS = 86400;

// --wait SECONDS: a plain decimal number (never "nan", "inf" or hex), 0 to a day.
bool WaitSecondsOf(const std::string& text, double* seconds) {
  const bool plain =
      !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
  char* end = nullptr;
  const double value = plain ? std::strtod(text.c_str(), &end) : 0;
  if (!plain || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 ||
      value > MAX_WAIT_SECONDS) {
    return false;
  }
  *seconds = value;
  return true;
}

Taken TakeFile(const std::string& value, CommandOptions& options) {
  options.flash.path = value;
  return std::nullopt;
}

// A flag of flash's own options: -q, --json, --repeat.
template <bool FlashOptions::*flag>
Taken TakeFlag(const std::string&, CommandOptions& options) {
  options.flash.*flag = true;
  return std::nullopt;
}

Taken TakeLog(const std::string& value, CommandOptions& options) {
  // "--log --json" would otherwise create a file named --json.
  if (value.empty() || value[0] == '-') {
    return "--log takes a file name, not '" + value + "'; write ./" + value +
           " for a file so named";
  }
  options.flash.logPath = value;
  return std::nullopt;
}

Taken TakeWait(const std::string& value, CommandOptions& options) {
  if (!WaitSecondsOf(value, &options.flash.waitSeconds)) {
    return "--wait takes a number of seconds from 0 to 86400, not '" + value +
           "'; write it plainly, as in --wait 30";
  }
  options.flash.waitGiven = true;
  return std::nullopt;
}

Taken TakeExpectSha256(const std::string& value, CommandOptions& options) {
  if (!IsSha256Hex(value)) {
    return "--expect-sha256 takes a SHA-256 of 64 hex digits, not '" + value +
           "'; copy it whole from sha256sum or inspect";
  }
  options.flash.request.expectedSha256 = value;
  return std::nullopt;
}

Taken TakeVerbose(const std::string&, CommandOptions& options) {
  options.verbose = true;
  return std::nullopt;
}

Taken TakeColour(const std::string& value, CommandOptions& options) {
  const std::optional<ColourChoice> colour = ColourChoiceNamed(value);
  if (!colour) {
    return "--color takes auto, always or never, not '" + value + "'; write it as in --color never";
  }
  options.colour = colour;
  return std::nullopt;
}

// Whether `name` is one of the row's names, "-q,--quiet" holding "-q" and "--quiet".
bool Names(const OptionRow& row, const std::string& name) {
  const char* at = row.names;
  const std::size_t length = name.size();
  while (*at != '\0') {
    const char* end = std::strchr(at, ',');
    const std::size_t size = end == nullptr ? std::strlen(at) : static_cast<std::size_t>(end - at);
    if (size == length && name.compare(0, length, at, size) == 0) {
      return true;
    }
    at += size + (end == nullptr ? 0 : 1);
  }
  return false;
}

}  // namespace

// In the order of each command's help.
const OptionRow OPTION_ROWS[] = {
    {"FILE", nullptr, "The update file", TakeFile, INSPECT_COMMAND | FLASH_COMMAND, true, true},
    {"--json", nullptr, "One JSON record instead of text", TakeFlag<&FlashOptions::json>,
     INSPECT_COMMAND, true, false},
    {"--json", nullptr,
     "One JSON record: whether the device library loaded and the receiver is there (the status "
     "line on standard error)",
     TakeFlag<&FlashOptions::json>, PROBE_COMMAND, true, false},
    {"-q,--quiet", nullptr, "No progress: only the final line and errors",
     TakeFlag<&FlashOptions::quiet>, FLASH_COMMAND, false, false},
    {"--json", nullptr,
     "One JSON record on standard output, every other line on standard error: outcome, key, "
     "file, SHA-256, bytes, time, rate",
     TakeFlag<&FlashOptions::json>, FLASH_COMMAND, true, false},
    {"--log", "FILE", "Append that JSON record as one line to this file (created if missing)",
     TakeLog, FLASH_COMMAND, true, false},
    {"--wait", "SECONDS",
     "Wait up to SECONDS for a receiver before the update, showing its status (0: do not wait)",
     TakeWait, FLASH_COMMAND, false, false},
    {"--repeat", nullptr,
     "A production bench: flash each receiver plugged in, one after another, until Ctrl+C "
     "(during a transfer on a terminal: after that receiver), then a summary; --wait limits each "
     "wait for the next receiver",
     TakeFlag<&FlashOptions::repeat>, FLASH_COMMAND, false, false},
    {"--expect-sha256", "HEX", "Refuse the file unless its SHA-256 is this one (64 hex digits)",
     TakeExpectSha256, FLASH_COMMAND, false, false},
    {"-v,--verbose", nullptr,
     "Write the trace (what failed, with the system's error codes) to standard error, as "
     "OSVANE_TRACE=1 does",
     TakeVerbose, EVERY_COMMAND, false, false},
    {"--color", "WHEN",
     "The end in colour, complete green, cut short, stopped and errors red: auto (on a terminal, "
     "unless NO_COLOR is set), always or never",
     TakeColour, EVERY_COMMAND, false, false},
};
const std::size_t OPTION_ROW_COUNT = sizeof OPTION_ROWS / sizeof OPTION_ROWS[0];

unsigned CommandBitOf(const std::string& command) {
  return command == "inspect" ? INSPECT_COMMAND
         : command == "probe" ? PROBE_COMMAND
         : command == "flash" ? FLASH_COMMAND
                              : 0u;
}

const OptionRow* OptionRowNamed(unsigned command, const std::string& name) {
  for (const OptionRow& row : OPTION_ROWS) {
    if ((row.commands & command) != 0 && Names(row, name)) {
      return &row;
    }
  }
  return nullptr;
}

WordsRead ReadWordsForRecord(int argc, char** argv) {
  WordsRead read;
  unsigned command = 0;
  bool filesOnly = false;  // after "--"
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (command == 0) {
      if (word.empty() || word[0] != '-') {
        command = CommandBitOf(word);
        if (command == 0) {
          return WordsRead{};
        }
        read.command = word;
      }
      continue;
    }
    if (!filesOnly && word == "--") {
      filesOnly = true;
      continue;
    }
    const bool isOption = !filesOnly && !word.empty() && word[0] == '-';
    const std::size_t equals = word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
    const OptionRow* row =
        OptionRowNamed(command, isOption ? word.substr(0, equals) : std::string("FILE"));
    if (row == nullptr) {
      continue;  // a word that no option of the command takes
    }
    std::string value;
    if (!isOption) {
      if (!read.options.flash.path.empty()) {
        continue;  // the first file is the one named
      }
      value = word;
    } else if (equals != std::string::npos) {
      if (row->valueName == nullptr) {
        continue;  // a flag written with a value is no flag given
      }
      value = word.substr(equals + 1);
    } else if (row->valueName != nullptr) {
      if (i + 1 >= argc) {
        continue;
      }
      value = argv[++i];  // its value, whatever it looks like
    }
    if (row->keptOnRefusal) {
      row->take(value, read.options);  // a value that it refuses is left out
    }
  }
  return read;
}
