#include "devsim_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "devsim_protocol.h"

namespace devsim {

const char* const USAGE =
    "usage: devsim serve [--endpoint E] --record FILE [--detached] [--reject] [--no-channel]\n"
    "                    [--vanish-after N] [--stall-after N]\n"
    "                    [--rate BYTES_PER_SECOND|full|high] [--ready-file F]\n"
    "                    [--probe-log FILE]\n"
    "       devsim attach|detach|stop|status|wait-idle [--endpoint E] [--timeout SECONDS]\n"
    "       devsim feed [--endpoint E] -- COMMAND [ARGS...]\n";

namespace {

bool ParseCount(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') {
    return false;
  }
  value = parsed;
  return true;
}

bool ParseRate(const std::string& text, std::uint64_t& rate) {
  if (text == "full") {
    rate = FULL_SPEED_RATE;
    return true;
  }
  if (text == "high") {
    rate = HIGH_SPEED_RATE;
    return true;
  }
  return ParseCount(text, rate) && rate > 0;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  return *end == '\0' && seconds >= 0 && seconds < 1e6;
}

bool ParseCommand(const std::string& word, Command& command) {
  static const struct {
    const char* word;
    Command command;
  } COMMANDS[] = {{"serve", Command::Serve},   {"attach", Command::Attach},
                  {"detach", Command::Detach}, {"stop", Command::Stop},
                  {"status", Command::Status}, {"wait-idle", Command::WaitIdle},
                  {"feed", Command::Feed},     {"help", Command::Help},
                  {"--help", Command::Help},   {"-h", Command::Help}};
  for (const auto& entry : COMMANDS) {
    if (word == entry.word) {
      command = entry.command;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  if (argc < 2) {
    error = "no command given";
    return false;
  }
  if (!ParseCommand(argv[1], options.command)) {
    error = std::string("unknown command '") + argv[1] + "'";
    return false;
  }
  if (options.command == Command::Help) {
    return true;
  }
  const bool serve = options.command == Command::Serve;
  const bool feed = options.command == Command::Feed;
  bool haveRecord = false;
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    if (feed && name == "--") {
      options.feedCommand.assign(argv + i + 1, argv + argc);
      break;
    }
    // Options without a value.
    if (serve && name == "--detached") {
      options.serve.detached = true;
      continue;
    }
    if (serve && name == "--reject") {
      options.serve.reject = true;
      continue;
    }
    if (serve && name == "--no-channel") {
      options.serve.noChannel = true;
      continue;
    }
    std::string value;
    std::size_t equals = name.find('=');
    if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = "option '" + name + "' needs a value";
      return false;
    }
    std::uint64_t count = 0;
    if (name == "--endpoint") {
      options.serve.endpoint = value;
    } else if (!serve && !feed && name == "--timeout") {
      if (!ParseSeconds(value, options.timeoutSeconds)) {
        error = "bad --timeout '" + value + "'";
        return false;
      }
    } else if (serve && name == "--record") {
      options.serve.recordPath = value;
      haveRecord = !value.empty();
    } else if (serve && name == "--ready-file") {
      options.serve.readyFile = value;
    } else if (serve && name == "--probe-log") {
      options.serve.probeLogPath = value;
    } else if (serve && name == "--rate") {
      if (!ParseRate(value, options.serve.rate)) {
        error = "bad --rate '" + value + "' (a positive number of bytes per second, full or high)";
        return false;
      }
    } else if (serve && (name == "--vanish-after" || name == "--stall-after")) {
      if (!ParseCount(value, count) || count > static_cast<std::uint64_t>(INT64_MAX)) {
        error = "bad " + name + " '" + value + "'";
        return false;
      }
      (name == "--vanish-after" ? options.serve.vanishAfter : options.serve.stallAfter) =
          static_cast<std::int64_t>(count);
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  if (options.serve.endpoint.empty()) {
    const char* fromEnvironment = std::getenv(ENDPOINT_VARIABLE);
    options.serve.endpoint = fromEnvironment != nullptr ? fromEnvironment : "";
  }
  if (options.serve.endpoint.empty()) {
    error = std::string("no endpoint: give --endpoint or set ") + ENDPOINT_VARIABLE;
    return false;
  }
  if (serve && !haveRecord) {
    error = "serve needs --record FILE";
    return false;
  }
  if (feed && options.feedCommand.empty()) {
    error = "feed needs -- COMMAND [ARGS...]";
    return false;
  }
  return true;
}

}  // namespace devsim
