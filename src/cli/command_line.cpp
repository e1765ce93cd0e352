#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/command_suggestion.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "platform/same_file.h"
#include "platform/update_lock.h"
#include "update/update_file_read.h"
#include "version.h"

std::string ExitCodeList() {
  std::string list = "Exit codes:\n";
  for (std::size_t i = 0; i < EXIT_CODE_DESCRIPTION_COUNT; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "  %d  %s\n", EXIT_CODE_DESCRIPTIONS[i].code,
                  EXIT_CODE_DESCRIPTIONS[i].meaning);
    list += line;
  }
  return list;
}

namespace {

// What a `flash` whose arguments failed to parse asked for, read from the words as they
// stand, so that its refusal still reaches the record that the caller wanted.
FlashOptions FlashRecordWanted(int argc, char** argv) {
  FlashOptions options;
  bool inFlash = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (!inFlash) {
      inFlash = std::strcmp(word, "flash") == 0;
      if (word[0] != '-' && !inFlash) {
        break;  // another command
      }
    } else if (std::strcmp(word, "--json") == 0) {
      options.json = true;
    } else if (std::strcmp(word, "--log") == 0 && i + 1 < argc) {
      options.logPath = argv[++i];
    } else if (std::strncmp(word, "--log=", 6) == 0) {
      options.logPath = word + 6;
    } else if (word[0] != '-' && options.path.empty()) {
      options.path = word;
    }
  }
  if (!inFlash) {
    return FlashOptions{};
  }
  return options;
}

// A day: longer is surely a mistake.
constexpr double MAX_WAIT_SECONDS = 86400;

// --wait SECONDS: a plain decimal number (never "nan", "inf" or hex), 0 to a day. Empty when
// it is one, else why not.
std::string WaitSecondsProblem(const std::string& text, double* seconds) {
  const bool plain =
      !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
  char* end = nullptr;
  const double value = plain ? std::strtod(text.c_str(), &end) : 0;
  if (!plain || end != text.c_str() + text.size() || !std::isfinite(value)) {
    return "not a number";
  }
  if (value < 0 || value > MAX_WAIT_SECONDS) {
    return "not in the range 0 to 86400";
  }
  *seconds = value;
  return std::string();
}

constexpr const char* USAGE_HINT = "\nRun '" OSVANE_CLI_NAME " --help' for the usage.";

// The long option names of a command, "--json" and the like, --help among them.
std::vector<std::string> LongOptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      names.push_back("--" + name);
    }
  }
  return names;
}

