// Holds our reader against the Windows profile-string service itself: every fixture, and a
// few files made here, asked the same questions through both, must give the same answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/code_points.h"
#include "text/profile_reader.h"

namespace {

using catalog_test::FixturePath;
using catalog_test::ReadBytes;

// clang-format off
const char* const SECTIONS[] = {
    "", "message", "MESSAGE", "MeSsAgE", " message ", "\tmessage\t", "[message]", "title",
    " title ", "Title", "control", "quotes", "QUOTES", "missing", "a]b", "a", "a]b]", "unclosed",
    "[unclosed", "x", "x]trailing words", "with=equals", "]", "ti", "\xc9t\xe9", "\xe9t\xe9",
    "\xc9T\xc9", "ma\xefs", "MA\xcfS", "\x1amessage", "message\x1a", "\vmessage\f", "spaced tab",
    " spaced tab ", "SPACED TAB",
};
// clang-format on

// clang-format off
const char* const KEYS[] = {
    "", "1020", "1021", "1022", "1023", "100", "101", "1001", "10", " 1020 ", "1020\t", ";1020",
    "; 1021", "#1022", "second", "b", "k", "K", "double", "DOUBLE", "single", "mismatched",
    "lone", "lonesingle", "empty", "inner", "innerstart", "spacedquote", "openonly", "closeonly",
    "quote300", "quote262", "quote261", "quote260", "v259", "v260", "v300", "keymixed",
    "KEYMIXED", "[unclosed", "[unclosed=3", "x[y]", "missing", "=orphan", "orphan", " ",
    "1020\x1a", "\x1a" "1020",  // split so the escape ends at 1a
};
// clang-format on

std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char code[8];
      snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    }
  }
  return shown;
}

// Asks both readers every question about one file; reports each differing answer.
// One question, and the sizes of the buffer to ask it with.
struct Question {
  const char* section;
  const char* key;
};

std::vector<Question> AllQuestions() {
  std::vector<Question> questions;
  for (const char* section : SECTIONS) {
    for (const char* key : KEYS) {
      questions.push_back({section, key});
    }
  }
  return questions;
}

void CompareOnFile(const std::filesystem::path& file, const std::vector<Question>& questions,
                   const std::vector<std::size_t>& sizes) {
  const std::string bytes = ReadBytes(file);
  char fullPath[MAX_PATH];
  ASSERT_NE(0u, GetFullPathNameA(file.string().c_str(), MAX_PATH, fullPath, nullptr));
  for (const auto& [section, key] : questions) {
    {
      for (std::size_t size : sizes) {
        std::vector<char> ours(size + 1, '\x7f');
        std::vector<char> theirs(size + 1, '\x7f');
        const std::size_t ourLength =
            ReadProfileEntry(bytes.data(), bytes.size(), section, key, ours.data(), size);
        const DWORD theirLength = GetPrivateProfileStringA(section, key, "", theirs.data(),
                                                           static_cast<DWORD>(size), fullPath);
        const std::string ourText(ours.data());
        const std::string theirText(theirs.data());
        EXPECT_EQ(theirText, ourText)
            << file.filename().string() << " [" << Printable(section) << "] " << Printable(key)
            << " size " << size << "\n  windows: " << Printable(theirText)
            << "\n  ours:    " << Printable(ourText);
        EXPECT_EQ(theirLength, ourLength) << file.filename().string() << " [" << Printable(section)
                                          << "] " << Printable(key) << " size " << size;
        EXPECT_EQ('\x7f', ours[size]) << "wrote past the buffer";
      }
    }
  }
}

std::wstring Wide(UINT codePage, const std::string& text) {
  if (text.empty()) {
    return L"";
  }
  const int units =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
  return wide;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

std::vector<Question> AsciiQuestions() {
  std::vector<Question> questions = AllQuestions();
  questions.erase(
      std::remove_if(questions.begin(), questions.end(),
                     [](const Question& q) { return !IsAscii(q.section) || !IsAscii(q.key); }),
      questions.end());
  return questions;
}

// The Unicode reader against the service's wide form, which reads a file with a UTF-8 or a
// UTF-16 mark as Unicode too. `sizes` count characters, as the wide service counts them; the
// files hold no character beyond U+FFFF, where the two would count differently.
void CompareUnicodeOnFile(const std::filesystem::path& file, const std::vector<Question>& questions,
                          const std::vector<std::size_t>& sizes) {
  const std::string bytes = ReadBytes(file);
  const std::wstring fullPath = std::filesystem::absolute(file).wstring();
  for (const auto& [section, key] : questions) {
    for (std::size_t size : sizes) {
      const std::size_t outSize = (size - 1) * UTF8_MAX_BYTES + 1;
      std::vector<char> ours(outSize + 1, '\x7f');
      const std::size_t ourLength = ReadUnicodeProfileEntry(bytes.data(), bytes.size(), section,
                                                            key, ours.data(), outSize, size - 1);
      std::vector<wchar_t> theirs(size + 1, L'\x7f');
      GetPrivateProfileStringW(Wide(CP_ACP, section).c_str(), Wide(CP_ACP, key).c_str(), L"",
                               theirs.data(), static_cast<DWORD>(size), fullPath.c_str());
      const std::wstring ourText = Wide(CP_UTF8, std::string(ours.data()));
      const std::wstring theirText(theirs.data());
      EXPECT_TRUE(theirText == ourText)
          << file.filename().string() << " [" << Printable(section) << "] " << Printable(key)
          << " size " << size << "\n  windows: " << theirText.size() << " units"
          << "\n  ours:    " << ourText.size() << " units: " << Printable(ours.data());
      EXPECT_EQ(ourLength, std::strlen(ours.data()));
      EXPECT_EQ('\x7f', ours[outSize]) << "wrote past the buffer";
    }
  }
}

TEST(ProfileDifferential, EveryFixtureAnswersAsWindowsDoes) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath(""))) {
    if (entry.path().extension() == ".ini") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 15u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadBytes(file);
    if (!HasUnicodeMark(bytes.data(), bytes.size())) {
      CompareOnFile(file, AllQuestions(), {catalog_test::ANSI_SERVICE_SIZE});
      continue;
    }
    CompareUnicodeOnFile(file, AsciiQuestions(), {catalog_test::ANSI_SERVICE_SIZE});
    // Within ASCII the ANSI rules read a marked file as the ANSI service does, too.
    if (IsAscii(bytes.substr(3))) {
      CompareOnFile(file, AllQuestions(), {catalog_test::ANSI_SERVICE_SIZE});
    }
  }
}

