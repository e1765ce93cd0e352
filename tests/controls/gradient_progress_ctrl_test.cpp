// The bar over a real platform progress control (a message-only window, which needs no
// display): what of its range and position reaches the platform control underneath. A
// subclass put on before ours sits between our object and the control's own procedure, so it
// sees exactly the calls that our object passes on.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/gradient_progress_ctrl.h"
#include "update/transfer.h"
#include "update/update_constants.h"

namespace {

struct PlatformCalls {
  std::vector<int> positions;  // PBM_SETPOS, in order
  int ranges = 0;              // PBM_SETRANGE
};

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
  auto* calls = reinterpret_cast<PlatformCalls*>(data);
  if (message == PBM_SETPOS) {
    calls->positions.push_back(static_cast<int>(wParam));
  } else if (message == PBM_SETRANGE) {
    ++calls->ranges;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

class BarOverPlatformControl : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    window = CreateWindowExA(0, PROGRESS_CLASSA, "", 0, 0, 0, 256, 20, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowSubclass(window, &CountingProc, 1, reinterpret_cast<DWORD_PTR>(&calls)));
    ASSERT_TRUE(bar.SubclassWindow(window));
    // As the window configures it, before and at the start of every update.
    bar.SetRange(0, 100);
    bar.SetPos(0);
    calls = {};
  }

  void TearDown() override {
    if (window != nullptr) {
      DestroyWindow(window);
    }
  }

  int PlatformPosition() const { return static_cast<int>(SendMessageA(window, PBM_GETPOS, 0, 0)); }

  HWND window = nullptr;
  PlatformCalls calls;
  CGradientProgressCtrl bar;
};

TEST_F(BarOverPlatformControl, ATransferTellsThePlatformOnlyOfPositionsThatChange) {
  // The positions of every chunk of a transfer, as the worker sends them.
  struct Case {
    const char* name;
    std::uint32_t payload;
  };
  const Case cases[] = {
      {"16 MiB: 8,192 chunks", 16u << 20},
      {"one chunk of 4 bytes", 4},
      {"P = 10,000: five chunks", 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetRange(0, 100);
    bar.SetPos(0);
    calls = {};
    std::vector<int> changes;
    int last = 0;
    for (std::uint32_t sent = 0; sent < c.payload;) {
      sent += c.payload - sent < CHUNK_SIZE ? c.payload - sent : CHUNK_SIZE;
      const int position = ProgressPosition(sent, c.payload);
      if (position != last) {
        changes.push_back(position);
        last = position;
      }
      bar.SetPos(position);
    }
    EXPECT_EQ(calls.positions, changes);
    EXPECT_EQ(PlatformPosition(), 100);
  }
}

TEST_F(BarOverPlatformControl, AnEqualPositionDoesNotReachThePlatformAndAnyOtherDoes) {
  // Out of range and backwards too: the bar draws whatever position it is given.
  const int given[] = {40, 40, 40, 41, 109, 109, 7, 7, 0};
  for (int position : given) {
    bar.SetPos(position);
  }
  EXPECT_EQ(calls.positions, (std::vector<int>{40, 41, 109, 7, 0}));
  EXPECT_EQ(PlatformPosition(), 0);
}

TEST_F(BarOverPlatformControl,
       TheResetAfterAnUpdateReachesThePlatformThoughTheBarHoldsItsLowerBound) {
  // The range sets our own position to its lower bound, but the platform control keeps its
  // position through a range it already has: the reset's position must reach it, or the bar
  // would not repaint and readers of the platform position would see the last update's end.
  bar.SetPos(100);
  bar.SetRange(0, 100);
  bar.SetPos(0);
  EXPECT_EQ(calls.positions, (std::vector<int>{100, 0}));
  EXPECT_EQ(calls.ranges, 1);
  EXPECT_EQ(PlatformPosition(), 0);
  // From there on an equal position is left alone again.
  bar.SetPos(0);
  EXPECT_EQ(calls.positions, (std::vector<int>{100, 0}));
}

}  // namespace
