#include <io.h>
#include <windows.h>

#include "platform/console_text.h"
#include "platform/utf16_text.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// The console's wide call takes a bounded number of characters at once.
constexpr std::size_t CONSOLE_WRITE_UNITS = 8192;

HANDLE ConsoleOf(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  if (descriptor < 0) {
    return nullptr;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

bool WriteConsoleUnits(HANDLE console, const std::u16string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t units = text.size() - done;
    if (units > CONSOLE_WRITE_UNITS) {
      units = CONSOLE_WRITE_UNITS;
      const char16_t last = text[done + units - 1];
      if (last >= 0xD800 && last <= 0xDBFF) {
        --units;  // a surrogate pair goes in one piece
      }
    }
    DWORD written = 0;
    if (!WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data() + done),
                       static_cast<DWORD>(units), &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool WriteText(std::FILE* stream, const std::string& utf8) {
  HANDLE console = ConsoleOf(stream);
  std::u16string wide;
  if (console != nullptr && Utf8ToUtf16(utf8, &wide)) {
    // What the stream holds goes first, so that the two ways of writing keep their order.
    std::fflush(stream);
    return WriteConsoleUnits(console, wide);
  }
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool TerminalShowsColour(std::FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  DWORD mode = 0;
  if (console == nullptr || !GetConsoleMode(console, &mode)) {
    return false;  // a file or a pipe
  }
  // A console that refuses the mode would show the sequences as text.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
