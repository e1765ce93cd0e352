#include "update/update_file_header.h"

#include <gtest/gtest.h>

#include <string>

#include "support/update_file_builder.h"

namespace {

std::string KeyText(const char* key) {
  return key == nullptr ? "none" : key;
}

struct HeaderCase {
  const char* name;
  UpdateFileSpec spec;
  std::uint32_t bytesRead;  // 0: all of the file's first 1028 bytes
  const char* refusal;
  const char* note;
};

UpdateFileSpec Spec(std::uint8_t magic, std::uint8_t port, std::uint8_t flash, std::uint32_t start,
                    std::int32_t declaredSize = 0, std::int32_t packets = 0) {
  UpdateFileSpec spec;
  spec.magic = magic;
  spec.portKind = port;
  spec.flashKind = flash;
  spec.startAddress = start;
  spec.fileSize = declaredSize;
  spec.packetCount = packets;
  return spec;
}

const HeaderCase HEADER_CASES[] = {
    {"exactly 1028 bytes passes", Spec('$', 1, 1, 0), 1028, nullptr, "1027"},
    {"1027 bytes is too short", Spec('$', 1, 1, 0), 1027, "1023", nullptr},
    {"nothing read is too short", Spec('$', 1, 1, 0), 1, "1023", nullptr},
    {"wrong first byte", Spec('#', 1, 1, 0), 0, "1022", nullptr},
    {"lower-case magic lookalike", Spec(0xA4, 1, 1, 0), 0, "1022", nullptr},
    {"UART file keeps its note", Spec('$', 0, 1, 0), 0, "1022", "1027"},
    {"UART NAND file has no note", Spec('$', 0, 3, 0), 0, "1022", nullptr},
    {"port 1 is USB", Spec('$', 1, 3, 0), 0, nullptr, nullptr},
    {"port 255 is USB", Spec('$', 255, 3, 0), 0, nullptr, nullptr},
    {"e-flash ignores the start address", Spec('$', 1, 1, 0xFFFFFFFF), 0, nullptr, "1027"},
    {"serial flash, byte 5 set", Spec('$', 1, 2, 0x00FF0000), 0, nullptr, "1026"},
    {"serial flash, byte 5 low bit", Spec('$', 1, 2, 0x00010000), 0, nullptr, "1026"},
    {"serial flash, low bytes only", Spec('$', 1, 2, 0x0000FFFF), 0, nullptr, "1028"},
    {"serial flash, top byte only", Spec('$', 1, 2, 0x01000000), 0, nullptr, "1028"},
    {"serial flash, all but byte 5", Spec('$', 1, 2, 0xFF00FFFF), 0, nullptr, "1028"},
    {"flash kind 0 has no note", Spec('$', 1, 0, 0x00FF0000), 0, nullptr, nullptr},
    {"NAND has no note", Spec('$', 1, 3, 0x00FF0000), 0, nullptr, nullptr},
    {"flash kind 4 has no note", Spec('$', 1, 4, 0), 0, nullptr, nullptr},
    {"flash kind 255 has no note", Spec('$', 1, 255, 0), 0, nullptr, nullptr},
    {"declared sizes are never judged", Spec('$', 1, 1, 0, -1, -7), 0, nullptr, "1027"},
    {"declared size larger than file", Spec('$', 1, 1, 0, 0x7FFFFFFF, 0), 0, nullptr, "1027"},
};

TEST(UpdateFileHeaderTest, TestsAndNotesFollowTheTable) {
  for (const HeaderCase& c : HEADER_CASES) {
    UpdateFileSpec spec = c.spec;
    spec.totalSize = 1028;
    const auto bytes = BuildUpdateFile(spec);
    const std::uint32_t read = c.bytesRead == 0 ? 1028 : c.bytesRead;
    const HeaderVerdict verdict = JudgeHeader(bytes.data(), read);
    EXPECT_EQ(KeyText(verdict.refusalKey), KeyText(c.refusal)) << c.name;
    EXPECT_EQ(KeyText(verdict.noteKey), KeyText(c.note)) << c.name;
  }
}

TEST(UpdateFileHeaderTest, DecodesUnalignedLittleEndianFields) {
  UpdateFileSpec spec = Spec('$', 7, 3, 0x11223344, -2, 0x01020304);
  const auto bytes = BuildUpdateFile(spec);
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
      DecodeUpdateFileHeader(BuildUpdateFile(Spec('$', 1, 3, 0xFFFFFFFF)).data());
  EXPECT_EQ(StartByteAddress(header), 0xFFFFFFFFull << 9);  // no 32-bit wrap
  header.flashKind = FLASH_KIND_SERIAL;
  EXPECT_EQ(StartByteAddress(header), 0xFFFFFFFFull);
}

}  // namespace
