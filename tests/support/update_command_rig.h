// Fakes around the update command: a front-end, files in memory, a device and the update
// guards, each recording what the command asks of it.
#ifndef OSVANE_TESTS_SUPPORT_UPDATE_COMMAND_RIG_H
#define OSVANE_TESTS_SUPPORT_UPDATE_COMMAND_RIG_H

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/counting_heap.h"
#include "support/update_file_builder.h"
#include "update/update_command.h"
#include "update/update_guards.h"

// Records every call the command makes on its front-end, in order.
class FakeFrontEnd : public UpdateFrontEnd {
 public:
  bool ChooseUpdateFile(std::string* path) override {
    events.push_back("choose");
    if (runStarts) {
      runStarts();
    }
    if (whileChoosing) {
      whileChoosing();  // what the dialog's message loop may dispatch meanwhile
    }
    if (!chooseOk)
      return false;
    *path = chosenPath;
    return true;
  }
  void ResetProgress() override { events.push_back("reset"); }
  void SetNoteLine(const char* key) override { events.push_back(std::string("note:") + Text(key)); }
  void SetResultLine(const char* key) override {
    events.push_back(std::string("result:") + Text(key));
  }
  void ShowMessage(const char* key) override { events.push_back(std::string("box:") + Text(key)); }
  void ShowFileMessage(const char* key, const FileError& cause) override {
    ShowMessage(key);
    shownCause = cause.failure;
  }
  void ShowReasonedMessage(const char* key, const std::string& reason) override {
    ShowMessage(key);
    shownReason = reason;
  }
  std::optional<Presence> LastPresence() override {
    events.push_back("connected?");
    if (whileAskingPresence) {
      whileAskingPresence();  // between the header read and the load
    }
    if (!looked) {
      return std::nullopt;
    }
    if (!libraryAtLook) {
      return Presence::LibraryMissing;
    }
    return connected ? Presence::Present : Presence::Absent;
  }
  bool StartWorker(TransferJob& job) override {
    events.push_back("start");
    ownedAtStart = job.ownedByWorker.load();
    startedJob = &job;
    return workerStarts;
  }
  void TransferStarted() override { events.push_back("started"); }

  static std::string Text(const char* key) { return key == nullptr ? "" : key; }

  std::function<void()> runStarts;  // each run begins with the file choice
  std::function<void()> whileChoosing;
  std::function<void()> whileAskingPresence;
  bool chooseOk = true;
  std::string chosenPath = "update.osv";
  // The front-end's last look: whether it has looked, and what it found.
  bool looked = true;
  bool libraryAtLook = true;
  bool connected = true;
  bool workerStarts = true;
  bool ownedAtStart = false;
  TransferJob* startedJob = nullptr;
  std::vector<std::string> events;
  FileFailure shownCause = FileFailure::None;
  std::string shownReason;
};

// Files in memory; counts opens and closes and can fail each step. A run opens the file
// first for the header read, then for the load.
class FakeFiles : public FileAccess {
 public:
  void NewRun() { opensThisRun = 0; }

