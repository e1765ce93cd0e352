#include "cli/inspect_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/update_file_builder.h"
#include "update/update_command.h"
#include "update/update_file_read.h"
#include "version.h"

namespace {

std::string FixedText(const char* key) {
  return std::string("TEXT-") + key;
}

class InspectFixture : public ::testing::Test {
 protected:
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "osvane_inspect_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".osv";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
      }
      std::fclose(file);
    }
    paths.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& path : paths) {
      std::remove(path.c_str());
    }
  }

  InspectReport Read(const std::vector<std::uint8_t>& bytes) {
    InspectReport report;
    EXPECT_EQ(ReadInspectReport(Write(bytes), &report), InspectRead::Done);
    return report;
  }

  std::vector<std::string> paths;
};

}  // namespace

TEST_F(InspectFixture, StreamsThePayloadDigestPastTheBuffer) {
  // One million 'a' after the header block: a known digest over many buffer refills.
  UpdateFileRecipe recipe;
  recipe.flashKind = FLASH_KIND_NAND;
  recipe.startAddress = 0x00801234;
  recipe.fileSize = 999;
  recipe.packetCount = 7;
  recipe.totalSize = 1024 + 1000000;
  std::vector<std::uint8_t> bytes = BuildUpdateFile(recipe);
  std::fill(bytes.begin() + 1024, bytes.end(), 'a');
  const InspectReport report = Read(bytes);
  EXPECT_EQ(report.actualSize, 1024u + 1000000u);
  EXPECT_EQ(report.headerBytesRead, 1028u);
  EXPECT_TRUE(report.fieldsPresent);
  EXPECT_EQ(report.header.startAddress, 0x00801234u);
  EXPECT_EQ(report.header.fileSize, 999);
  EXPECT_EQ(report.header.packetCount, 7);
  EXPECT_EQ(report.payloadLength, 1000000u);
  EXPECT_EQ(report.chunkCount, 489u);  // 488 full chunks and one of 576 bytes
  ASSERT_TRUE(report.digestOk);
  EXPECT_EQ(report.payloadSha256,
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(report.fileSha256, Sha256Hex(bytes.data(), bytes.size()));  // header block and all
  EXPECT_NE(report.fileSha256, report.payloadSha256);
  EXPECT_EQ(report.verdict, HeaderVerdict::Passes);
  EXPECT_EQ(report.noteKey, nullptr);
}

TEST_F(InspectFixture, SizesAndVerdictAtTheEdges) {
  struct Case {
    std::uint32_t totalSize;
    std::uint8_t portKind;
    std::uint64_t payloadLength;
    std::uint64_t chunkCount;
    const char* refusalKey;
  };
  const Case cases[] = {
      {0, 1, 0, 0, "1023"},
      {14, 1, 0, 0, "1023"},
      {15, 1, 0, 0, "1023"},
      {1024, 1, 0, 0, "1023"},
      {1027, 1, 3, 1, "1023"},
      {1028, 1, 4, 1, nullptr},
      {1028, 0, 4, 1, "1022"},
      {1024 + 2048, 1, 2048, 1, nullptr},
      {1024 + 2049, 1, 2049, 2, nullptr},
      {1024 + 64 * 1024 + 5, 1, 64 * 1024 + 5, 33, nullptr},
  };
  for (const Case& c : cases) {
    UpdateFileRecipe recipe;
    recipe.portKind = c.portKind;
    recipe.totalSize = c.totalSize;
    const InspectReport report = Read(BuildUpdateFile(recipe));
    SCOPED_TRACE(c.totalSize);
    EXPECT_EQ(report.actualSize, c.totalSize);
    EXPECT_EQ(report.fieldsPresent, c.totalSize >= UPDATE_FILE_HEADER_SIZE);
    EXPECT_EQ(report.payloadLength, c.payloadLength);
    EXPECT_EQ(report.chunkCount, c.chunkCount);
    EXPECT_TRUE(report.digestOk);
    EXPECT_EQ(report.payloadSha256.size(), 64u);
    const char* refusalKey = MessageKeyFor(OutcomeFor(report.verdict));
    if (c.refusalKey == nullptr) {
      EXPECT_EQ(report.verdict, HeaderVerdict::Passes);
    } else {
      ASSERT_NE(refusalKey, nullptr);
      EXPECT_STREQ(refusalKey, c.refusalKey);
    }
  }
}

TEST_F(InspectFixture, ShortPayloadDigestIsOfTheBytesThatExist) {
  UpdateFileRecipe recipe;
  recipe.totalSize = 1027;
  std::vector<std::uint8_t> bytes = BuildUpdateFile(recipe);
  bytes[1024] = 'a';
  bytes[1025] = 'b';
  bytes[1026] = 'c';
  EXPECT_EQ(Read(bytes).payloadSha256,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(InspectFixture, MissingFileCannotBeOpened) {
  InspectReport report;
  EXPECT_EQ(ReadInspectReport(::testing::TempDir() + "osvane_no_such_file.osv", &report),
            InspectRead::CannotOpen);
}

TEST(InspectRender, JsonHasStableFieldsAndEscapesThePath) {
  InspectReport report;
  report.path = "C:\\updates\\\"odd\".osv";
  report.actualSize = 11024;
  report.headerBytesRead = 1028;
  report.fieldsPresent = true;
  report.header = UpdateFileHeader{'$', 1, FLASH_KIND_NAND, 0x00801234, 999, 7};
  report.payloadLength = 10000;
  report.chunkCount = 5;
  report.digestOk = true;
  report.payloadSha256 = std::string(64, 'f');
  report.fileSha256 = std::string(64, 'e');
  report.noteKey = "1026";
  report.timeMs = 1797663600123;
  EXPECT_EQ(RenderInspectJson(report, FixedText),
            "{\"schema\":1,\"record\":\"inspect\",\"time\":\"2026-12-19T07:00:00.123Z\","
            "\"outcome\":\"pass\",\"key\":null,\"text\":\"the header passes every test\","
            "\"failedTest\":null,\"file\":\"C:\\\\updates\\\\\\\"odd\\\".osv\",\"fileSize\":11024,"
            "\"fileSha256\":\"" +
                std::string(64, 'e') + "\",\"payloadSize\":10000,\"payloadSha256\":\"" +
                std::string(64, 'f') +
                "\",\"chunkCount\":5,\"headerBytesRead\":1028,\"header\":{\"magic\":36,"
                "\"portKind\":1,\"portKindName\":\"USB\",\"flashKind\":3,"
                "\"flashKindName\":\"NAND flash\",\"startAddress\":8393268,"
                "\"startByteAddress\":4297353216,\"declaredFileSize\":999,"
                "\"declaredPacketCount\":7},\"sizeMatchesDeclared\":false,"
                "\"noteKey\":\"1026\",\"noteText\":\"TEXT-1026\",\"exitCode\":0,"
                "\"version\":\"" OSVANE_VERSION_STRING "\"}");
}

TEST(InspectRender, JsonOfAFileNotReadHasEveryFieldWithWhatWasNotReadNull) {
  EXPECT_EQ(RenderInspectRefusalJson("gone.osv", "1020", "TEXT-1020 (gone.osv: no such file)", 3,
                                     1797663600123),
            "{\"schema\":1,\"record\":\"inspect\",\"time\":\"2026-12-19T07:00:00.123Z\","
            "\"outcome\":\"refused\",\"key\":\"1020\","
            "\"text\":\"TEXT-1020 (gone.osv: no such file)\",\"failedTest\":null,"
            "\"file\":\"gone.osv\",\"fileSize\":null,\"fileSha256\":null,\"payloadSize\":null,"
            "\"payloadSha256\":null,\"chunkCount\":null,\"headerBytesRead\":0,\"header\":null,"
            "\"sizeMatchesDeclared\":null,\"noteKey\":null,\"noteText\":null,\"exitCode\":3,"
            "\"version\":\"" OSVANE_VERSION_STRING "\"}");
}

TEST(InspectRender, JsonOfAFileTooShortForFields) {
  InspectReport report;
  report.path = "tiny.osv";
  report.actualSize = 9;
  report.headerBytesRead = 9;
  report.verdict = HeaderVerdict::TooShort;
  report.failedFound = 9;
  report.failedWanted = 1028;
  const std::string json = RenderInspectJson(report, FixedText);
  EXPECT_NE(json.find("\"outcome\":\"refused\",\"key\":\"1023\",\"text\":\"TEXT-1023\","
                      "\"failedTest\":{\"name\":\"length\",\"offset\":0,\"found\":9,"
                      "\"wanted\":1028,\"text\":\"length 9 bytes, expected at least 1028\"},"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"header\":null,\"sizeMatchesDeclared\":null,"), std::string::npos);
  EXPECT_NE(json.find("\"fileSha256\":null,\"payloadSize\":0,\"payloadSha256\":null,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"noteKey\":null,\"noteText\":null,\"exitCode\":4,"), std::string::npos)
      << json;
}

// Which test failed and what it saw, in the text and in the JSON alike.
TEST_F(InspectFixture, TheFailedTestSaysWhereWhatItFoundAndWhatItWanted) {
  struct Case {
    const char* name;
    std::uint8_t magic;
    std::uint8_t portKind;
    std::uint32_t totalSize;
    const char* verdictRow;
    const char* failedJson;
  };
  const Case cases[] = {
      {"wrong magic", '#', 1, 2048,
       "verdict           refused: magic byte 0x23 at offset 0, expected 0x24 ('$')\n",
       "{\"name\":\"magic\",\"offset\":0,\"found\":35,\"wanted\":36,"},
      {"UART", '$', 0, 2048,
       "verdict           refused: port kind 0 (UART) at offset 1, expected a USB port kind (any "
       "value but 0)\n",
       "{\"name\":\"port\",\"offset\":1,\"found\":0,\"wanted\":0,"},
      {"one byte short", '$', 1, 1027,
       "verdict           refused: length 1027 bytes, expected at least 1028\n",
       "{\"name\":\"length\",\"offset\":0,\"found\":1027,\"wanted\":1028,"},
      {"a damaged header: magic and port both wrong", 0xFF, 0xFF, 2048,
       "verdict           refused: magic byte 0xff at offset 0, expected 0x24 ('$')\n",
       "{\"name\":\"magic\",\"offset\":0,\"found\":255,\"wanted\":36,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateFileRecipe recipe;
    recipe.magic = c.magic;
    recipe.portKind = c.portKind;
    recipe.totalSize = c.totalSize;
    const InspectReport report = Read(BuildUpdateFile(recipe));
    const std::string text = RenderInspectText(report, FixedText);
    EXPECT_NE(text.find(c.verdictRow), std::string::npos) << text;
    const std::string key = MessageKeyFor(OutcomeFor(report.verdict));
    EXPECT_NE(text.find("message           [" + key + "] TEXT-" + key + "\n"), std::string::npos)
        << text;
    const std::string json = RenderInspectJson(report, FixedText);
    EXPECT_NE(json.find(std::string("\"failedTest\":") + c.failedJson), std::string::npos) << json;
  }
}

TEST(InspectRender, TextShowsEveryFieldWithKeysAndTheNandByteAddress) {
  InspectReport report;
  report.path = "a.osv";
  report.actualSize = 3072;
  report.headerBytesRead = 1028;
  report.fieldsPresent = true;
  report.header = UpdateFileHeader{'$', 0, FLASH_KIND_NAND, 8, 3072, 1};
  report.payloadLength = 2048;
  report.chunkCount = 1;
  report.digestOk = true;
  report.payloadSha256 = "ab";
  report.fileSha256 = "cd";
  report.verdict = HeaderVerdict::MadeForUart;
  report.failedOffset = 1;
  const std::string text = RenderInspectText(report, FixedText);
  for (const char* row : {
           "file              a.osv\n",
           "magic             0x24 '$'\n",
           "port kind         0 (UART)\n",
           "flash kind        3 (NAND flash)\n",
           "start address     8 (0x00000008), in 512-byte units: byte address 4096 (0x1000)\n",
           "file size         3072 bytes actual, 3072 declared\n",
           "packet count      1 declared\n",
           "payload           2048 bytes in 1 chunks of up to 2048\n",
           "payload SHA-256   ab\n",
           "file SHA-256      cd\n",
           "verdict           refused: port kind 0 (UART) at offset 1, expected a USB port "
           "kind (any value but 0)\n",
           "message           [1022] TEXT-1022\n",
           "note              (none)\n",
       }) {
    EXPECT_NE(text.find(row), std::string::npos) << row << "in:\n" << text;
  }
  report.header.flashKind = 9;
  report.header.magic = 0x01;
  const std::string other = RenderInspectText(report, FixedText);
  EXPECT_NE(other.find("flash kind        9 (unknown)\n"), std::string::npos) << other;
  EXPECT_NE(other.find("start address     8 (0x00000008)\n"), std::string::npos) << other;
  EXPECT_NE(other.find("magic             0x01\n"), std::string::npos) << other;
}

namespace {

// A text of `length` characters that ends in a marker, so that a cut one is easy to see.
std::string LongText(char fill, std::size_t length) {
  return std::string(length - 4, fill) + "<END";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(InspectRender, LongestCatalogTextsAndALongPathComeOutWhole) {
  // 259 characters: the most a catalog lookup gives. The path is longer than any buffer row.
  const std::string verdictText = LongText('v', 259);
  const std::string noteText = LongText('n', 259);
  const std::string path = "/" + LongText('p', 299);
  const MessageLookup lookup = [&](const char* key) {
    return std::string(key) == "1022" ? verdictText : noteText;
  };
  InspectReport report;
  report.path = path;
  report.actualSize = 3072;
  report.headerBytesRead = 1028;
  report.fieldsPresent = true;
  report.header = UpdateFileHeader{'$', 0, FLASH_KIND_EFLASH, 0, 3072, 1};
  report.payloadLength = 2048;
  report.chunkCount = 1;
  report.digestOk = true;
  report.payloadSha256 = std::string(64, 'e');
  report.fileSha256 = std::string(64, 'f');
  report.verdict = HeaderVerdict::MadeForUart;
  report.noteKey = "1027";

  const std::string text = RenderInspectText(report, lookup);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 13u) << text;  // one line per row: none ran on into the next
  EXPECT_EQ(lines.front(), "file              " + path);
  EXPECT_EQ(lines[11], "message           [1022] " + verdictText);
  EXPECT_EQ(lines[12], "note              [1027] " + noteText);

  const std::string json = RenderInspectJson(report, lookup);
  EXPECT_NE(json.find(",\"file\":\"" + path + "\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\":\"" + verdictText + "\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"noteText\":\"" + noteText + "\","), std::string::npos) << json;
}
