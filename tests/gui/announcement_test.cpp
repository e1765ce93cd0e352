// New texts of the status and result lines are announced to a screen reader, and the bar's
// value is there for the standard accessibility interface.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

struct NameChange {
  HWND window;
  LONG object;
  LONG child;
  std::wstring text;  // the window's text as the event arrived
};

// An out-of-context listener, as a screen reader is: the events reach its own thread, which
// reads the text of the window that changed.
class NameChangeListener {
 public:
  NameChangeListener() {
    InitializeCriticalSection(&lock);
    listening = this;
    thread = CreateThread(nullptr, 0, &Listen, this, 0, nullptr);
    gui::WaitUntil([this] { return ready.load(); }, WINDOW_TIMEOUT_MS);
  }
  ~NameChangeListener() {
    if (thread != nullptr) {
      PostThreadMessageA(threadId.load(), WM_QUIT, 0, 0);
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    listening = nullptr;
    DeleteCriticalSection(&lock);
  }
  NameChangeListener(const NameChangeListener&) = delete;
  NameChangeListener& operator=(const NameChangeListener&) = delete;
  bool Ready() const { return hooked.load(); }
  std::vector<NameChange> Of(HWND window) const {
    std::vector<NameChange> found;
    EnterCriticalSection(&lock);
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(found),
                 [window](const NameChange& change) { return change.window == window; });
    LeaveCriticalSection(&lock);
    return found;
  }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                               DWORD) {
    wchar_t text[512] = L"";
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        1000, &copied);
    EnterCriticalSection(&listening->lock);
    listening->changes.push_back({window, object, child, text});
    LeaveCriticalSection(&listening->lock);
  }

  static DWORD WINAPI Listen(void* parameter) {
    static_cast<NameChangeListener*>(parameter)->Pump();
    return 0;
  }

  void Pump() {
    threadId = GetCurrentThreadId();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                         &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    hooked = hook != nullptr;
    ready = true;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
    }
    if (hook != nullptr) {
      UnhookWinEvent(hook);
    }
  }

  static NameChangeListener* listening;
  HANDLE thread = nullptr;
  std::atomic<DWORD> threadId{0};
  std::atomic<bool> ready{false};
  std::atomic<bool> hooked{false};
  mutable CRITICAL_SECTION lock;
  std::vector<NameChange> changes;
};

NameChangeListener* NameChangeListener::listening = nullptr;

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int units =
      MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units - 1) : 0);
  return wide;
}

std::string Describe(const std::vector<NameChange>& changes) {
  std::string lines;
  for (const NameChange& change : changes) {
    char line[64];
    std::snprintf(line, sizeof line, "object %ld child %ld: ", change.object, change.child);
    lines += line;
    for (wchar_t c : change.text) {
      lines += c < 0x80 ? static_cast<char>(c) : '?';
    }
    lines += "\n";
  }
  return lines;
}

class Announcements : public GuiScenario {};

// Each new text of the status and the result line raises one name change of the control's
// client object; the poll's same text again raises none.
TEST_F(Announcements, EveryNewTextOfTheStatusAndResultLinesIsAnnouncedOnce) {
  NameChangeListener listener;
  ASSERT_TRUE(listener.Ready()) << "no event hook";
  Install();
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file =
      PutFile("update.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 96 * 1024}));
  RunCompleteUpdate(file);
  ASSERT_FALSE(HasFatalFailure());
  RunCompleteUpdate(file);  // the line is cleared at the start, then says complete again
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(simulator->Detach());
  ASSERT_TRUE(AwaitStatusLine(false));
  // Some more polls with the same text.
  const std::size_t polled = simulator->ProbeLog().size();
  ASSERT_TRUE(gui::WaitUntil([&] { return simulator->ProbeLog().size() >= polled + 3; }, 10000));

  const std::wstring present = Wide(Message(KEY_DEVICE_PRESENT));
  const std::wstring absent = Wide(Message(KEY_DEVICE_ABSENT));
  const std::wstring complete = Wide(Message(KEY_TRANSFER_COMPLETE));
  const auto texts = [](const std::vector<NameChange>& changes) {
    std::vector<std::wstring> shown;
    for (const NameChange& change : changes) {
      shown.push_back(change.text);
    }
    return shown;
  };
  gui::WaitUntil([&] { return listener.Of(ItemWindow(gui::ID_STATUS_LINE)).size() >= 2; }, 5000);
  const std::vector<NameChange> status = listener.Of(ItemWindow(gui::ID_STATUS_LINE));
  EXPECT_EQ(texts(status), (std::vector<std::wstring>{present, absent})) << Describe(status);
  const std::vector<NameChange> result = listener.Of(ItemWindow(gui::ID_RESULT_LINE));
  EXPECT_EQ(texts(result), (std::vector<std::wstring>{complete, L"", complete}))
      << Describe(result);
  for (const NameChange& change : status) {
    EXPECT_EQ(change.object, OBJID_CLIENT);
    EXPECT_EQ(change.child, CHILDID_SELF);
  }
}

// The bar's client object says that it is a progress bar, and its value is the percentage it
// shows, as a screen reader asks for it from its own process.
class BarAccessibility : public LaunchedScenario {};

TEST_F(BarAccessibility, TheBarsRoleAndValueAreReadable) {
  ASSERT_TRUE(AwaitStatusLine(true));
  const HRESULT initialised = CoInitialize(nullptr);
  const auto read = [&](long* role, std::wstring* value) {
    IAccessible* bar = nullptr;
    ASSERT_EQ(S_OK, AccessibleObjectFromWindow(ItemWindow(gui::ID_PROGRESS_BAR), OBJID_CLIENT,
                                               IID_IAccessible, reinterpret_cast<void**>(&bar)));
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT answer;
    VariantInit(&answer);
    EXPECT_EQ(S_OK, bar->get_accRole(self, &answer));
    *role = answer.vt == VT_I4 ? answer.lVal : -1;
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, bar->get_accValue(self, &text));
    *value = text != nullptr ? text : L"(none)";
    SysFreeString(text);
    bar->Release();
  };
  long role = 0;
  std::wstring value;
  read(&role, &value);
  EXPECT_EQ(role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(value, L"0%");
  RunCompleteUpdate(PutFile("update.osv", gui::MakeUpdateFile({})));
  ASSERT_FALSE(HasFatalFailure());
  read(&role, &value);
  EXPECT_EQ(role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(value, L"100%");
  if (SUCCEEDED(initialised)) {
    CoUninitialize();
  }
}

}  // namespace
}  // namespace gui_test
