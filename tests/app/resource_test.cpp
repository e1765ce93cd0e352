// Osvane.exe's resources as the built program carries them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/resource.h"
#include "dialog_template_reader.h"
#include "platform/module_path.h"
#include "version.h"

namespace {

constexpr DWORD CHILD_VISIBLE = WS_CHILD | WS_VISIBLE;

std::string ProgramPath() {
  char path[MAX_PATH];
  EXPECT_TRUE(GetExecutablePath(path, sizeof path));
  std::string self(path);
  return self.substr(0, self.find_last_of("\\/") + 1) + "Osvane.exe";
}

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    program = LoadLibraryExA(ProgramPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << "cannot load " << ProgramPath();
  }
  void TearDown() override {
    if (program != nullptr) {
      FreeLibrary(program);
    }
  }

  std::string Resource(LPCSTR type, int id) {
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
      return {};
    }
    HGLOBAL loaded = LoadResource(program, found);
    const void* bytes = LockResource(loaded);
    return std::string(static_cast<const char*>(bytes), SizeofResource(program, found));
  }

  DialogTemplate Dialog(int id) {
    const std::string bytes = Resource(RT_DIALOG, id);
    DialogTemplate dialog;
    EXPECT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), &dialog)) << "dialog " << id;
    return dialog;
  }

  HMODULE program = nullptr;
};

// Styles are compared whole: a bit that the window is not meant to have fails the test as
// surely as a missing one.
struct ExpectedDialog {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  const char* title;
  const char* typeface;
  WORD pointSize;
  WORD weight;
  BYTE italic;
  BYTE charset;
};

struct ExpectedItem {
  DWORD id;
  const char* windowClass;
  const char* text;
  short x, y, cx, cy;
  DWORD style;
};

void ExpectDialog(const DialogTemplate& dialog, const ExpectedDialog& want) {
  EXPECT_EQ(dialog.style, want.style) << std::hex << dialog.style << " != " << want.style;
  EXPECT_EQ(dialog.exStyle, want.exStyle) << std::hex << dialog.exStyle << " != " << want.exStyle;
  EXPECT_EQ(dialog.x, want.x);
  EXPECT_EQ(dialog.y, want.y);
  EXPECT_EQ(dialog.cx, want.cx);
  EXPECT_EQ(dialog.cy, want.cy);
  EXPECT_EQ(dialog.title, want.title);
  EXPECT_EQ(dialog.typeface, want.typeface);
  EXPECT_EQ(dialog.pointSize, want.pointSize);
  EXPECT_EQ(dialog.weight, want.weight);
  EXPECT_EQ(dialog.italic, want.italic);
  EXPECT_EQ(dialog.charset, want.charset);
}

void ExpectItems(const DialogTemplate& dialog, const ExpectedItem* expected, std::size_t count) {
  ASSERT_EQ(dialog.items.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const DialogItem& item = dialog.items[i];
    const ExpectedItem& want = expected[i];
    SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(want.id));
    EXPECT_EQ(item.id & 0xFFFF, want.id & 0xFFFF);
    EXPECT_EQ(item.windowClass, want.windowClass);
    EXPECT_EQ(item.text, want.text);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_EQ(item.style, want.style) << std::hex << item.style << " != " << want.style;
    EXPECT_EQ(item.exStyle, 0u);
  }
}

