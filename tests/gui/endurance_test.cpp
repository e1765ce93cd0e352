// Many updates in one session: the program's handles and private memory stay flat, beyond
// what the platform's file dialog itself keeps per use (measured here in the driver).
#include <cstdio>

#include "gui_scenario.h"
#include "tools/window_driver/file_dialog_baseline.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

constexpr int UPDATES = 50;
constexpr int WARM_UP = 10;
constexpr long HANDLE_MARGIN = 8;
constexpr long long PRIVATE_BYTES_MARGIN = 512 * 1024;

class Endurance : public GuiScenario {};

TEST_F(Endurance, FiftyUpdatesLeaveHandlesAndMemoryFlat) {
  Install();
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 6 * 1024 + 3});
  const std::string path = PutFile("small.osv", file);
  const std::string expected = gui::ExpectedStream(file);

  constexpr int BASELINE_DIALOGS = 10;
  const gui::DialogBaseline baseline = gui::MeasureFileDialogHandles(path, 3, BASELINE_DIALOGS);
  ASSERT_TRUE(baseline.measured) << "the driver could not work its own file dialog";
  std::string grown;
  for (const auto& [type, count] : baseline.grown) {
    grown += " " + type + "+" + std::to_string(count);
  }
  std::printf("the platform's file dialog, %d uses in the driver:%s\n", BASELINE_DIALOGS,
              grown.empty() ? " no handles kept" : grown.c_str());
  // Rounded up per use, so a fraction of a handle per use still counts.
  const long platformPerUpdate = (baseline.Total() + BASELINE_DIALOGS - 1) / BASELINE_DIALOGS;

  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));

  DWORD handlesAtWarmUp = 0;
  std::uint64_t bytesAtWarmUp = 0;
  std::uint64_t slowest = 0;
  const std::uint64_t start = gui::NowMs();
  for (int update = 1; update <= UPDATES; ++update) {
    SCOPED_TRACE("update " + std::to_string(update));
    const std::uint64_t began = gui::NowMs();
    StartUpdate(path);
    ASSERT_FALSE(HasFatalFailure());
    // Each update is one more data session; the result line reads the same every time.
    ASSERT_TRUE(gui::WaitUntil(
        [&] { return simulator->Status()["sessions"] == std::to_string(update); }, 10000, 10))
        << Windows();
    ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE), 10000));
    ASSERT_TRUE(simulator->WaitIdle());
    ASSERT_TRUE(simulator->Record() == expected);
    slowest = std::max(slowest, gui::NowMs() - began);
    if (update == WARM_UP || update == UPDATES) {
      gui::SleepMs(200);  // let the worker's last handles go
      std::optional<DWORD> handles = app.HandleCount();
      std::optional<std::uint64_t> bytes = app.PrivateBytes();
      ASSERT_TRUE(handles.has_value() && bytes.has_value());
      std::printf("after update %d: %lu handles, %llu private bytes\n", update,
                  static_cast<unsigned long>(*handles), static_cast<unsigned long long>(*bytes));
      RecordProperty("handles_after_" + std::to_string(update), static_cast<int>(*handles));
      RecordProperty("private_kib_after_" + std::to_string(update),
                     static_cast<int>(*bytes / 1024));
      std::string kinds;
      for (const auto& [type, count] : app.HandlesByType()) {
        kinds += " " + type + "=" + std::to_string(count);
      }
      std::printf("  by type:%s\n", kinds.c_str());
      if (update == WARM_UP) {
        handlesAtWarmUp = *handles;
        bytesAtWarmUp = *bytes;
      } else {
        const long platform = platformPerUpdate * (UPDATES - WARM_UP);
        std::printf("handles grew by %ld over %d updates; the file dialog accounts for %ld\n",
                    static_cast<long>(*handles) - static_cast<long>(handlesAtWarmUp),
                    UPDATES - WARM_UP, platform);
        EXPECT_LE(static_cast<long>(*handles),
                  static_cast<long>(handlesAtWarmUp) + platform + HANDLE_MARGIN);
        EXPECT_LE(static_cast<long long>(*bytes),
                  static_cast<long long>(bytesAtWarmUp) + PRIVATE_BYTES_MARGIN);
      }
    }
  }
  std::printf("%d updates in %llu ms, the slowest %llu ms\n", UPDATES,
              static_cast<unsigned long long>(gui::NowMs() - start),
              static_cast<unsigned long long>(slowest));
}

}  // namespace
}  // namespace gui_test
