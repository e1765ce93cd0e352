// The catalogs in lang/: the English one and every translation carry the same sections and
// keys in the same order, in an encoding the program reads, with texts it returns whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/profile_reader.h"

namespace {

const std::string UTF8_MARK = "\xEF\xBB\xBF";
const char* const ENGLISH_FILE = "lang.ini";

struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

struct ParsedCatalog {
  std::vector<std::string> comments;  // the comment lines before the first section
  std::vector<Entry> entries;
  std::vector<std::string> faults;  // lines that are neither blank, comment, section nor entry
};

// The file as its maintainer reads it: a line is blank, a comment, a section or key=value.
ParsedCatalog Parse(const std::string& bytes) {
  ParsedCatalog parsed;
  std::string text = bytes.rfind(UTF8_MARK, 0) == 0 ? bytes.substr(UTF8_MARK.size()) : bytes;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty()) {
      continue;
    }
    if (line[0] == ';') {
      if (section.empty()) {
        parsed.comments.push_back(line);
      }
      continue;
    }
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (section.empty() || equals == std::string::npos || equals == 0) {
      parsed.faults.push_back(line);
      continue;
    }
    parsed.entries.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
  }
  return parsed;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if ((lead >> 5) == 0x6) {
      length = 2;
    } else if ((lead >> 4) == 0xE) {
      length = 3;
    } else if ((lead >> 3) == 0x1E) {
      length = 4;
    }
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

std::filesystem::path LangDirectory() {
  return std::filesystem::path(OSVANE_LANG_DIR);
}

// The catalog files in lang/, by name; with or without the English one.
std::vector<std::string> Catalogs(bool withEnglish) {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(LangDirectory())) {
    const std::string name = file.path().filename().string();
    if (file.path().extension() == ".ini" && (withEnglish || name != ENGLISH_FILE)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.find('.'));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

TEST(ShippedCatalogs, TheLanguagesAreThere) {
  const std::vector<std::string> names = Catalogs(false);
  const std::set<std::string> found(names.begin(), names.end());
  for (const char* expected : {"ko.ini", "ja.ini", "zh-Hans.ini", "de.ini", "fr.ini"}) {
    EXPECT_EQ(1u, found.count(expected)) << expected;
  }
}

// Plain ASCII reads the same in every ANSI code page, so the English catalog works with any
// build and any system.
TEST(ShippedCatalogs, EnglishIsPlainAscii) {
  const std::string bytes = catalog_test::ReadBytes(LangDirectory() / ENGLISH_FILE);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(0u, bytes.rfind(UTF8_MARK, 0));
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && (c >= ' ' || c == '\n' || c == '\r');
  }));
}

std::string MessageText(const ParsedCatalog& catalog, const char* key) {
  for (const Entry& entry : catalog.entries) {
    if (entry.section == "message" && entry.key == key) {
      return entry.value;
    }
  }
  return std::string();
}

// The package never holds the device library: "1031" says to copy it from the receiver
// maker's software to where the program looks for it, and the text of a cut-short update
// ("1032") tells what to do next. Each language in its own words.
TEST(ShippedCatalogs, TheLibraryAndCutShortTextsSayWhatToDoNext) {
  const struct {
    const char* file;
    const char* whereTheLibraryGoes;
    const char* replug;
    const char* beforeUse;
  } rows[] = {
      {"lang.ini", "beside Osvane", "replug the receiver", "before using it"},
      {"de.ini", "in Osvanes Ordner", "neu anstecken", "vor Gebrauch"},
      {"fr.ini", "dans le dossier d'Osvane", "rebranchez", "avant usage"},
      {"ko.ini", "\ud504\ub85c\uadf8\ub7a8\uacfc \uac19\uc740 \ud3f4\ub354",
       "\ub2e4\uc2dc \uc5f0\uacb0", "\uc0ac\uc6a9 \uc804\uc5d0"},
      {"ja.ini", "Osvane \u306e\u6a2a", "\u5dee\u3057\u76f4", "\u4f7f\u3046\u524d\u306b"},
      {"zh-Hans.ini", "\u4e0e\u672c\u7a0b\u5e8f\u76f8\u540c\u7684\u6587\u4ef6\u5939",
       "\u91cd\u65b0\u63d2\u62d4", "\u4f7f\u7528\u524d"},
  };
  EXPECT_EQ(Catalogs(true).size(), sizeof rows / sizeof rows[0]) << "a catalog without its row";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const ParsedCatalog catalog = Parse(catalog_test::ReadBytes(LangDirectory() / row.file));
    const std::string library = MessageText(catalog, "1031");
    EXPECT_NE(std::string::npos, library.find("NorvekUSB.dll")) << library;
    EXPECT_NE(std::string::npos, library.find(row.whereTheLibraryGoes)) << library;
    const std::string cutShort = MessageText(catalog, "1032");
    EXPECT_NE(std::string::npos, cutShort.find(row.replug)) << cutShort;
    EXPECT_NE(std::string::npos, cutShort.find(row.beforeUse)) << cutShort;
  }
}

