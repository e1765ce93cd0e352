#include "cli/text_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayColumns, CountsWideCharactersTwiceAndMarksNotAtAll) {
  EXPECT_EQ(DisplayColumns(""), 0);
  EXPECT_EQ(DisplayColumns("GPS receiver"), 12);
  EXPECT_EQ(DisplayColumns("\u53d7\u4fe1\u6a5f"), 6);       // 受信機
  EXPECT_EQ(DisplayColumns("\ud55c\uad6d\uc5b4 GPS"), 10);  // 한국어 GPS
  EXPECT_EQ(DisplayColumns("\u00e9t\u00e9"), 3);            // été, precomposed
  EXPECT_EQ(DisplayColumns("e\u0301te\u0301"), 3);          // été, with combining marks
  EXPECT_EQ(DisplayColumns("\uff08\uff11\uff09"), 6);       // fullwidth （１）
  EXPECT_EQ(DisplayColumns("\xff"), 1);                     // ill-formed: one U+FFFD
}

TEST(WrapToColumns, BreaksAtWordBoundariesByDisplayColumns) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"fits: left as it is", "No GPS receiver found.", 40, "No GPS receiver found."},
      {"exact fit: one line", "No GPS receiver", 15, "No GPS receiver"},
      {"one column short: a break", "No GPS receiver", 14, "No GPS\nreceiver"},
      {"ASCII at spaces", "No GPS receiver found. Plug it in with its USB cable.", 20,
       "No GPS receiver\nfound. Plug it in\nwith its USB cable."},
      {"the spaces at a break go", "one   two   three", 5, "one\ntwo\nthree"},
      {"trailing spaces beyond the width go", "abc    ", 4, "abc"},
      {"trailing spaces that fit stay", "abc  ", 5, "abc  "},
      {"leading indent kept", "  ab cd ef", 5, "  ab\ncd ef"},
      {"a word wider than the line is cut", "see C:\\Users\\receiver\\update.osv now", 10,
       "see\nC:\\Users\\r\neceiver\\up\ndate.osv\nnow"},
      {"width 1: a character a line", "ab c", 1, "a\nb\nc"},
      {"existing line ends stay", "first line\nsecond line here", 11, "first line\nsecond line\nhere"},
      {"an empty line stays", "a\n\nb", 3, "a\n\nb"},
      // 受信機が接続されていません (two columns each): breaks between any two of them.
      {"CJK by columns, not bytes",
       "\u53d7\u4fe1\u6a5f\u304c\u63a5\u7d9a\u3055\u308c\u3066\u3044\u307e\u305b\u3093", 8,
       "\u53d7\u4fe1\u6a5f\u304c\n\u63a5\u7d9a\u3055\u308c\n\u3066\u3044\u307e\u305b\n\u3093"},
      {"CJK: an odd width leaves a column free", "\u53d7\u4fe1\u6a5f", 5,
       "\u53d7\u4fe1\n\u6a5f"},
      {"CJK wider than width 1: alone on its line", "\u53d7\u4fe1", 1, "\u53d7\n\u4fe1"},
      // 受信機 beside Latin letters: a break on either side of the wide characters only.
      {"mixed: Japanese after a Latin word", "[1021] GPS\u53d7\u4fe1\u6a5f\u304c", 12,
       "[1021] GPS\u53d7\n\u4fe1\u6a5f\u304c"},
      {"mixed: a Latin word is not split beside wide text", "[1021] GPS\u53d7\u4fe1", 9,
       "[1021]\nGPS\u53d7\u4fe1"},
      // [1021] 수신기가 연결: Korean words are whole, wide as their syllables are.
      {"Korean breaks at its spaces", "[1021] \uc218\uc2e0\uae30\uac00 \uc5f0\uacb0", 14,
       "[1021]\n\uc218\uc2e0\uae30\uac00 \uc5f0\uacb0"},
      {"a Korean word wider than the line is cut by columns", "\uc218\uc2e0\uae30\uac00", 5,
       "\uc218\uc2e0\n\uae30\uac00"},
      {"a combining mark stays with its letter", "caf\u0065\u0301s", 4, "cafe\u0301\ns"},
      {"width 0 leaves the text", "a b c", 0, "a b c"},
      {"empty", "", 10, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wrapped = WrapToColumns(c.text, c.width);
    EXPECT_EQ(wrapped, c.expected);
    // Every line within the width, unless one character is wider than it.
    std::size_t from = 0;
    while (c.width > 1 && from <= wrapped.size()) {
      const std::size_t end = wrapped.find('\n', from);
      const std::string line = wrapped.substr(from, end - from);
      EXPECT_LE(DisplayColumns(line), c.width) << line;
      if (end == std::string::npos) {
        break;
      }
      from = end + 1;
    }
  }
}

}  // namespace