// Before the parser sees them: a command word that names no command, or a long option that
// its command lacks but nearly has, is told with what was meant. Empty when neither is there.
std::string MistypedWord(int argc, char** argv, const CLI::App& app) {
  std::vector<std::string> commands;
  for (const CLI::App* command : app.get_subcommands({})) {
    commands.push_back(command->get_name());
  }
  int at = 1;
  while (at < argc && argv[at][0] == '-') {
    ++at;  // the program's own options take no values
  }
  if (at >= argc) {
    return std::string();
  }
  const std::string word = argv[at];
  if (std::find(commands.begin(), commands.end(), word) == commands.end()) {
    return UnknownCommandText(word, commands);
  }
  const CLI::App& command = *app.get_subcommand(word);
  const std::vector<std::string> options = LongOptionNames(command);
  for (int i = at + 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") {
      break;
    }
    if (argument.compare(0, 2, "--") != 0) {
      continue;
    }
    const std::string name = argument.substr(0, argument.find('='));
    if (std::find(options.begin(), options.end(), name) == options.end()) {
      return UnknownOptionText(name, word, options);
    }
    const CLI::Option* option = command.get_option_no_throw(name);
    if (option != nullptr && option->get_items_expected_max() > 0 &&
        name.size() == argument.size()) {
      ++i;  // its value, whatever it looks like
    }
  }
  return std::string();
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"Writes a firmware update file (.osv) into a GPS receiver on USB.", OSVANE_CLI_NAME};
  app.set_version_flag("--version", std::string(OSVANE_CLI_NAME " " OSVANE_VERSION_STRING));
  app.require_subcommand(1);
  app.footer(
      "Messages show their catalog key, e.g. [1021]; the texts come from lang.ini "
      "beside the program, or are built in.\n\n" +
      ExitCodeList());

  std::string file;
  bool json = false;
  FlashOptions flashOptions;

  CLI::App* inspect = app.add_subcommand(
      "inspect", "Show the header fields, sizes, payload SHA-256 and verdict of an update file");
  inspect->add_option("FILE", file, "The update file")->required();
  inspect->add_flag("--json", json, "One JSON object instead of text");

  CLI::App* probe = app.add_subcommand("probe", "Tell whether the GPS receiver is connected");

  CLI::App* flash = app.add_subcommand("flash", "Send an update file to the GPS receiver");
  flash->add_option("FILE", flashOptions.path, "The update file")->required();
  flash->add_flag("-q,--quiet", flashOptions.quiet, "No progress: only the final line and errors");
  flash->add_flag("--json", flashOptions.json,
                  "End with one JSON object: outcome, key, file, SHA-256, bytes, time, rate");
  flash
      ->add_option("--log", flashOptions.logPath,
                   "Append that JSON object as one line to this file (created if missing)")
      ->option_text("FILE");
  std::string waitText;
  flash
      ->add_option("--wait", waitText,
                   "Wait up to SECONDS for a receiver before the update, showing its status "
                   "(0: do not wait)")
      ->option_text("SECONDS");
  flash->add_flag("--repeat", flashOptions.repeat,
                  "A production bench: flash each receiver plugged in, one after another, until "
                  "Ctrl+C, then a summary; --wait limits each wait for the next receiver");
  flash
      ->add_option("--expect-sha256", flashOptions.expectSha256,
                   "Refuse the file unless its SHA-256 is this one (64 hex digits)")
      ->option_text("HEX");

  const std::string mistyped = MistypedWord(argc, argv, app);
  if (!mistyped.empty()) {
    return RefuseFlash(FlashRecordWanted(argc, argv), EXIT_USAGE, mistyped + USAGE_HINT);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    const std::string message = std::string(error.what()) + USAGE_HINT;
    return RefuseFlash(FlashRecordWanted(argc, argv), EXIT_USAGE, message);
  }

  if (inspect->parsed()) {
    return RunInspect(file, json);
  }
  if (probe->parsed()) {
    return RunProbe();
  }
  if (flash->parsed()) {
    // "--log --json" would otherwise create a file named --json.
    if (flash->count("--log") > 0 &&
        (flashOptions.logPath.empty() || flashOptions.logPath[0] == '-')) {
      const std::string message = "--log takes a file name, not '" + flashOptions.logPath +
                                  "' (write ./" + flashOptions.logPath + " for a file so named)";
      flashOptions.logPath.clear();
      return RefuseFlash(flashOptions, EXIT_USAGE, message);
    }
    if (flash->count("--wait") > 0) {
      const std::string problem = WaitSecondsProblem(waitText, &flashOptions.waitSeconds);
      if (!problem.empty()) {
        return RefuseFlash(
            flashOptions, EXIT_USAGE,
            "--wait takes a number of seconds from 0 to 86400, not '" + waitText + "': " + problem);
      }
      flashOptions.waitGiven = true;
    }
    if (flash->count("--expect-sha256") > 0 && !IsSha256Hex(flashOptions.expectSha256)) {
      return RefuseFlash(flashOptions, EXIT_USAGE,
                         "--expect-sha256 takes a SHA-256 of 64 hex digits, not '" +
                             flashOptions.expectSha256 + "'");
    }
    // A swapped script variable would append every record to the image sent next.
    if (!flashOptions.logPath.empty() &&
        SameFile(flashOptions.logPath.c_str(), flashOptions.path.c_str())) {
      // RefuseFlash itself leaves such a log alone.
      return RefuseFlash(flashOptions, EXIT_USAGE,
                         "--log names the update file itself (" + flashOptions.logPath +
                             "); the record would be appended to the image");
    }
    std::string lockName;
    std::string lockProblem;
    if (!UpdateLockSuffix(&lockName, &lockProblem)) {
      // Not an update without the lock that the caller meant it to take.
      return RefuseFlash(flashOptions, EXIT_USAGE, lockProblem);
    }
    return RunFlash(flashOptions);
  }
  return EXIT_USAGE;
}

int RunCommandLine(std::vector<std::string> arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) {
    pointers.push_back(&argument[0]);
  }
  pointers.push_back(nullptr);
  return RunCommandLine(static_cast<int>(arguments.size()), pointers.data());
}
