// The reader's rules, one fixture each. Every case is asked twice: of ReadProfileEntry on the
// file's bytes, and of ReadProfileString on its path (the Windows service itself in the
// Windows build).
#include "text/profile_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "text/catalog.h"
#include "text/profile_lookup.h"

namespace {

using catalog_test::FixturePath;
using catalog_test::ReadBytes;

struct EntryCase {
  const char* fixture;
  const char* section;
  const char* key;
  std::string expected;
};

const std::string X258(258, 'x');
const std::string X259(259, 'x');
const std::string K300(300, 'k');

const EntryCase ENTRY_CASES[] = {
    // Blanks (spaces, tabs, and the rest of the C blanks and ^Z) around names and values.
    {"blanks.ini", "message", "1020", "spaced value"},
    {"blanks.ini", "message", "1021", "Tabbed\tvalue"},
    {"blanks.ini", "message", "1022", "inner   blanks   kept"},
    {"blanks.ini", "message", "1023", ""},
    {"blanks.ini", " message\t", " 1020 ", "spaced value"},
    {"blanks.ini", "title", "100", "in a section named between blanks"},
    {"blanks.ini", "control", "1001", "Close"},
    {"blanks.ini", "spaced tab", "1002", "in a section with blanks of every kind"},
    {"blanks.ini", "", "1020", ""},  // "[  ]" is nameless, but the head of the file came first
    {"control_chars.ini", "message", "1020", "value between vt and ff"},
    {"control_chars.ini", "message", "1021", "\xa0no-break blanks\xa0"},
    // Line ends: CRLF, and a lone CR ends a line too.
    {"crlf.ini", "message", "1020", "crlf value"},
    {"crlf.ini", "message", "1021", "crlf spaced"},
    {"crlf.ini", "title", "100", "crlf title"},
    {"cr_only.ini", "message", "1020", "first"},
    {"cr_only.ini", "message", "second", "2"},
    {"cr_only.ini", "message", "1021", "a"},
    {"cr_only.ini", "message", "1022", "after mixed"},
    // Quotes: one enclosing pair of the same kind goes.
    {"quotes.ini", "quotes", "double", "Double quoted"},
    {"quotes.ini", "quotes", "single", "Single quoted"},
    {"quotes.ini", "quotes", "mismatched", "\"mismatched'"},
    {"quotes.ini", "quotes", "lone", "\""},
    {"quotes.ini", "quotes", "lonesingle", "'"},
    {"quotes.ini", "quotes", "empty", ""},
    {"quotes.ini", "quotes", "inner", "a \"quoted\" word"},
    {"quotes.ini", "quotes", "innerstart", "a\" and \"b"},
    {"quotes.ini", "quotes", "spacedquote", "  kept blanks  "},
    {"quotes.ini", "quotes", "openonly", "\"no end"},
    {"quotes.ini", "quotes", "closeonly", "no start\""},
    {"quotes.ini", "quotes", "quote300", X259},
    {"quotes.ini", "quotes", "quote262", X259},
    {"quotes.ini", "quotes", "quote261", X258},  // 259 copied, then the last one taken as quote
    {"quotes.ini", "quotes", "quote260", std::string(257, 'x') + "y"},
    // Letter case of section and key names.
    {"case.ini", "message", "1020", "mixed case section"},
    {"case.ini", "MESSAGE", "keymixed", "mixed case key"},
    {"case.ini", "title", "100", "upper title"},
    {"latin1.ini", "\xc9t\xe9", "1020", "caf\xe9"},
    {"latin1.ini", "\xe9t\xe9", "1020", ""},  // only ASCII letters match either case
    {"latin1.ini", "ma\xefs", "1021", "\x80\x81\x8d\xff"},
    // Long values are cut to 259 characters.
    {"long_values.ini", "message", "v259", X258 + "y"},
    {"long_values.ini", "message", "v260", X259},
    {"long_values.ini", "message", "v300", X259},
    {"long_values.ini", "message", K300.c_str(), "long key"},
    // Empty values, keys without '=', a key without a name.
    {"empty_values.ini", "message", "1020", ""},
    {"empty_values.ini", "message", "1021", ""},
    {"empty_values.ini", "message", "1022", ""},
    {"empty_values.ini", "message", "1023", "after the odd ones"},
    {"empty_values.ini", "message", "", "orphan"},
    // Comment lines are ordinary lines.
    {"comments.ini", "message", "1020", "real value"},
    {"comments.ini", "message", "1021", "value ; not a comment"},
    {"comments.ini", "message", ";1020", "commented out"},
    {"comments.ini", "message", "; 1021", "commented with a blank"},
    {"comments.ini", "message", "#1022", "hash is no comment mark either"},
    // Duplicates: the first key wins, and only the first section of a name is searched.
    {"duplicates.ini", "message", "1020", "first"},
    {"duplicates.ini", "message", "1021", ""},
    {"duplicates.ini", "title", "100", "title"},
    {"duplicates.ini", "title", "101", ""},
    // Keys before any section belong to the nameless one.
    {"no_section.ini", "", "1020", "before any section"},
    {"no_section.ini", " ", "100", "also before"},
    {"no_section.ini", "message", "1020", "in message"},
    {"no_section.ini", "", "1021", ""},
    // Section headers: the name runs to the last ']'; without one the line is a key.
    {"brackets.ini", "a]b", "k", "in a]b"},
    {"brackets.ini", "a]b", "[unclosed", ""},
    {"brackets.ini", "x", "k", "in x"},
    {"brackets.ini", "with=equals", "k", "in with=equals"},
    {"brackets.ini", "with=equals", "x[y]", "not a section"},
    {"brackets.ini", "]", "k", "in ]"},
    {"brackets.ini", "unclosed", "k", ""},
    // The end of the file, and an empty one.
    {"no_newline.ini", "message", "1021", "last line without newline"},
    {"empty.ini", "message", "1020", ""},
    {"empty.ini", "", "", ""},
    // A NUL ends the name or value it stands in.
    {"nul_bytes.ini", "message", "10", "nul inside the key"},
    {"nul_bytes.ini", "message", "1020", ""},
    {"nul_bytes.ini", "message", "1021", "before"},
    {"nul_bytes.ini", "message", "1022", ""},
    {"nul_bytes.ini", "ti", "100", "in a section cut by nul"},
    // Byte-order marks.
    {"bom_utf8.ini", "message", "1020", "after the mark"},
    {"utf16le.ini", "message", "1020", "wide text"},
    {"utf16le.ini", "message", "1021", "quoted wide"},
    {"utf16be.ini", "message", "1020", "big end"},
    // Missing section and key.
    {"crlf.ini", "missing", "1020", ""},
    {"crlf.ini", "message", "missing", ""},
    {"crlf.ini", "message", "100", ""},
};

TEST(ProfileReader, FollowsEachRule) {
  for (const EntryCase& c : ENTRY_CASES) {
    SCOPED_TRACE(std::string(c.fixture) + " [" + c.section + "] " + c.key);
    const std::string bytes = ReadBytes(FixturePath(c.fixture));
    char entry[catalog_test::ANSI_SERVICE_SIZE];
    EXPECT_EQ(c.expected.size(),
              ReadProfileEntry(bytes.data(), bytes.size(), c.section, c.key, entry, sizeof entry));
    EXPECT_EQ(c.expected, std::string(entry));

    char service[CATALOG_BUFFER_SIZE];
    ReadProfileString(FixturePath(c.fixture).string().c_str(), c.section, c.key, service,
                      sizeof service, CATALOG_TEXT_CHARACTERS);
    EXPECT_EQ(c.expected, std::string(service));
  }
}

TEST(ProfileReader, MissingFileGivesEmptyText) {
  char out[CATALOG_BUFFER_SIZE];
  std::memset(out, '#', sizeof out);
  ReadProfileString(FixturePath("no_such_file.ini").string().c_str(), "message", "1020", out,
                    sizeof out, CATALOG_TEXT_CHARACTERS);
  EXPECT_STREQ("", out);
}

// Whatever the buffer's size, the answer is terminated, no longer than size - 1, reported by
// its true length, and nothing is written past the buffer. The vector has exactly the size
// asked for, so AddressSanitizer sees any overrun too.
TEST(ProfileReader, StaysInsideEveryBufferSize) {
  const std::string quotes = ReadBytes(FixturePath("quotes.ini"));
  const std::string longValues = ReadBytes(FixturePath("long_values.ini"));
  struct Probe {
    const std::string* bytes;
    const char* section;
    const char* key;
  };
  const Probe probes[] = {{&quotes, "quotes", "quote300"},
                          {&quotes, "quotes", "quote261"},
                          {&quotes, "quotes", "empty"},
                          {&quotes, "quotes", "lone"},
                          {&longValues, "message", "v300"}};
  for (const Probe& probe : probes) {
    for (std::size_t size = 1; size <= 300; ++size) {
      SCOPED_TRACE(std::string(probe.key) + " size " + std::to_string(size));
      std::vector<char> out(size + 8, '#');
      const std::size_t length = ReadProfileEntry(probe.bytes->data(), probe.bytes->size(),
                                                  probe.section, probe.key, out.data(), size);
      ASSERT_LT(length, size);
      ASSERT_EQ('\0', out[length]);
      ASSERT_EQ(length, std::strlen(out.data()));
      for (std::size_t i = size; i < out.size(); ++i) {
        ASSERT_EQ('#', out[i]);
      }
    }
  }
}

TEST(ProfileReader, QuoteRuleOnSmallBuffers) {
  const std::string quotes = ReadBytes(FixturePath("quotes.ini"));
  char out[8];
  // "Double quoted" after its opening quote is 14 long: a buffer of 8 keeps 7, quote and all.
  EXPECT_EQ(7u, ReadProfileEntry(quotes.data(), quotes.size(), "quotes", "double", out, 8));
  EXPECT_STREQ("Double ", out);
  // `""` leaves one character, the closing quote, which a buffer of 2 holds and then drops.
  EXPECT_EQ(0u, ReadProfileEntry(quotes.data(), quotes.size(), "quotes", "empty", out, 2));
  EXPECT_STREQ("", out);
}

TEST(ProfileReader, RefusesNothingOdd) {
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(0u, ReadProfileEntry("[a]\nk=v\n", 8, "a", "k", out, 0));
  EXPECT_EQ('#', out[0]);  // a zero-sized buffer is not written
  EXPECT_EQ(0u, ReadProfileEntry(nullptr, 0, "a", "k", out, sizeof out));
  EXPECT_STREQ("", out);
  EXPECT_EQ(0u, ReadProfileEntry("[a]\nk=v\n", 8, nullptr, "k", out, sizeof out));
  EXPECT_EQ(0u, ReadProfileEntry("[a]\nk=v\n", 8, "a", nullptr, out, sizeof out));
  // The length is the judge, not a terminating zero: "k=v" is cut after "k=".
  EXPECT_EQ(0u, ReadProfileEntry("[a]\nk=v\n", 6, "a", "k", out, sizeof out));
  EXPECT_EQ(1u, ReadProfileEntry("[a]\nk=v\n", 7, "a", "k", out, sizeof out));
  EXPECT_STREQ("v", out);
}

TEST(ProfileReader, ReadsAHugeLineAndManySections) {
  std::string text = "[message]\n1020=" + std::string(1 << 20, 'h') + "\n1021=after\n";
  char out[catalog_test::ANSI_SERVICE_SIZE];
  EXPECT_EQ(259u, ReadProfileEntry(text.data(), text.size(), "message", "1020", out, sizeof out));
  EXPECT_EQ(std::string(259, 'h'), out);
  EXPECT_EQ(5u, ReadProfileEntry(text.data(), text.size(), "message", "1021", out, sizeof out));
  for (int i = 0; i < 5000; ++i) {
    text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(4u, ReadProfileEntry(text.data(), text.size(), "S4999", "k", out, sizeof out));
  EXPECT_STREQ("4999", out);
}

}  // namespace
