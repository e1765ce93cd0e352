// End-to-end tests of the device simulator: `devsim serve` runs as a child process, and the
// stand-in device library is loaded, called and unloaded exactly as the tool does it, so every
// handle is used after its library is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/devsim/devsim_harness.h"

namespace devsim_test {
namespace {

constexpr std::size_t BLOCK_SIZE = 2048;
constexpr unsigned READY_TIMEOUT_MS = 20000;

std::string PatternData(std::size_t size, std::uint32_t seed) {
  std::string data(size, '\0');
  for (char& byte : data) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return data;
}

bool IsValid(PlatformHandle handle) {
  return handle != INVALID_PLATFORM_HANDLE;
}

class DevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = MakeTempDirectory();
    endpoint = FreshEndpoint(directory);
    recordPath = JoinPath(directory, "record.bin");
    SetEndpointVariable(endpoint.c_str());
  }

  void TearDown() override {
    StopServer();
    SetEndpointVariable(nullptr);
    RemoveTempDirectory(directory);
  }

  void StartServer(const std::vector<std::string>& extra = {}) {
    std::string readyPath = JoinPath(directory, "ready");
    std::remove(readyPath.c_str());  // one left by an earlier server in the same test
    std::vector<std::string> arguments = {DevsimPath(), "serve",    "--endpoint",   endpoint,
                                          "--record",   recordPath, "--ready-file", readyPath};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    server = std::make_unique<Process>();
    ASSERT_TRUE(server->Start(arguments, JoinPath(directory, "serve.log")));
    std::uint64_t deadline = NowMs() + READY_TIMEOUT_MS;
    while (!FileExists(readyPath)) {
      ASSERT_TRUE(server->Running()) << "devsim serve exited: " << ServerLog();
      ASSERT_LT(NowMs(), deadline) << "devsim serve never got ready";
      SleepMs(5);
    }
  }

  void StopServer() {
    if (server != nullptr && server->Running()) {
      EXPECT_EQ(Devsim({"stop"}), 0);
      EXPECT_EQ(server->Wait(10000), 0) << ServerLog();
    }
    server.reset();
  }

  std::string ServerLog() { return ReadWholeFile(JoinPath(directory, "serve.log")); }

  // Runs `devsim COMMAND --endpoint E ARGS...`; returns its exit code.
  int Devsim(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> full = {DevsimPath(), arguments[0], "--endpoint", endpoint};
    full.insert(full.end(), arguments.begin() + 1, arguments.end());
    return RunProcess(full, output);
  }

  int RunProcess(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::string outputPath = JoinPath(directory, "out" + std::to_string(++runs) + ".txt");
    Process process;
    if (!process.Start(arguments, outputPath)) {
      ADD_FAILURE() << "cannot start " << arguments[0];
      return -1;
    }
    int code = process.Wait(30000);
    if (output != nullptr) {
      *output = ReadWholeFile(outputPath);
    }
    return code;
  }

  std::map<std::string, std::string> Status() {
    std::string line;
    EXPECT_EQ(Devsim({"status"}, &line), 0) << line;
    return ParseStatusLine(line);
  }

  // Polls the status until `key` has `value`.
  bool AwaitStatus(const std::string& key, const std::string& value, unsigned timeoutMs = 10000) {
    std::uint64_t deadline = NowMs() + timeoutMs;
    for (;;) {
      if (Status()[key] == value) {
        return true;
      }
      if (NowMs() >= deadline) {
        return false;
      }
      SleepMs(10);
    }
  }

  void WaitIdle() { ASSERT_EQ(Devsim({"wait-idle", "--timeout", "10"}), 0); }

  std::string Record() { return ReadWholeFile(recordPath); }

  static bool Probe(const std::string& library = "NorvekUSB") {
    LibraryCall call = CallOpenDev(LibraryFileName(library));
    EXPECT_TRUE(call.loaded && call.entryFound);
    CloseNative(call.handle);
    return IsValid(call.handle);
  }

  static PlatformHandle OpenPipe(const char* pipeName = "PIPE00") {
    LibraryCall call = CallOpenFile(LibraryFileName("NorvekUSB"), pipeName);
    EXPECT_TRUE(call.loaded && call.entryFound);
    return call.handle;
  }

