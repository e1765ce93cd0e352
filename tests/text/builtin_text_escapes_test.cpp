// The table of built-in texts as the build writes it, here from tests/fixtures/builtin_texts:
// texts that are hard to carry into C++ must come out of the compiled table byte for byte,
// and as the program's own reader reads them from the same catalog.
#include <gtest/gtest.h>

#include <string>

#include "catalog_test_support.h"
#include "text/builtin_texts.h"
#include "text/profile_reader.h"

namespace {

std::string LongText() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += (i > 0 ? " text" : "text") + std::string(i < 10 ? "0" : "") + std::to_string(i);
  }
  return text;
}

TEST(BuiltinTextTable, CarriesEveryTextByteForByte) {
  struct Case {
    const char* section;
    const char* key;
    std::string text;
  };
  const Case cases[] = {
      {"title", "100", "plain"},
      {"control", "1001", "in quotes"},  // enclosing quotes go, as the reader drops them
      {"control", "1002", "say \"hi\", 'twice'"},
      {"message", "1020", "C:\\new\\table\\0 and \\\" and \\\\"},
      {"message", "1021", "what?\?! and ?\?= and ?\?\?"},  // no trigraphs
      // UTF-8 bytes, one of them before a digit, which must not join its escape
      {"message", "1022",
       "Gr\xC3\xB6\xC3\x9F"
       "e 1\xC3\xA9"
       "2"},
      {"message", "1023", "a\ttab inside, blanks around"},
      {"message", "1024", LongText()},  // more than one line of the table
  };
  ASSERT_EQ(sizeof cases / sizeof cases[0], BUILTIN_ENTRY_COUNT);
  const std::string catalog = catalog_test::ReadBytes(OSVANE_ESCAPES_INI);
  ASSERT_FALSE(catalog.empty()) << "cannot read " << OSVANE_ESCAPES_INI;
  for (std::size_t i = 0; i < BUILTIN_ENTRY_COUNT; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // In the catalog's order, under the keys header's spelling of the section ("[CONTROL]").
    EXPECT_STREQ(c.section, BUILTIN_ENTRIES[i].section);
    EXPECT_STREQ(c.key, BUILTIN_ENTRIES[i].key);
    EXPECT_EQ(c.text, BuiltinText(c.section, c.key));
    char read[1024];
    ReadProfileEntry(catalog.data(), catalog.size(), c.section, c.key, read, sizeof read);
    EXPECT_EQ(c.text, read);
  }
}

}  // namespace
