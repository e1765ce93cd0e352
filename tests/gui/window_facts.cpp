#include "window_facts.h"

#include <fstream>
#include <sstream>

#include "tools/window_driver/gui_clock.h"

namespace gui {

namespace {

constexpr unsigned HOOK_ANSWER_TIMEOUT_MS = 5000;

}  // namespace

WindowFacts ParseWindowFacts(const std::string& text) {
  WindowFacts facts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.rfind("units ", 0) == 0) {
      std::istringstream(line.substr(6)) >> facts.clientWidthUnits >> facts.clientHeightUnits;
      continue;
    }
    if (line.rfind("icons ", 0) == 0) {
      std::istringstream(line.substr(6)) >> facts.bigIcon >> facts.smallIcon >> facts.dragIcon >>
          facts.resourceIcon;
      continue;
    }
    if (line.rfind("menu ", 0) != 0) {
      continue;
    }
    std::string entry = line.substr(5);
    MenuItem item;
    if (entry == "-") {
      item.separator = true;
    } else {
      std::size_t bar = entry.find('|');
      if (bar == std::string::npos) {
        continue;
      }
      item.id = static_cast<UINT>(std::stoul(entry.substr(0, bar)));
      item.text = entry.substr(bar + 1);
    }
    facts.systemMenu.push_back(item);
  }
  return facts;
}

bool AskWindowHook(HWND window, const std::string& hookLibraryPath, const char* messageName,
                   const std::string& answerPath, std::string& error) {
  DeleteFileA(answerPath.c_str());
  HMODULE library = LoadLibraryA(hookLibraryPath.c_str());
  if (library == nullptr) {
    error = "cannot load " + hookLibraryPath;
    return false;
  }
  auto entry =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, HOOK_ENTRY_NAME)));
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HHOOK hook =
      entry != nullptr ? SetWindowsHookExA(WH_GETMESSAGE, entry, library, thread) : nullptr;
  bool answered = false;
  if (hook == nullptr) {
    error = "cannot hook the window's thread (error " + std::to_string(GetLastError()) + ")";
  } else {
    PostMessageA(window, RegisterWindowMessageA(messageName), 0, 0);
    answered =
        WaitUntil([&] { return GetFileAttributesA(answerPath.c_str()) != INVALID_FILE_ATTRIBUTES; },
                  HOOK_ANSWER_TIMEOUT_MS);
    UnhookWindowsHookEx(hook);
    if (!answered) {
      error = "the hooked window wrote nothing within " + std::to_string(HOOK_ANSWER_TIMEOUT_MS) +
              " ms";
    }
  }
  FreeLibrary(library);
  return answered;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string DescribeMenu(const std::vector<MenuItem>& menu) {
  std::string text;
  for (const MenuItem& item : menu) {
    text += item.separator ? std::string("[-] ")
                           : "[" + std::to_string(item.id) + " " + item.text + "] ";
  }
  return text.empty() ? "no items" : text;
}

bool ReadWindowFacts(HWND window, const std::string& hookLibraryPath,
                     const std::string& programDirectory, WindowFacts& facts, std::string& error) {
  const std::string answerPath = programDirectory + "\\" + FACTS_FILE;
  if (!AskWindowHook(window, hookLibraryPath, READ_FACTS_MESSAGE, answerPath, error)) {
    return false;
  }
  facts = ParseWindowFacts(ReadFileText(answerPath));
  return true;
}

}  // namespace gui
