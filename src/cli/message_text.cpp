#include "cli/message_text.h"

#include <cstdio>

#include "cli/text_wrap.h"
#include "platform/ansi_text.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/builtin_texts.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "version.h"

std::string CatalogOrBuiltinText(const char* key) {
  TextCatalog catalog;
  const CatalogText found = catalog.GetLangText(SECTION_MESSAGE, key);
  if (*found.text != '\0') {
    return found.encoding == TextEncoding::Ansi ? AnsiToUtf8(found.text) : found.text;
  }
  const char* text = BuiltinText(SECTION_MESSAGE, key);
  return text != nullptr ? text : "";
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
  WriteMessage(err, std::string(OSVANE_CLI_NAME) + ": " + text);
}