// The command line's 1031 names what it looked for and where: a translation keeps every value,
// in the "console" section.
TEST(ShippedCatalogs, TheCommandLinesLibraryTextNamesTheFileAndTheFolder) {
  for (const std::string& file : Catalogs(true)) {
    SCOPED_TRACE(file);
    const ParsedCatalog catalog = Parse(catalog_test::ReadBytes(LangDirectory() / file));
    std::string text;
    for (const Entry& entry : catalog.entries) {
      if (entry.section == "console" && entry.key == "1113") {
        text = entry.value;
      }
    }
    for (const char* value : {"{library}", "{folder}", "{program}"}) {
      EXPECT_NE(std::string::npos, text.find(value)) << value << " in " << text;
    }
    EXPECT_EQ(std::string::npos, text.find("NorvekUSB")) << text;
  }
}

// Letter case of ASCII only: a word may start a sentence, and other scripts have no case.
std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::tolower(c) : c); });
  return text;
}

// One word per language for each thing the user meets in several texts: wherever the English
// text names it, the translation names it with its one word, and never with another.
TEST(ShippedCatalogs, EachLanguageHasOneWordForEachThing) {
  struct Term {
    const char* english;
    const char* word;
    std::vector<const char*> others;
  };
  const struct {
    const char* file;
    std::vector<Term> terms;
  } languages[] = {
      {"de.ini",
       {{"receiver", "Empf\u00e4nger", {"Ger\u00e4t", "Receiver"}},
        {"update file", "Update-Datei", {"Aktualisierungsdatei", "Updatedatei"}},
        {"firmware", "Firmware", {"Abbild"}}}},
      {"fr.ini",
       {{"receiver", "r\u00e9cepteur", {"appareil", "p\u00e9riph\u00e9rique"}},
        {"update file", "fichier de mise \u00e0 jour", {"fichier d'update"}},
        {"firmware", "micrologiciel", {"firmware"}}}},
      {"ko.ini",
       {{"receiver", "\uc218\uc2e0\uae30", {"\uc7a5\uce58", "\uae30\uae30"}},
        {"update file", "\uc5c5\ub370\uc774\ud2b8 \ud30c\uc77c", {"\uac31\uc2e0 \ud30c\uc77c"}},
        {"firmware", "\ud38c\uc6e8\uc5b4", {"\ud3b8\uc6e8\uc5b4"}}}},
      {"ja.ini",
       {{"receiver", "\u53d7\u4fe1\u6a5f", {"\u30c7\u30d0\u30a4\u30b9", "\u53d7\u4fe1\u5668"}},
        {"update file",
         "\u66f4\u65b0\u30d5\u30a1\u30a4\u30eb",
         {"\u30a2\u30c3\u30d7\u30c7\u30fc\u30c8\u30d5\u30a1\u30a4\u30eb"}},
        {"firmware",
         "\u30d5\u30a1\u30fc\u30e0\u30a6\u30a7\u30a2",
         {"\u30d5\u30a1\u30fc\u30e0\u30a6\u30a8\u30a2"}}}},
      {"zh-Hans.ini",
       {{"receiver", "\u63a5\u6536\u5668", {"\u8bbe\u5907", "\u63a5\u6536\u673a"}},
        {"update file", "\u66f4\u65b0\u6587\u4ef6", {"\u5347\u7ea7\u6587\u4ef6"}},
        {"firmware", "\u56fa\u4ef6", {"\u6620\u50cf", "\u97e7\u4ef6"}}}},
  };
  EXPECT_EQ(Catalogs(false).size(), sizeof languages / sizeof languages[0])
      << "a translation without its row";
  const ParsedCatalog english = Parse(catalog_test::ReadBytes(LangDirectory() / ENGLISH_FILE));
  for (const auto& language : languages) {
    const ParsedCatalog translation =
        Parse(catalog_test::ReadBytes(LangDirectory() / language.file));
    ASSERT_EQ(english.entries.size(), translation.entries.size()) << language.file;
    for (std::size_t i = 0; i < english.entries.size(); ++i) {
      const std::string lower = AsciiLower(english.entries[i].value);
      const std::string text = AsciiLower(translation.entries[i].value);
      SCOPED_TRACE(std::string(language.file) + " " + translation.entries[i].key + ": " + text);
      for (const Term& term : language.terms) {
        if (lower.find(term.english) != std::string::npos) {
          EXPECT_NE(std::string::npos, text.find(AsciiLower(term.word))) << "no " << term.word;
        }
        for (const char* other : term.others) {
          EXPECT_EQ(std::string::npos, text.find(AsciiLower(other)))
              << other << " for " << term.english;
        }
      }
    }
  }
}

