#include "file_dialog_baseline.h"

#include <commdlg.h>

#include "app_process.h"
#include "dialog_actions.h"
#include "gui_clock.h"
#include "osvane_window.h"
#include "window_query.h"

namespace gui {

namespace {

struct Confirmer {
  std::string path;
  volatile LONG stop = 0;
};

// Confirms every file dialog of this process as the scenarios confirm the program's.
DWORD WINAPI ConfirmDialogs(void* raw) {
  Confirmer& confirmer = *static_cast<Confirmer*>(raw);
  while (!confirmer.stop) {
    HWND dialog = FindFileDialog(GetCurrentProcessId());
    if (dialog != nullptr && ChooseFile(dialog, confirmer.path)) {
      WaitUntil([&] { return !Exists(dialog); }, 5000);
    }
    SleepMs(5);
  }
  return 0;
}

bool OpenOnce() {
  // The filter and flags the program under test gives its dialog.
  static const char FILTER[] = "Update files\0*.osv;*.OSV\0All files\0*.*\0";
  char path[MAX_PATH] = "";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = FILTER;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileNameA(&dialog) != FALSE;
}

}  // namespace

long DialogBaseline::Total() const {
  long total = 0;
  for (const auto& entry : grown) {
    total += entry.second;
  }
  return total;
}

DialogBaseline MeasureFileDialogHandles(const std::string& filePath, int warmUp, int dialogs) {
  DialogBaseline baseline;
  Confirmer confirmer{filePath};
  HANDLE thread = CreateThread(nullptr, 0, ConfirmDialogs, &confirmer, 0, nullptr);
  if (thread == nullptr) {
    return baseline;
  }
  bool allChosen = true;
  for (int i = 0; i < warmUp; ++i) {
    allChosen = OpenOnce() && allChosen;
  }
  const std::map<std::string, DWORD> before =
      HandlesByType(GetCurrentProcess(), GetCurrentProcessId());
  for (int i = 0; i < dialogs; ++i) {
    allChosen = OpenOnce() && allChosen;
  }
  const std::map<std::string, DWORD> after =
      HandlesByType(GetCurrentProcess(), GetCurrentProcessId());
  InterlockedExchange(&confirmer.stop, 1);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);

  baseline.measured = allChosen && !before.empty();
  baseline.dialogs = dialogs;
  for (const auto& [type, count] : after) {
    auto earlier = before.find(type);
    long grown = static_cast<long>(count) -
                 (earlier != before.end() ? static_cast<long>(earlier->second) : 0);
    if (grown > 0) {
      baseline.grown[type] = grown;
    }
  }
  return baseline;
}

}  // namespace gui