// The quote rule depends on the buffer's length: every length around the values' own.
TEST(ProfileDifferential, EveryBufferSizeAnswersAsWindowsDoes) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 262; ++size) {
    sizes.push_back(size);
  }
  std::vector<Question> quoteQuestions;
  for (const char* key : {"double", "single", "mismatched", "lone", "empty", "innerstart",
                          "spacedquote", "quote300", "quote262", "quote261", "quote260"}) {
    quoteQuestions.push_back({"quotes", key});
  }
  CompareOnFile(FixturePath("quotes.ini"), quoteQuestions, sizes);
  CompareOnFile(FixturePath("long_values.ini"),
                {{"message", "v259"}, {"message", "v260"}, {"message", "v300"}}, sizes);

  // The same values in Unicode files, with Hangul in place of every 'x': the rule counts
  // characters there.
  catalog_test::ScratchDirectory scratch("osvane_profile_differential_unicode");
  std::string quotes;
  for (char c : ReadBytes(FixturePath("quotes.ini"))) {
    quotes += c == 'x' ? std::string(u8"\uD55C") : std::string(1, c);
  }
  const std::wstring wideQuotes = Wide(CP_UTF8, quotes);
  std::string utf16 = "\xff\xfe";
  for (wchar_t unit : wideQuotes) {
    utf16 += static_cast<char>(unit & 0xff);
    utf16 += static_cast<char>(unit >> 8);
  }
  const std::pair<const char*, std::string> made[] = {
      {"quotes_utf8.ini", "\xef\xbb\xbf" + quotes},
      {"quotes_utf16.ini", utf16},
  };
  for (const auto& [name, bytes] : made) {
    SCOPED_TRACE(name);
    catalog_test::WriteBytes(scratch.Path() / name, bytes);
    CompareUnicodeOnFile(scratch.Path() / name, quoteQuestions, sizes);
  }
}

TEST(ProfileDifferential, ShippedCatalogAnswersAsWindowsDoes) {
  CompareOnFile(OSVANE_LANG_INI, AllQuestions(), {catalog_test::ANSI_SERVICE_SIZE, 2});
}

const std::vector<Question> MADE_FILE_QUESTIONS = {
    {"message", "1020"}, {"MESSAGE", "1021"}, {"", "1020"},     {"m", "k"},
    {"s1999", "1020"},   {"s0", "1020"},      {"message", "k"}, {"missing", "1020"},
};

// Files too large or too odd to keep as fixtures.
TEST(ProfileDifferential, MadeFilesAnswerAsWindowsDoes) {
  catalog_test::ScratchDirectory scratch("osvane_profile_differential");
  const std::pair<const char*, std::string> made[] = {
      {"huge_line.ini", "[message]\n1020=" + std::string(100000, 'h') + "\n1021=after\n"},
      {"huge_key.ini", "[message]\n" + std::string(70000, 'k') + "=v\n1020=after\n"},
      {"only_header.ini", "[message]"},
      {"only_blanks.ini", " \t\r\n\r\n  "},
      {"lone_bom.ini", "\xef\xbb\xbf"},
      {"lone_utf16_mark.ini", "\xff\xfe"},
      {"tiny_utf16.ini", std::string("\xff\xfe[\0m\0]\0\n\0k\0=\0v\0", 16)},
      {"many_sections.ini",
       [] {
         std::string text;
         for (int i = 0; i < 2000; ++i) {
           text += "[s" + std::to_string(i) + "]\n1020=" + std::to_string(i) + "\n";
         }
         return text + "[message]\n1020=at the end\n";
       }()},
  };
  for (const auto& [name, bytes] : made) {
    SCOPED_TRACE(name);
    catalog_test::WriteBytes(scratch.Path() / name, bytes);
    CompareOnFile(scratch.Path() / name, MADE_FILE_QUESTIONS, {catalog_test::ANSI_SERVICE_SIZE, 2});
  }
}

}  // namespace
