#include "text/builtin_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "text/profile_reader.h"

namespace {

// The table is written from the source tree's lang/lang.ini by the build: each text must be
// what the program's own reader reads there, whatever rules the generator read it by.
TEST(BuiltinTexts, AreWhatTheReaderReadsInTheShippedCatalog) {
  const std::string catalog = catalog_test::ReadBytes(OSVANE_LANG_INI);
  ASSERT_FALSE(catalog.empty()) << "cannot read " << OSVANE_LANG_INI;
  ASSERT_GT(BUILTIN_ENTRY_COUNT, 0u);
  for (std::size_t i = 0; i < BUILTIN_ENTRY_COUNT; ++i) {
    const BuiltinEntry& entry = BUILTIN_ENTRIES[i];
    SCOPED_TRACE(std::string(entry.section) + "/" + entry.key);
    char shipped[CATALOG_BUFFER_SIZE];
    ReadProfileEntry(catalog.data(), catalog.size(), entry.section, entry.key, shipped,
                     sizeof shipped);
    EXPECT_STRNE("", shipped);
    EXPECT_STREQ(shipped, entry.text);
    EXPECT_STREQ(entry.text, BuiltinText(entry.section, entry.key));
  }
}

TEST(BuiltinTexts, UnknownEntriesAreEmpty) {
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, "1029"));
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, "1038"));
  EXPECT_STREQ("", BuiltinText(SECTION_TITLE, KEY_NO_FILE));  // a key of another section
  EXPECT_STREQ("", BuiltinText("nosuchsection", KEY_WINDOW_CAPTION));
  EXPECT_STREQ("", BuiltinText(nullptr, KEY_NO_FILE));
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, nullptr));
}

}  // namespace
