// The reader of Unicode catalogs: the same rules as for ANSI text, over characters. Every case
// is asked of the same file as UTF-8 with a mark and as UTF-16 little-endian.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/code_points.h"
#include "text/profile_lookup.h"
#include "text/profile_reader.h"

namespace {

using catalog_test::FixturePath;
using catalog_test::ReadBytes;

const std::string UTF8_MARK = "\xef\xbb\xbf";
const std::string UTF16LE_MARK = "\xff\xfe";

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

void AppendUtf16Le(char32_t unit, std::string* bytes) {
  *bytes += static_cast<char>(unit & 0xff);
  *bytes += static_cast<char>(unit >> 8 & 0xff);
}

// UTF-16 code units, paired or not, as little-endian bytes.
std::string Units(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    AppendUtf16Le(unit, &bytes);
  }
  return bytes;
}

// The UTF-8 text `utf8` (well-formed) as a UTF-16LE file with its mark.
std::string Utf16LeFile(const std::string& utf8) {
  std::string bytes = UTF16LE_MARK;
  for (char32_t point : DecodeUtf8(utf8.data(), utf8.size())) {
    if (point >= 0x10000) {
      AppendUtf16Le(0xD800 + ((point - 0x10000) >> 10), &bytes);
      AppendUtf16Le(0xDC00 + ((point - 0x10000) & 0x3FF), &bytes);
    } else {
      AppendUtf16Le(point, &bytes);
    }
  }
  return bytes;
}

std::string Read(const std::string& file, const char* section, const char* key,
                 std::size_t maxCharacters = CATALOG_TEXT_CHARACTERS) {
  char out[CATALOG_BUFFER_SIZE];
  const std::size_t length = ReadUnicodeProfileEntry(file.data(), file.size(), section, key, out,
                                                     sizeof out, maxCharacters);
  EXPECT_EQ(length, std::strlen(out));
  return std::string(out, length);
}

const std::string HAN = u8"\uD55C";        // 한, three bytes in UTF-8, one UTF-16 unit
const std::string SMILE = u8"\U0001F600";  // four bytes, a surrogate pair in UTF-16
const std::string X258(258, 'x');

const std::string CATALOG =
    u8"; 설명\r\n"
    "[ TITLE ]\r\n"
    "100 = Osvane 펌웨어 업데이트  \r\n"
    "[Control]\n"
    "1001\t=\t\"닫기\"\n"
    "1002='\t펌웨어 업데이트...\t'\n"
    "[message]\r"
    "1020=\r"
    "1021 = \"mismatched'\n"
    "KeyMixed = 대소문자\n"
    "han300=" +
    Repeat(HAN, 300) + "\n" + "smile259=" + X258 + SMILE + "\n" + "smile260=" + X258 + "x" + SMILE +
    "\n" + "quoted259=\"" + X258 + SMILE + "\"\n" + "\x1a" + "blankz = z \x1a\n" + "nul=before" +
    std::string(1, '\0') + "after\n" + "[message]\n1022=second section\n";

struct UnicodeCase {
  const char* section;
  const char* key;
  std::string expected;
};

const UnicodeCase CASES[] = {
    // Blanks around names and values, and inside the brackets.
    {"title", "100", u8"Osvane 펌웨어 업데이트"},
    {" title\t", " 100 ", u8"Osvane 펌웨어 업데이트"},
    {"message", "blankz", "z"},  // ^Z is a blank too
    // Quotes: one enclosing pair of the same kind goes, and the blanks inside it stay.
    {"control", "1001", u8"닫기"},
    {"control", "1002", u8"\t펌웨어 업데이트...\t"},
    {"message", "1021", "\"mismatched'"},
    // Letter case of section and key names.
    {"CONTROL", "1001", u8"닫기"},
    {"Message", "keymixed", u8"대소문자"},
    // Empty and missing entries; only the first section of a name counts.
    {"message", "1020", ""},
    {"message", "1022", ""},
    {"message", "missing", ""},
    {"missing", "100", ""},
    // A NUL ends the value.
    {"message", "nul", "before"},
    // 259 characters, however many bytes or units each takes.
    {"message", "han300", Repeat(HAN, 259)},
    {"message", "smile259", X258 + SMILE},  // the pair as the 259th character: whole
    {"message", "smile260", X258 + "x"},    // as the 260th: none of it
    // Quoted at 260 characters after the opening quote: the service's rule costs the last.
    {"message", "quoted259", X258},
};

