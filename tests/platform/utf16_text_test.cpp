#include "platform/utf16_text.h"

#include <gtest/gtest.h>

namespace {

// Latin with diacritics, a dash, Japanese, Korean, Cyrillic, and one character beyond the
// basic plane (a surrogate pair in UTF-16).
const std::string MIXED_UTF8 =
    "Pr\xC3\xBC"
    "fung \xE2\x80\x93 \xE3\x83\x95\xE3\x82\xA1\xE3\x83\xBC"
    "\xE3\x83\xA0 \xED\x95\x9C\xEA\xB5\xAD \xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 "
    "\xF0\x9D\x84\x9E.osv";
const std::u16string MIXED_UTF16 =
    u"Pr\u00FCfung \u2013 \u30D5\u30A1\u30FC\u30E0 \uD55C\uAD6D \u0422\u0435\u0441\u0442 "
    u"\U0001D11E.osv";

TEST(Utf16Text, ConvertsEveryScriptBothWaysAndBackExactly) {
  std::u16string utf16;
  ASSERT_TRUE(Utf8ToUtf16(MIXED_UTF8, &utf16));
  EXPECT_EQ(utf16, MIXED_UTF16);
  std::string utf8;
  ASSERT_TRUE(Utf16ToUtf8(MIXED_UTF16, &utf8));
  EXPECT_EQ(utf8, MIXED_UTF8);

  ASSERT_TRUE(Utf8ToUtf16("", &utf16));
  EXPECT_TRUE(utf16.empty());
  ASSERT_TRUE(Utf16ToUtf8(u"", &utf8));
  EXPECT_TRUE(utf8.empty());
}

TEST(Utf16Text, RefusesIllFormedUtf8InsteadOfChangingIt) {
  const char* const rows[] = {
      "\xC3",  // cut short
      ("a\xFF"
       "b"),               // no lead byte
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong '/', three bytes
      "\xED\xA0\x80",      // a surrogate written as UTF-8
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xE3\x83",          // a CJK character cut short
  };
  for (const char* row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row)));
    std::u16string utf16 = u"left";
    EXPECT_FALSE(Utf8ToUtf16(row, &utf16));
  }
}

TEST(Utf16Text, RefusesUnpairedSurrogates) {
  const std::u16string rows[] = {
      std::u16string(1, char16_t(0xD800)),
      std::u16string(1, char16_t(0xDC00)),
      std::u16string{char16_t(0xD834), u'a'},
      std::u16string{u'a', char16_t(0xDD1E), char16_t(0xD834)},
  };
  for (const std::u16string& row : rows) {
    std::string utf8 = "left";
    EXPECT_FALSE(Utf16ToUtf8(row, &utf8));
  }
}

}  // namespace