  // Writes in blocks until done or until a write fails; returns the bytes the device took,
  // the failed write's part included. `first` is the size of the first block (the tool's
  // command block), 0 for a whole one.
  static std::size_t WriteBlocks(PlatformHandle handle, const std::string& data,
                                 std::size_t first = 0) {
    std::size_t written = 0;
    while (written < data.size()) {
      std::size_t size =
          std::min(written == 0 && first > 0 ? first : BLOCK_SIZE, data.size() - written);
      std::size_t taken = 0;
      const bool ok = WriteOnce(handle, data.data() + written, size, &taken);
      written += taken;
      if (!ok) {
        break;
      }
    }
    return written;
  }

  // What the device holds after a fault at `at` bytes of `total` bytes written as WriteBlocks
  // writes them: the writes that fit whole (the one under way is not taken).
  static std::size_t TakenBefore(std::size_t at, std::size_t total, std::size_t first = 0) {
    std::size_t taken = 0;
    for (std::size_t size = first > 0 ? first : BLOCK_SIZE;
         taken < total && taken + std::min(size, total - taken) <= at; size = BLOCK_SIZE) {
      taken += std::min(size, total - taken);
    }
    return taken;
  }

  std::string directory;
  std::string endpoint;
  std::string recordPath;
  std::unique_ptr<Process> server;
  int runs = 0;
};

TEST_F(DevsimTest, ProbeFollowsAttachAndDetach) {
  StartServer();
  EXPECT_TRUE(Probe());
  EXPECT_EQ(Status()["attached"], "1");
  ASSERT_EQ(Devsim({"detach"}), 0);
  EXPECT_FALSE(Probe());
  EXPECT_EQ(Status()["attached"], "0");
  EXPECT_EQ(OpenPipe(), INVALID_PLATFORM_HANDLE) << "no data session while unplugged";
  ASSERT_EQ(Devsim({"attach"}), 0);
  EXPECT_TRUE(Probe());
  EXPECT_EQ(Status()["probes"], "3");
}

TEST_F(DevsimTest, ProbeLogStampsEveryProbeWithItsAnswer) {
  const std::string logPath = JoinPath(directory, "probes.log");
  StartServer({"--probe-log", logPath});
  std::uint64_t before = NowMs();
  EXPECT_TRUE(Probe());
  SleepMs(300);
  ASSERT_EQ(Devsim({"detach"}), 0);
  EXPECT_EQ(Status()["probes"], "1") << "control requests are not probes";
  EXPECT_FALSE(Probe());
  std::uint64_t after = NowMs();

  std::istringstream lines(ReadWholeFile(logPath));
  std::vector<std::uint64_t> stamps;
  std::vector<std::string> answers;
  std::uint64_t stamp = 0;
  std::string answer;
  while (lines >> stamp >> answer) {
    stamps.push_back(stamp);
    answers.push_back(answer);
  }
  ASSERT_EQ(answers, (std::vector<std::string>{"present", "absent"})) << ReadWholeFile(logPath);
  // The stamps are milliseconds: their gap spans the sleep and fits in what the test saw.
  EXPECT_GE(stamps[1] - stamps[0], 299u);
  EXPECT_LE(stamps[1] - stamps[0], after - before + 1);
}

TEST_F(DevsimTest, UncreatableProbeLogExitsOne) {
  std::string output;
  EXPECT_EQ(RunProcess({DevsimPath(), "serve", "--endpoint", endpoint, "--record", recordPath,
                        "--probe-log", JoinPath(directory, JoinPath("no-such-dir", "probes.log"))},
                       &output),
            1);
  EXPECT_NE(output.find("cannot create the probe log"), std::string::npos) << output;
}

TEST_F(DevsimTest, DetachedServerStartsUnplugged) {
  StartServer({"--detached"});
  EXPECT_FALSE(Probe());
  ASSERT_EQ(Devsim({"attach"}), 0);
  EXPECT_TRUE(Probe());
}

