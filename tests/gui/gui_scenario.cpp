#include "gui_scenario.h"

#include <algorithm>
#include <cstdio>

#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/catalog_text.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/screen_pixels.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {

namespace {

constexpr unsigned SHOT_SETTLE_TIMEOUT_MS = 600;

std::string ShotsDirectory() {
  char path[MAX_PATH] = "";
  DWORD length = GetEnvironmentVariableA("OSVANE_GUI_SHOTS", path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

void GuiScenario::SetUp() {
  directory = devsim_test::MakeTempDirectory();
}

void GuiScenario::TearDown() {
  if (HasFailure() && app.Running()) {
    std::printf("windows of the program at the failure:\n%s", Windows().c_str());
    SaveShot("failure");
  }
  app.Kill();
  if (simulator != nullptr) {
    std::string error;
    EXPECT_TRUE(simulator->Stop(error)) << error;
    simulator.reset();
  }
  if (HasFailure()) {
    std::printf("scenario files kept in %s\n", directory.c_str());
  } else {
    devsim_test::RemoveTempDirectory(directory);
  }
  for (const std::string& extra : extraDirectories) {
    devsim_test::RemoveTempDirectory(extra);
  }
}

std::string GuiScenario::InDirectory(const std::string& name) const {
  return devsim_test::JoinPath(directory, name);
}

std::string GuiScenario::BinFile(const std::string& name) const {
  return devsim_test::JoinPath(devsim_test::BinDirectory(), name);
}

void GuiScenario::Install(const Installation& installation) {
  std::vector<std::pair<std::string, std::string>> copies = {{installation.program, "Osvane.exe"}};
  if (installation.catalog) {
    copies.push_back({"lang.ini", "lang.ini"});
  }
  if (installation.library != nullptr) {
    copies.push_back({installation.library, "NorvekUSB.dll"});
  }
  for (const auto& [from, to] : copies) {
    ASSERT_TRUE(CopyFileA(BinFile(from).c_str(), InDirectory(to).c_str(), FALSE))
        << "cannot copy " << BinFile(from) << " (error " << GetLastError() << ")";
  }
}

void GuiScenario::StartSimulator(const std::vector<std::string>& options) {
  if (simulator == nullptr) {
    simulator = std::make_unique<gui::SimulatorProcess>(BinFile("devsim.exe"), directory);
  }
  std::string error;
  ASSERT_TRUE(simulator->Start(options, error)) << error;
}

gui::LaunchOptions GuiScenario::ProgramLaunch(const std::string& currentDirectory,
                                              const std::wstring& arguments) const {
  gui::LaunchOptions options;
  options.executable = InDirectory("Osvane.exe");
  options.currentDirectory = currentDirectory;
  options.environment = {{"OSVANE_DEVSIM", simulator != nullptr ? simulator->Endpoint() : ""}};
  options.environment.insert(options.environment.end(), programEnvironment.begin(),
                             programEnvironment.end());
  options.arguments = arguments;
  return options;
}

void GuiScenario::Launch(const std::string& currentDirectory, const std::wstring& arguments) {
  Launch(ProgramLaunch(currentDirectory, arguments));
}

void GuiScenario::Launch(const gui::LaunchOptions& options) {
  std::string error;
  ASSERT_TRUE(app.Launch(options, error)) << error;
  bool shown = gui::WaitUntil(
      [&] {
        main = gui::FindMainWindow(app.Id());
        return main != nullptr || !app.Running();
      },
      WINDOW_TIMEOUT_MS, 1);
  windowSeenMs = gui::NowMs();
  ASSERT_TRUE(shown && main != nullptr)
      << "no main window within " << WINDOW_TIMEOUT_MS << " ms; running=" << app.Running() << "\n"
      << Windows();
  // Its initialisation has run once its thread is in the modal loop.
  ASSERT_TRUE(
      gui::WaitUntil([&] { return gui::Answers(main) || !app.Running(); }, WINDOW_TIMEOUT_MS))
      << "the main window does not answer\n"
      << Windows();
}

std::string GuiScenario::Catalog(const char* section, const char* key) const {
  return gui::CatalogText(InDirectory("lang.ini"), section, key);
}

HWND GuiScenario::ItemWindow(int id) const {
  return gui::Item(main, id);
}

std::string GuiScenario::Item(int id) const {
  return gui::ItemText(main, id);
}

Display GuiScenario::CurrentDisplay() const {
  return {gui::ProgressPosition(main), Item(gui::ID_NOTE_LINE), Item(gui::ID_RESULT_LINE)};
}

bool GuiScenario::AwaitItemText(int id, const std::string& expected, unsigned timeoutMs) {
  if (gui::WaitUntil([&] { return Item(id) == expected; }, timeoutMs)) {
    return true;
  }
  ADD_FAILURE() << "control " << id << " shows \"" << Item(id) << "\", not \"" << expected
                << "\", after " << timeoutMs << " ms\n"
                << Windows();
  return false;
}

bool GuiScenario::AwaitStatusLine(bool present) {
  return AwaitItemText(gui::ID_STATUS_LINE,
                       Message(present ? KEY_DEVICE_PRESENT : KEY_DEVICE_ABSENT), 5000);
}

HWND GuiScenario::AwaitMessageBox(unsigned timeoutMs, unsigned pollMs) {
  HWND box = nullptr;
  gui::WaitUntil(
      [&] {
        std::vector<HWND> boxes = gui::FindMessageBoxes(app.Id(), BOX_CAPTION);
        box = boxes.empty() ? nullptr : boxes.front();
        return box != nullptr;
      },
      timeoutMs, pollMs);
  if (box == nullptr) {
    ADD_FAILURE() << "no message box within " << timeoutMs << " ms\n" << Windows();
  }
  return box;
}

void GuiScenario::ExpectBoxAndClose(HWND box, const std::string& text) {
  gui::MessageBoxView view = gui::ReadMessageBox(box);
  EXPECT_TRUE(view.complete) << "the box did not settle\n" << Windows();
  EXPECT_EQ(view.caption, BOX_CAPTION);
  EXPECT_EQ(view.text, text);
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(view.icon, gui::BoxIcon::Exclamation) << gui::IconName(view.icon);
  AnswerBox(box, IDOK);
}

void GuiScenario::AnswerBox(HWND box, int buttonId) {
  ASSERT_TRUE(gui::ClickButton(box, buttonId));
  ASSERT_TRUE(AwaitGone(box)) << "the box stays after button " << buttonId << "\n" << Windows();
}

HWND GuiScenario::OpenAboutBox(std::vector<std::string>* texts) {
  EXPECT_TRUE(gui::PostSystemCommand(main, gui::SYSTEM_COMMAND_ABOUT));
  HWND box = nullptr;
  if (!gui::WaitUntil(
          [&] {
            return (box = gui::FindDialogWithCaption(app.Id(), gui::ABOUT_CAPTION)) != nullptr;
          },
          BOX_TIMEOUT_MS)) {
    ADD_FAILURE() << "no About box\n" << Windows();
    return nullptr;
  }
  EXPECT_TRUE(gui::AwaitDialogReady(box)) << "the About box does not settle\n" << Windows();
  *texts = gui::StaticTexts(box);
  EXPECT_NE(std::find(texts->begin(), texts->end(), "Osvane update 1.1.0.0"), texts->end())
      << Windows();
  return box;
}

bool GuiScenario::AwaitGone(HWND window, unsigned timeoutMs) {
  return gui::WaitUntil([&] { return !gui::Exists(window) || !gui::Visible(window); }, timeoutMs);
}

HWND GuiScenario::AwaitFileDialog(unsigned timeoutMs) {
  HWND dialog = nullptr;
  gui::WaitUntil(
      [&] {
        dialog = gui::FindFileDialog(app.Id());
        return dialog != nullptr;
      },
      timeoutMs);
  if (dialog == nullptr) {
    ADD_FAILURE() << "no file dialog within " << timeoutMs << " ms\n" << Windows();
  }
  return dialog;
}

void GuiScenario::StartUpdate(const std::string& path) {
  ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
  HWND dialog = AwaitFileDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  ASSERT_TRUE(AwaitGone(dialog, WINDOW_TIMEOUT_MS)) << "the file dialog stays\n" << Windows();
}

std::string GuiScenario::PutFile(const std::string& name, const std::string& bytes) {
  std::string path = InDirectory(name);
  EXPECT_TRUE(gui::WriteBinaryFile(path, bytes)) << "cannot write " << path;
  return path;
}

bool GuiScenario::AwaitUpdateEnd(const std::string& text, unsigned timeoutMs) {
  HWND button = ItemWindow(gui::ID_UPDATE_BUTTON);
  if (gui::WaitUntil(
          [&] {
            return (Item(gui::ID_RESULT_LINE) == text && gui::Enabled(button)) ||
                   !gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty();
          },
          timeoutMs) &&
      Item(gui::ID_RESULT_LINE) == text && gui::Enabled(button)) {
    return true;
  }
  ADD_FAILURE() << "the update did not end with \"" << text << "\" and the button enabled within "
                << timeoutMs << " ms\n"
                << Windows();
  return false;
}

std::uint64_t GuiScenario::RunCompleteUpdate(const std::string& path) {
  const std::uint64_t start = gui::NowMs();
  StartUpdate(path);
  if (HasFatalFailure()) {
    return 0;
  }
  AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE));
  return gui::NowMs() - start;
}

void GuiScenario::SaveShot(const std::string& name, HWND window) {
  const std::string shots = ShotsDirectory();
  HWND target = window != nullptr ? window : main;
  if (shots.empty() || target == nullptr) {
    return;
  }
  // Let a window that has just appeared or changed finish painting, and its picture reach the
  // screen: nothing left to paint, and the same picture twice. A window that keeps changing
  // (a moving bar) is taken as it is after a short while.
  std::vector<std::uint32_t> before;
  gui::WaitUntilSteady(
      [&] {
        std::vector<std::uint32_t> now = gui::CaptureScreen(gui::WindowRect(target));
        const bool same = now == before;
        before = std::move(now);
        return same && gui::Answers(target) && !gui::PaintPending(target);
      },
      gui::SETTLE_MS, SHOT_SETTLE_TIMEOUT_MS, 20);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = std::string(test->test_suite_name()) + "." + test->name() + "-" + name;
  for (char& c : file) {
    if (c == '/' || c == '\\') {
      c = '_';
    }
  }
  const std::string path = shots + "\\" + file + ".bmp";
  EXPECT_TRUE(gui::SaveScreenBmp(gui::WindowRect(target), path)) << "cannot write " << path;
}

std::string GuiScenario::Windows() const {
  return app.Started() ? gui::DescribeWindows(app.Id()) : "(program not started)\n";
}

}  // namespace gui_test
