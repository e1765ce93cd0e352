#include "cli/message_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "text/catalog_keys.h"

namespace {

MessageLookup From(std::map<std::string, std::string> texts) {
  return [texts](const char* key) {
    const auto found = texts.find(key);
    return found == texts.end() ? std::string() : found->second;
  };
}

const LibraryPlace PLACE{"libNorvekUSB.so", "/opt/osvane", "osvane-cli"};

// Where the window's words do not fit a command line, its own console entry stands in their
// place; a translation's text comes before the built-in English one, its own entry first.
TEST(CommandLineText, TakesItsOwnWordsWhereTheWindowsDoNotFit) {
  const MessageLookup builtin = From({{"1020", "window 1020"},
                                      {"1111", "cli 1020"},
                                      {"1021", "window 1021"},
                                      {"1112", "cli 1021"},
                                      {"1022", "window 1022"},
                                      {"1031", "window 1031"},
                                      {"1113", "Copy {library} into {folder}, beside {program}."}});
  const MessageLookup none = From({});
  struct Case {
    const char* name;
    MessageLookup catalog;
    const char* key;
    std::string text;
  };
  const Case cases[] = {
      {"no catalog: the built-in command-line words", none, KEY_NO_FILE, "cli 1020"},
      {"no catalog: 1021", none, KEY_NO_DEVICE, "cli 1021"},
      {"a key without words of its own", none, KEY_FILE_REFUSED, "window 1022"},
      {"1031 names the library, the folder and the program", none, KEY_LIBRARY_MISSING,
       "Copy libNorvekUSB.so into /opt/osvane, beside osvane-cli."},
      {"a translation's own words", From({{"1021", "T-1021"}, {"1112", "T-cli-1021"}}),
       KEY_NO_DEVICE, "T-cli-1021"},
      {"a translation without them: its window words before English", From({{"1021", "T-1021"}}),
       KEY_NO_DEVICE, "T-1021"},
      {"a translation's 1031 with the values", From({{"1113", "{folder}/{library} ({program})"}}),
       KEY_LIBRARY_MISSING, "/opt/osvane/libNorvekUSB.so (osvane-cli)"},
      {"unknown everywhere", none, "1099", ""},
      {"no key", none, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommandLineText(c.key, c.catalog, builtin, PLACE), c.text);
  }
}

// The program's own place: the folder and name of this test's executable, the library's file
// name for this platform.
TEST(CommandLineText, TheLibraryPlaceIsBesideTheRunningProgram) {
  const LibraryPlace here = LibraryPlaceHere();
#if defined(_WIN32)
  EXPECT_EQ(here.program, "cli_tests.exe");
#else
  EXPECT_EQ(here.program, "cli_tests");
#endif
  EXPECT_FALSE(here.folder.empty());
  EXPECT_EQ(here.folder.back() == '/' || here.folder.back() == '\\', false) << here.folder;
  EXPECT_NE(CatalogOrBuiltinText(KEY_LIBRARY_MISSING).find(here.folder), std::string::npos)
      << CatalogOrBuiltinText(KEY_LIBRARY_MISSING);
  EXPECT_NE(CatalogOrBuiltinText(KEY_LIBRARY_MISSING).find(here.library), std::string::npos);
}

}  // namespace
