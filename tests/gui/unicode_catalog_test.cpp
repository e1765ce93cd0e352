// One Korean catalog, saved as UTF-8 with a mark, as UTF-16 and in code page 949: the window
// shows the two Unicode ones right under any code page, and the code-page one as the ANSI
// calls show it (Hangul under code page 949, its bytes read as Western text under 1252).
// The group runs once in an English and once in a Korean locale. Then the program installed
// in a folder named outside the ANSI code page, under an English locale: its catalog is found
// there, an ANSI one and a UTF-8 one.
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/wide_text.h"
#include "tools/window_driver/window_query.h"
#include "update_file.h"

namespace gui_test {
namespace {

constexpr UINT KOREAN_CODE_PAGE = 949;
constexpr UINT WESTERN_CODE_PAGE = 1252;

// The texts of tests/fixtures/catalog/korean_*.ini, quotes and blanks gone, in UTF-8.
const char* const CAPTION = u8"Osvane 펌웨어 업데이트";
const char* const CLOSE_BUTTON = u8"닫기";
const char* const UPDATE_BUTTON = u8"펌웨어 업데이트...";
const char* const DEVICE_ABSENT_TEXT =
    u8"GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.";
const char* const NO_FILE_TEXT =
    u8"업데이트 파일을 열지 못했습니다. 업데이트 파일(.osv)을 선택하고 다시 시도하십시오.";

struct KoreanCatalogCase {
  const char* name;
  const char* fixture;
  bool unicode;
};

const KoreanCatalogCase CASES[] = {
    {"Utf8WithMark", "korean_utf8_bom.ini", true},
    {"Utf16LittleEndian", "korean_utf16le.ini", true},
    {"CodePage949", "korean_cp949.ini", false},
};

// The locale the group runs in, as its test command names it.
bool KoreanLocale() {
  const char* locale = std::getenv("OSVANE_GUI_LOCALE");
  return locale != nullptr && std::string(locale).rfind("ko_KR", 0) == 0;
}

// Waits until `window` shows `expected`.
void ExpectWideText(HWND window, const std::wstring& expected, const char* what) {
  std::wstring shown;
  const bool same = gui::WaitUntil(
      [&] {
        shown = gui::WideText(window);
        return shown == expected;
      },
      2000);
  EXPECT_TRUE(same) << what << " shows \"" << gui::Printable(shown) << "\", not \""
                    << gui::Printable(expected) << "\"";
}

// The texts a catalog gives the window and its refusal box, as the window must show them.
struct ShownTexts {
  std::wstring caption;
  std::wstring closeButton;
  std::wstring updateButton;
  std::wstring statusLine;
  std::wstring noFileBox;
};

class CatalogScenario : public GuiScenario {
 protected:
  // The window's texts, then the box of a cancelled file dialog.
  void ExpectShown(const ShownTexts& texts) {
    ExpectWideText(main, texts.caption, "the caption");
    ExpectWideText(ItemWindow(gui::ID_CLOSE_BUTTON), texts.closeButton, "the close button");
    ExpectWideText(ItemWindow(gui::ID_UPDATE_BUTTON), texts.updateButton, "the update button");
    ExpectWideText(ItemWindow(gui::ID_STATUS_LINE), texts.statusLine, "the status line");
    SaveShot("window");

    ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::CancelFileDialog(dialog));
    HWND box = AwaitMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui::WideText(box), L"Osvane");
    ExpectWideText(gui::Item(box, gui::ID_BOX_TEXT), texts.noFileBox, "the box");
    SaveShot("box", box);
    AnswerBox(box, IDOK);
  }
};

class KoreanCatalog : public CatalogScenario,
                      public ::testing::WithParamInterface<KoreanCatalogCase> {
 protected:
  // What the window must show for `utf8`: that text itself from a Unicode catalog; from the
  // code-page catalog, its code-page-949 bytes as the system's code page reads them.
  std::wstring Expected(const char* utf8) const {
    const std::wstring text = gui::FromCodePage(CP_UTF8, utf8);
    if (GetParam().unicode) {
      return text;
    }
    return gui::FromCodePage(CP_ACP, gui::ToCodePage(KOREAN_CODE_PAGE, text));
  }
};

TEST_P(KoreanCatalog, ShowsItsTextsInTheWindowAndItsBoxes) {
  EXPECT_EQ(GetACP(), KoreanLocale() ? KOREAN_CODE_PAGE : WESTERN_CODE_PAGE)
      << "the group's locale did not reach Wine";
  Install();
  const std::string fixture = std::string(OSVANE_FIXTURE_DIR) + "/catalog/" + GetParam().fixture;
  ASSERT_TRUE(CopyFileA(fixture.c_str(), InDirectory("lang.ini").c_str(), FALSE)) << fixture;
  // No simulator: the status line keeps the no-device text.
  Launch();
  if (!GetParam().unicode && !KoreanLocale()) {
    // Not a crash and not a blank: the bytes, as Western text.
    EXPECT_NE(Expected(CAPTION), gui::FromCodePage(CP_UTF8, CAPTION));
    EXPECT_FALSE(gui::WideText(main).empty());
  }
  ExpectShown({Expected(CAPTION), Expected(CLOSE_BUTTON), Expected(UPDATE_BUTTON),
               Expected(DEVICE_ABSENT_TEXT), Expected(NO_FILE_TEXT)});
}