TEST(UnicodeProfileReader, FollowsEachRuleInBothEncodings) {
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", UTF8_MARK + CATALOG},
      {"UTF-16LE", Utf16LeFile(CATALOG)},
  };
  for (const auto& [name, file] : files) {
    ASSERT_TRUE(HasUnicodeMark(file.data(), file.size())) << name;
    for (const UnicodeCase& c : CASES) {
      SCOPED_TRACE(std::string(name) + " [" + c.section + "] " + c.key);
      EXPECT_EQ(c.expected, Read(file, c.section, c.key));
    }
  }
}

TEST(UnicodeProfileReader, IllFormedPartsReadAsReplacementCharacters) {
  const std::string fffd = u8"\uFFFD";
  struct Damaged {
    const char* what;
    std::string file;
    std::string expected;
  };
  const Damaged cases[] = {
      {"stray continuation byte", UTF8_MARK + "[m]\nk=a\x80z\n", "a" + fffd + "z"},
      {"lead byte without its rest", UTF8_MARK + "[m]\nk=a\xe3\x81z\n", "a" + fffd + "z"},
      {"overlong form", UTF8_MARK + "[m]\nk=a\xc0\xafz\n", "a" + fffd + fffd + "z"},
      {"encoded surrogate", UTF8_MARK + "[m]\nk=a\xed\xa0\x80z\n", "a" + fffd + fffd + fffd + "z"},
      {"beyond U+10FFFF", UTF8_MARK + "[m]\nk=a\xf4\x90\x80\x80z\n",
       "a" + fffd + fffd + fffd + fffd + "z"},
      {"cut at the end of the file", UTF8_MARK + "[m]\nk=a\xf0\x9f\x98", "a" + fffd},
      {"invalid bytes", UTF8_MARK + "[m]\nk=\xfe\xff\n", fffd + fffd},
      {"lone high surrogate", UTF16LE_MARK + Units(u"[m]\nk=a\xD800z"), "a" + fffd + "z"},
      {"lone low surrogate", UTF16LE_MARK + Units(u"[m]\nk=\xDC00z"), fffd + "z"},
      {"high surrogate at the end", UTF16LE_MARK + Units(u"[m]\nk=a\xD800"), "a" + fffd},
      {"odd last byte", UTF16LE_MARK + Units(u"[m]\nk=a") + "b", "a"},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Read(c.file, "m", "k"));
  }
  // A damaged line does not cost the lines after it.
  EXPECT_EQ("after", Read(UTF8_MARK + "[m]\nbad=\xff\xfe\xc3\nk=after\n", "m", "k"));
}

TEST(UnicodeProfileReader, AMarkAloneHoldsNothing) {
  for (const std::string& file : {UTF8_MARK, UTF16LE_MARK, UTF16LE_MARK + "\0"}) {
    EXPECT_TRUE(HasUnicodeMark(file.data(), file.size()));
    EXPECT_EQ("", Read(file, "message", "1020"));
    EXPECT_EQ("", Read(file, "", ""));
  }
  EXPECT_FALSE(HasUnicodeMark("\xfe\xff", 2));  // UTF-16 big-endian is read as before
  EXPECT_FALSE(HasUnicodeMark("\xef\xbb", 2));
  EXPECT_FALSE(HasUnicodeMark(nullptr, 0));
}

