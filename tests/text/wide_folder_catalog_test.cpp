// An ANSI catalog in a folder whose name the ANSI code page cannot hold, as the Windows build
// reads it: by the profile service under the folder's short name where the volume keeps one,
// by our reader where it keeps none, with the same answers either way.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "platform/utf16_text.h"
#include "text/catalog.h"
#include "text/profile_lookup.h"
#include "text/profile_reader.h"

namespace {

using catalog_test::FixturePath;
using catalog_test::ReadBytes;

// "Осване 오스반": Cyrillic and Hangul, outside any Western code page.
const wchar_t* const FOLDER_NAME = L"\u041E\u0441\u0432\u0430\u043D\u0435 \uC624\uC2A4\uBC18";
const wchar_t CYRILLIC_LETTER = L'\u0436';

std::string Utf8(const std::wstring& wide) {
  std::string utf8;
  EXPECT_TRUE(Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), &utf8));
  return utf8;
}

bool LostInTheAnsiCodePage(const std::wstring& text) {
  BOOL usedDefault = FALSE;
  std::vector<char> ansi(text.size() * 2 + 1);
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, ansi.data(),
                      static_cast<int>(ansi.size()), nullptr, &usedDefault);
  return usedDefault != FALSE;
}

// The lookups a volume may answer with: Windows with short names off gives the long path
// back; a lookup may also fail outright.
bool ShortNamesOff(const std::u16string& path, std::u16string* shortPath) {
  *shortPath = path;
  return true;
}
bool NoShortName(const std::u16string&, std::u16string*) {
  return false;
}

struct LookupCase {
  const char* name;
  ShortPathLookup lookup;
};
const LookupCase LOOKUPS[] = {
    {"the system's", nullptr},
    {"short names off", ShortNamesOff},
    {"no short name", NoShortName},
};

struct Question {
  const char* section;
  const char* key;
};

// Quotes, blanks, case, the 259 cut, code-page names, and misses.
const Question QUESTIONS[] = {
    {"quotes", "double"},
    {"quotes", "single"},
    {"quotes", "mismatched"},
    {"quotes", "lone"},
    {"quotes", "empty"},
    {"quotes", "innerstart"},
    {"QUOTES", "spacedquote"},
    {"quotes", "openonly"},
    {"quotes", "closeonly"},
    {"quotes", "quote300"},
    {"quotes", "quote262"},
    {"quotes", "quote261"},
    {"quotes", "quote260"},
    {"message", "1020"},
    {"message", "1021"},
    {"message", "1022"},
    {"message", "1023"},
    {" message ", "1020"},
    {"MESSAGE", "1020"},
    {"message", "KEYMIXED"},
    {"title", "100"},
    {" title ", "100"},
    {"control", "1001"},
    {"spaced tab", "1002"},
    {"", "1020"},
    {"message", "v259"},
    {"message", "v260"},
    {"message", "v300"},
    {"\xc9t\xe9", "1020"},
    {"\xe9T\xc9", "1020"},
    {"ma\xefs", "1021"},
    {"missing", "1020"},
    {"message", "9999"},
};

class WideFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LostInTheAnsiCodePage(FOLDER_NAME))
        << "the code page " << GetACP() << " holds the folder's name";
    folder = scratch.Path().wstring() + L"\\" + FOLDER_NAME;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << "error " << GetLastError();
  }

  catalog_test::ScratchDirectory scratch{"osvane_wide_folder_catalog"};
  std::wstring folder;
};