INSTANTIATE_TEST_SUITE_P(Table, KoreanCatalog, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<KoreanCatalogCase>& info) {
                           return std::string(info.param.name);
                         });

// The program in a folder named in Cyrillic or in Hangul, outside code page 1252; its
// catalog the Korean one as UTF-8 with a mark, or a German one in code page 1252.
struct WideFolderCase {
  const char* name;
  const wchar_t* folder;
  bool unicode;
};

const WideFolderCase WIDE_FOLDER_CASES[] = {
    {"CyrillicAnsi", L"\u041E\u0441\u0432\u0430\u043D\u0435", false},
    {"CyrillicUtf8", L"\u041E\u0441\u0432\u0430\u043D\u0435", true},
    {"HangulAnsi", L"\uC624\uC2A4\uBC18 \uD38C\uC6E8\uC5B4", false},
    {"HangulUtf8", L"\uC624\uC2A4\uBC18 \uD38C\uC6E8\uC5B4", true},
};

// Quotes and blanks as the ANSI rules take them away.
const char* const GERMAN_CATALOG =
    "[title]\r\n100=Osvane Firmware-Aktualisierung\r\n"
    "[control]\r\n1001=\"Schlie\xdf"
    "en\"\r\n1002=  Firmware aktualisieren...  \r\n"
    "[message]\r\n1020=Die Datei lie\xdf sich nicht \xf6"
    "ffnen.\r\n"
    "1025='Kein GPS-Empf\xe4nger gefunden.'\r\n";

class WideFolderCatalog : public CatalogScenario,
                          public ::testing::WithParamInterface<WideFolderCase> {
 protected:
  void TearDown() override {
    CatalogScenario::TearDown();  // the program ends first
    if (!HasFailure()) {
      for (const std::wstring& file : installed) {
        DeleteFileW(file.c_str());
      }
      RemoveDirectoryW(folder.c_str());
      RemoveDirectoryA(directory.c_str());
    }
  }

  void InstallInto(const std::wstring& name, const std::string& from) {
    installed.push_back(folder + L"\\" + name);
    ASSERT_TRUE(CopyFileW(gui::FromCodePage(CP_ACP, from).c_str(), installed.back().c_str(), FALSE))
        << "cannot copy " << from << " (error " << GetLastError() << ")";
  }

  std::wstring folder;
  std::vector<std::wstring> installed;
};

TEST_P(WideFolderCatalog, ShowsItsTextsInTheWindowAndItsBoxes) {
  ASSERT_EQ(GetACP(), WESTERN_CODE_PAGE) << "the group's locale did not reach Wine";
  folder = gui::FromCodePage(CP_ACP, directory) + L"\\" + GetParam().folder;
  ASSERT_NE(gui::FromCodePage(CP_ACP, gui::ToCodePage(CP_ACP, folder)), folder)
      << "the code page holds the folder's name";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << "error " << GetLastError();
  InstallInto(L"Osvane.exe", BinFile("Osvane.exe"));
  InstallInto(L"NorvekUSB.dll", BinFile("NorvekUSB.dll"));
  if (GetParam().unicode) {
    InstallInto(L"lang.ini", std::string(OSVANE_FIXTURE_DIR) + "/catalog/korean_utf8_bom.ini");
  } else {
    installed.push_back(folder + L"\\lang.ini");
    ASSERT_TRUE(gui::WriteWideNamedFile(installed.back(), GERMAN_CATALOG));
  }
  // Started from elsewhere: the catalog is looked for beside the program, not here.
  gui::LaunchOptions options = ProgramLaunch(directory);
  options.wideExecutable = folder + L"\\Osvane.exe";
  Launch(options);
  ASSERT_FALSE(HasFatalFailure());
  if (GetParam().unicode) {
    const auto utf8 = [](const char* text) { return gui::FromCodePage(CP_UTF8, text); };
    ExpectShown({utf8(CAPTION), utf8(CLOSE_BUTTON), utf8(UPDATE_BUTTON), utf8(DEVICE_ABSENT_TEXT),
                 utf8(NO_FILE_TEXT)});
  } else {
    const auto western = [](const char* text) {
      return gui::FromCodePage(WESTERN_CODE_PAGE, text);
    };
    ExpectShown({western("Osvane Firmware-Aktualisierung"),
                 western("Schlie\xdf"
                         "en"),
                 western("Firmware aktualisieren..."), western("Kein GPS-Empf\xe4nger gefunden."),
                 western("Die Datei lie\xdf sich nicht \xf6"
                         "ffnen.")});
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WideFolderCatalog, ::testing::ValuesIn(WIDE_FOLDER_CASES),
                         [](const ::testing::TestParamInfo<WideFolderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
