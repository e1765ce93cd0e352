#include "cli/message_text.h"

#include <cstdio>

#include "cli/end_colour.h"
#include "cli/text_wrap.h"
#include "platform/ansi_text.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/builtin_texts.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "version.h"

std::string CatalogOrBuiltinText(const char* key) {
  // A key names one entry whatever its section: the command line's own words are in "console".
  const char* const sections[] = {SECTION_MESSAGE, SECTION_CONSOLE};
  TextCatalog catalog;
  for (const char* section : sections) {
    const CatalogText found = catalog.GetLangText(section, key);
    if (*found.text != '\0') {
      return found.encoding == TextEncoding::Ansi ? AnsiToUtf8(found.text) : found.text;
    }
  }
  for (const char* section : sections) {
    const char* text = BuiltinText(section, key);
    if (text != nullptr && *text != '\0') {
      return text;
    }
  }
  return std::string();
}

std::string FillIn(std::string text, std::initializer_list<Placeholder> values) {
  for (const Placeholder& value : values) {
    const std::string mark = std::string("{") + value.name + "}";
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.text.size())) {
      text.replace(at, mark.size(), value.text);
    }
  }
  return text;
}

std::string NoteLine(const std::string& keyedText, const MessageLookup& lookup) {
  const std::string label = lookup(KEY_NOTE_LABEL);
  return label.empty() ? keyedText : label + " " + keyedText;
}

std::string KeyedText(const char* key, const MessageLookup& lookup) {
  std::string line = "[";
  line += key;
  line += "]";
  const std::string text = lookup(key);
  if (!text.empty()) {
    line += " ";
    line += text;
  }
  return line;
}

std::string FileFailureText(const FileError& error) {
  switch (error.failure) {
    case FileFailure::None:
      break;
    case FileFailure::NotFound:
      return "no such file";
    case FileFailure::IsDirectory:
      return "a directory, not a file";
    case FileFailure::AccessDenied:
      return "no permission to read it";
    case FileFailure::ReadOnly:
      return "its file system is read-only: it cannot be written";
    case FileFailure::DiskFull:
      return "its disk is full";
    case FileFailure::SizeLimit:
      return "it would pass the file size limit";
    case FileFailure::InUse:
      return "in use by another program";
    case FileFailure::NotRegularFile:
      return "not a regular file (a pipe, a device or a socket)";
    case FileFailure::BadName:
      return "the name cannot be handed to the system";
    case FileFailure::ReadError:
      return "it cannot be read";
    case FileFailure::SizeUnknown:
      return "its size cannot be taken";
    case FileFailure::TooLarge:
      return "4 GiB or more, beyond what a transfer can count";
    case FileFailure::Changed:
      return "the file changed while it was read";
    case FileFailure::Other:
      return "system error " + std::to_string(error.systemCode);
  }
  return "no reason given";
}

std::string FileRefusalText(const std::string& path, const FileError& error,
                            const MessageLookup& lookup) {
  return KeyedText(KEY_NO_FILE, lookup) + " (" + path + ": " + FileFailureText(error) + ")";
}

std::string LoadFailureText(const std::string& path, const FileError& error) {
  return "the update file could not be loaded into memory (" + path + ": " +
         FileFailureText(error) + ")";
}

void WriteMessage(std::FILE* stream, const std::string& text) {
  const int columns = TerminalColumnsOf(stream);
  WriteText(stream, (columns > 1 ? WrapToColumns(text, columns - 1) : text) + "\n");
  std::fflush(stream);
}

void PrintError(const std::string& text, std::FILE* err) {
  std::fflush(stdout);  // keep the order of the two streams on a shared terminal
  WriteEndLine(err, std::string(OSVANE_CLI_NAME) + ": " + text, EndTone::Bad);
}
