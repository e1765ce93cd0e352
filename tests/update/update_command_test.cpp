#include "update/update_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#endif

#include "support/update_command_rig.h"
#include "update/update_constants.h"
#include "update/update_file_read.h"

namespace {

class UpdateCommandTest : public ::testing::Test, public CommandRig {};

struct FailureRow {
  const char* name;
  std::function<void(CommandRig&)> arrange;
  UpdateOutcome outcome;
  Events events;
  FileFailure cause;  // what the command tells of the file, None where it is no file's fault
};

// Every way the command can end short of a transfer, in the order of its steps.
const std::vector<FailureRow>& FailureRows() {
  static const std::vector<FailureRow> rows = {
      {"dialog cancelled",
       [](CommandRig& t) { t.frontEnd.chooseOk = false; },
       UpdateOutcome::NoFileChosen,
       {"choose", "box:1020"},
       FileFailure::None},
      {"no header buffer", [](CommandRig& t) { t.heap.failAllocation = 1; },
       UpdateOutcome::LoadFailed, RESET, FileFailure::None},
      {"no permission to open the file",
       [](CommandRig& t) { t.files.headerOpenFails = FileFailure::AccessDenied; },
       UpdateOutcome::CannotOpen, Then(RESET, {"box:1020"}), FileFailure::AccessDenied},
      {"in use by another program",
       [](CommandRig& t) { t.files.headerOpenFails = FileFailure::InUse; },
       UpdateOutcome::CannotOpen, Then(RESET, {"box:1020"}), FileFailure::InUse},
      {"a pipe or a device at the header read",
       [](CommandRig& t) { t.files.headerOpenFails = FileFailure::NotRegularFile; },
       UpdateOutcome::CannotOpen, Then(RESET, {"box:1020"}), FileFailure::NotRegularFile},
      {"file vanished after the dialog", [](CommandRig& t) { t.files.files.clear(); },
       UpdateOutcome::CannotOpen, Then(RESET, {"box:1020"}), FileFailure::NotFound},
      {"header read error", [](CommandRig& t) { t.files.failHeaderRead = true; },
       UpdateOutcome::CannotOpen, Then(RESET, {"box:1020"}), FileFailure::ReadError},
      {"1027 bytes", [](CommandRig& t) { t.UseFile(FileRecipe('$', 1, 1, 1027)); },
       UpdateOutcome::TooShort, Then(RESET, {"box:1023"}), FileFailure::None},
      {"empty file", [](CommandRig& t) { t.UseFile(FileRecipe('$', 1, 1, 0)); },
       UpdateOutcome::TooShort, Then(RESET, {"box:1023"}), FileFailure::None},
      {"wrong first byte", [](CommandRig& t) { t.UseFile(FileRecipe('X', 1, 1, 2000)); },
       UpdateOutcome::NotAnUpdateFile, Then(RESET, {"box:1022"}), FileFailure::None},
      {"UART file, note stays", [](CommandRig& t) { t.UseFile(FileRecipe('$', 0, 1, 2000)); },
       UpdateOutcome::MadeForUart, Then(RESET, {"note:1027", "box:1022"}), FileFailure::None},
      {"no device", [](CommandRig& t) { t.frontEnd.connected = false; }, UpdateOutcome::NoDevice,
       Then(RESET, {"note:1027", "connected?", "box:1021"}), FileFailure::None},
      {"library cannot be loaded", [](CommandRig& t) { t.device.libraryLoads = false; },
       UpdateOutcome::LibraryMissing, Then(RESET, {"note:1027", "connected?", "box:1031"}),
       FileFailure::None},
      {"invalid pipe", [](CommandRig& t) { t.device.pipeHandle = INVALID_PLATFORM_HANDLE; },
       UpdateOutcome::InvalidPipe, Then(RESET, {"note:1027", "connected?", "box:1034"}),
       FileFailure::None},
      {"second open fails",
       [](CommandRig& t) { t.files.loadOpenFails = FileFailure::AccessDenied; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}),
       FileFailure::AccessDenied},
      {"swapped for a pipe or device before the load",
       [](CommandRig& t) { t.files.loadOpenFails = FileFailure::NotRegularFile; },
       UpdateOutcome::CannotOpen, Then(RESET, {"note:1027", "connected?", "box:1020"}),
       FileFailure::NotRegularFile},
      {"swapped for a directory before the load",
       [](CommandRig& t) { t.files.loadOpenFails = FileFailure::IsDirectory; },
       UpdateOutcome::CannotOpen, Then(RESET, {"note:1027", "connected?", "box:1020"}),
       FileFailure::IsDirectory},
      {"size cannot be taken", [](CommandRig& t) { t.files.failSize = true; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}),
       FileFailure::SizeUnknown},
      {"4 GiB file", [](CommandRig& t) { t.files.sizeOverride = 0x100000000ull; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}), FileFailure::TooLarge},
      {"file shrank below 1028 bytes", [](CommandRig& t) { t.files.sizeOverride = 1027; },
       UpdateOutcome::TooShort, Then(RESET, {"note:1027", "connected?", "box:1023"}),
       FileFailure::None},
      {"no block of that size", [](CommandRig& t) { t.heap.failAllocation = 2; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}), FileFailure::None},
      // The file's end comes before its size: it was cut while it was read, no read failed.
      {"cut by a byte while it is loaded", [](CommandRig& t) { t.files.shortLoadBy = 1; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}), FileFailure::Changed},
      {"load read error", [](CommandRig& t) { t.files.failLoadRead = true; },
       UpdateOutcome::LoadFailed, Then(RESET, {"note:1027", "connected?"}), FileFailure::ReadError},
      {"worker cannot start", [](CommandRig& t) { t.frontEnd.workerStarts = false; },
       UpdateOutcome::WorkerNotStarted, Then(RESET, {"note:1027", "connected?", "start"}),
       FileFailure::None},
  };
  return rows;
}

