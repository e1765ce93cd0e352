// One Korean catalog, saved as UTF-8 with a mark, as UTF-16 and in code page 949: the window
// shows the two Unicode ones right under any code page, and the code-page one as the ANSI
// calls show it (Hangul under code page 949, its bytes read as Western text under 1252).
// The group runs once in an English and once in a Korean locale.
#include <cstdlib>
#include <string>

#include "dialog_actions.h"
#include "gui_clock.h"
#include "gui_scenario.h"
#include "osvane_window.h"
#include "wide_text.h"
#include "window_query.h"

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

class KoreanCatalog : public GuiScenario, public ::testing::WithParamInterface<KoreanCatalogCase> {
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

  void ExpectText(HWND window, const char* utf8, const char* what) {
    const std::wstring expected = Expected(utf8);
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
  ExpectText(main, CAPTION, "the caption");
  ExpectText(ItemWindow(gui::ID_CLOSE_BUTTON), CLOSE_BUTTON, "the close button");
  ExpectText(ItemWindow(gui::ID_UPDATE_BUTTON), UPDATE_BUTTON, "the update button");
  ExpectText(ItemWindow(gui::ID_STATUS_LINE), DEVICE_ABSENT_TEXT, "the status line");
  SaveShot("window");

  // A refusal's box: the file dialog cancelled.
  ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
  HWND dialog = AwaitFileDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gui::CancelFileDialog(dialog));
  HWND box = AwaitMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(gui::WideText(box), L"Osvane");
  ExpectText(gui::Item(box, gui::ID_BOX_TEXT), NO_FILE_TEXT, "the box");
  SaveShot("box", box);
  AnswerBox(box, IDOK);
}

INSTANTIATE_TEST_SUITE_P(Table, KoreanCatalog, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<KoreanCatalogCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
