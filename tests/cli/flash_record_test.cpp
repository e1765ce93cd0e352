#include "cli/flash_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/flash_file_checks.h"
#include "cli/flash_report.h"
#include "cli/receiver_run.h"
#include "stream_capture.h"
#include "update/update_constants.h"
#include "update/update_file_read.h"
#include "version.h"

namespace {

FlashRecord CompleteRecord() {
  FlashRecord record;
  record.outcome = FLASH_COMPLETE;
  record.key = "1030";
  record.text = "Update complete: the whole image was sent.";
  record.file = "C:\\fw\\\"new\".osv";
  record.fileKnown = true;
  record.fileSize = 6024;
  record.fileSha256 = std::string(64, 'a');
  record.payloadKnown = true;
  record.payloadSize = 5000;
  record.bytesSent = 5000;
  record.seconds = 2.0;
  record.lock = "computer";
  record.timeMs = 1797663600123;  // 2026-12-19T07:00:00.123Z
  return record;
}

}  // namespace

TEST(FlashRecordJson, EveryFieldInItsOrder) {
  EXPECT_EQ(FlashRecordJson(CompleteRecord()),
            "{\"schema\":1,\"record\":\"flash\",\"time\":\"2026-12-19T07:00:00.123Z\","
            "\"outcome\":\"complete\",\"key\":\"1030\",\"text\":\"Update complete: the whole image "
            "was sent.\",\"file\":\"C:\\\\fw\\\\\\\"new\\\".osv\",\"fileSize\":6024,"
            "\"fileSha256\":\"" +
                std::string(64, 'a') +
                "\",\"payloadSize\":5000,\"bytesSent\":5000,\"seconds\":2.000,"
                "\"bytesPerSecond\":2500,\"lock\":\"computer\",\"exitCode\":0,\"version\":"
                "\"" OSVANE_VERSION_STRING "\"}");
}

TEST(FlashRecordJson, ARefusalBeforeTheFileWasReadHasNullsWhereNothingIsKnown) {
  FlashRecord record;
  record.text = "bad\narguments";
  record.file = "missing.osv";
  record.exitCode = 3;
  record.timeMs = 86399999;  // the last millisecond of the first day
  EXPECT_EQ(
      FlashRecordJson(record),
      "{\"schema\":1,\"record\":\"flash\",\"time\":\"1970-01-01T23:59:59.999Z\","
      "\"outcome\":\"refused\",\"key\":null,\"text\":\"bad\\narguments\","
      "\"file\":\"missing.osv\",\"fileSize\":null,\"fileSha256\":null,\"payloadSize\":null,"
      "\"bytesSent\":0,\"seconds\":0.000,\"bytesPerSecond\":null,\"lock\":null,\"exitCode\":3,"
      "\"version\":"
      "\"" OSVANE_VERSION_STRING "\"}");
}

TEST(FlashRecordJson, SecondsAndRate) {
  struct Case {
    double seconds;
    std::uint64_t sent;
    const char* expected;
  };
  const Case cases[] = {
      {0.0005, 1000, "\"seconds\":0.001,\"bytesPerSecond\":2000000,"},  // rate from the real time
      {1.5, 3, "\"seconds\":1.500,\"bytesPerSecond\":2,"},              // rounded
      {-1.0, 10, "\"seconds\":0.000,\"bytesPerSecond\":null,"},         // a clock that went back
      {0.0, 0, "\"seconds\":0.000,\"bytesPerSecond\":null,"},
  };
  for (const Case& c : cases) {
    FlashRecord record = CompleteRecord();
    record.seconds = c.seconds;
    record.bytesSent = c.sent;
    EXPECT_NE(FlashRecordJson(record).find(c.expected), std::string::npos)
        << c.seconds << ": " << FlashRecordJson(record);
  }
}

class FlashLogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "osvane_log_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    std::remove(path.c_str());
  }
  void TearDown() override { std::remove(path.c_str()); }

  std::string Contents() const {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      std::size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
      }
      std::fclose(file);
    }
    return text;
  }

  // One run of the command: its own report, opened, finished and closed.
  bool Run(const FlashRecord& record, bool json, std::FILE* out) {
    FlashReport report(FlashReportSettings{json, path, out});
    FileError error;
    return report.OpenLog(&error) && report.Finish(record).written;
  }

  std::string path;
};