TEST_F(DevsimTest, SessionRecordsExactlyWhatWasWrittenAndTheNextOneStartsAfresh) {
  StartServer();
  // An odd size, so that the last block is a short one.
  const std::string first = PatternData(300 * 1024 + 77, 1);
  PlatformHandle pipe = OpenPipe();  // the library is already unloaded here
  ASSERT_TRUE(IsValid(pipe));
  EXPECT_EQ(WriteBlocks(pipe, first.substr(0, 100 * 1024)), 100 * 1024u);
  EXPECT_TRUE(Probe()) << "a probe while the data session streams";
  EXPECT_EQ(WriteBlocks(pipe, first.substr(100 * 1024)), first.size() - 100 * 1024);
  CloseNative(pipe);
  WaitIdle();
  EXPECT_TRUE(Record() == first) << "record has " << Record().size() << " of " << first.size();
  auto status = Status();
  EXPECT_EQ(status["sessions"], "1");
  EXPECT_EQ(status["open"], "0");
  EXPECT_EQ(status["bytes"], std::to_string(first.size()));

  const std::string second = PatternData(5000, 2);
  pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  EXPECT_EQ(WriteBlocks(pipe, second), second.size());
  CloseNative(pipe);
  WaitIdle();
  EXPECT_TRUE(Record() == second) << "record has " << Record().size() << " bytes";
  EXPECT_EQ(Status()["sessions"], "2");
}

TEST_F(DevsimTest, WaitIdleTimesOutWhileASessionIsOpen) {
  StartServer();
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  ASSERT_TRUE(WriteOnce(pipe, "abc", 3));
  std::string output;
  EXPECT_NE(Devsim({"wait-idle", "--timeout", "0.3"}, &output), 0);
  EXPECT_NE(output.find("still open"), std::string::npos) << output;
  EXPECT_EQ(Status()["open"], "1");
  CloseNative(pipe);
  WaitIdle();
  EXPECT_EQ(Record(), "abc");
}

TEST_F(DevsimTest, RejectMakesTheFirstWriteFail) {
  StartServer({"--reject"});
  EXPECT_TRUE(Probe());
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  const std::string block = PatternData(BLOCK_SIZE, 3);
  EXPECT_FALSE(WriteOnce(pipe, block.data(), block.size()));
  CloseNative(pipe);
  WaitIdle();
  EXPECT_EQ(Status()["sessions"], "1");
  EXPECT_EQ(Record(), "");
}

TEST_F(DevsimTest, NoChannelAnswersTheProbeButOpensNoPipe) {
  StartServer({"--no-channel"});
  EXPECT_TRUE(Probe());
  EXPECT_FALSE(IsValid(OpenPipe()));
  EXPECT_EQ(Status()["sessions"], "0");
}

TEST_F(DevsimTest, VanishKeepsExactlyTheFirstBytesThenUnplugs) {
  StartServer({"--vanish-after", "5000"});
  const std::string data = PatternData(2 * 1024 * 1024, 4);
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  std::size_t written = WriteBlocks(pipe, data);
  EXPECT_EQ(written, TakenBefore(5000, data.size())) << "the writes took what the device recorded";
  CloseNative(pipe);
  WaitIdle();
  EXPECT_TRUE(Record() == data.substr(0, TakenBefore(5000, data.size())))
      << "record has " << Record().size() << " bytes";
  EXPECT_FALSE(Probe());
  EXPECT_EQ(Status()["attached"], "0");
  EXPECT_EQ(OpenPipe(), INVALID_PLATFORM_HANDLE);
}