  PlatformHandle Open(const char* path, FileShare share, FileError* error) override {
    ++opens;
    shares.push_back(share);
    const bool headerRead = opensThisRun++ == 0;
    if (trail != nullptr)
      trail->push_back(headerRead ? "open:header" : "open:load");
    const FileFailure failure = headerRead ? headerOpenFails : loadOpenFails;
    if (failure != FileFailure::None) {
      *error = FileError{failure, 5};
      return INVALID_PLATFORM_HANDLE;
    }
    if (!files.count(path)) {
      *error = FileError{FileFailure::NotFound, 2};
      return INVALID_PLATFORM_HANDLE;
    }
    const PlatformHandle handle = nextHandle++;
    open[handle] = {path, 0, headerRead};
    return handle;
  }
  bool QuerySize(PlatformHandle file, std::uint64_t* size) override {
    if (failSize)
      return false;
    *size = sizeOverride != 0 ? sizeOverride : files.at(open.at(file).path).size();
    return true;
  }
  bool Read(PlatformHandle file, void* buffer, std::uint32_t length,
            std::uint32_t* bytesRead) override {
    OpenFile& f = open.at(file);
    if (f.headerRead ? failHeaderRead : failLoadRead)
      return false;
    const auto& bytes = files.at(f.path);
    std::uint32_t count = 0;
    if (f.offset < bytes.size()) {
      count = static_cast<std::uint32_t>(std::min<std::size_t>(length, bytes.size() - f.offset));
    }
    if (!f.headerRead) {
      ++loadReads;
      if (loadReadCap != 0)
        count = std::min(count, loadReadCap);
      if (shortLoadBy != 0)
        count -= shortLoadBy;
    }
    std::memcpy(buffer, bytes.data() + f.offset, count);
    f.offset += count;
    *bytesRead = count;
    return true;
  }
  void Close(PlatformHandle file) override {
    ++closes;
    if (open.erase(file) == 0)
      ++badCloses;
  }

  struct OpenFile {
    std::string path;
    std::size_t offset;
    bool headerRead;
  };
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<PlatformHandle, OpenFile> open;
  PlatformHandle nextHandle = 100;
  int opens = 0, closes = 0, badCloses = 0;
  int opensThisRun = 0;
  std::vector<FileShare> shares;  // as each open asked for it
  FileFailure headerOpenFails = FileFailure::None, loadOpenFails = FileFailure::None;
  bool failHeaderRead = false, failLoadRead = false;
  bool failSize = false;
  std::uint64_t sizeOverride = 0;
  std::uint32_t shortLoadBy = 0;
  std::uint32_t loadReadCap = 0;  // the most that one read of the load gives; 0: all asked for
  int loadReads = 0;              // read requests of the load
  std::vector<std::string>* trail = nullptr;  // where the opens are told, in order with others
};

class FakeDevice : public DeviceAccess {
 public:
  DeviceCallResult ProbeDevice() override {
    ++probes;
    if (trail != nullptr)
      trail->push_back("probe");
    if (!libraryLoads)
      return {false, INVALID_PLATFORM_HANDLE};
    if (!attached)
      return {true, INVALID_PLATFORM_HANDLE};
    openPipes.insert(PROBE_HANDLE);  // the caller closes it
    return {true, PROBE_HANDLE};
  }
  DeviceCallResult OpenPipe() override {
    ++pipeOpens;
    if (trail != nullptr)
      trail->push_back("pipe");
    if (!libraryLoads)
      return {false, INVALID_PLATFORM_HANDLE};
    if (pipeHandle != INVALID_PLATFORM_HANDLE)
      openPipes.insert(pipeHandle);
    return {true, pipeHandle};
  }
  void CloseHandle(PlatformHandle handle) override {
    if (trail != nullptr)
      trail->push_back("pipe-closed");
    if (openPipes.erase(handle) == 0)
      ++badCloses;
  }

  static constexpr PlatformHandle PROBE_HANDLE = 7;
  bool libraryLoads = true;
  bool attached = true;  // what a probe finds
  int probes = 0;
  PlatformHandle pipeHandle = 42;
  int pipeOpens = 0;
  int badCloses = 0;
  std::set<PlatformHandle> openPipes;
  std::vector<std::string>* trail = nullptr;
};

