#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/command_suggestion.h"
#include "cli/commands.h"
#include "cli/end_colour.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "platform/same_file.h"
#include "platform/trace.h"
#include "platform/update_lock.h"
#include "update/update_file_read.h"
#include "version.h"

namespace {

// What a command whose arguments failed to parse asked for, read from the words as they
// stand, so that its refusal still reaches the record that the caller wanted: the command
// (empty when the words name none), and of its options the file, --json and flash's --log.
struct RecordWanted {
  std::string command;
  FlashOptions options;
};

RecordWanted RecordWantedOf(int argc, char** argv) {
  RecordWanted wanted;
  FlashOptions& options = wanted.options;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (wanted.command.empty()) {
      if (word[0] != '-') {
        wanted.command = word;
        if (wanted.command != "flash" && wanted.command != "inspect" && wanted.command != "probe") {
          return RecordWanted{};
        }
      }
    } else if (std::strcmp(word, "--json") == 0) {
      options.json = true;
    } else if (wanted.command == "flash" && std::strcmp(word, "--log") == 0 && i + 1 < argc) {
      options.logPath = argv[++i];
    } else if (wanted.command == "flash" && std::strncmp(word, "--log=", 6) == 0) {
      options.logPath = word + 6;
    } else if (word[0] != '-' && options.path.empty()) {
      options.path = word;
    }
  }
  return wanted;
}

// A refusal of the words: the message on standard error, and the record that they ask for.
int RefuseWords(int argc, char** argv, const std::string& message) {
  const RecordWanted wanted = RecordWantedOf(argc, argv);
  if (wanted.command == "inspect") {
    return RefuseInspect(wanted.options.path, wanted.options.json, EXIT_USAGE, message);
  }
  if (wanted.command == "probe") {
    return RefuseProbe(wanted.options.json, EXIT_USAGE, message);
  }
  // Also when no command was named: the message alone.
  return RefuseFlash(wanted.options, EXIT_USAGE, message);
}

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

// The command whose words are read: the first word that is not an option of the program's
// own. Empty when there is none, or when it names no command.
std::string CommandBeingParsed(int argc, char** argv, const CLI::App& app) {
  int at = 1;
  while (at < argc && argv[at][0] == '-') {
    ++at;
  }
  if (at >= argc) {
    return std::string();
  }
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == argv[at]) {
      return argv[at];
    }
  }
  return std::string();
}

// A usage error's second line: where the usage of the command being parsed is.
std::string HelpPointer(const std::string& command) {
  return "\nRun '" + std::string(OSVANE_CLI_NAME) + (command.empty() ? "" : " " + command) +
         " --help' for the usage.";
}

// The commands as a list for a sentence: "inspect, probe or flash".
std::string CommandChoice(const CLI::App& app) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) {
      list += i + 1 == commands.size() ? " or " : ", ";
    }
    list += commands[i]->get_name();
  }
  return list;
}

// The words of `command` (or of the program's own, when empty) that its options do not take:
// an option that it lacks, or a word beyond its one file.
std::string UnexpectedWordText(const std::string& word, const std::string& command,
                               const CLI::App& app) {
  if (word[0] == '-') {
    return command.empty() ? "'" + word +
                                 "' is no option of " OSVANE_CLI_NAME
                                 "; put the command first, then its options"
                           : "'" + word + "' is no option of " + command +
                                 "; leave it out or check its spelling";
  }
  if (command.empty()) {
    return "no command given before '" + word + "'; name one: " + CommandChoice(app);
  }
  if (command == "probe") {
    return "probe takes no file or other word, not '" + word + "'; leave it out";
  }
  return command + " takes one update file, not also '" + word + "'; name one file";
}

