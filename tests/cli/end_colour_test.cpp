#include "cli/end_colour.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/message_text.h"
#include "stream_capture.h"

namespace {

TEST(ColourWanted, OnATerminalUnlessNoColorOrAskedOtherwise) {
  const struct {
    ColourChoice choice;
    bool terminal;
    const char* noColour;  // nullptr: NO_COLOR unset
    bool wanted;
  } cases[] = {
      {ColourChoice::Auto, true, nullptr, true},    // the default on a terminal
      {ColourChoice::Auto, true, "", true},         // an empty NO_COLOR is none
      {ColourChoice::Auto, true, "1", false},       // any other value turns it off
      {ColourChoice::Auto, true, "0", false},       // "0" as well
      {ColourChoice::Auto, false, nullptr, false},  // a file or a pipe
      {ColourChoice::Auto, false, "1", false},
      {ColourChoice::Always, false, nullptr, true},  // asked for: wherever the line goes
      {ColourChoice::Always, true, "1", true},       // the command line over the environment
      {ColourChoice::Never, true, nullptr, false},
      {ColourChoice::Never, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.choice) << ", terminal " << c.terminal
                                    << ", NO_COLOR " << (c.noColour ? c.noColour : "unset"));
    EXPECT_EQ(ColourWanted(c.choice, c.terminal, c.noColour), c.wanted);
  }
}

TEST(ColourChoiceNamed, TakesTheThreeWordsAlone) {
  EXPECT_EQ(ColourChoiceNamed("auto"), ColourChoice::Auto);
  EXPECT_EQ(ColourChoiceNamed("always"), ColourChoice::Always);
  EXPECT_EQ(ColourChoiceNamed("never"), ColourChoice::Never);
  for (const char* word : {"", "Always", "yes", "1", "never ", "colour"}) {
    EXPECT_FALSE(ColourChoiceNamed(word).has_value()) << word;
  }
}

// The end line and the tool's errors, written to a file: the colour around the whole line,
// its line end after the reset, only when asked for; a file under auto gets none.
TEST(WriteEndLine, PutsTheTonesColourAroundTheLineWhenItIsWanted) {
  const std::string line = "complete: 4096 bytes in 0.0 s (3.9 MiB/s). [1030] Update complete.";
  const struct {
    ColourChoice choice;
    EndTone tone;
    std::string written;
  } cases[] = {
      {ColourChoice::Always, EndTone::Good, "\x1b[32m" + line + "\x1b[0m\n"},
      {ColourChoice::Always, EndTone::Bad, "\x1b[31m" + line + "\x1b[0m\n"},
      {ColourChoice::Auto, EndTone::Good, line + "\n"},
      {ColourChoice::Never, EndTone::Bad, line + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    SetColourChoice(c.choice);
    StreamCapture out;
    WriteEndLine(out.Stream(), line, c.tone);
    EXPECT_EQ(out.Text(), c.written);
  }
  SetColourChoice(ColourChoice::Always);
  StreamCapture err;
  PrintError("[1020] No update file was opened.", err.Stream());
  EXPECT_EQ(err.Text(), "\x1b[31mosvane-cli: [1020] No update file was opened.\x1b[0m\n");
  SetColourChoice(ColourChoice::Auto);
}

}  // namespace
