// What the window asks of its taskbar button as a transfer goes, and what a given update file
// hands the next file choice.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/given_update_file.h"
#include "app/transfer_taskbar.h"

namespace {

class RecordingButton : public TaskbarProgress {
 public:
  std::vector<std::string> calls;

  void Attach(HWND) override { calls.push_back("attach"); }
  void Detach() override { calls.push_back("detach"); }
  void ShowProgress(ULONGLONG completed, ULONGLONG total) override {
    calls.push_back(std::to_string(completed) + "/" + std::to_string(total));
  }
  void ShowError() override { calls.push_back("error"); }
  void Clear() override { calls.push_back("clear"); }
};

using Calls = std::vector<std::string>;

TEST(TransferTaskbar, ShowsEachNewPositionOnceAndTheEndAsItCame) {
  struct Case {
    const char* name;
    TransferOutcome outcome;
    Calls atTheEnd;
  };
  const Case cases[] = {
      {"complete", TransferOutcome::Complete, {"clear"}},
      {"cut short", TransferOutcome::CutShort, {"error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingButton button;
    TransferTaskbar taskbar(button);
    taskbar.UpdateBegins();  // nothing shown yet: nothing to clear
    taskbar.TransferStarted();
    for (int position : {0, 0, 1, 1, 1, 50, 50, 100}) {
      taskbar.Moved(position);
    }
    taskbar.Ended(c.outcome);
    Calls expected = {"0/100", "1/100", "50/100", "100/100"};
    expected.insert(expected.end(), c.atTheEnd.begin(), c.atTheEnd.end());
    EXPECT_EQ(button.calls, expected);
  }
}

TEST(TransferTaskbar, TheNextUpdateAndTheCloseClearWhatIsShown) {
  RecordingButton button;
  TransferTaskbar taskbar(button);
  taskbar.TransferStarted();
  taskbar.Moved(30);
  taskbar.Ended(TransferOutcome::CutShort);
  taskbar.UpdateBegins();
  taskbar.UpdateBegins();  // a refused run, then another: cleared once
  taskbar.TransferStarted();
  taskbar.Moved(30);  // the same position as before the cut, in a new transfer: shown
  taskbar.WindowCloses();
  EXPECT_EQ(button.calls,
            (Calls{"0/100", "30/100", "error", "clear", "0/100", "30/100", "clear", "detach"}));
}

TEST(TransferTaskbar, ACloseWithNothingShownOnlyLetsGo) {
  RecordingButton button;
  TransferTaskbar taskbar(button);
  taskbar.Attach(nullptr);
  taskbar.TransferStarted();
  taskbar.Ended(TransferOutcome::Complete);
  taskbar.WindowCloses();
  EXPECT_EQ(button.calls, (Calls{"attach", "0/100", "clear", "detach"}));
}

TEST(GivenUpdateFile, OneFileIsAChoiceForOneTakeAndAnythingElseIsNone) {
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
    bool chosen;
    std::string path;
  };
  const Case cases[] = {
      {"one file", {L"C:\\fw\\a.osv"}, true, "C:\\fw\\a.osv"},
      {"a wide name", {L"C:\\\u540D\u524D.osv"}, true, "C:\\\xE5\x90\x8D\xE5\x89\x8D.osv"},
      {"two files", {L"C:\\a.osv", L"C:\\b.osv"}, false, ""},
      {"none", {}, false, ""},
      {"an empty name", {L""}, false, ""},
      {"no valid UTF-16",
       {std::wstring(L"C:\\") + static_cast<wchar_t>(0xD800) + L".osv"},
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GivenUpdateFile given;
    given.Give(c.files);
    bool chosen = !c.chosen;
    std::string path = "untouched";
    ASSERT_TRUE(given.Take(&chosen, &path));
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(path, c.chosen ? c.path : "untouched");
    // Taken once: the next choice is the dialog's again.
    EXPECT_FALSE(given.Take(&chosen, &path));
  }
}

TEST(GivenUpdateFile, NothingGivenOrForgottenLeavesTheChoiceToTheDialog) {
  GivenUpdateFile given;
  bool chosen = false;
  std::string path;
  EXPECT_FALSE(given.Take(&chosen, &path));
  given.Give({L"C:\\a.osv"});
  given.Forget();
  EXPECT_FALSE(given.Take(&chosen, &path));
}

}  // namespace
