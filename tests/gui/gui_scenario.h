// The fixture every real-window scenario starts from: a directory of its own with a copy of
// the program (and the catalog and device library it asks for), its own simulator, and the
// waits that fail with a picture of the program's windows instead of hanging.
#ifndef OSVANE_TESTS_GUI_GUI_SCENARIO_H
#define OSVANE_TESTS_GUI_GUI_SCENARIO_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/catalog_keys.h"
#include "tools/window_driver/app_process.h"
#include "tools/window_driver/simulator_control.h"
#include "update_file.h"

namespace gui_test {

constexpr unsigned WINDOW_TIMEOUT_MS = 10000;
constexpr unsigned BOX_TIMEOUT_MS = 5000;
constexpr unsigned TRANSFER_TIMEOUT_MS = 60000;

constexpr const char* BOX_CAPTION = "Osvane";

struct Installation {
  // The build's program file to install as Osvane.exe.
  const char* program = "Osvane.exe";
  bool catalog = true;
  // The build's library file to install as NorvekUSB.dll; nullptr installs none.
  const char* library = "NorvekUSB.dll";
};

// What the display shows after an update attempt.
struct Display {
  int bar = 0;
  std::string note;
  std::string result;
};

class GuiScenario : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Install(const Installation& installation = {});
  void StartSimulator(const std::vector<std::string>& options = {});
  // Starts the installed program with the simulator's endpoint in its environment and waits
  // for its main window; `windowSeenMs` is when the driver first saw it.
  void Launch(const std::string& currentDirectory = "", const std::wstring& arguments = L"");
  void Launch(const gui::LaunchOptions& options);
  // The options Launch starts the program with.
  gui::LaunchOptions ProgramLaunch(const std::string& currentDirectory = "",
                                   const std::wstring& arguments = L"") const;

  std::string ProgramDirectory() const { return directory; }
  std::string InDirectory(const std::string& name) const;
  std::string BinFile(const std::string& name) const;

  // Texts of the catalog in use, by the keys of text/catalog_keys.h.
  std::string Catalog(const char* section, const char* key) const;
  std::string Message(const char* key) const { return Catalog(SECTION_MESSAGE, key); }

  std::string Item(int id) const;
  HWND ItemWindow(int id) const;
  Display CurrentDisplay() const;
  // Waits until control `id` shows `expected`; false (with a failure) when it does not.
  bool AwaitItemText(int id, const std::string& expected, unsigned timeoutMs = WINDOW_TIMEOUT_MS);
  bool AwaitStatusLine(bool present);

  // The program's first message box, looked for every `pollMs`; nullptr (with a failure)
  // when none comes in time.
  HWND AwaitMessageBox(unsigned timeoutMs = BOX_TIMEOUT_MS, unsigned pollMs = 5);
  // Checks the box's caption, text, buttons and icon, then closes it with OK.
  void ExpectBoxAndClose(HWND box, const std::string& text);
  void AnswerBox(HWND box, int buttonId);
  // Opens the About box from the system menu and checks its fixed version line; nullptr
  // (with a failure) when it does not come. `texts` gets its static texts.
  HWND OpenAboutBox(std::vector<std::string>* texts);
  bool AwaitGone(HWND window, unsigned timeoutMs = BOX_TIMEOUT_MS);

  HWND AwaitFileDialog(unsigned timeoutMs = WINDOW_TIMEOUT_MS);
  // Presses the update button and chooses `path` in the file dialog.
  void StartUpdate(const std::string& path);
  // Writes `bytes` into the program's directory; returns the full path.
  std::string PutFile(const std::string& name, const std::string& bytes);
  // A whole update of `file` that must end complete; returns its time in ms.
  std::uint64_t RunCompleteUpdate(const std::string& path);
  // Waits for the result line to show `text` and the update button to be enabled again.
  bool AwaitUpdateEnd(const std::string& text, unsigned timeoutMs = TRANSFER_TIMEOUT_MS);

  // Saves the main window (or `window`) to <shots>/<Suite>.<Test>-<name>.bmp when a shots
  // directory is given in OSVANE_GUI_SHOTS.
  void SaveShot(const std::string& name, HWND window = nullptr);
  std::string Windows() const;

  std::string directory;
  std::unique_ptr<gui::SimulatorProcess> simulator;
  gui::AppProcess app;
  HWND main = nullptr;
  std::uint64_t windowSeenMs = 0;
  std::vector<std::string> extraDirectories;
  // Set for the program on top of the simulator's endpoint.
  std::vector<std::pair<std::string, std::string>> programEnvironment;
};

// The usual start: the program installed with its catalog, the receiver attached, the window
// up.
class LaunchedScenario : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
    StartSimulator();
    Launch();
  }
};

}  // namespace gui_test

#endif