// The option among the words that was given without the value it takes: the last word that
// is such an option with nothing after it. Empty when none is.
std::string OptionWithoutValue(int argc, char** argv, const CLI::App* command) {
  if (command == nullptr || argc < 2) {
    return std::string();
  }
  const std::string last = argv[argc - 1];
  const CLI::Option* option = command->get_option_no_throw(last);
  if (option != nullptr && option->get_items_expected_max() > 0) {
    return last + " " + option->get_option_text();
  }
  return std::string();
}

// The parser's refusal in the tool's own words: what is wrong, then what to do.
std::string ParseErrorText(const CLI::ParseError& error, const std::string& command,
                           const CLI::App& app, int argc, char** argv) {
  const CLI::App* parsed = command.empty() ? nullptr : app.get_subcommand(command);
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    if (parsed == nullptr) {
      return "no command given; name one: " + CommandChoice(app);
    }
    return command + " needs the update file; name it after " + command + ", as in '" +
           OSVANE_CLI_NAME + " " + command + " fw.osv'";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = OptionWithoutValue(argc, argv, parsed);
    if (!option.empty()) {
      const std::string name = option.substr(0, option.find(' '));
      return name + " needs a value; write it after the option, as in '" + option + "'";
    }
    return "an option of " + (command.empty() ? std::string(OSVANE_CLI_NAME) : command) +
           " was given a value it does not take; write flags without one";
  }
  return "the arguments cannot be read as they are; check them against the usage";
}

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
  // Missing and extra words are told in the tool's own words, below.
  app.allow_extras();
  const std::string keysNote =
      "Messages show their catalog key, e.g. [1021]; the texts come from lang.ini beside the "
      "program, or are built in.\n\n";

  std::string file;
  bool json = false;
  FlashOptions flashOptions;

  CLI::App* inspect = app.add_subcommand(
      "inspect", "Show the header fields, sizes, payload SHA-256 and verdict of an update file");
  inspect->add_option("FILE", file, "The update file")->required();
  inspect->add_flag("--json", json, "One JSON record instead of text");

  CLI::App* probe = app.add_subcommand("probe", "Tell whether the GPS receiver is connected");
  probe->add_flag("--json", json,
                  "One JSON record: whether the device library loaded and the receiver is there "
                  "(the status line on standard error)");

  CLI::App* flash = app.add_subcommand("flash", "Send an update file to the GPS receiver");
  flash->add_option("FILE", flashOptions.path, "The update file")->required();
  flash->add_flag("-q,--quiet", flashOptions.quiet, "No progress: only the final line and errors");
  flash->add_flag("--json", flashOptions.json,
                  "One JSON record on standard output, every other line on standard error: "
                  "outcome, key, file, SHA-256, bytes, time, rate");
  flash
      ->add_option("--log", flashOptions.logPath,
                   "Append that JSON record as one line to this file (created if missing)")
      ->option_text("FILE");
  std::string waitText;
  flash
      ->add_option("--wait", waitText,
                   "Wait up to SECONDS for a receiver before the update, showing its status "
                   "(0: do not wait)")
      ->option_text("SECONDS");
  flash->add_flag("--repeat", flashOptions.repeat,
                  "A production bench: flash each receiver plugged in, one after another, until "
                  "Ctrl+C (during a transfer on a terminal: after that receiver), then a "
                  "summary; --wait limits each wait for the next receiver");
  flash
      ->add_option("--expect-sha256", flashOptions.expectSha256,
                   "Refuse the file unless its SHA-256 is this one (64 hex digits)")
      ->option_text("HEX");
  // The whole table once, in the program's own help; each command's help has its own codes.
  app.footer(keysNote + ExitCodeList());
  bool verbose = false;
  std::string colourWord = "auto";
  for (CLI::App* command : {inspect, probe, flash}) {
    command->add_flag("-v,--verbose", verbose,
                      "Write the trace (what failed, with the system's error codes) to standard "
                      "error, as OSVANE_TRACE=1 does");
    command
        ->add_option("--color", colourWord,
                     "The end in colour, complete green, cut short, stopped and errors red: auto "
                     "(on a terminal, unless NO_COLOR is set), always or never")
        ->option_text("WHEN");
    command->allow_extras();
    command->footer(keysNote + ExitCodeList(command->get_name()));
  }

  const std::string command = CommandBeingParsed(argc, argv, app);
  // A refusal of the arguments: the tool's line, the pointer to the usage, and the record
  // that the command asked for.
  auto refuseArguments = [&](const std::string& what) {
    return RefuseWords(argc, argv, what + HelpPointer(command));
  };
  const std::string mistyped = MistypedWord(argc, argv, app);
  if (!mistyped.empty()) {
    return refuseArguments(mistyped);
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
    return refuseArguments(ParseErrorText(error, command, app, argc, argv));
  }
  for (const CLI::App* each :
       {static_cast<const CLI::App*>(&app), static_cast<const CLI::App*>(inspect),
        static_cast<const CLI::App*>(probe), static_cast<const CLI::App*>(flash)}) {
    const std::vector<std::string> extras = each->remaining();
    if (!extras.empty()) {
      return refuseArguments(UnexpectedWordText(extras.front(), command, app));
    }
  }

  if (verbose) {
    TurnTraceOn();
  }
  const std::optional<ColourChoice> colour = ColourChoiceNamed(colourWord);
  if (colour) {
    SetColourChoice(*colour);
  }
  const std::string colourRefusal =
      "--color takes auto, always or never, not '" + colourWord + "'; write it as in --color never";
  if (!colour && !flash->parsed()) {
    return refuseArguments(colourRefusal);
  }
  if (inspect->parsed()) {
    return RunInspect(file, json);
  }
  if (probe->parsed()) {
    return RunProbe(json);
  }
  if (!flash->parsed()) {
    return refuseArguments("no command given; name one: " + CommandChoice(app));
  }
  // Refused before anything is opened: the tool's line and pointer, and the record asked for.
  auto refuseFlash = [&](const FlashOptions& options, const std::string& what) {
    return RefuseFlash(options, EXIT_USAGE, what + HelpPointer(command));
  };
  if (!colour) {
    return refuseFlash(flashOptions, colourRefusal);
  }
  // "--log --json" would otherwise create a file named --json.
  if (flash->count("--log") > 0 &&
      (flashOptions.logPath.empty() || flashOptions.logPath[0] == '-')) {
    const std::string what = "--log takes a file name, not '" + flashOptions.logPath +
                             "'; write ./" + flashOptions.logPath + " for a file so named";
    flashOptions.logPath.clear();
    return refuseFlash(flashOptions, what);
  }
  if (flash->count("--wait") > 0) {
    if (!WaitSecondsOf(waitText, &flashOptions.waitSeconds)) {
      return refuseFlash(flashOptions, "--wait takes a number of seconds from 0 to 86400, not '" +
                                           waitText + "'; write it plainly, as in --wait 30");
    }
    flashOptions.waitGiven = true;
  }
  if (flash->count("--expect-sha256") > 0 && !IsSha256Hex(flashOptions.expectSha256)) {
    return refuseFlash(flashOptions, "--expect-sha256 takes a SHA-256 of 64 hex digits, not '" +
                                         flashOptions.expectSha256 +
                                         "'; copy it whole from sha256sum or inspect");
  }
  // A swapped script variable would append every record to the image sent next.
  if (!flashOptions.logPath.empty() &&
      SameFile(flashOptions.logPath.c_str(), flashOptions.path.c_str())) {
    // RefuseFlash itself leaves such a log alone.
    return refuseFlash(flashOptions, "--log names the update file itself (" + flashOptions.logPath +
                                         "); name another file for the records");
  }
  std::string lockName;
  std::string lockProblem;
  if (!UpdateLockSuffix(&lockName, &lockProblem)) {
    // Not an update without the lock that the caller meant it to take.
    return refuseFlash(flashOptions, lockProblem + "; unset it or give it such a name");
  }
  return RunFlash(flashOptions);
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
