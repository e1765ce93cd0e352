#include "update/update_file_header.h"

#include <gtest/gtest.h>

#include <string>

#include "support/update_file_builder.h"
#include "update/update_command.h"

namespace {

std::string KeyText(const char* key) {
  return key == nullptr ? "none" : key;
}

struct HeaderCase {
  const char* name;
  UpdateFileRecipe recipe;
  std::uint32_t bytesRead;  // 0: all of the file's first 1028 bytes
  const char* refusal;
  const char* note;
};

UpdateFileRecipe Recipe(std::uint8_t magic, std::uint8_t port, std::uint8_t flash,
                        std::uint32_t start, std::int32_t declaredSize = 0,
                        std::int32_t packets = 0) {
  UpdateFileRecipe recipe;
  recipe.magic = magic;
  recipe.portKind = port;
  recipe.flashKind = flash;
  recipe.startAddress = start;
  recipe.fileSize = declaredSize;
  recipe.packetCount = packets;
  return recipe;
}

const HeaderCase HEADER_CASES[] = {
    {"exactly 1028 bytes passes", Recipe('$', 1, 1, 0), 1028, nullptr, "1027"},
    {"1027 bytes is too short", Recipe('$', 1, 1, 0), 1027, "1023", nullptr},
    {"nothing read is too short", Recipe('$', 1, 1, 0), 1, "1023", nullptr},
    {"wrong first byte", Recipe('#', 1, 1, 0), 0, "1022", nullptr},
    {"lower-case magic lookalike", Recipe(0xA4, 1, 1, 0), 0, "1022", nullptr},
    {"UART file keeps its note", Recipe('$', 0, 1, 0), 0, "1022", "1027"},
    {"UART NAND file has no note", Recipe('$', 0, 3, 0), 0, "1022", nullptr},
    {"port 1 is USB", Recipe('$', 1, 3, 0), 0, nullptr, nullptr},
    {"port 255 is USB", Recipe('$', 255, 3, 0), 0, nullptr, nullptr},
    {"e-flash ignores the start address", Recipe('$', 1, 1, 0xFFFFFFFF), 0, nullptr, "1027"},
    {"serial flash, byte 5 set", Recipe('$', 1, 2, 0x00FF0000), 0, nullptr, "1026"},
    {"serial flash, byte 5 low bit", Recipe('$', 1, 2, 0x00010000), 0, nullptr, "1026"},
    {"serial flash, low bytes only", Recipe('$', 1, 2, 0x0000FFFF), 0, nullptr, "1028"},
    {"serial flash, top byte only", Recipe('$', 1, 2, 0x01000000), 0, nullptr, "1028"},
    {"serial flash, all but byte 5", Recipe('$', 1, 2, 0xFF00FFFF), 0, nullptr, "1028"},
    {"flash kind 0 has no note", Recipe('$', 1, 0, 0x00FF0000), 0, nullptr, nullptr},
    {"NAND has no note", Recipe('$', 1, 3, 0x00FF0000), 0, nullptr, nullptr},
    {"flash kind 4 has no note", Recipe('$', 1, 4, 0), 0, nullptr, nullptr},
    {"flash kind 255 has no note", Recipe('$', 1, 255, 0), 0, nullptr, nullptr},
    {"declared sizes are never judged", Recipe('$', 1, 1, 0, -1, -7), 0, nullptr, "1027"},
    {"declared size larger than file", Recipe('$', 1, 1, 0, 0x7FFFFFFF, 0), 0, nullptr, "1027"},
};

TEST(UpdateFileHeaderTest, TestsAndNotesFollowTheTable) {
  for (const HeaderCase& c : HEADER_CASES) {
    UpdateFileRecipe recipe = c.recipe;
    recipe.totalSize = 1028;
    const auto bytes = BuildUpdateFile(recipe);
    const std::uint32_t read = c.bytesRead == 0 ? 1028 : c.bytesRead;
    const HeaderJudgement judged = JudgeHeader(bytes.data(), read);
    // The key that the update command shows for the verdict.
    EXPECT_EQ(KeyText(MessageKeyFor(OutcomeFor(judged.verdict))), KeyText(c.refusal)) << c.name;
    EXPECT_EQ(KeyText(judged.noteKey), KeyText(c.note)) << c.name;
  }
}

// Both refusals with "1022" stay apart in the verdict, and the first failing test names it.
TEST(UpdateFileHeaderTest, TheVerdictNamesTheFirstTestThatFails) {
  const struct {
    const char* name;
    UpdateFileRecipe recipe;
    std::uint32_t bytesRead;
    HeaderVerdict verdict;
    const char* note;
    // What the failing test saw: where, what was there, what it wants.
    std::uint32_t offset, found, wanted;
  } cases[] = {
      {"short, wrong magic, UART", Recipe('#', 0, 1, 0), 1027, HeaderVerdict::TooShort, nullptr, 0,
       1027, 1028},
      {"nothing read", Recipe('$', 1, 1, 0), 0, HeaderVerdict::TooShort, nullptr, 0, 0, 1028},
      {"wrong magic, UART", Recipe('#', 0, 1, 0), 1028, HeaderVerdict::NotAnUpdateFile, nullptr, 0,
       0x23, 0x24},
      {"high-bit magic", Recipe(0xA4, 1, 1, 0), 1028, HeaderVerdict::NotAnUpdateFile, nullptr, 0,
       0xA4, 0x24},
      {"UART e-flash", Recipe('$', 0, 1, 0), 1028, HeaderVerdict::MadeForUart, "1027", 1, 0, 0},
      {"USB serial flash", Recipe('$', 2, 2, 0), 1028, HeaderVerdict::Passes, "1028", 0, 0, 0},
  };
  for (const auto& c : cases) {
    UpdateFileRecipe recipe = c.recipe;
    recipe.totalSize = 1028;
    const HeaderJudgement judged = JudgeHeader(BuildUpdateFile(recipe).data(), c.bytesRead);
    EXPECT_EQ(judged.verdict, c.verdict) << c.name;
    EXPECT_EQ(KeyText(judged.noteKey), KeyText(c.note)) << c.name;
    if (c.verdict != HeaderVerdict::Passes) {
      EXPECT_EQ(judged.offset, c.offset) << c.name;
      EXPECT_EQ(judged.found, c.found) << c.name;
      EXPECT_EQ(judged.wanted, c.wanted) << c.name;
    }
  }
}

TEST(UpdateFileHeaderTest, DecodesUnalignedLittleEndianFields) {
  UpdateFileRecipe recipe = Recipe('$', 7, 3, 0x11223344, -2, 0x01020304);
  const auto bytes = BuildUpdateFile(recipe);
  EXPECT_EQ(bytes[3], 0x44);
  EXPECT_EQ(bytes[6], 0x11);
  const UpdateFileHeader header = DecodeUpdateFileHeader(bytes.data());
  EXPECT_EQ(header.magic, '$');
  EXPECT_EQ(header.portKind, 7);
  EXPECT_EQ(header.flashKind, 3);
  EXPECT_EQ(header.startAddress, 0x11223344u);
  EXPECT_EQ(header.fileSize, -2);
  EXPECT_EQ(header.packetCount, 0x01020304);
}

TEST(UpdateFileHeaderTest, NandStartAddressCountsSectors) {
  UpdateFileHeader header =
      DecodeUpdateFileHeader(BuildUpdateFile(Recipe('$', 1, 3, 0xFFFFFFFF)).data());
  EXPECT_EQ(StartByteAddress(header), 0xFFFFFFFFull << 9);  // no 32-bit wrap
  header.flashKind = FLASH_KIND_SERIAL;
  EXPECT_EQ(StartByteAddress(header), 0xFFFFFFFFull);
}

}  // namespace