TEST_F(WideFolder, AnAnsiCatalogAnswersAsTheServiceDoesWhateverTheShortName) {
  std::size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath(""))) {
    const std::string bytes = ReadBytes(entry.path());
    if (entry.path().extension() != ".ini" || HasUnicodeMark(bytes.data(), bytes.size())) {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    // A name of its own for every copy: the service keeps a file it read while its time
    // stays the same, and a copy keeps its fixture's time.
    const std::wstring stem = entry.path().stem().wstring();
    const std::wstring own = folder + L"\\" + stem;
    ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
    const std::wstring catalog = own + L"\\lang.ini";
    const std::filesystem::path reference = scratch.Path() / (stem + L".ini");
    ASSERT_TRUE(CopyFileW(entry.path().wstring().c_str(), catalog.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(entry.path().wstring().c_str(), reference.wstring().c_str(), FALSE));
    for (const Question& q : QUESTIONS) {
      char theirs[catalog_test::ANSI_SERVICE_SIZE];
      GetPrivateProfileStringA(q.section, q.key, "", theirs, sizeof theirs,
                               reference.string().c_str());
      found += theirs[0] != '\0' ? 1 : 0;
      for (const LookupCase& l : LOOKUPS) {
        char ours[CATALOG_BUFFER_SIZE];
        EXPECT_EQ(TextEncoding::Ansi,
                  ReadProfileStringWith(l.lookup, Utf8(catalog).c_str(), q.section, q.key, ours,
                                        sizeof ours, CATALOG_TEXT_CHARACTERS));
        EXPECT_STREQ(theirs, ours) << "[" << q.section << "] " << q.key << ", " << l.name;
      }
    }
  }
  EXPECT_GE(found, 25u) << "the questions miss the fixtures";
}

TEST_F(WideFolder, AUnicodeCatalogIsReadWhateverTheShortName) {
  const std::wstring catalog = folder + L"\\lang.ini";
  ASSERT_TRUE(
      CopyFileW(FixturePath("korean_utf8_bom.ini").wstring().c_str(), catalog.c_str(), FALSE));
  for (const LookupCase& l : LOOKUPS) {
    char out[CATALOG_BUFFER_SIZE];
    EXPECT_EQ(TextEncoding::Utf8,
              ReadProfileStringWith(l.lookup, Utf8(catalog).c_str(), "title", "100", out,
                                    sizeof out, CATALOG_TEXT_CHARACTERS));
    EXPECT_STREQ(u8"Osvane 펌웨어 업데이트", out) << l.name;
  }
}

// 259 characters as Windows counts them, though their UTF-8 form is far longer; one more
// and the catalog is not looked for, though it is there.
TEST_F(WideFolder, ThePathLimitCountsUtf16Units) {
  struct LimitCase {
    std::size_t catalogPathUnits;
    const char* expected;
  };
  const LimitCase cases[] = {{259, "found"}, {260, ""}};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.catalogPathUnits);
    const std::size_t fixedUnits = folder.size() + 1 + std::strlen(CATALOG_FILE_NAME);
    ASSERT_LT(fixedUnits, c.catalogPathUnits);
    // Names of at most 100 letters: two bytes each on a Linux file system, whose names hold
    // 255 bytes.
    std::wstring deep = folder;
    for (std::size_t units = fixedUnits; units < c.catalogPathUnits;) {
      const std::size_t remaining = c.catalogPathUnits - units;
      std::size_t letters = std::min<std::size_t>(remaining - 1, 100);
      letters -= remaining - 1 - letters == 1 ? 1 : 0;  // no name of no letters after it
      deep += L"\\" + std::wstring(letters, CYRILLIC_LETTER);
      units += letters + 1;
      ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr) ||
                  GetLastError() == ERROR_ALREADY_EXISTS)
          << "error " << GetLastError() << " for " << Utf8(deep);
    }
    const std::wstring catalog = deep + L"\\lang.ini";
    ASSERT_EQ(c.catalogPathUnits, catalog.size());
    HANDLE file = CreateFileW((L"\\\\?\\" + catalog).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const char text[] = "[message]\r\n1025=found\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    TextCatalog lookup;
    EXPECT_STREQ(c.expected,
                 lookup.LookUpBeside(Utf8(deep + L"\\x.exe").c_str(), "message", "1025").text);
  }
}

}  // namespace