// A USB write completes only once the device has the data, with the count it took: after an
// unplug at any byte, the writes took exactly what the record holds. The stream is written as
// the tool writes it: a 20-byte command block, then 2048-byte chunks, the last one short.
TEST_F(DevsimTest, AfterAnUnplugAtAnyByteTheWritesTookExactlyWhatTheRecordHolds) {
  constexpr std::size_t COMMAND = 20;
  const std::size_t stream = COMMAND + 5 * BLOCK_SIZE + 1000;
  const std::size_t lastStart = COMMAND + 5 * BLOCK_SIZE;
  const struct {
    std::size_t vanishAfter;
    const char* rate;  // nullptr: unthrottled
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {COMMAND - 1, nullptr},
      {COMMAND, nullptr},
      {COMMAND + 1, nullptr},
      {lastStart - 2 * BLOCK_SIZE - 1, nullptr},
      {lastStart - 2 * BLOCK_SIZE, nullptr},
      {lastStart - BLOCK_SIZE - 1024, nullptr},
      {lastStart - BLOCK_SIZE + 1, nullptr},
      {lastStart - 1, nullptr},
      {lastStart, nullptr},
      {lastStart + 1, nullptr},
      {lastStart + 500, nullptr},
      {stream - 1, nullptr},
      {stream, nullptr},
      {COMMAND + 7, "full"},
      {lastStart - BLOCK_SIZE + 7, "full"},
      {lastStart + 999, "full"},
      {lastStart - 1, "high"},
  };
  const std::string data = PatternData(stream, 12);
  for (const auto& each : cases) {
    SCOPED_TRACE("vanish after " + std::to_string(each.vanishAfter) + " of " +
                 std::to_string(stream) + " bytes, rate " +
                 (each.rate != nullptr ? each.rate : "unthrottled"));
    std::vector<std::string> options = {"--vanish-after", std::to_string(each.vanishAfter)};
    if (each.rate != nullptr) {
      options.insert(options.end(), {"--rate", each.rate});
    }
    StartServer(options);
    PlatformHandle pipe = OpenPipe();
    ASSERT_TRUE(IsValid(pipe));
    std::size_t written = WriteBlocks(pipe, data, COMMAND);
    CloseNative(pipe);
    WaitIdle();
    const std::size_t taken = TakenBefore(each.vanishAfter, stream, COMMAND);
    EXPECT_TRUE(Record() == data.substr(0, taken)) << "record has " << Record().size() << " bytes";
    EXPECT_EQ(written, taken);
    StopServer();
  }
}

// A stalled device holds the write that it does not take: nothing of it counts as taken
// beyond what the record holds, at a block's boundary and in its middle.
TEST_F(DevsimTest, StallBlocksTheWriterUntilTheSimulatorStops) {
  const std::string data = PatternData(4 * 1024 * 1024, 5);
  for (std::size_t stallAfter : {std::size_t{4096}, std::size_t{5000}}) {
    SCOPED_TRACE("stall after " + std::to_string(stallAfter));
    StartServer({"--stall-after", std::to_string(stallAfter)});
    PlatformHandle pipe = OpenPipe();
    ASSERT_TRUE(IsValid(pipe));
    {
      AsyncWriter writer(pipe, data, BLOCK_SIZE);
      EXPECT_TRUE(AwaitStatus("stalled", "1"));
      EXPECT_EQ(Status()["bytes"], std::to_string(TakenBefore(stallAfter, data.size())));
      EXPECT_FALSE(writer.WaitDone(0)) << "a write should block on the stalled link";
      EXPECT_TRUE(Probe()) << "the stalled device is still plugged in";
      ASSERT_EQ(Devsim({"stop"}), 0);
      EXPECT_EQ(server->Wait(10000), 0) << ServerLog();
      ASSERT_TRUE(writer.WaitDone(10000)) << "the blocked write is released by the stop";
      EXPECT_TRUE(writer.Failed());
      EXPECT_EQ(writer.Written(), TakenBefore(stallAfter, data.size()));
    }
    CloseNative(pipe);
    EXPECT_TRUE(Record() == data.substr(0, TakenBefore(stallAfter, data.size())))
        << "record has " << Record().size() << " bytes";
  }
}

TEST_F(DevsimTest, StalledSessionEndsOnDetach) {
  StartServer({"--stall-after", "0"});
  const std::string data = PatternData(4 * 1024 * 1024, 6);
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  {
    AsyncWriter writer(pipe, data, BLOCK_SIZE);
    EXPECT_TRUE(AwaitStatus("stalled", "1"));
    ASSERT_EQ(Devsim({"detach"}), 0);
    ASSERT_TRUE(writer.WaitDone(10000));
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Written(), 0u) << "the device never read a byte";
  }
  CloseNative(pipe);
  WaitIdle();
  EXPECT_EQ(Status()["open"], "0");
  EXPECT_FALSE(Probe());
}

TEST_F(DevsimTest, DetachClosesAnOpenSession) {
  StartServer();
  const std::string data = PatternData(64 * 1024, 7);
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  ASSERT_EQ(WriteBlocks(pipe, data), data.size());
  ASSERT_TRUE(AwaitStatus("bytes", std::to_string(data.size())));
  ASSERT_EQ(Devsim({"detach"}), 0);
  // The unplug may take a moment to reach the writer, but it must.
  bool failed = false;
  for (std::uint64_t deadline = NowMs() + 5000; !failed && NowMs() < deadline;) {
    failed = !WriteOnce(pipe, data.data(), BLOCK_SIZE);
    SleepMs(1);
  }
  EXPECT_TRUE(failed);
  CloseNative(pipe);
  WaitIdle();
  EXPECT_TRUE(Record() == data) << "record has " << Record().size() << " bytes";
  EXPECT_EQ(Status()["open"], "0");
}