TEST_F(ProgramResources, MainWindowTemplate) {
  // Visible when created; no minimise, maximise or sizing. The font line gives DS_SETFONT.
  ExpectDialog(Dialog(IDD_OSVANE_DIALOG),
               {DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                WS_EX_APPWINDOW, 0, 0, 228, 146, "Osvane", "System", 10, 700, 0, 129});

  // Template order is tab order and overlap order.
  const ExpectedItem items[] = {
      {IDCANCEL, "Button", "Cancel", 141, 15, 78, 17, CHILD_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
      {IDC_UPDATE_FRAME, "Button", "", 6, 5, 131, 33, CHILD_VISIBLE | BS_GROUPBOX},
      {IDC_UPDATE_FILE, "Button", "Update File", 10, 16, 119, 17,
       CHILD_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
      {IDC_DEVICE_STATUS, "Static", "Static", 7, 39, 208, 8, CHILD_VISIBLE | SS_LEFT},
      {IDC_PROGRESS_BAR, PROGRESS_CLASSA, "", 0, 99, 225, 12,
       CHILD_VISIBLE | WS_BORDER | PBS_SMOOTH},
      {IDC_FLASH_NOTE, "Static", "", 5, 63, 220, 31, CHILD_VISIBLE | SS_LEFT},
      {IDC_RESULT_LINE, "Static", "", 1, 117, 217, 10, CHILD_VISIBLE | SS_LEFT},
      {IDC_WEB_ADDRESS, "Static", OSVANE_WEB_ADDRESS, 82, 131, 64, 11, CHILD_VISIBLE | SS_LEFT},
  };
  ExpectItems(Dialog(IDD_OSVANE_DIALOG), items, sizeof items / sizeof items[0]);
}

TEST_F(ProgramResources, AboutBoxTemplate) {
  // Not visible when created, and no DS_FIXEDSYS, which would swap the shell font for
  // another; the font line gives DS_SETFONT.
  ExpectDialog(Dialog(IDD_ABOUTBOX),
               {DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 235, 55,
                "About Download", "MS Shell Dlg", 8, 400, 0, DEFAULT_CHARSET});

  const ExpectedItem items[] = {
      {0xFFFF, "Static", "#5", 7, 7, 20, 20, CHILD_VISIBLE | SS_ICON},
      {0xFFFF, "Static", "Osvane update 1.1.0.0", 40, 10, 119, 8,
       CHILD_VISIBLE | SS_LEFT | SS_NOPREFIX},
      {0xFFFF, "Static", "(C) 2026 The Osvane developers", 40, 25, 119, 8, CHILD_VISIBLE | SS_LEFT},
      {IDOK, "Button", "OK", 178, 7, 50, 16, CHILD_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
  };
  ExpectItems(Dialog(IDD_ABOUTBOX), items, sizeof items / sizeof items[0]);
}

TEST_F(ProgramResources, OneIconOf48By48With24Bits) {
#pragma pack(push, 1)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  const std::string group = Resource(RT_GROUP_ICON, IDR_MAINFRAME);
  ASSERT_EQ(group.size(), 6 + sizeof(GroupEntry));
  WORD count;
  std::memcpy(&count, group.data() + 4, sizeof count);
  EXPECT_EQ(count, 1);
  GroupEntry entry;
  std::memcpy(&entry, group.data() + 6, sizeof entry);
  EXPECT_EQ(entry.width, 48);
  EXPECT_EQ(entry.height, 48);
  EXPECT_EQ(entry.bitCount, 24);

  const std::string image = Resource(RT_ICON, entry.id);
  BITMAPINFOHEADER header;
  ASSERT_GE(image.size(), sizeof header);
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(header.biWidth, 48);
  EXPECT_EQ(header.biHeight, 96);  // colour image and mask
  EXPECT_EQ(header.biBitCount, 24);
}

TEST_F(ProgramResources, AboutItemString) {
  char text[64] = {};
  EXPECT_GT(LoadStringA(program, IDS_ABOUTBOX, text, sizeof text), 0);
  EXPECT_STREQ(text, "&About ...");
}

TEST_F(ProgramResources, VersionBlock) {
  const std::string path = ProgramPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));  // .0.1
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));

  const struct {
    const char* name;
    const char* value;
  } strings[] = {
      {"ProductName", "Osvane"},          {"ProductVersion", "1.1.0.0"},
      {"FileVersion", "1.1.0.0"},         {"FileDescription", "Upgrade Osvane"},
      {"OriginalFilename", "Osvane.exe"},
  };
  for (const auto& string : strings) {
    char* value = nullptr;
    const std::string query = std::string("\\StringFileInfo\\040904b0\\") + string.name;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << string.name;
    EXPECT_STREQ(value, string.value) << string.name;
  }
}

TEST_F(ProgramResources, ManifestAsksForTheInvokersRightsOnly) {
  const std::string manifest = Resource(MAKEINTRESOURCEA(24), 1);
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
}

}  // namespace
