// The texts osvane-cli shows for catalog keys: the catalog's text when it has one, the
// built-in English text otherwise, always with the key so that a missing catalog still
// says what happened.
#ifndef OSVANE_CLI_MESSAGE_TEXT_H
#define OSVANE_CLI_MESSAGE_TEXT_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/file_io.h"
#include "version.h"

// Gives the text of a "message" key; the commands take one so that tests can fix the texts.
using MessageLookup = std::function<std::string(const char* key)>;

// The catalog (lang.ini beside the executable), then the built-in text, then "", of a key of
// section "message" or "console", as CommandLineText gives it. Always UTF-8: an ANSI catalog's
// text is converted from the system's ANSI code page.
std::string CatalogOrBuiltinText(const char* key);

// Where the command line looks for the device library: its file name, and the folder and file
// name of the program that it lies beside.
struct LibraryPlace {
  std::string library;
  std::string folder;
  std::string program;
};
LibraryPlace LibraryPlaceHere();

// The command line's text of `key`: where the window's words do not fit a command line (1020,
// 1021, 1031), its own console entry in their place, else the key's own; `catalog`'s text
// before `builtin`'s, so that a translation without the console entry still speaks its
// language. 1031 names `place`.
std::string CommandLineText(const char* key, const MessageLookup& catalog,
                            const MessageLookup& builtin, const LibraryPlace& place);

// A value for a {name} in a catalog text.
struct Placeholder {
  const char* name;
  std::string text;
};
// `text` with each {name} of `values` replaced by its value; any other braces stay as they are,
// and a translation may leave a value out.
std::string FillIn(std::string text, std::initializer_list<Placeholder> values);

// "note: [1027] ..." for a line that is no error: the catalog's label, then `keyedText`.
std::string NoteLine(const std::string& keyedText,
                     const MessageLookup& lookup = CatalogOrBuiltinText);

// "note: [1110] The receiver has taken nothing for 10 s; ...": the note of `key` with its
// {seconds} filled in from `milliseconds`.
std::string NoteLineWithSeconds(const char* key, std::uint64_t milliseconds,
                                const MessageLookup& lookup = CatalogOrBuiltinText);

// "[1021] No GPS receiver is connected. ..." or "[1021]" when no text is known.
std::string KeyedText(const char* key, const MessageLookup& lookup = CatalogOrBuiltinText);

// Why a file cannot be used, in a few words: "no such file", "a directory", ...
std::string FileFailureText(const FileError& error);

// "[1020] <text> (<path>: <why>)", the line of a refusal of the update file.
std::string FileRefusalText(const std::string& path, const FileError& error,
                            const MessageLookup& lookup = CatalogOrBuiltinText);

// "<text> (<path>: <why>)": the same refusal as its record keeps it, without the key.
std::string FileRefusalRecordText(const std::string& path, const FileError& error);

// "the update file could not be loaded into memory (<path>: <why>)"
std::string LoadFailureText(const std::string& path, const FileError& error);

// Writes the UTF-8 `text` and a line end to `stream` and flushes it. On a terminal, a line
// wider than the terminal is wrapped at word boundaries, one column short of its width so that
// the terminal never wraps by itself; to a file or a pipe the text goes as it is.
void WriteMessage(std::FILE* stream, const std::string& text);

// What to do after an internal failure, which no user can mend: what follows its "what". The
// address is the distributor's (build option OSVANE_REPORT_ADDRESS).
constexpr const char* REPORT_INTERNAL_FAILURE =
    "; report it to " OSVANE_REPORT_ADDRESS
    ", with the version (--version) and the lines of the same run with -v";

// Writes "osvane-cli: <text>" and a line end to `err`, as WriteMessage does, in the red of an
// end where colour is wanted (cli/end_colour.h).
void PrintError(const std::string& text, std::FILE* err = stderr);

#endif