TEST_F(DevsimTest, FullSpeedRateThrottlesTheWriter) {
  StartServer({"--rate", "full"});
  const std::string data = PatternData(256 * 1024, 8);
  PlatformHandle pipe = OpenPipe();
  ASSERT_TRUE(IsValid(pipe));
  std::uint64_t start = NowMs();
  ASSERT_EQ(WriteBlocks(pipe, data), data.size());
  std::uint64_t elapsed = NowMs() - start;
  CloseNative(pipe);
  RecordProperty("elapsed_ms", static_cast<int>(elapsed));
  // 256 KiB at 1.216 MB/s is about 0.21 s, less the link's burst.
  EXPECT_GE(elapsed, 120u);
  EXPECT_LE(elapsed, 2000u);
  WaitIdle();
  EXPECT_TRUE(Record() == data);
  EXPECT_EQ(Status()["rate"], "1216000");
}

TEST_F(DevsimTest, NoDeviceWithoutAReachableSimulator) {
  StartServer();
  struct Case {
    const char* name;
    const char* endpointVariable;  // nullptr: unset
    const char* pipeName;
  };
  const std::string nobody = FreshEndpoint(JoinPath(directory, "nobody"));
  const Case cases[] = {
      {"unset variable", nullptr, "PIPE00"},
      {"empty variable", "", "PIPE00"},
      {"nobody listening", nobody.c_str(), "PIPE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEndpointVariable(c.endpointVariable);
    EXPECT_FALSE(Probe());
    EXPECT_EQ(OpenPipe(c.pipeName), INVALID_PLATFORM_HANDLE);
  }
  SetEndpointVariable(endpoint.c_str());
  for (const char* pipeName : {"PIPE01", "pipe00", ""}) {
    SCOPED_TRACE(pipeName);
    EXPECT_EQ(OpenPipe(pipeName), INVALID_PLATFORM_HANDLE);
  }
  EXPECT_EQ(Status()["sessions"], "0");
}

TEST_F(DevsimTest, BrokenLibrariesLackOneEntryAndFindNoDevice) {
  StartServer();
  LibraryCall probe = CallOpenDev(LibraryFileName("NorvekUSBNoOpenFile"));
  EXPECT_TRUE(probe.loaded && probe.entryFound);
  EXPECT_EQ(probe.handle, INVALID_PLATFORM_HANDLE);
  LibraryCall missing = CallOpenFile(LibraryFileName("NorvekUSBNoOpenFile"), "PIPE00");
  EXPECT_TRUE(missing.loaded);
  EXPECT_FALSE(missing.entryFound);

  LibraryCall pipe = CallOpenFile(LibraryFileName("NorvekUSBNoOpenDev"), "PIPE00");
  EXPECT_TRUE(pipe.loaded && pipe.entryFound);
  EXPECT_EQ(pipe.handle, INVALID_PLATFORM_HANDLE);
  missing = CallOpenDev(LibraryFileName("NorvekUSBNoOpenDev"));
  EXPECT_TRUE(missing.loaded);
  EXPECT_FALSE(missing.entryFound);
}

TEST_F(DevsimTest, BadArgumentsExitWithUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"serve", "--endpoint", endpoint},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--rate", "fast"},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--rate", "0"},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--vanish-after", "-3"},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--stall-after", "12k"},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--loud"},
      {"status", "--endpoint", endpoint, "--timeout", "soon"},
      {"status", "--endpoint"},
      // Beyond what the counts hold: never a silently clipped value.
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--vanish-after",
       "99999999999999999999"},
      {"serve", "--endpoint", endpoint, "--record", recordPath, "--rate", "99999999999999999999"},
      {"serve", "--endpoint", endpoint, "--record", ""},
      {"status", "--endpoint", endpoint, "--timeout", "nan"},
      // The command that feed runs comes only after "--", and only feed takes one.
      {"feed", "--endpoint", endpoint, "true"},
      {"feed", "--endpoint", endpoint, "--"},
      {"status", "--endpoint", endpoint, "--", "true"},
  };
  for (const auto& arguments : cases) {
    std::vector<std::string> full = {DevsimPath()};
    full.insert(full.end(), arguments.begin(), arguments.end());
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0] + " ... " + arguments.back());
    std::string output;
    EXPECT_EQ(RunProcess(full, &output), 2);
    EXPECT_NE(output.find("usage: devsim"), std::string::npos) << output;
  }
}