// The update guards as a recorder: every call in the trail, and whether the lock is free.
class GuardRecorder : public UpdateGuards {
 public:
  UpdateLockTake TakeLock() override {
    if (heldElsewhere) {
      Tell("lock-refused");
      return UpdateLockTake::HeldElsewhere;
    }
    if (unsafe) {
      Tell("lock-unsafe");
      return UpdateLockTake::Unsafe;
    }
    ++takes;
    lockHeld = true;
    Tell("lock");
    return UpdateLockTake::Taken;
  }
  std::string LockProblem() const override { return unsafe ? UNSAFE_REASON : ""; }
  static constexpr const char* UNSAFE_REASON = "/run/x: owned by user y";
  void ReleaseLock() override {
    if (!lockHeld) {
      ++idleReleases;
      return;
    }
    lockHeld = false;
    if (whileReleasing) {
      whileReleasing();
    }
    Tell("unlock");
  }
  void AskAwake() override {
    awakeAsked = true;
    Tell("ask-awake");
  }
  void HoldAwake() override {
    ++awakeDepth;
    Tell("awake");
  }
  void ReleaseAwake() override {
    if (awakeDepth > 0)
      --awakeDepth;
    awakeAsked = false;
    Tell("asleep");
  }

  bool heldElsewhere = false;
  bool unsafe = false;  // the lock cannot be taken safely
  bool lockHeld = false;
  int takes = 0;
  int idleReleases = 0;  // harmless, but no way out needs one
  int awakeDepth = 0;
  bool awakeAsked = false;
  std::function<void()> whileReleasing;  // to look at the rest of the state just then
  std::vector<std::string>* trail = nullptr;

 private:
  void Tell(const char* what) {
    if (trail != nullptr)
      trail->push_back(what);
  }
};

using Events = std::vector<std::string>;
inline const Events RESET = {"choose", "reset", "note:", "result:"};

inline Events Then(Events events, std::initializer_list<std::string> more) {
  events.insert(events.end(), more);
  return events;
}

// Fakes around one command; the fixture and the failure table share it.
struct CommandRig {
  explicit CommandRig(UpdateRequest check = UpdateRequest{})
      : command(frontEnd, UpdateServices{files, heap, device, guards}, job, std::move(check)) {
    frontEnd.runStarts = [this] { files.NewRun(); };
    files.trail = &trail;
    device.trail = &trail;
    guards.trail = &trail;
    UpdateFileRecipe recipe;
    recipe.flashKind = 1;  // e-flash: note "1027"
    recipe.totalSize = 5000;
    fileBytes = BuildUpdateFile(recipe);
    files.files["update.osv"] = fileBytes;
  }

  void UseFile(const UpdateFileRecipe& recipe) {
    fileBytes = BuildUpdateFile(recipe);
    files.files["update.osv"] = fileBytes;
  }

  // Whatever the outcome, the command leaves no file open, and nothing but what it handed
  // to a started worker allocated.
  void ExpectNothingHeldUnlessStarted(UpdateOutcome outcome) {
    EXPECT_TRUE(files.open.empty());
    EXPECT_EQ(files.badCloses, 0);
    EXPECT_EQ(heap.badFrees, 0);
    EXPECT_EQ(device.badCloses, 0);
    if (outcome == UpdateOutcome::Started) {
      EXPECT_EQ(heap.Outstanding(), 1u);
      EXPECT_EQ(device.openPipes.size(), 1u);
    } else {
      EXPECT_EQ(heap.Outstanding(), 0u);
      EXPECT_TRUE(device.openPipes.empty());
      EXPECT_FALSE(job.ownedByWorker.load());
    }
  }

  FakeFrontEnd frontEnd;
  FakeFiles files;
  CountingHeap heap;
  FakeDevice device;
  TransferJob job;
  GuardRecorder guards;
  // The files', the device's and the guards' calls in one order.
  std::vector<std::string> trail;
  UpdateCommand command;
  std::vector<std::uint8_t> fileBytes;
};

inline UpdateFileRecipe FileRecipe(std::uint8_t magic, std::uint8_t port, std::uint8_t flash,
                                   std::uint32_t size) {
  UpdateFileRecipe recipe;
  recipe.magic = magic;
  recipe.portKind = port;
  recipe.flashKind = flash;
  recipe.totalSize = size;
  return recipe;
}

#endif
