#include "devsim_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devsim_protocol.h"

namespace devsim {

namespace {

// A plain decimal count up to `limit`: no sign, no suffix, no overflow.
bool IsCount(const std::string& text, std::uint64_t limit) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0 && value <= limit;
}

const CLI::Validator COUNT(
    [](std::string& text) {
      return IsCount(text, INT64_MAX) ? std::string() : "not a count of bytes";
    },
    "");

// "full" and "high" become the two USB speeds' rates.
const CLI::Validator RATE(
    [](std::string& text) {
      if (text == "full") {
        text = std::to_string(FULL_SPEED_RATE);
      } else if (text == "high") {
        text = std::to_string(HIGH_SPEED_RATE);
      } else if (!IsCount(text, UINT64_MAX) || std::strtoull(text.c_str(), nullptr, 10) == 0) {
        return std::string("a positive number of bytes per second, full or high");
      }
      return std::string();
    },
    "");

const CLI::Validator SECONDS(
    [](std::string& text) {
      char* end = nullptr;
      const double seconds = std::strtod(text.c_str(), &end);
      const bool good = !text.empty() && *end == '\0' && seconds >= 0 && seconds < 1e6;
      return good ? std::string() : "not a number of seconds from 0 to 1e6";
    },
    "");

const CLI::Validator NOT_EMPTY(
    [](std::string& text) { return text.empty() ? "an empty name" : std::string(); }, "");

void AddEndpoint(CLI::App& command, Options& options) {
  command
      .add_option("--endpoint", options.serve.endpoint,
                  std::string("The simulator's Unix socket path or named pipe (\\\\.\\pipe\\NAME); "
                              "default: $") +
                      ENDPOINT_VARIABLE)
      ->type_name("E");
}

CLI::App* AddControl(CLI::App& app, const char* name, const char* description, Options& options) {
  CLI::App* control = app.add_subcommand(name, description);
  AddEndpoint(*control, options);
  control->add_option("--timeout", options.timeoutSeconds, "How long to wait for an answer (10)")
      ->type_name("SECONDS")
      ->check(SECONDS);
  return control;
}

CLI::App* AddServe(CLI::App& app, Options& options) {
  ServeOptions& serve = options.serve;
  CLI::App* command = app.add_subcommand(
      "serve", "Play the receiver, attached, recording each data session's bytes exactly");
  AddEndpoint(*command, options);
  command->add_option("--record", serve.recordPath, "Where the data sessions are recorded")
      ->type_name("FILE")
      ->required()
      ->check(NOT_EMPTY);
  command->add_flag("--detached", serve.detached, "Start unplugged");
  command->add_flag("--reject", serve.reject, "Let every write fail");
  command->add_flag("--no-channel", serve.noChannel,
                    "Answer the probes as present, but open no data pipe");
  command
      ->add_option("--vanish-after", serve.vanishAfter,
                   "Unplug after N bytes of a session (a write that goes past N is not taken)")
      ->type_name("N")
      ->check(COUNT);
  command
      ->add_option(
          "--stall-after", serve.stallAfter,
          "Stop reading after N bytes of a session (a write that goes past N is not taken)")
      ->type_name("N")
      ->check(COUNT);
  command
      ->add_option("--rate", serve.rate,
                   "Take at most so many bytes per second: full is USB full speed (about "
                   "1.2 MB/s), high is USB high speed (about 53 MB/s)")
      ->type_name("BYTES_PER_SECOND|full|high")
      ->transform(RATE);
  command
      ->add_option("--ready-file", serve.readyFile,
                   "Created once the simulator listens; without it, \"ready\" on stdout")
      ->type_name("FILE");
  command->add_option("--probe-log", serve.probeLogPath, "One line per probe: <ms> present|absent")
      ->type_name("FILE");
  return command;
}

CLI::App* AddFeed(CLI::App& app, Options& options) {
  CLI::App* command = app.add_subcommand(
      "feed", "Run -- COMMAND [ARGS...] with its standard output as a data session (Linux)");
  AddEndpoint(*command, options);
  return command;
}

// The first "--": what follows it is the command that feed runs, whatever it looks like.
int CommandSeparator(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      return i;
    }
  }
  return argc;
}

// What the parser leaves: the command after "--", and the endpoint from the environment when
// none was given. Returns the error, or "".
std::string CompleteOptions(int argc, char** argv, int separator, Options& options) {
  if (options.command == Command::Feed) {
    options.feedCommand.assign(argv + std::min(separator + 1, argc), argv + argc);
    if (options.feedCommand.empty()) {
      return "feed needs -- COMMAND [ARGS...]";
    }
  } else if (separator < argc) {
    return "only feed takes -- COMMAND";
  }
  if (options.serve.endpoint.empty()) {
    const char* fromEnvironment = std::getenv(ENDPOINT_VARIABLE);
    options.serve.endpoint = fromEnvironment != nullptr ? fromEnvironment : "";
  }
  if (options.serve.endpoint.empty()) {
    return std::string("no endpoint: give --endpoint or set ") + ENDPOINT_VARIABLE;
  }
  return "";
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, int& exitCode) {
  CLI::App app{
      "Plays the USB GPS receiver behind the stand-in device library, which finds it "
      "through " +
          std::string(ENDPOINT_VARIABLE) + ".",
      "devsim"};
  // The word devsim's usage has always begun with.
  app.get_formatter()->label("Usage", "usage");
  app.require_subcommand(1);
  app.footer(
      "Each command takes --help. Exit codes: 0 done; 1 failed (no simulator listens, a file "
      "cannot be created, a session is still open); 2 bad arguments.");
  const struct {
    CLI::App* app;
    Command command;
  } commands[] = {
      {AddServe(app, options), Command::Serve},
      {AddControl(app, "attach", "Plug the receiver in", options), Command::Attach},
      {AddControl(app, "detach", "Unplug it; an open data session ends", options), Command::Detach},
      {AddControl(app, "stop", "End the simulator", options), Command::Stop},
      {AddControl(app, "status", "Print attached=, sessions=, open=, bytes= and more", options),
       Command::Status},
      {AddControl(app, "wait-idle", "Wait until no data session is open", options),
       Command::WaitIdle},
      {AddFeed(app, options), Command::Feed},
  };
  CLI::App* help = app.add_subcommand("help", "Show this help");

  const int separator = CommandSeparator(argc, argv);
  std::string error;
  try {
    app.parse(separator, argv);
  } catch (const CLI::CallForHelp& request) {
    exitCode = app.exit(request);
    return false;
  } catch (const CLI::ParseError& parseError) {
    error = parseError.what();
  }
  if (error.empty() && help->parsed()) {
    // The whole help, not that of the help command.
    std::printf("%s",
                app.get_formatter()->make_help(&app, "devsim", CLI::AppFormatMode::Normal).c_str());
    exitCode = 0;
    return false;
  }
  bool chosen = false;
  for (const auto& entry : commands) {
    if (entry.app->parsed()) {
      options.command = entry.command;
      chosen = true;
    }
  }
  if (!chosen && separator > 1) {
    error = std::string("unknown command '") + argv[1] + "'";
  }
  if (error.empty()) {
    error = CompleteOptions(argc, argv, separator, options);
  }
  if (!error.empty()) {
    // With the usage of the command in question, or of them all.
    std::fprintf(stderr, "devsim: %s\n%s", error.c_str(), app.help().c_str());
    exitCode = 2;
    return false;
  }
  return true;
}

}  // namespace devsim
