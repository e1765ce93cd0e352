// Every text that the window shows, in every shipped language, fits the control that shows
// it: measured inside the program with the control's own font, against the control's own
// room, so that no text is cut off or runs into the next control. Message boxes grow with
// their texts and are not measured. Each language leaves a picture of the window after an
// update, with all of its lines filled.
#include <algorithm>

#include "gui_scenario.h"
#include "text/catalog_keys.h"
#include "text_fit.h"
#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/catalog_text.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/wide_text.h"
#include "tools/window_driver/window_query.h"
#include "window_facts.h"

namespace gui_test {
namespace {

struct ShownText {
  const char* section;
  const char* key;
  int controlId;  // 0: the window's caption
  gui::TextLayout layout;
};

const ShownText SHOWN_TEXTS[] = {
    {SECTION_TITLE, KEY_WINDOW_CAPTION, 0, gui::TextLayout::Caption},
    {SECTION_CONTROL, KEY_CLOSE_BUTTON, gui::ID_CLOSE_BUTTON, gui::TextLayout::Button},
    {SECTION_CONTROL, KEY_UPDATE_BUTTON, gui::ID_UPDATE_BUTTON, gui::TextLayout::Button},
    {SECTION_MESSAGE, KEY_DEVICE_PRESENT, gui::ID_STATUS_LINE, gui::TextLayout::Line},
    {SECTION_MESSAGE, KEY_DEVICE_ABSENT, gui::ID_STATUS_LINE, gui::TextLayout::Line},
    // While the device library is missing the status line says where it must lie.
    {SECTION_MESSAGE, KEY_LIBRARY_MISSING, gui::ID_STATUS_LINE, gui::TextLayout::Line},
    {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_HIGH, gui::ID_NOTE_LINE, gui::TextLayout::Wrapped},
    {SECTION_MESSAGE, KEY_NOTE_EFLASH, gui::ID_NOTE_LINE, gui::TextLayout::Wrapped},
    {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_LOW, gui::ID_NOTE_LINE, gui::TextLayout::Wrapped},
    {SECTION_MESSAGE, KEY_TRANSFER_COMPLETE, gui::ID_RESULT_LINE, gui::TextLayout::Line},
    {SECTION_MESSAGE, KEY_TRANSFER_CUT_SHORT, gui::ID_RESULT_LINE, gui::TextLayout::Line},
};

// The controls that must not overlap one another; the update button lies in its group box.
const int SEPARATE_CONTROLS[] = {gui::ID_CLOSE_BUTTON, gui::ID_UPDATE_GROUP, gui::ID_STATUS_LINE,
                                 gui::ID_NOTE_LINE,    gui::ID_PROGRESS_BAR, gui::ID_RESULT_LINE,
                                 gui::ID_WEB_ADDRESS};

// The English catalog beside the programs, and the translations in lang/ there, by file name.
std::vector<std::string> ShippedCatalogs() {
  std::vector<std::string> names = {"lang.ini"};
  WIN32_FIND_DATAA found{};
  const std::string pattern = devsim_test::JoinPath(devsim_test::BinDirectory(), "lang\\*.ini");
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      names.push_back(std::string("lang\\") + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  std::sort(names.begin() + 1, names.end());
  return names;
}

std::string LanguageName(const std::string& catalog) {
  if (catalog == "lang.ini") {
    return "en";
  }
  std::string name = catalog.substr(5, catalog.find('.') - 5);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

const gui::ControlRect* FindControl(const gui::TextFitAnswer& answer, int id) {
  for (const gui::ControlRect& control : answer.controls) {
    if (control.id == id) {
      return &control;
    }
  }
  return nullptr;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "-" +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

class TextFit : public GuiScenario, public ::testing::WithParamInterface<std::string> {
 protected:
  void InstallCatalog() {
    Installation withoutCatalog;
    withoutCatalog.catalog = false;
    Install(withoutCatalog);
    ASSERT_TRUE(CopyFileA(BinFile(GetParam()).c_str(), InDirectory("lang.ini").c_str(), FALSE))
        << "cannot copy " << BinFile(GetParam());
  }
};

TEST_P(TextFit, EveryShownTextFitsItsControl) {
  InstallCatalog();
  StartSimulator();
  Launch();

  std::vector<gui::TextFitRequest> requests;
  for (const ShownText& shown : SHOWN_TEXTS) {
    gui::TextFitRequest request;
    request.controlId = shown.controlId;
    request.layout = shown.layout;
    request.text = gui::CatalogTextWide(InDirectory("lang.ini"), shown.section, shown.key);
    EXPECT_FALSE(request.text.empty()) << shown.section << "/" << shown.key << " is missing";
    requests.push_back(request);
  }
  gui::TextFitAnswer answer;
  std::string error;
  ASSERT_TRUE(gui::MeasureTextFit(main, BinFile(gui::HOOK_LIBRARY_FILE), ProgramDirectory(),
                                  requests, answer, error))
      << error;

  for (std::size_t i = 0; i < answer.fits.size(); ++i) {
    const gui::TextFit& fit = answer.fits[i];
    const ShownText& shown = SHOWN_TEXTS[i];
    EXPECT_TRUE(fit.Fits()) << GetParam() << " " << shown.section << "/" << shown.key << " in "
                            << gui::LayoutName(fit.layout) << " " << fit.controlId << ": text "
                            << fit.text.cx << "x" << fit.text.cy << ", room " << fit.room.cx << "x"
                            << fit.room.cy << " (font " << fit.face << ") \""
                            << gui::Utf8FromWide(requests[i].text) << "\"";
    EXPECT_EQ(0, fit.missingGlyphs)
        << GetParam() << " " << shown.section << "/" << shown.key << ": characters that "
        << fit.face << " and its linked fonts cannot draw";
  }

  // The controls' own rectangles keep their texts apart: inside the window, none over another.
  const RECT client{0, 0, answer.client.cx, answer.client.cy};
  for (int id : SEPARATE_CONTROLS) {
    const gui::ControlRect* control = FindControl(answer, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    EXPECT_TRUE(Inside(control->rect, client)) << id << " at " << Describe(control->rect);
    for (int other : SEPARATE_CONTROLS) {
      const gui::ControlRect* next = FindControl(answer, other);
      if (other > id && next != nullptr) {
        EXPECT_FALSE(Overlap(control->rect, next->rect))
            << id << " at " << Describe(control->rect) << " and " << other << " at "
            << Describe(next->rect);
      }
    }
  }
  const gui::ControlRect* button = FindControl(answer, gui::ID_UPDATE_BUTTON);
  const gui::ControlRect* group = FindControl(answer, gui::ID_UPDATE_GROUP);
  ASSERT_TRUE(button != nullptr && group != nullptr);
  EXPECT_TRUE(Inside(button->rect, group->rect));
}

// The window shows the very texts that were measured, in the catalog's language, and leaves a
// picture of itself after an update: caption, buttons, status, note and result all filled.
TEST_P(TextFit, TheWindowShowsTheCatalogsTexts) {
  InstallCatalog();
  StartSimulator();
  Launch();
  const std::string catalog = InDirectory("lang.ini");
  auto expected = [&](const char* section, const char* key) {
    return gui::CatalogTextWide(catalog, section, key);
  };
  auto shows = [&](HWND window, const std::wstring& text) {
    return gui::WaitUntil([&] { return gui::WideText(window) == text; }, WINDOW_TIMEOUT_MS);
  };
  EXPECT_TRUE(shows(main, expected(SECTION_TITLE, KEY_WINDOW_CAPTION)));
  EXPECT_TRUE(shows(ItemWindow(gui::ID_CLOSE_BUTTON), expected(SECTION_CONTROL, KEY_CLOSE_BUTTON)));
  EXPECT_TRUE(
      shows(ItemWindow(gui::ID_UPDATE_BUTTON), expected(SECTION_CONTROL, KEY_UPDATE_BUTTON)));
  EXPECT_TRUE(
      shows(ItemWindow(gui::ID_STATUS_LINE), expected(SECTION_MESSAGE, KEY_DEVICE_PRESENT)));

  StartUpdate(PutFile("update.osv", gui::MakeUpdateFile({})));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(
      shows(ItemWindow(gui::ID_RESULT_LINE), expected(SECTION_MESSAGE, KEY_TRANSFER_COMPLETE)))
      << "the result line shows \""
      << gui::Utf8FromWide(gui::WideText(ItemWindow(gui::ID_RESULT_LINE))) << "\"\n"
      << Windows();
  EXPECT_EQ(gui::WideText(ItemWindow(gui::ID_NOTE_LINE)),
            expected(SECTION_MESSAGE, KEY_NOTE_EFLASH));
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON)); },
                             WINDOW_TIMEOUT_MS));
  SaveShot("after-update");
}

INSTANTIATE_TEST_SUITE_P(Lang, TextFit, ::testing::ValuesIn(ShippedCatalogs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return LanguageName(info.param);
                         });

}  // namespace
}  // namespace gui_test