TEST_F(DevsimTest, HelpNamesEveryCommandAndOption) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<const char*> words;
  } cases[] = {
      {{"--help"},
       {"usage: devsim", "serve", "attach", "detach", "stop", "status", "wait-idle", "feed"}},
      {{"help"}, {"usage: devsim", "serve", "wait-idle"}},
      {{"serve", "--help"},
       {"usage: devsim serve", "--endpoint", "--record", "--detached", "--reject", "--no-channel",
        "--vanish-after", "--stall-after", "--rate", "--ready-file", "--probe-log"}},
      {{"wait-idle", "--help"}, {"usage: devsim wait-idle", "--endpoint", "--timeout"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> full = {DevsimPath()};
    full.insert(full.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments[0]);
    std::string output;
    EXPECT_EQ(RunProcess(full, &output), 0);
    for (const char* word : c.words) {
      EXPECT_NE(output.find(word), std::string::npos) << word << " in\n" << output;
    }
  }
}

TEST_F(DevsimTest, ControlCommandsFailWhenNobodyListens) {
  for (const char* command : {"attach", "detach", "stop", "status", "wait-idle"}) {
    SCOPED_TRACE(command);
    std::string output;
    EXPECT_EQ(Devsim({command}, &output), 1);
    EXPECT_NE(output.find("no simulator listens"), std::string::npos) << output;
  }
}

TEST_F(DevsimTest, SecondServerOnTheSameEndpointIsRefused) {
  StartServer();
  std::string output;
  EXPECT_EQ(Devsim({"serve", "--record", JoinPath(directory, "other.bin")}, &output), 1);
  EXPECT_NE(output.find("another simulator"), std::string::npos) << output;
  EXPECT_TRUE(Probe()) << "the first server is unharmed";
}

TEST_F(DevsimTest, EndpointVariableIsTheDefaultEndpoint) {
  StartServer();
  Process status;
  std::string outputPath = JoinPath(directory, "status.txt");
  ASSERT_TRUE(status.Start({DevsimPath(), "status"}, outputPath));
  EXPECT_EQ(status.Wait(30000), 0);
  EXPECT_EQ(ReadWholeFile(outputPath).rfind("attached=1 sessions=0 open=0 bytes=0", 0), 0u)
      << ReadWholeFile(outputPath);
}

#if !defined(_WIN32)
TEST_F(DevsimTest, UncreatableEndpointExitsOne) {
  std::string output;
  EXPECT_EQ(RunProcess({DevsimPath(), "serve", "--endpoint", JoinPath(directory, "no/such/sock"),
                        "--record", recordPath},
                       &output),
            1);
  EXPECT_NE(output.find("cannot listen"), std::string::npos) << output;
}

TEST_F(DevsimTest, FeedRunsACommandIntoADataSession) {
  StartServer();
  const std::string data = PatternData(100 * 1024 + 5, 9);
  std::string input = JoinPath(directory, "input.bin");
  {
    std::FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
  }
  EXPECT_EQ(Devsim({"feed", "--", "/bin/dd", "if=" + input, "bs=2048", "status=none"}), 0);
  WaitIdle();
  EXPECT_TRUE(Record() == data) << "record has " << Record().size() << " bytes";
  EXPECT_EQ(Devsim({"feed", "--", "/bin/sh", "-c", "exit 3"}), 3);
  ASSERT_EQ(Devsim({"detach"}), 0);
  EXPECT_EQ(Devsim({"feed", "--", "/bin/true"}), 1) << "no device, no session";
}

TEST_F(DevsimTest, TerminateSignalStopsTheServer) {
  StartServer();
  server->Terminate();
  EXPECT_EQ(server->Wait(10000), 0) << ServerLog();
  EXPECT_FALSE(FileExists(endpoint)) << "the socket file is removed";
}
#endif

}  // namespace
}  // namespace devsim_test