TEST_F(FlashLogFixture, TwoRunsAppendTwoLinesToAnExistingFile) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs("earlier line, no line end", file);
    std::fclose(file);
  }
  StreamCapture out;
  FlashRecord refused;
  refused.file = "x.osv";
  refused.timeMs = 1797663600456;
  ASSERT_TRUE(Run(CompleteRecord(), false, out.Stream()));
  ASSERT_TRUE(Run(refused, false, out.Stream()));
  // A record never starts after a line left without its end: that line is ended first.
  EXPECT_EQ(Contents(), "earlier line, no line end\n" + FlashRecordJson(CompleteRecord()) + "\n" +
                            FlashRecordJson(refused) + "\n");
  EXPECT_EQ(out.Text(), "");  // the log alone: nothing on standard output without --json
}

TEST_F(FlashLogFixture, CreatedWhenMissingAndTheSameLineAsPrinted) {
  StreamCapture out;
  ASSERT_TRUE(Run(CompleteRecord(), true, out.Stream()));
  const std::string line = FlashRecordJson(CompleteRecord()) + "\n";
  EXPECT_EQ(Contents(), line);
  EXPECT_EQ(out.Text(), line);
}

TEST_F(FlashLogFixture, ALogThatCannotBeOpenedIsToldBeforeTheRun) {
  path = ::testing::TempDir() + "osvane_no_such_dir/log.jsonl";
  FlashReport report(FlashReportSettings{false, path, stdout});
  FileError error;
  EXPECT_FALSE(report.OpenLog(&error));
  EXPECT_EQ(error.failure, FileFailure::NotFound);
  EXPECT_FALSE(report.Finish(CompleteRecord()).written);  // asked for a log, and none took it
}

TEST_F(FlashLogFixture, NoLogAskedForIsNoFailure) {
  FlashReport report(FlashReportSettings{false, "", stdout});
  FileError error;
  EXPECT_TRUE(report.OpenLog(&error));
  EXPECT_TRUE(report.Finish(CompleteRecord()).written);
}

TEST_F(FlashLogFixture, WholeFileDigest) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs("abc", file);
    std::fclose(file);
  }
  PlatformFileAccess files;
  std::uint8_t header[HEADER_READ_SIZE];
  HeaderReadWants wants;
  wants.wholeFile = true;
  const UpdateHeaderRead read = ReadUpdateHeader(files, path.c_str(), header, wants);
  ASSERT_TRUE(read.digestOk);
  EXPECT_EQ(read.size, 3u);
  EXPECT_EQ(read.fileSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_FALSE(ReadUpdateHeader(files, (path + ".missing").c_str(), header, wants).digestOk);
}

// The record alone asks for no pass over the file before the receiver: the load takes the
// digest, or a refusal does. An expected digest is still checked before the receiver.
TEST_F(FlashLogFixture, OnlyAnExpectedDigestReadsTheFileBeforeTheReceiver) {
  const std::string file = path + ".osv";
  const std::string bytes(5000, 'x');
  if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const std::string digest =
      Sha256Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  struct Row {
    const char* name;
    std::string expected;
    bool knownBeforeTheReceiver;
  };
  const Row rows[] = {{"record alone", "", false}, {"expected digest", digest, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StreamCapture out;
    FlashOptions options;
    options.path = file;
    options.json = true;
    options.request.expectedSha256 = row.expected;
    FlashReport report(FlashReportSettings{true, "", out.Stream()});
    ReceiverRun run(options, report);
    EXPECT_FALSE(CheckFileFirst(run, options).has_value());
    EXPECT_EQ(run.record.fileKnown, row.knownBeforeTheReceiver);
    // Refused at the receiver: the record still names the file's digest and size.
    run.RecordRefusal(5, "1021", "no receiver");
    EXPECT_NE(out.Text().find("\"fileSize\":5000,\"fileSha256\":\"" + digest + "\""),
              std::string::npos)
        << out.Text();
  }
  std::remove(file.c_str());
}