// French sets a narrow no-break space (U+202F) before the high marks ":", ";", "?" and "!",
// so that a wrapped line never starts with one; a plain space there would allow it.
TEST(ShippedCatalogs, FrenchKeepsANarrowSpaceBeforeHighPunctuation) {
  const std::string narrow = "\u202f";
  const ParsedCatalog french = Parse(catalog_test::ReadBytes(LangDirectory() / "fr.ini"));
  ASSERT_FALSE(french.entries.empty());
  int marks = 0;
  for (const Entry& entry : french.entries) {
    const std::string& text = entry.value;
    for (std::size_t at = text.find_first_of(":;?!"); at != std::string::npos;
         at = text.find_first_of(":;?!", at + 1)) {
      ++marks;
      EXPECT_TRUE(at >= narrow.size() &&
                  text.compare(at - narrow.size(), narrow.size(), narrow) == 0)
          << entry.key << ": no narrow no-break space before '" << text[at] << "' in " << text;
    }
  }
  EXPECT_GT(marks, 0) << "the French texts have no high punctuation to judge";
}

class ShippedCatalog : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedCatalog, HasTheEnglishKeysInTheirOrder) {
  const ParsedCatalog english = Parse(catalog_test::ReadBytes(LangDirectory() / ENGLISH_FILE));
  const ParsedCatalog translation = Parse(catalog_test::ReadBytes(LangDirectory() / GetParam()));
  ASSERT_FALSE(english.entries.empty());
  EXPECT_TRUE(translation.faults.empty())
      << "first line that is no entry: " << translation.faults.front();
  std::vector<std::string> englishKeys;
  std::vector<std::string> translatedKeys;
  for (const Entry& entry : english.entries) {
    englishKeys.push_back(entry.section + "/" + entry.key);
  }
  for (const Entry& entry : translation.entries) {
    translatedKeys.push_back(entry.section + "/" + entry.key);
  }
  EXPECT_EQ(englishKeys, translatedKeys);
}

TEST_P(ShippedCatalog, IsUtf8WithAMarkAndSaysSoAtTheTop) {
  const std::string bytes = catalog_test::ReadBytes(LangDirectory() / GetParam());
  ASSERT_EQ(0u, bytes.rfind(UTF8_MARK, 0)) << "no UTF-8 byte-order mark";
  EXPECT_TRUE(IsUtf8(bytes.substr(UTF8_MARK.size())));
  const ParsedCatalog parsed = Parse(bytes);
  ASSERT_FALSE(parsed.comments.empty()) << "no comment line at the top";
  EXPECT_NE(std::string::npos, parsed.comments.front().find("UTF-8")) << parsed.comments.front();
  EXPECT_NE(std::string::npos, parsed.comments.front().find(", in ")) << "names no language";
}

std::size_t CodePoints(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Every text comes back from the program's reader as it stands in the file: not cut at the
// limit, not trimmed, not unquoted; none has an ampersand, which a control would take for
// the mark of a shortcut key.
class AnyCatalog : public ::testing::TestWithParam<std::string> {};

TEST_P(AnyCatalog, EveryTextIsReadWhole) {
  const std::string bytes = catalog_test::ReadBytes(LangDirectory() / GetParam());
  const bool unicode = HasUnicodeMark(bytes.data(), bytes.size());
  for (const Entry& entry : Parse(bytes).entries) {
    SCOPED_TRACE(entry.section + "/" + entry.key);
    EXPECT_FALSE(entry.value.empty());
    EXPECT_LE(CodePoints(entry.value), CATALOG_TEXT_CHARACTERS);
    EXPECT_EQ(std::string::npos, entry.value.find('&'));
    char read[CATALOG_BUFFER_SIZE * 2];
    if (unicode) {
      ReadUnicodeProfileEntry(bytes.data(), bytes.size(), entry.section.c_str(), entry.key.c_str(),
                              read, sizeof read, CATALOG_TEXT_CHARACTERS);
    } else {
      ReadProfileEntry(bytes.data(), bytes.size(), entry.section.c_str(), entry.key.c_str(), read,
                       sizeof read);
    }
    EXPECT_EQ(entry.value, read);
  }
}

INSTANTIATE_TEST_SUITE_P(Lang, ShippedCatalog, ::testing::ValuesIn(Catalogs(false)), TestName);
INSTANTIATE_TEST_SUITE_P(Lang, AnyCatalog, ::testing::ValuesIn(Catalogs(true)), TestName);

}  // namespace
