// The dialog layer's own logic, without a window: which handler a message reaches, and the
// texts it hands the platform.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "afx/afx_app.h"
#include "afx/afx_file_dialog.h"
#include "afx/afx_message_map.h"
#include "afx/afx_wnd.h"
#include "app/update_file_choice.h"

namespace {

class BaseWindow : public CWnd {
 public:
  std::vector<std::string> calls;

  bool OnPaint() {
    calls.push_back("base paint");
    return true;
  }
  bool OnTimer(UINT_PTR id) {
    calls.push_back("base timer " + std::to_string(id));
    return true;
  }
  const MessageMap* Map() const { return GetMessageMap(); }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry entries[] = {
        AFX_ON_PAINT(BaseWindow, OnPaint),
        AFX_ON_TIMER(BaseWindow, OnTimer),
    };
    static const MessageMap map{CWnd::GetMessageMap(), entries, 2};
    return &map;
  }
};

class DerivedWindow : public BaseWindow {
 public:
  bool OnTimer(UINT_PTR id) {
    calls.push_back("derived timer " + std::to_string(id));
    return id == 1;  // other timers go to the default handling
  }
  void OnUpdate() { calls.push_back("update clicked"); }
  LRESULT OnCustom(WPARAM wParam, LPARAM lParam) {
    calls.push_back("custom " + std::to_string(wParam) + "," + std::to_string(lParam));
    return 77;
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry entries[] = {
        AFX_ON_TIMER(DerivedWindow, OnTimer),
        AFX_ON_BN_CLICKED(DerivedWindow, 1000, OnUpdate),
        AFX_ON_MESSAGE(DerivedWindow, WM_APP + 5, OnCustom),
    };
    static const MessageMap map{BaseWindow::GetMessageMap(), entries, 3};
    return &map;
  }
};

TEST(MessageMap, TheMostDerivedEntryTakesTheMessageOrLeavesItToTheDefault) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool handled;
    LRESULT result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {WM_TIMER, 1, 0, true, 0, {"derived timer 1"}},
      // Declined by the derived table: the default handling, never the base's entry.
      {WM_TIMER, 2, 0, false, 0, {"derived timer 2"}},
      // Only the base has it.
      {WM_PAINT, 0, 0, true, 0, {"base paint"}},
      {WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0, true, 0, {"update clicked"}},
      // Another control, or another notification of the same one, is not that entry.
      {WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0, false, 0, {}},
      {WM_COMMAND, MAKEWPARAM(1000, BN_SETFOCUS), 0, false, 0, {}},
      {WM_APP + 5, 3, 4, true, 77, {"custom 3,4"}},
      {WM_APP + 6, 0, 0, false, 0, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("message " + std::to_string(test.message) + " " + std::to_string(test.wParam));
    DerivedWindow window;
    LRESULT result = 0;
    EXPECT_EQ(
        DispatchMessageMap(window.Map(), window, test.message, test.wParam, test.lParam, &result),
        test.handled);
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(window.calls, test.calls);
  }
}

TEST(ApplicationName, IsTheExecutablesFileNameLessItsExtension) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Program Files\\Osvane\\Osvane.exe", "Osvane"},
      {"Z:\\tmp\\osv.dir\\Renamed.exe", "Renamed"},  // a dot in a directory does not count
      {"C:\\tools\\Osvane.old.exe", "Osvane.old"},
      {"C:/mixed/slashes/Tool.EXE", "Tool"},
      {"C:\\no\\extension", "extension"},
      {"C:\\dir\\.hidden", ".hidden"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ApplicationNameFromPath(test.path), test.name) << test.path;
  }
}

// The platform reads a filter as display text and patterns, pair by pair, until an empty
// string.
std::vector<std::string> FilterStrings(const std::string& filter) {
  std::vector<std::string> parts;
  for (const char* p = filter.c_str(); *p != '\0'; p += std::strlen(p) + 1) {
    parts.push_back(p);
  }
  return parts;
}

TEST(FileDialogFilter, OffersUpdateFilesFirstThenEveryFile) {
  const std::string filter = PlatformFilter(UPDATE_FILE_FILTER);
  EXPECT_EQ(FilterStrings(filter),
            (std::vector<std::string>{"(*.osv,*.OSV) ", " *.osv;*.OSV ", " All File(*.*)", "*.*"}));
  // The list ends with two zeros: the final "||" and the string's own terminator.
  ASSERT_GE(filter.size(), 2u);
  EXPECT_EQ(filter[filter.size() - 1], '\0');
  EXPECT_EQ(filter[filter.size() - 2], '\0');
  EXPECT_EQ(filter.c_str()[filter.size()], '\0');
  EXPECT_EQ(UPDATE_FILE_DIALOG_FLAGS, 0x1004u);
}

TEST(FileDialogFilter, NoFilterIsEmpty) {
  EXPECT_EQ(PlatformFilter(nullptr), "");
}

}  // namespace
