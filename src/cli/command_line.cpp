#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_suggestion.h"
#include "cli/commands.h"
#include "cli/end_colour.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "platform/same_file.h"
#include "platform/trace.h"
#include "platform/update_lock.h"
#include "version.h"

namespace {

// A refusal of the words by `command` (none when they name no command): the message on
// standard error, and the record that `options` ask for.
int RefuseCommand(const std::string& command, const CommandOptions& options,
                  const std::string& message) {
  if (command == "inspect") {
    return RefuseInspect(options.flash.path, options.flash.json, EXIT_USAGE, message);
  }
  if (command == "probe") {
    return RefuseProbe(options.flash.json, EXIT_USAGE, message);
  }
  // Also when no command was named: the message alone.
  return RefuseFlash(options.flash, EXIT_USAGE, message);
}

// A refusal of words that did not parse: the record is the one they ask for as they stand.
int RefuseWords(int argc, char** argv, const std::string& message) {
  const WordsRead read = ReadWordsForRecord(argc, argv);
  return RefuseCommand(read.command, read.options, message);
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

  CLI::App* inspect = app.add_subcommand(
      "inspect", "Show the header fields, sizes, payload SHA-256 and verdict of an update file");
  CLI::App* probe = app.add_subcommand("probe", "Tell whether the GPS receiver is connected");
  CLI::App* flash = app.add_subcommand("flash", "Send an update file to the GPS receiver");
  // The whole table once, in the program's own help; each command's help has its own codes.
  app.footer(keysNote + ExitCodeList());
  // Every option from its row; the values are taken by the rows once the words have parsed.
  std::vector<std::string> values(OPTION_ROW_COUNT);
  struct Given {
    const CLI::App* command;
    const OptionRow* row;
    const CLI::Option* option;
    const std::string* value;
  };
  std::vector<Given> given;
  for (CLI::App* command : {inspect, probe, flash}) {
    const unsigned bit = CommandBitOf(command->get_name());
    for (std::size_t i = 0; i < OPTION_ROW_COUNT; ++i) {
      const OptionRow& row = OPTION_ROWS[i];
      if ((row.commands & bit) == 0) {
        continue;
      }
      CLI::Option* option = nullptr;
      if (row.valueName == nullptr && row.names[0] == '-') {
        option = command->add_flag(row.names, row.help);
      } else {
        option = command->add_option(row.names, values[i], row.help);
        if (row.valueName != nullptr) {
          option->option_text(row.valueName);
        }
      }
      if (row.required) {
        option->required();
      }
      given.push_back(Given{command, &row, option, &values[i]});
    }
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

  const CLI::App* parsed = inspect->parsed() ? inspect
                           : probe->parsed() ? probe
                           : flash->parsed() ? flash
                                             : nullptr;
  if (parsed == nullptr) {
    return refuseArguments("no command given; name one: " + CommandChoice(app));
  }
  // Each option given, taken by its row: a value that it refuses is left out of the options,
  // and the first such refusal refuses the command. The options of every command come first,
  // so that a --color refused is told before the command's own.
  CommandOptions options;
  std::optional<std::string> refusal;
  for (const bool everyCommands : {true, false}) {
    for (const Given& each : given) {
      if (each.command != parsed || each.option->count() == 0 ||
          (each.row->commands == EVERY_COMMAND) != everyCommands) {
        continue;
      }
      std::optional<std::string> refused = each.row->take(*each.value, options);
      if (refused && !refusal) {
        refusal = std::move(refused);
      }
    }
  }
  if (options.verbose) {
    TurnTraceOn();
  }
  if (options.colour) {
    SetColourChoice(*options.colour);
  }
  // Refused before anything is opened: the tool's line and pointer, and the record asked for.
  auto refuseParsed = [&](const std::string& what) {
    return RefuseCommand(command, options, what + HelpPointer(command));
  };
  if (refusal) {
    return refuseParsed(*refusal);
  }
  if (inspect->parsed()) {
    return RunInspect(options.flash.path, options.flash.json);
  }
  if (probe->parsed()) {
    return RunProbe(options.flash.json);
  }
  const FlashOptions& flashOptions = options.flash;
  // A swapped script variable would append every record to the image sent next.
  if (!flashOptions.logPath.empty() &&
      SameFile(flashOptions.logPath.c_str(), flashOptions.path.c_str())) {
    // RefuseFlash itself leaves such a log alone.
    return refuseParsed("--log names the update file itself (" + flashOptions.logPath +
                        "); name another file for the records");
  }
  std::string lockName;
  std::string lockProblem;
  if (!UpdateLockSuffix(&lockName, &lockProblem)) {
    // Not an update without the lock that the caller meant it to take.
    return refuseParsed(lockProblem + "; unset it or give it such a name");
  }
  return RunFlashCommand(flashOptions);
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
