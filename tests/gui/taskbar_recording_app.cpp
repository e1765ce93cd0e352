// Osvane's window with a recorder in place of its taskbar button: every call the window makes
// on the button becomes one line of the file that OSVANE_TASKBAR_RECORD names, written at
// once, so a driver can read the sequence while the program runs and after it has ended.
#include <windows.h>

#include <cstdio>
#include <string>

#include "afx/afx_taskbar.h"
#include "app/zandro_app.h"

namespace {

class RecordingTaskbar : public TaskbarProgress {
 public:
  void Attach(HWND window) override { Write(window != nullptr ? "attach" : "attach none"); }
  void Detach() override { Write("detach"); }
  void ShowProgress(ULONGLONG completed, ULONGLONG total) override {
    Write("progress " + std::to_string(completed) + "/" + std::to_string(total));
  }
  void ShowError() override { Write("error"); }
  void Clear() override { Write("clear"); }

 private:
  static void Write(const std::string& line) {
    char path[MAX_PATH] = "";
    const DWORD length = GetEnvironmentVariableA("OSVANE_TASKBAR_RECORD", path, sizeof path);
    if (length == 0 || length >= sizeof path) {
      return;
    }
    if (std::FILE* out = std::fopen(path, "ab")) {
      std::fprintf(out, "%s\n", line.c_str());
      std::fclose(out);
    }
  }
};

RecordingTaskbar recorder;

}  // namespace

CZandroApp theApp(&recorder);