TEST(UpdateCommandFailures, EachRowRefusesReleasesAndLeavesWhatItShould) {
  for (const FailureRow& row : FailureRows()) {
    SCOPED_TRACE(row.name);
    CommandRig t;
    row.arrange(t);
    const UpdateOutcome outcome = t.command.Run();
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(t.frontEnd.events, row.events);
    EXPECT_EQ(t.command.LastFileError().failure, row.cause);
    // A refusal of the file tells its cause with the message; nothing else does.
    EXPECT_EQ(t.frontEnd.shownCause,
              row.outcome == UpdateOutcome::CannotOpen ? row.cause : FileFailure::None);
    t.ExpectNothingHeldUnlessStarted(outcome);
    EXPECT_EQ(t.heap.allocations, t.heap.frees + (t.heap.failAllocation != 0 ? 1 : 0));
    if (row.outcome == UpdateOutcome::NoFileChosen) {
      EXPECT_EQ(t.command.UpdateFilePath(), "");
    } else {
      EXPECT_EQ(t.command.UpdateFilePath(), "update.osv");
    }
  }
}

TEST_F(UpdateCommandTest, OutcomeKeysMatchTheirMessages) {
  EXPECT_STREQ(MessageKeyFor(UpdateOutcome::NoFileChosen), "1020");
  EXPECT_STREQ(MessageKeyFor(UpdateOutcome::InvalidPipe), "1034");
  EXPECT_EQ(MessageKeyFor(UpdateOutcome::LoadFailed), nullptr);
  EXPECT_EQ(MessageKeyFor(UpdateOutcome::Started), nullptr);
}

TEST_F(UpdateCommandTest, AcceptedFileIsHandedOverWhole) {
  ASSERT_EQ(command.Run(), UpdateOutcome::Started);
  EXPECT_EQ(frontEnd.events, Then(RESET, {"note:1027", "connected?", "start", "started"}));
  EXPECT_TRUE(frontEnd.ownedAtStart);  // the record is the worker's before it runs
  EXPECT_EQ(frontEnd.startedJob, &job);
  EXPECT_EQ(job.pipe, 42);
  EXPECT_EQ(job.bytesSent, 0u);
  EXPECT_EQ(job.fileSize, fileBytes.size());
  ASSERT_TRUE(heap.Owns(job.file));
  EXPECT_EQ(std::memcmp(job.file, fileBytes.data(), fileBytes.size()), 0);
  EXPECT_EQ(files.opens, 2);
  // Both reads let others read the file, and no one write it.
  EXPECT_EQ(files.shares, (std::vector<FileShare>{FileShare::Read, FileShare::Read}));
  ExpectNothingHeldUnlessStarted(UpdateOutcome::Started);
  EXPECT_EQ(heap.frees, 1);        // the header buffer
  EXPECT_EQ(job.fileHeap, &heap);  // the block goes back where it came from
}

