// The options of osvane-cli's commands, each declared once in OPTION_ROWS: its names, help,
// value, the field it fills and the refusal of a value it does not take. The parser and the
// reading of a refused command's words for its record both go by that table.
#ifndef OSVANE_CLI_COMMAND_OPTIONS_H
#define OSVANE_CLI_COMMAND_OPTIONS_H

#include <cstddef>
#include <optional>
#include <string>

#include "cli/end_colour.h"
#include "update/update_request.h"

struct FlashOptions {
  std::string path;
  bool quiet = false;
  bool json = false;       // the record as the last line
  std::string logPath;     // the record appended to this file; empty for none
  double waitSeconds = 0;  // how long to wait for a receiver to come; 0: not at all
  bool waitGiven = false;  // --wait was given (--repeat waits without end otherwise)
  bool repeat = false;     // one receiver after another until a stop; waitSeconds per receiver
  // Handed to the update command, and with the job to the transfer: --expect-sha256 among it.
  UpdateRequest request;
};

// What a command's words fill. inspect and probe take their file and --json from `flash`'s
// fields too.
struct CommandOptions {
  FlashOptions flash;
  bool verbose = false;
  std::optional<ColourChoice> colour;  // none unless --color named one
};

// The commands that an option belongs to, as bits.
enum CommandBits : unsigned {
  INSPECT_COMMAND = 1u,
  PROBE_COMMAND = 2u,
  FLASH_COMMAND = 4u,
  EVERY_COMMAND = 7u,
};
// The bit of the command so named; 0 for a word that names none.
unsigned CommandBitOf(const std::string& command);

struct OptionRow {
  const char* names;      // as the parser takes them, "-q,--quiet"; "FILE" for the update file
  const char* valueName;  // the value in the help, as in "--wait SECONDS"; nullptr for a flag
  const char* help;
  // Fills the option's field from its value (empty for a flag), or leaves the options as they
  // were and returns the refusal of a value that the option does not take.
  std::optional<std::string> (*take)(const std::string& value, CommandOptions& options);
  unsigned commands;   // the CommandBits of the commands that take it
  bool keptOnRefusal;  // a refusal's record keeps it: the file, --json and --log
  bool required;
};
extern const OptionRow OPTION_ROWS[];
extern const std::size_t OPTION_ROW_COUNT;

// The row of `command`'s option named `name` ("-q", "--quiet"); nullptr for none.
const OptionRow* OptionRowNamed(unsigned command, const std::string& name);

// What a command whose words were refused asked for, read from the words as they stand, so
// that its refusal still reaches the record that the caller wanted: the command (empty when
// the words name none) and the options that a refusal's record keeps, each taken as its row
// takes it. Every value-taking option's value is skipped as its value, never taken as the file.
struct WordsRead {
  std::string command;
  CommandOptions options;
};
WordsRead ReadWordsForRecord(int argc, char** argv);

#endif
