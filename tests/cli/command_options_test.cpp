#include "cli/command_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* UPPER_SHA256 =
    "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

WordsRead Read(const std::string& words) {
  std::vector<std::string> split{"osvane-cli"};
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    split.push_back(word);
  }
  std::vector<char*> argv;
  for (std::string& word : split) {
    argv.push_back(&word[0]);
  }
  return ReadWordsForRecord(static_cast<int>(argv.size()), argv.data());
}

// The words of a refused command, read for its record: the file, --json and --log as the
// parser would have taken them. A value-taking option's value is its own, never the file.
TEST(ReadWordsForRecord, KeepsTheFileJsonAndLogAndSkipsEveryOptionsValue) {
  const struct {
    const char* words;
    const char* command;
    const char* file;
    bool json;
    const char* log;
  } cases[] = {
      {"flash --json --bogus fw.osv", "flash", "fw.osv", true, ""},
      {"flash --json --wait 5 --bogus fw.osv", "flash", "fw.osv", true, ""},
      {"flash --json --color never --nope fw.osv", "flash", "fw.osv", true, ""},
      {"flash --expect-sha256 abc --json --nope fw.osv", "flash", "fw.osv", true, ""},
      {"flash --wait=5 --color=never fw.osv --nope", "flash", "fw.osv", false, ""},
      {"flash --log run.log --nope fw.osv", "flash", "fw.osv", false, "run.log"},
      {"flash --log=run.log fw.osv extra", "flash", "fw.osv", false, "run.log"},
      // A --log value that --log refuses is no log: never a file named --json.
      {"flash --log --json --nope fw.osv", "flash", "fw.osv", false, ""},
      {"flash -q -v --repeat --json a.osv b.osv", "flash", "a.osv", true, ""},
      {"flash --json -- --odd.osv", "flash", "--odd.osv", true, ""},
      // --log belongs to flash alone; inspect's word after it is its file.
      {"inspect --log x.osv --nope", "inspect", "x.osv", false, ""},
      {"inspect --color always --json --nope x.osv", "inspect", "x.osv", true, ""},
      {"probe --json --color never extra", "probe", "", true, ""},
      // The program's own options before the command; no command at all, or a word naming none.
      {"--bogus flash --json fw.osv", "flash", "fw.osv", true, ""},
      {"--json fw.osv", "", "", false, ""},
      {"flish --json fw.osv", "", "", false, ""},
      // An option without its value at the end.
      {"flash fw.osv --wait", "flash", "fw.osv", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const WordsRead read = Read(c.words);
    EXPECT_EQ(read.command, c.command);
    EXPECT_EQ(read.options.flash.path, c.file);
    EXPECT_EQ(read.options.flash.json, c.json);
    EXPECT_EQ(read.options.flash.logPath, c.log);
  }
}

// Each row takes what its option takes and refuses the rest in the tool's words, leaving the
// options as they were.
TEST(OptionRows, TakeTheirValuesOrRefuseThemLeavingTheOptionsAlone) {
  const struct {
    const char* command;
    const char* name;
    const char* value;
    const char* refusal;  // its start; nullptr: taken
  } cases[] = {
      {"flash", "--wait", "30", nullptr},
      {"flash", "--wait", "0", nullptr},
      {"flash", "--wait", "86400", nullptr},
      {"flash", "--wait", "86401", "--wait takes a number of seconds from 0 to 86400, not '86401'"},
      {"flash", "--wait", "1h", "--wait takes a number"},
      {"flash", "--wait", "nan", "--wait takes a number"},
      {"flash", "--wait", "-1", "--wait takes a number"},
      {"flash", "--wait", "0x10", "--wait takes a number"},
      {"flash", "--log", "run.log", nullptr},
      {"flash", "--log", "-x", "--log takes a file name, not '-x'; write ./-x for a file so named"},
      {"flash", "--log", "", "--log takes a file name, not ''"},
      {"flash", "--expect-sha256", UPPER_SHA256, nullptr},
      {"flash", "--expect-sha256", "abc", "--expect-sha256 takes a SHA-256 of 64 hex digits"},
      {"flash", "--color", "never", nullptr},
      {"probe", "--color", "sometimes",
       "--color takes auto, always or never, not 'sometimes'; write it as in --color never"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.name + " '" + c.value + "'");
    const OptionRow* row = OptionRowNamed(CommandBitOf(c.command), c.name);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->valueName, nullptr);
    CommandOptions options;
    const std::optional<std::string> refused = row->take(c.value, options);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused.has_value()) << *refused;
      continue;
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->rfind(c.refusal, 0), 0u) << *refused;
    EXPECT_TRUE(options.flash.logPath.empty());
    EXPECT_FALSE(options.flash.waitGiven);
    EXPECT_TRUE(options.flash.request.expectedSha256.empty());
    EXPECT_FALSE(options.colour.has_value());
  }
}

// Each command finds its own options by every name, and none of another's.
TEST(OptionRows, EachCommandFindsItsOwnOptionsAlone) {
  const struct {
    const char* command;
    std::vector<const char*> names;
    std::vector<const char*> absent;
  } cases[] = {
      {"inspect", {"FILE", "--json", "-v", "--verbose", "--color"}, {"--log", "-q", "--wait"}},
      {"probe", {"--json", "-v", "--color"}, {"FILE", "--log", "--repeat"}},
      {"flash",
       {"FILE", "-q", "--quiet", "--json", "--log", "--wait", "--repeat", "--expect-sha256", "-v",
        "--color"},
       {"--quie", "-", "-q,--quiet", "--json=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const unsigned bit = CommandBitOf(c.command);
    for (const char* name : c.names) {
      const OptionRow* row = OptionRowNamed(bit, name);
      ASSERT_NE(row, nullptr) << name;
      EXPECT_NE(row->commands & bit, 0u) << name;
    }
    for (const char* name : c.absent) {
      EXPECT_EQ(OptionRowNamed(bit, name), nullptr) << name;
    }
  }
  EXPECT_EQ(CommandBitOf("flish"), 0u);
}

}  // namespace
