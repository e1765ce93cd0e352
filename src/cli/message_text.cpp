#include "cli/message_text.h"

#include <cstdio>
#include <cstring>

#include "cli/end_colour.h"
#include "cli/text_wrap.h"
#include "device/device_link.h"
#include "platform/ansi_text.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/module_path.h"
#include "text/builtin_texts.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "version.h"

namespace {

// A key names one entry whatever its section: the command line's own words are in "console".
const char* const LOOKUP_SECTIONS[] = {SECTION_MESSAGE, SECTION_CONSOLE};

std::string CatalogOnlyText(const char* key) {
  TextCatalog catalog;
  for (const char* section : LOOKUP_SECTIONS) {
    const CatalogText found = catalog.GetLangText(section, key);
    if (*found.text != '\0') {
      return found.encoding == TextEncoding::Ansi ? AnsiToUtf8(found.text) : found.text;
    }
  }
  return std::string();
}

std::string BuiltinOnlyText(const char* key) {
  for (const char* section : LOOKUP_SECTIONS) {
    const char* text = BuiltinText(section, key);
    if (text != nullptr && *text != '\0') {
      return text;
    }
  }
  return std::string();
}

// The messages whose window words do not fit a command line, and the key of its own words.
struct OwnWording {
  const char* messageKey;
  const char* consoleKey;
};
constexpr OwnWording OWN_WORDINGS[] = {
    {KEY_NO_FILE, KEY_CLI_NO_FILE},
    {KEY_NO_DEVICE, KEY_CLI_NO_DEVICE},
    {KEY_LIBRARY_MISSING, KEY_CLI_LIBRARY_MISSING},
};

const char* OwnWordingOf(const char* key) {
  for (const OwnWording& own : OWN_WORDINGS) {
    if (std::strcmp(own.messageKey, key) == 0) {
      return own.consoleKey;
    }
  }
  return nullptr;
}

#if defined(_WIN32)
constexpr const char* PATH_SEPARATORS = "\\/";
#else
constexpr const char* PATH_SEPARATORS = "/";
#endif

}  // namespace

LibraryPlace LibraryPlaceHere() {
  LibraryPlace place{DEVICE_LIBRARY_FILE_NAME, "the program's folder", OSVANE_CLI_NAME};
  std::string path;
  if (GetExecutablePathUtf8(&path)) {
    const std::size_t separator = path.find_last_of(PATH_SEPARATORS);
    if (separator != std::string::npos && separator > 0) {
      place.folder = path.substr(0, separator);
      place.program = path.substr(separator + 1);
    }
  }
  return place;
}

std::string CommandLineText(const char* key, const MessageLookup& catalog,
                            const MessageLookup& builtin, const LibraryPlace& place) {
  if (key == nullptr) {
    return std::string();
  }
  // A translation's words before the built-in English ones, its own wording first in each.
  const char* const own = OwnWordingOf(key);
  std::string text;
  for (const MessageLookup* lookup : {&catalog, &builtin}) {
    if (own != nullptr) {
      text = (*lookup)(own);
    }
    if (text.empty()) {
      text = (*lookup)(key);
    }
    if (!text.empty()) {
      break;
    }
  }
  if (std::strcmp(key, KEY_LIBRARY_MISSING) == 0) {
    text = FillIn(
        text, {{"library", place.library}, {"folder", place.folder}, {"program", place.program}});
  }
  return text;
}

std::string CatalogOrBuiltinText(const char* key) {
  const bool library = key != nullptr && std::strcmp(key, KEY_LIBRARY_MISSING) == 0;
  return CommandLineText(key, CatalogOnlyText, BuiltinOnlyText,
                         library ? LibraryPlaceHere() : LibraryPlace{});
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

std::string NoteLineWithSeconds(const char* key, std::uint64_t milliseconds,
                                const MessageLookup& lookup) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(milliseconds) / 1000.0);
  const std::string text = FillIn(lookup(key), {{"seconds", seconds}});
  return NoteLine(KeyedText(key, [&text](const char*) { return std::string(text); }), lookup);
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

std::string FileRefusalRecordText(const std::string& path, const FileError& error) {
  return CatalogOrBuiltinText(KEY_NO_FILE) + " (" + path + ": " + FileFailureText(error) + ")";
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
