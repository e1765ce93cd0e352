#include "cli/command_suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> COMMANDS = {"inspect", "probe", "flash"};
const std::vector<std::string> FLASH_OPTIONS = {"--help", "--quiet", "--json",
                                                "--log",  "--wait",  "--expect-sha256"};

}  // namespace

TEST(EditDistance, CountsEachKindOfEditOnceAndIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t expected;
  };
  const Case cases[] = {
      {"flash", "flash", 0}, {"fLASH", "flash", 0},   {"flsh", "flash", 1}, {"flaash", "flash", 1},
      {"flesh", "flash", 1}, {"falsh", "flash", 1},   {"", "flash", 5},     {"flash", "", 5},
      {"hsalf", "flash", 4}, {"probe", "inspect", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.expected) << c.b << " / " << c.a;
  }
}

TEST(NearestName, OnlyANameNearEnoughToHaveBeenMeant) {
  struct Case {
    const char* typed;
    const std::vector<std::string>* names;
    const char* expected;
  };
  const Case cases[] = {
      {"fLash", &COMMANDS, "flash"},
      {"FLASH", &COMMANDS, "flash"},
      {"flsh", &COMMANDS, "flash"},
      {"inspetc", &COMMANDS, "inspect"},
      {"insepct", &COMMANDS, "inspect"},
      {"prob", &COMMANDS, "probe"},
      {"insp", &COMMANDS, "inspect"},  // begins one name alone
      {"bogus", &COMMANDS, ""},
      {"x", &COMMANDS, ""},
      {"fl", &COMMANDS, "flash"},
      {"f", &COMMANDS, ""},  // one letter: too little
      {"pr", &COMMANDS, "probe"},
      {"", &COMMANDS, ""},
      {"--jsno", &FLASH_OPTIONS, "--json"},
      {"--quite", &FLASH_OPTIONS, "--quiet"},
      {"--expect-sha265", &FLASH_OPTIONS, "--expect-sha256"},
      {"--expect", &FLASH_OPTIONS, "--expect-sha256"},
      {"--lgo", &FLASH_OPTIONS, "--log"},
      {"--bogus", &FLASH_OPTIONS, ""},
      {"--wiat", &FLASH_OPTIONS, "--wait"},
      {"--lo", &FLASH_OPTIONS, "--log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestName(c.typed, *c.names), c.expected) << "'" << c.typed << "'";
  }
  // Two names equally near, and nothing that one of them alone begins: no guess.
  EXPECT_EQ(NearestName("cat", {"bat", "hat"}), "");
}

TEST(UnknownCommandText, NamesWhatWasTypedAndWhatExists) {
  EXPECT_EQ(UnknownCommandText("fLash", COMMANDS),
            "unknown command 'fLash'; did you mean 'flash'?");
  EXPECT_EQ(UnknownCommandText("bogus", COMMANDS),
            "unknown command 'bogus'; the commands are inspect, probe and flash");
  EXPECT_EQ(UnknownOptionText("--jsno", "flash", FLASH_OPTIONS),
            "unknown option '--jsno' of flash; did you mean '--json'?");
  EXPECT_EQ(UnknownOptionText("--bogus", "flash", FLASH_OPTIONS), "");
}
