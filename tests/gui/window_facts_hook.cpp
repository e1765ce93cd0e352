// Loaded into the program under test by a message hook: on the driver's registered messages it
// writes the facts of the message's window, or how the driver's texts fit its controls,
// beside the program's executable, or drops files on the window.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/resource.h"
#include "file_drop.h"
#include "text_fit.h"
#include "window_facts.h"

namespace {

std::string BesideProgram(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe(path, length);
  return exe.substr(0, exe.find_last_of("\\/") + 1) + name;
}

std::string ReadBesideProgram(const char* name) {
  std::string text;
  if (std::FILE* in = std::fopen(BesideProgram(name).c_str(), "rb")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      text.append(buffer, got);
    }
    std::fclose(in);
  }
  return text;
}

std::string SystemMenuLines(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  std::string lines;
  int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    char text[256] = "";
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item)) {
      continue;
    }
    if (item.fType & MFT_SEPARATOR) {
      lines += "menu -\n";
    } else {
      lines += "menu " + std::to_string(item.wID) + "|" + text + "\n";
    }
  }
  return lines;
}

std::string UnitsLine(HWND window) {
  // 400 by 800 units give the base units with enough digits to turn pixels back into units.
  RECT scale{0, 0, 400, 800};
  RECT client{};
  if (!MapDialogRect(window, &scale) || !GetClientRect(window, &client) || scale.right == 0 ||
      scale.bottom == 0) {
    return "";
  }
  long width = (client.right * 400 + scale.right / 2) / scale.right;
  long height = (client.bottom * 800 + scale.bottom / 2) / scale.bottom;
  return "units " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

// Window icons cannot be asked for from another process.
std::string IconsLine(HWND window) {
  auto handle = [](LRESULT value) { return std::to_string(static_cast<std::uintptr_t>(value)); };
  HICON resource = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
  return "icons " + handle(SendMessageA(window, WM_GETICON, ICON_BIG, 0)) + " " +
         handle(SendMessageA(window, WM_GETICON, ICON_SMALL, 0)) + " " +
         handle(SendMessageA(window, WM_QUERYDRAGICON, 0, 0)) + " " +
         handle(reinterpret_cast<LRESULT>(resource)) + "\n";
}

// Written under another name first, so the driver never reads half a file.
void WriteAnswer(const char* name, const std::string& text) {
  const std::string path = BesideProgram(name);
  const std::string partial = path + ".part";
  if (std::FILE* out = std::fopen(partial.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
}

void WriteFacts(HWND window) {
  WriteAnswer(gui::FACTS_FILE, SystemMenuLines(window) + UnitsLine(window) + IconsLine(window));
}

void WriteTextFit(HWND window) {
  const std::vector<gui::TextFitRequest> requests =
      gui::ParseTextFitRequests(ReadBesideProgram(gui::TEXT_FIT_REQUEST_FILE));
  WriteAnswer(gui::TEXT_FIT_ANSWER_FILE,
              gui::FormatTextFitAnswer(gui::MeasureInProcess(window, requests)));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ReadWindowFactsHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT readFacts = RegisterWindowMessageA(gui::READ_FACTS_MESSAGE);
  static const UINT measureTexts = RegisterWindowMessageA(gui::MEASURE_TEXTS_MESSAGE);
  static const UINT dropFiles = RegisterWindowMessageA(gui::DROP_FILES_MESSAGE);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (message->message == readFacts) {
      WriteFacts(message->hwnd);
      message->message = WM_NULL;
    } else if (message->message == measureTexts) {
      WriteTextFit(message->hwnd);
      message->message = WM_NULL;
    } else if (message->message == dropFiles) {
      WriteAnswer(gui::DROP_ANSWER_FILE,
                  gui::PostDrop(message->hwnd, ReadBesideProgram(gui::DROP_REQUEST_FILE)));
      message->message = WM_NULL;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