// Whatever the buffer's bytes and characters, the answer is whole characters, terminated,
// and nothing is written past the buffer.
TEST(UnicodeProfileReader, StaysInsideEveryBuffer) {
  const std::string file = UTF8_MARK + CATALOG;
  for (const char* key : {"han300", "smile259", "quoted259", "1001"}) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t characters : {std::size_t{0}, std::size_t{1}, std::size_t{5}, size}) {
        SCOPED_TRACE(std::string(key) + " size " + std::to_string(size) + " characters " +
                     std::to_string(characters));
        std::vector<char> out(size + 8, '#');
        const std::size_t length = ReadUnicodeProfileEntry(file.data(), file.size(), "message", key,
                                                           out.data(), size, characters);
        ASSERT_LT(length, size);
        ASSERT_EQ('\0', out[length]);
        ASSERT_EQ(length, std::strlen(out.data()));
        // Well-formed: decoding gives back no replacement character.
        for (char32_t point : DecodeUtf8(out.data(), length)) {
          ASSERT_NE(REPLACEMENT_CHARACTER, point);
        }
        ASSERT_LE(DecodeUtf8(out.data(), length).size(), characters);
        for (std::size_t i = size; i < out.size(); ++i) {
          ASSERT_EQ('#', out[i]);
        }
      }
    }
  }
  char untouched = '#';
  EXPECT_EQ(0u, ReadUnicodeProfileEntry(file.data(), file.size(), "message", "1001", &untouched, 0,
                                        CATALOG_TEXT_CHARACTERS));
  EXPECT_EQ('#', untouched);
}

// The lookup on disk picks the reader by the file's mark and says which it used.
TEST(UnicodeProfileString, ReadsEachKoreanCatalogInItsEncoding) {
  struct FileCase {
    const char* fixture;
    TextEncoding encoding;
  };
  const FileCase files[] = {
      {"korean_utf8_bom.ini", TextEncoding::Utf8},
      {"korean_utf16le.ini", TextEncoding::Utf8},
      {"korean_cp949.ini", TextEncoding::Ansi},
  };
  for (const FileCase& f : files) {
    SCOPED_TRACE(f.fixture);
    char out[CATALOG_BUFFER_SIZE];
    const std::string path = FixturePath(f.fixture).string();
    EXPECT_EQ(f.encoding, ReadProfileString(path.c_str(), "message", "1025", out, sizeof out,
                                            CATALOG_TEXT_CHARACTERS));
    if (f.encoding == TextEncoding::Utf8) {
      EXPECT_STREQ(u8"GPS 수신기를 찾을 수 없습니다. USB 케이블로 연결하십시오.", out);
    } else {
      // The code page's bytes, as they stand.
      EXPECT_EQ(std::string("GPS \xbc\xf6\xbd\xc5\xb1\xe2\xb8\xa6", 12), std::string(out, 12));
    }
    ReadProfileString(path.c_str(), "title", "100", out, sizeof out, CATALOG_TEXT_CHARACTERS);
    EXPECT_STRNE("", out);
    ReadProfileString(path.c_str(), "control", "1001", out, sizeof out, CATALOG_TEXT_CHARACTERS);
    EXPECT_STRNE("", out);
    EXPECT_EQ(nullptr, std::strchr(out, '"')) << "the quotes stay";
  }
  char out[CATALOG_BUFFER_SIZE] = "left";
  EXPECT_EQ(TextEncoding::Ansi,
            ReadProfileString(FixturePath("crlf.ini").string().c_str(), "message", "1020", out,
                              sizeof out, CATALOG_TEXT_CHARACTERS));
  EXPECT_STREQ("crlf value", out);
}

// The ANSI rules keep their limit of 259 bytes, whatever room the catalog's buffer has.
TEST(UnicodeProfileString, AnAnsiCatalogKeepsItsLimitInBytes) {
  catalog_test::ScratchDirectory scratch("osvane_unicode_profile_limit");
  const auto ansi = scratch.Path() / "ansi.ini";
  const auto unicode = scratch.Path() / "unicode.ini";
  catalog_test::WriteBytes(ansi, "[m]\nk=" + std::string(600, '\xb0') + "\n");
  catalog_test::WriteBytes(unicode, UTF8_MARK + "[m]\nk=" + Repeat(HAN, 600) + "\n");
  char out[CATALOG_BUFFER_SIZE];
  ReadProfileString(ansi.string().c_str(), "m", "k", out, sizeof out, CATALOG_TEXT_CHARACTERS);
  EXPECT_EQ(259u, std::strlen(out));
  ReadProfileString(unicode.string().c_str(), "m", "k", out, sizeof out, CATALOG_TEXT_CHARACTERS);
  EXPECT_EQ(Repeat(HAN, 259), out);
}

}  // namespace
