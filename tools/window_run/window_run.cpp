// window_run: one update through Osvane.exe's window, as a user makes it, against the
// simulator named by OSVANE_DEVSIM; or one `osvane-cli flash` of a file, timed the same way.
//
//   window_run window BIN_DIR UPDATE_FILE [SHOTS_DIR]   screenshots start.bmp, mid.bmp, end.bmp
//   window_run cli BIN_DIR UPDATE_FILE
//
// Prints one line "<what>: <bytes> bytes in <ms> ms"; exits 0 when the update was complete.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "text/catalog_keys.h"
#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/app_process.h"
#include "tools/window_driver/catalog_text.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/screen_pixels.h"
#include "tools/window_driver/window_query.h"

namespace {

constexpr unsigned WINDOW_TIMEOUT_MS = 15000;
constexpr unsigned TRANSFER_TIMEOUT_MS = 600000;
// Slow enough not to compete with the transfer for the window thread.
constexpr unsigned RESULT_POLL_MS = 10;

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

std::string DirectoryOf(const std::string& path) {
  return path.substr(0, path.find_last_of("\\/"));
}

int Fail(const std::string& message, DWORD processId = 0) {
  std::fprintf(stderr, "window_run: %s\n", message.c_str());
  if (processId != 0) {
    std::fprintf(stderr, "%s", gui::DescribeWindows(processId).c_str());
  }
  return 1;
}

void Shot(const std::string& shots, const char* name, HWND window) {
  if (!shots.empty()) {
    gui::SaveScreenBmp(gui::WindowRect(window), shots + "\\" + name + ".bmp");
  }
}

int RunWindow(const std::string& bin, const std::string& file, const std::string& shots) {
  const std::string catalog = bin + "\\lang.ini";
  const std::string present = gui::CatalogText(catalog, SECTION_MESSAGE, KEY_DEVICE_PRESENT);
  const std::string complete = gui::CatalogText(catalog, SECTION_MESSAGE, KEY_TRANSFER_COMPLETE);
  const std::string cutShort = gui::CatalogText(catalog, SECTION_MESSAGE, KEY_TRANSFER_CUT_SHORT);

  gui::AppProcess app;
  gui::LaunchOptions launch;
  launch.executable = bin + "\\Osvane.exe";
  launch.currentDirectory = DirectoryOf(file);
  std::string error;
  if (!app.Launch(launch, error)) {
    return Fail("cannot start Osvane.exe: " + error);
  }
  HWND main = nullptr;
  if (!gui::WaitUntil([&] { return (main = gui::FindMainWindow(app.Id())) != nullptr; },
                      WINDOW_TIMEOUT_MS)) {
    return Fail("no main window", app.Id());
  }
  if (!gui::WaitUntil([&] { return gui::ItemText(main, gui::ID_STATUS_LINE) == present; },
                      WINDOW_TIMEOUT_MS)) {
    return Fail("the window never saw the receiver", app.Id());
  }
  gui::SleepMs(200);  // let the window paint itself in full
  Shot(shots, "start", main);

  gui::ClickButton(main, gui::ID_UPDATE_BUTTON);
  HWND fileDialog = nullptr;
  if (!gui::WaitUntil([&] { return (fileDialog = gui::FindFileDialog(app.Id())) != nullptr; },
                      WINDOW_TIMEOUT_MS)) {
    return Fail("no file dialog", app.Id());
  }
  gui::SleepMs(200);
  if (!gui::ChooseFile(fileDialog, file)) {
    return Fail("cannot choose the file", app.Id());
  }
  const std::uint64_t start = gui::NowMs();
  std::string result;
  bool midShot = false;
  const bool ended = gui::WaitUntil(
      [&] {
        if (!midShot && gui::ProgressPosition(main) >= 45) {
          midShot = true;
          Shot(shots, "mid", main);
        }
        result = gui::ItemText(main, gui::ID_RESULT_LINE);
        return (result == complete || result == cutShort) ||
               !gui::FindMessageBoxes(app.Id(), "Osvane").empty();
      },
      TRANSFER_TIMEOUT_MS, RESULT_POLL_MS);
  const std::uint64_t elapsed = gui::NowMs() - start;
  if (!ended || result.empty()) {
    return Fail("the update did not end", app.Id());
  }
  gui::SleepMs(300);
  Shot(shots, "end", main);
  std::printf("window: %llu bytes in %llu ms; %s\n",
              static_cast<unsigned long long>(FileSize(file)),
              static_cast<unsigned long long>(elapsed), result.c_str());

  gui::ClickButton(main, IDCANCEL);
  if (!app.WaitExit(WINDOW_TIMEOUT_MS)) {
    app.Kill();
    return Fail("the window did not close");
  }
  return result == complete ? 0 : 1;
}

int RunCli(const std::string& bin, const std::string& file) {
  devsim_test::Process cli;
  const std::string output = DirectoryOf(file) + "\\cli-output.txt";
  const std::uint64_t start = gui::NowMs();
  if (!cli.Start({bin + "\\osvane-cli.exe", "flash", file, "--quiet"}, output)) {
    return Fail("cannot start osvane-cli.exe");
  }
  const int code = cli.Wait(TRANSFER_TIMEOUT_MS);
  const std::uint64_t elapsed = gui::NowMs() - start;
  std::printf("cli: %llu bytes in %llu ms; exit code %d\n",
              static_cast<unsigned long long>(FileSize(file)),
              static_cast<unsigned long long>(elapsed), code);
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc >= 4 && mode == "window") {
    return RunWindow(argv[2], argv[3], argc > 4 ? argv[4] : "");
  }
  if (argc == 4 && mode == "cli") {
    return RunCli(argv[2], argv[3]);
  }
  std::fprintf(stderr,
               "usage: window_run window BIN_DIR UPDATE_FILE [SHOTS_DIR]\n"
               "       window_run cli BIN_DIR UPDATE_FILE\n");
  return 2;
}
