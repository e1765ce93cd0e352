// Decoding a file's UTF-8 and UTF-16 bytes into code points, and UTF-8 encoding.
#include "text/code_points.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePoints, DecodeWellFormedText) {
  const std::string utf8 = u8"a\u00e9\uD55C\U0001F600";
  EXPECT_EQ(U"a\u00e9\uD55C\U0001F600", DecodeUtf8(utf8.data(), utf8.size()));
  const std::string utf16("a\0\xe9\0\x5c\xd5\x3d\xd8\x00\xde", 10);
  EXPECT_EQ(U"a\u00e9\uD55C\U0001F600", DecodeUtf16Le(utf16.data(), utf16.size()));
  EXPECT_EQ(U"", DecodeUtf8("", 0));
  EXPECT_EQ(U"", DecodeUtf16Le("a", 1));
}

// One U+FFFD for each longest prefix that could have begun a character, as the Unicode
// standard recommends: the byte that breaks a sequence begins the next one.
TEST(CodePoints, EachIllFormedPartIsOneReplacement) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"\x80", U"\uFFFD"},
      {"\xc3", U"\uFFFD"},
      {"\xc3(", U"\uFFFD("},
      {"\xe2\x82", U"\uFFFD"},
      {"\xe2\x82(", U"\uFFFD("},
      {"\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xf0\x9f\x98", U"\uFFFD"},
      {"\xf0\x9f\x98\xe2\x82\xac", U"\uFFFD\u20ac"},
      {"\xf8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xc1\xbf", U"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, DecodeUtf8(c.bytes.data(), c.bytes.size()));
  }
  const std::string pairReversed("\x00\xde\x3d\xd8", 4);
  EXPECT_EQ(U"\uFFFD\uFFFD", DecodeUtf16Le(pairReversed.data(), pairReversed.size()));
}

TEST(CodePoints, EncodesEveryLength) {
  const char32_t points[] = {0x0, 0x7f, 0x80, 0x7ff, 0x800, 0xffff, 0x10000, 0x10ffff};
  for (char32_t point : points) {
    char bytes[UTF8_MAX_BYTES];
    const std::size_t length = EncodeUtf8(point, bytes);
    EXPECT_EQ(std::u32string(1, point), DecodeUtf8(bytes, length)) << std::hex << point;
  }
  char bytes[UTF8_MAX_BYTES];
  for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    ASSERT_EQ(3u, EncodeUtf8(bad, bytes));
    EXPECT_EQ("\xef\xbf\xbd", std::string(bytes, 3));
  }
}

}  // namespace