// Where the user is sent when the device cannot be reached: a library that cannot be loaded,
// at the front-end's last look or at the command's own look before the front-end's first, is
// told of as such ("1031"), never as a receiver to plug in ("1021"); nothing is locked or
// opened then. A front-end that has looked is taken at its word, without a look of the
// command's own.
TEST(UpdateCommandPresence, TheLastLookOrTheCommandsOwnTellsWhatIsMissing) {
  const struct {
    const char* name;
    std::function<void(CommandRig&)> arrange;
    UpdateOutcome outcome;
    const char* lastEvent;
    int probes;
  } rows[] = {
      {"the last look found no library", [](CommandRig& t) { t.frontEnd.libraryAtLook = false; },
       UpdateOutcome::LibraryMissing, "box:1031", 0},
      {"the last look found no library, the one before the device",
       [](CommandRig& t) {
         t.frontEnd.libraryAtLook = false;
         t.frontEnd.connected = true;
       },
       UpdateOutcome::LibraryMissing, "box:1031", 0},
      {"the last look found no device",
       [](CommandRig& t) {
         t.frontEnd.connected = false;
         t.device.attached = false;  // not looked at
       },
       UpdateOutcome::NoDevice, "box:1021", 0},
      {"the last look found the device", [](CommandRig&) {}, UpdateOutcome::Started, "started", 0},
      {"no look yet, none finds the library",
       [](CommandRig& t) {
         t.frontEnd.looked = false;
         t.device.libraryLoads = false;
       },
       UpdateOutcome::LibraryMissing, "box:1031", 1},
      {"no look yet, none finds the device",
       [](CommandRig& t) {
         t.frontEnd.looked = false;
         t.device.attached = false;
       },
       UpdateOutcome::NoDevice, "box:1021", 1},
      {"no look yet, the command's finds the device",
       [](CommandRig& t) { t.frontEnd.looked = false; }, UpdateOutcome::Started, "started", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CommandRig t;
    row.arrange(t);
    EXPECT_EQ(t.command.Run(), row.outcome);
    ASSERT_FALSE(t.frontEnd.events.empty());
    EXPECT_EQ(t.frontEnd.events.back(), row.lastEvent);
    EXPECT_EQ(t.device.probes, row.probes);
    if (row.outcome != UpdateOutcome::Started) {
      EXPECT_EQ(t.guards.takes, 0);
      EXPECT_EQ(t.device.pipeOpens, 0);
    }
    // The probe's own handle is closed at once; the pipe alone is left, for the worker.
    t.ExpectNothingHeldUnlessStarted(row.outcome);
  }
}

// A file renamed into place between the header read and the load (a sync or download tool)
// would be sent unjudged: the loaded header must be the judged one, to the last of its 1028
// bytes. Refused before the worker starts, with the pipe closed and the lock let go.
TEST_F(UpdateCommandTest, AFileReplacedBetweenTheHeaderReadAndTheLoadIsRefused) {
  const struct {
    const char* name;
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> replace;
  } rows[] = {
      {"a UART file of the same size",
       [](std::vector<std::uint8_t>) { return BuildUpdateFile(FileRecipe('$', 0, 1, 5000)); }},
      {"no update file at all",
       [](std::vector<std::uint8_t>) { return BuildUpdateFile(FileRecipe('X', 1, 1, 5000)); }},
      {"another update file that passes",
       [](std::vector<std::uint8_t>) { return BuildUpdateFile(FileRecipe('$', 1, 1, 9000)); }},
      {"the last header byte changed",
       [](std::vector<std::uint8_t> bytes) {
         bytes[HEADER_READ_SIZE - 1] ^= 0x01;
         return bytes;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CommandRig t;
    t.frontEnd.whileAskingPresence = [&] {
      t.files.files["update.osv"] = row.replace(t.fileBytes);
    };
    EXPECT_EQ(t.command.Run(), UpdateOutcome::CannotOpen);
    EXPECT_EQ(t.frontEnd.events, Then(RESET, {"note:1027", "connected?", "box:1020"}));
    EXPECT_EQ(t.frontEnd.shownCause, FileFailure::Changed);
    EXPECT_EQ(t.command.LastFileError().failure, FileFailure::Changed);
    EXPECT_EQ(t.trail, (Events{"open:header", "lock", "ask-awake", "pipe", "open:load",
                               "pipe-closed", "asleep", "unlock"}));
    EXPECT_EQ(t.frontEnd.startedJob, nullptr);  // no worker: nothing was written
    EXPECT_FALSE(t.guards.lockHeld);
    t.ExpectNothingHeldUnlessStarted(UpdateOutcome::CannotOpen);
  }
}

// The same header with more or other bytes behind it is the file as it now is: that one is
// loaded and handed on whole.
TEST_F(UpdateCommandTest, AFileThatChangedBehindAnUnchangedHeaderIsLoadedAsItIsNow) {
  std::vector<std::uint8_t> grown = fileBytes;
  grown.resize(fileBytes.size() + 3000, 0x5A);
  grown[HEADER_READ_SIZE] ^= 0xFF;
  frontEnd.whileAskingPresence = [&] { files.files["update.osv"] = grown; };
  ASSERT_EQ(command.Run(), UpdateOutcome::Started);
  ASSERT_EQ(job.fileSize, grown.size());
  EXPECT_EQ(std::memcmp(job.file, grown.data(), grown.size()), 0);
}

// The loaded file is what goes out, whatever the file was at an earlier look: it is the one
// checked against the expected SHA-256 and the one whose digest is told. One that is not the
// expected file is refused before a worker starts, with the pipe closed and the lock let go.
TEST(UpdateCommandExpectedFile, OnlyTheExpectedLoadedFileIsHandedOn) {
  enum class Expect { Nothing, TheFile, TheFileInUpperCase, Another };
  constexpr std::uint32_t PIECES = 3 * LOAD_PIECE_SIZE + 5;  // three whole pieces and a few bytes
  const struct {
    const char* name;
    Expect expect;
    bool digest;
    std::uint32_t size;
    std::uint32_t readCap;      // the most one read of the load gives; 0: all asked for
    bool grownBehindTheHeader;  // changed after the header read, the header kept
    UpdateOutcome outcome;
    bool known;
    int loadReads;  // read requests of the load
  } rows[] = {
      {"nothing asked", Expect::Nothing, false, 5000, 0, false, UpdateOutcome::Started, false, 1},
      {"digest asked alone", Expect::Nothing, true, 5000, 0, false, UpdateOutcome::Started, true,
       1},
      {"the expected file", Expect::TheFile, false, 5000, 0, false, UpdateOutcome::Started, true,
       1},
      {"expected in upper case", Expect::TheFileInUpperCase, false, 5000, 0, false,
       UpdateOutcome::Started, true, 1},
      {"changed behind its header", Expect::TheFile, false, 5000, 0, true,
       UpdateOutcome::NotExpectedFile, true, 1},
      {"another file expected", Expect::Another, true, 5000, 0, false,
       UpdateOutcome::NotExpectedFile, true, 1},
      // Larger files: one request for the whole file when no digest is taken, one per piece
      // while it is, and the digest the same whatever the reads give.
      {"several pieces, nothing asked", Expect::Nothing, false, PIECES, 0, false,
       UpdateOutcome::Started, false, 1},
      {"several pieces, digest", Expect::Nothing, true, PIECES, 0, false, UpdateOutcome::Started,
       true, 4},
      {"exactly one piece, expected", Expect::TheFile, false, LOAD_PIECE_SIZE, 0, false,
       UpdateOutcome::Started, true, 1},
      {"one byte over a piece, expected", Expect::TheFile, false, LOAD_PIECE_SIZE + 1, 0, false,
       UpdateOutcome::Started, true, 2},
      {"short reads, expected", Expect::TheFile, false, PIECES, 4097, false, UpdateOutcome::Started,
       true, -1},
      {"short reads, changed behind its header", Expect::TheFile, true, PIECES, 4097, true,
       UpdateOutcome::NotExpectedFile, true, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UpdateFileRecipe recipe;
    recipe.flashKind = 1;
    recipe.totalSize = row.size;
    const std::vector<std::uint8_t> file = BuildUpdateFile(recipe);
    std::string expected;
    if (row.expect == Expect::TheFile || row.expect == Expect::TheFileInUpperCase) {
      expected = Sha256Hex(file.data(), file.size());
    } else if (row.expect == Expect::Another) {
      expected = std::string(64, '0');
    }
    if (row.expect == Expect::TheFileInUpperCase) {
      for (char& c : expected) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    CommandRig t(UpdateRequest{expected, row.digest});
    t.files.files["update.osv"] = file;
    t.files.loadReadCap = row.readCap;
    std::vector<std::uint8_t> loaded = file;
    if (row.grownBehindTheHeader) {
      loaded.resize(file.size() + 100, 0x5A);
      t.frontEnd.whileAskingPresence = [&] { t.files.files["update.osv"] = loaded; };
    }
    EXPECT_EQ(t.command.Run(), row.outcome);
    EXPECT_EQ(t.command.Loaded().known, row.known);
    EXPECT_EQ(t.command.Loaded().size, loaded.size());
    EXPECT_EQ(t.command.Loaded().sha256,
              row.known ? Sha256Hex(loaded.data(), loaded.size()) : std::string());
    if (row.loadReads >= 0) {
      EXPECT_EQ(t.files.loadReads, row.loadReads);
    }
    t.ExpectNothingHeldUnlessStarted(row.outcome);
    if (row.outcome == UpdateOutcome::Started) {
      EXPECT_EQ(t.frontEnd.events, Then(RESET, {"note:1027", "connected?", "start", "started"}));
      ASSERT_EQ(t.job.fileSize, loaded.size());
      EXPECT_EQ(std::memcmp(t.job.file, loaded.data(), loaded.size()), 0);
      continue;
    }
    EXPECT_STREQ(MessageKeyFor(row.outcome), "1036");
    EXPECT_EQ(t.frontEnd.events, Then(RESET, {"note:1027", "connected?", "box:1036"}));
    EXPECT_EQ(t.trail, (Events{"open:header", "lock", "ask-awake", "pipe", "open:load",
                               "pipe-closed", "asleep", "unlock"}));
    EXPECT_EQ(t.frontEnd.startedJob, nullptr);
    EXPECT_FALSE(t.guards.lockHeld);
  }
}

TEST_F(UpdateCommandTest, SmallestFileIsAccepted) {
  UseFile(FileRecipe('$', 255, 3, 1028));
  ASSERT_EQ(command.Run(), UpdateOutcome::Started);
  EXPECT_EQ(job.fileSize, 1028u);
  EXPECT_EQ(frontEnd.events, Then(RESET, {"connected?", "start", "started"}));
}

TEST_F(UpdateCommandTest, DoesNothingWhileAWorkerOwnsTheJob) {
  job.ownedByWorker = true;
  job.pipe = 9;
  EXPECT_EQ(command.Run(), UpdateOutcome::Busy);
  EXPECT_TRUE(frontEnd.events.empty());
  EXPECT_EQ(job.pipe, 9);
  EXPECT_EQ(files.opens, 0);
  EXPECT_EQ(device.pipeOpens, 0);
}

TEST_F(UpdateCommandTest, ARunIsNeverEnteredTwice) {
  UpdateOutcome nested = UpdateOutcome::Started;
  frontEnd.whileChoosing = [&] {
    frontEnd.whileChoosing = nullptr;
    nested = command.Run();
  };
  EXPECT_EQ(command.Run(), UpdateOutcome::Started);
  EXPECT_EQ(nested, UpdateOutcome::Busy);
  // One file dialog, one pipe, one worker.
  EXPECT_EQ(frontEnd.events, Then(RESET, {"note:1027", "connected?", "start", "started"}));
  EXPECT_EQ(device.pipeOpens, 1);
  ExpectNothingHeldUnlessStarted(UpdateOutcome::Started);
}

TEST_F(UpdateCommandTest, PathSurvivesCancelAndRefusal) {
  UseFile(FileRecipe('X', 1, 1, 2000));
  EXPECT_EQ(command.Run(), UpdateOutcome::NotAnUpdateFile);
  EXPECT_EQ(command.UpdateFilePath(), "update.osv");
  frontEnd.chooseOk = false;
  EXPECT_EQ(command.Run(), UpdateOutcome::NoFileChosen);
  EXPECT_EQ(command.UpdateFilePath(), "update.osv");
  // A refusal ends only that run: the next one starts again with the file choice.
  frontEnd.chooseOk = true;
  frontEnd.chosenPath = "other.osv";
  files.files["other.osv"] = BuildUpdateFile(FileRecipe('$', 1, 2, 3000));
  frontEnd.events.clear();
  EXPECT_EQ(command.Run(), UpdateOutcome::Started);
  EXPECT_EQ(command.UpdateFilePath(), "other.osv");
  EXPECT_EQ(frontEnd.events[0], "choose");
}

#if !defined(_WIN32)
// The update command over the real file services, on a file in a directory of its own.
struct RealFileRun {
  RealFileRun() {
    directory = testing::TempDir() + "osvane-swap-XXXXXX";
    EXPECT_NE(mkdtemp(&directory[0]), nullptr);
    path = directory + "/update.osv";
    Write(path, BuildUpdateFile(FileRecipe('$', 1, 1, 5000)));
    frontEnd.chosenPath = path;
  }
  ~RealFileRun() {
    std::remove(path.c_str());
    rmdir(directory.c_str());
  }

  static void Write(const std::string& where, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(where.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }

  // Refused at the load, with the pipe closed and nothing left allocated.
  void ExpectRefusedAtTheLoad(UpdateOutcome outcome, FileFailure cause) {
    EXPECT_EQ(outcome, UpdateOutcome::CannotOpen);
    EXPECT_EQ(frontEnd.events, Then(RESET, {"note:1027", "connected?", "box:1020"}));
    EXPECT_EQ(frontEnd.shownCause, cause);
    EXPECT_EQ(device.pipeOpens, 1);
    EXPECT_TRUE(device.openPipes.empty());
    EXPECT_EQ(heap.Outstanding(), 0u);
    EXPECT_EQ(frontEnd.startedJob, nullptr);
  }

  std::string directory;
  std::string path;
  FakeFrontEnd frontEnd;
  PlatformFileAccess files;
  CountingHeap heap;
  FakeDevice device;
  TransferJob job;
  GuardRecorder guards;
  UpdateCommand command{frontEnd, UpdateServices{files, heap, device, guards}, job};
};

// A file swapped for a FIFO after its header passed is refused at the load, at once and with
// the pipe closed, instead of holding the device session open while the open waits for a
// writer.
TEST(UpdateCommandRealFiles, AFileSwappedForAFifoBeforeTheLoadIsRefused) {
  RealFileRun run;
  const std::string fifo = run.directory + "/swap.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  run.frontEnd.whileAskingPresence = [&] {
    ASSERT_EQ(std::rename(fifo.c_str(), run.path.c_str()), 0);
  };
  std::future<UpdateOutcome> outcome =
      std::async(std::launch::async, [&] { return run.command.Run(); });
  if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the load waits on the FIFO";
    const int writer = open(run.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    outcome.wait();
    close(writer);
  }
  run.ExpectRefusedAtTheLoad(outcome.get(), FileFailure::NotRegularFile);
}

// A UART file renamed into place after the header passed, as a download tool does it.
TEST(UpdateCommandRealFiles, AFileRenamedIntoPlaceBeforeTheLoadIsRefused) {
  RealFileRun run;
  const std::string other = run.directory + "/uart.osv";
  RealFileRun::Write(other, BuildUpdateFile(FileRecipe('$', 0, 1, 5000)));
  run.frontEnd.whileAskingPresence = [&] {
    ASSERT_EQ(std::rename(other.c_str(), run.path.c_str()), 0);
  };
  run.ExpectRefusedAtTheLoad(run.command.Run(), FileFailure::Changed);
}
#endif

}  // namespace
