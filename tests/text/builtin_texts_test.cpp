#include "text/builtin_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "text/profile_reader.h"

namespace {

struct CatalogEntry {
  const char* section;
  const char* key;
};

const CatalogEntry SHIPPED_ENTRIES[] = {
    {SECTION_TITLE, KEY_WINDOW_CAPTION},       {SECTION_CONTROL, KEY_CLOSE_BUTTON},
    {SECTION_CONTROL, KEY_UPDATE_BUTTON},      {SECTION_MESSAGE, KEY_NO_FILE},
    {SECTION_MESSAGE, KEY_NO_DEVICE},          {SECTION_MESSAGE, KEY_FILE_REFUSED},
    {SECTION_MESSAGE, KEY_FILE_TOO_SHORT},     {SECTION_MESSAGE, KEY_DEVICE_PRESENT},
    {SECTION_MESSAGE, KEY_DEVICE_ABSENT},      {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_HIGH},
    {SECTION_MESSAGE, KEY_NOTE_EFLASH},        {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_LOW},
    {SECTION_MESSAGE, KEY_TRANSFER_COMPLETE},  {SECTION_MESSAGE, KEY_LIBRARY_MISSING},
    {SECTION_MESSAGE, KEY_TRANSFER_CUT_SHORT}, {SECTION_MESSAGE, KEY_CLOSE_DURING_TRANSFER},
    {SECTION_MESSAGE, KEY_INVALID_PIPE},       {SECTION_MESSAGE, KEY_FILE_NOT_EXPECTED},
};

// The source tree's lang/lang.ini, the English catalog the built-in texts must repeat.
TEST(BuiltinTexts, EqualTheShippedCatalog) {
  const std::string catalog = catalog_test::ReadBytes(OSVANE_LANG_INI);
  ASSERT_FALSE(catalog.empty()) << "cannot read " << OSVANE_LANG_INI;
  for (const CatalogEntry& entry : SHIPPED_ENTRIES) {
    SCOPED_TRACE(std::string(entry.section) + "/" + entry.key);
    char shipped[CATALOG_BUFFER_SIZE];
    ReadProfileEntry(catalog.data(), catalog.size(), entry.section, entry.key, shipped,
                     sizeof shipped);
    EXPECT_STRNE("", shipped);
    EXPECT_STREQ(shipped, BuiltinText(entry.section, entry.key));
  }
}

TEST(BuiltinTexts, UnknownEntriesAreEmpty) {
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, "1029"));
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, "1037"));
  EXPECT_STREQ("", BuiltinText(SECTION_TITLE, KEY_NO_FILE));  // a key of another section
  EXPECT_STREQ("", BuiltinText("nosuchsection", KEY_WINDOW_CAPTION));
  EXPECT_STREQ("", BuiltinText(nullptr, KEY_NO_FILE));
  EXPECT_STREQ("", BuiltinText(SECTION_MESSAGE, nullptr));
}

}  // namespace
