// The update guards through the seam: the lock taken and the stay-awake asked for just before
// the device pipe, both given back after the worker's end steps or on every way out, the
// computer kept awake in balance on the worker's thread, and a lock held elsewhere refusing
// before the pipe or the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "support/update_command_rig.h"
#include "transfer_test_pipe.h"
#include "update/transfer_worker.h"

namespace {

using Trail = std::vector<std::string>;

// A port whose writes all succeed or all fail, and that tells its close in the trail.
class TrailPort : public PipePort {
 public:
  explicit TrailPort(Trail& trail) : trail(trail) {}
  bool Write(const std::uint8_t*, std::uint32_t length, std::uint32_t* taken) override {
    *taken = failEveryWrite ? 0 : length;
    return !failEveryWrite;
  }
  void Pause(std::uint32_t) override {}
  void Close() override { trail.push_back("port-closed"); }
  bool failEveryWrite = false;

 private:
  Trail& trail;
};

class TrailObserver : public TransferObserver {
 public:
  explicit TrailObserver(Trail& trail) : trail(trail) {}
  void OnProgress(int, std::uint32_t, std::uint32_t) override {}
  void OnFinished(TransferOutcome result, std::uint32_t, std::uint32_t) override {
    outcome = result;
    trail.push_back("finished");
  }
  TransferOutcome outcome = TransferOutcome::Complete;

 private:
  Trail& trail;
};

const Trail UP_TO_THE_LOAD = {"open:header", "lock", "ask-awake", "pipe", "open:load"};

Trail Plus(Trail trail, std::initializer_list<std::string> more) {
  trail.insert(trail.end(), more);
  return trail;
}

struct CommandEndRow {
  const char* name;
  std::function<void(CommandRig&)> arrange;
  UpdateOutcome outcome;
  Trail trail;
  const char* box;  // the message shown, or nullptr
};

// Every way out of the command once the lock is asked for, short of a running worker.
const std::vector<CommandEndRow>& CommandEndRows() {
  static const std::vector<CommandEndRow> rows = {
      {"another update holds the lock",
       [](CommandRig& t) { t.guards.heldElsewhere = true; },
       UpdateOutcome::AnotherUpdate,
       {"open:header", "lock-refused"},
       "box:1035"},
      {"the lock cannot be taken safely",
       [](CommandRig& t) { t.guards.unsafe = true; },
       UpdateOutcome::LockUnsafe,
       {"open:header", "lock-unsafe"},
       "box:1037"},
      {"library cannot be loaded",
       [](CommandRig& t) { t.device.libraryLoads = false; },
       UpdateOutcome::LibraryMissing,
       {"open:header", "lock", "ask-awake", "pipe", "asleep", "unlock"},
       "box:1031"},
      {"pipe refused",
       [](CommandRig& t) { t.device.pipeHandle = INVALID_PLATFORM_HANDLE; },
       UpdateOutcome::InvalidPipe,
       {"open:header", "lock", "ask-awake", "pipe", "asleep", "unlock"},
       "box:1034"},
      {"second open fails",
       [](CommandRig& t) { t.files.loadOpenFails = FileFailure::AccessDenied; },
       UpdateOutcome::LoadFailed, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       nullptr},
      {"swapped for a directory",
       [](CommandRig& t) { t.files.loadOpenFails = FileFailure::IsDirectory; },
       UpdateOutcome::CannotOpen, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       "box:1020"},
      {"shrank before the load", [](CommandRig& t) { t.files.sizeOverride = 1027; },
       UpdateOutcome::TooShort, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       "box:1023"},
      {"load read error", [](CommandRig& t) { t.files.failLoadRead = true; },
       UpdateOutcome::LoadFailed, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       nullptr},
      {"no block of that size", [](CommandRig& t) { t.heap.failAllocation = 2; },
       UpdateOutcome::LoadFailed, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       nullptr},
      {"worker cannot start", [](CommandRig& t) { t.frontEnd.workerStarts = false; },
       UpdateOutcome::WorkerNotStarted, Plus(UP_TO_THE_LOAD, {"pipe-closed", "asleep", "unlock"}),
       nullptr},
  };
  return rows;
}

TEST(UpdateGuards, EveryWayOutOfTheCommandGivesTheLockBackBeforeItsMessage) {
  for (const CommandEndRow& row : CommandEndRows()) {
    SCOPED_TRACE(row.name);
    CommandRig t;
    row.arrange(t);
    std::size_t eventsAtRelease = 0;
    t.guards.whileReleasing = [&] { eventsAtRelease = t.frontEnd.events.size(); };
    EXPECT_EQ(t.command.Run(), row.outcome);
    EXPECT_EQ(t.trail, row.trail);
    EXPECT_FALSE(t.guards.lockHeld);
    EXPECT_EQ(t.guards.idleReleases, 0);
    EXPECT_EQ(t.guards.awakeDepth, 0);  // no worker, no stay-awake
    EXPECT_FALSE(t.guards.awakeAsked);
    EXPECT_EQ(t.job.guards, nullptr);
    EXPECT_FALSE(t.job.ownedByWorker.load());
    if (row.box != nullptr) {
      EXPECT_EQ(t.frontEnd.events.back(), row.box);
      if (t.guards.takes != 0) {
        EXPECT_EQ(eventsAtRelease, t.frontEnd.events.size() - 1);  // the lock went first
      }
    } else {
      EXPECT_EQ(t.frontEnd.events.back().rfind("box:", 0), std::string::npos);
    }
    t.ExpectNothingHeldUnlessStarted(row.outcome);
  }
}

TEST(UpdateGuards, AHeldOrUnsafeLockRefusesAfterTheHeaderTestsAndBeforeThePipeOrTheLoad) {
  struct Case {
    const char* name;
    bool heldElsewhere;
    UpdateOutcome outcome;
    const char* key;
    const char* reason;  // what the front-end is given to tell
  };
  const Case cases[] = {
      {"held elsewhere", true, UpdateOutcome::AnotherUpdate, "1035", ""},
      {"unsafe", false, UpdateOutcome::LockUnsafe, "1037", GuardRecorder::UNSAFE_REASON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig t;
    t.guards.heldElsewhere = c.heldElsewhere;
    t.guards.unsafe = !c.heldElsewhere;
    EXPECT_EQ(t.command.Run(), c.outcome);
    EXPECT_EQ(t.frontEnd.events,
              Then(RESET, {"note:1027", "connected?", std::string("box:") + c.key}));
    EXPECT_EQ(t.frontEnd.shownReason, c.reason);
    EXPECT_EQ(t.device.pipeOpens, 0);
    EXPECT_EQ(t.files.opens, 1);  // the header read alone
    EXPECT_EQ(t.guards.takes, 0);
    EXPECT_FALSE(t.guards.awakeAsked);  // nobody is asked for an update that does not run
    EXPECT_STREQ(MessageKeyFor(c.outcome), c.key);
    // The lock is asked again on the next run, and a free one lets the update start.
    t.guards.heldElsewhere = false;
    t.guards.unsafe = false;
    t.frontEnd.events.clear();
    EXPECT_EQ(t.command.Run(), UpdateOutcome::Started);
  }
}

TEST(UpdateGuards, RefusalsBeforeTheLockNeverAskForIt) {
  for (const auto& arrange : std::vector<std::function<void(CommandRig&)>>{
           [](CommandRig& t) { t.frontEnd.chooseOk = false; },
           [](CommandRig& t) { t.UseFile(FileRecipe('X', 1, 1, 2000)); },
           [](CommandRig& t) { t.UseFile(FileRecipe('$', 0, 1, 2000)); },
           [](CommandRig& t) { t.frontEnd.connected = false; }}) {
    CommandRig t;
    t.guards.heldElsewhere = true;  // would refuse with 1035 if it were asked
    arrange(t);
    t.command.Run();
    EXPECT_EQ(t.guards.takes, 0);
    EXPECT_TRUE(std::find(t.trail.begin(), t.trail.end(), "lock-refused") == t.trail.end());
    EXPECT_TRUE(std::find(t.trail.begin(), t.trail.end(), "ask-awake") == t.trail.end());
  }
}

struct WorkerEndRow {
  const char* name;
  bool failEveryWrite;
  bool stopFirst;
  TransferOutcome outcome;
};

TEST(UpdateGuards, TheWorkerHoldsTheLockAndStaysAwakeUntilItsEndStepsAreDone) {
  const WorkerEndRow rows[] = {
      {"complete", false, false, TransferOutcome::Complete},
      {"cut short", true, false, TransferOutcome::CutShort},
      {"stopped", false, true, TransferOutcome::CutShort},
  };
  for (const WorkerEndRow& row : rows) {
    SCOPED_TRACE(row.name);
    CommandRig t;
    ASSERT_EQ(t.command.Run(), UpdateOutcome::Started);
    // Started: the lock is the worker's now, and the command lets it be.
    EXPECT_EQ(t.trail, UP_TO_THE_LOAD);
    EXPECT_TRUE(t.guards.lockHeld);
    EXPECT_TRUE(t.guards.awakeAsked);
    EXPECT_EQ(t.job.guards, &t.guards);

    bool jobFreeAtRelease = false;
    std::size_t blocksAtRelease = 1;
    t.guards.whileReleasing = [&] {
      jobFreeAtRelease = !t.job.ownedByWorker.load();
      blocksAtRelease = t.heap.Outstanding();
    };
    TrailPort port(t.trail);
    port.failEveryWrite = row.failEveryWrite;
    TrailObserver observer(t.trail);
    const std::atomic<bool> stop{row.stopFirst};
    EXPECT_EQ(TransferWorker::RunOnThisThread(t.job, port, observer, &stop), row.outcome);
    EXPECT_EQ(t.trail,
              Plus(UP_TO_THE_LOAD, {"awake", "port-closed", "finished", "asleep", "unlock"}));
    EXPECT_TRUE(jobFreeAtRelease);
    EXPECT_EQ(blocksAtRelease, 0u);
    EXPECT_FALSE(t.guards.lockHeld);
    EXPECT_EQ(t.guards.awakeDepth, 0);
    EXPECT_FALSE(t.guards.awakeAsked);
    EXPECT_EQ(t.guards.idleReleases, 0);
    EXPECT_EQ(t.job.guards, nullptr);
  }
}

TEST(UpdateGuards, AJobWithoutGuardsStreamsAsBefore) {
  Trail trail;
  CountingHeap heap;
  TransferJob job;
  HeapBlock block(heap, 1028);
  job.HoldFile(block, 1028);
  job.ownedByWorker = true;
  TrailPort port(trail);
  TrailObserver observer(trail);
  EXPECT_EQ(TransferWorker::RunOnThisThread(job, port, observer, nullptr),
            TransferOutcome::Complete);
  EXPECT_EQ(trail, (Trail{"port-closed", "finished"}));
}

// Which thread a call came from: a number of its own for each thread, given at its first
// look. (Not the address of a thread-local: a thread's storage may be reused by the next.)
std::atomic<int> threadsNumbered{0};

int ThisThreadNumber() {
  thread_local const int number = ++threadsNumbered;
  return number;
}

class ThreadNotingGuards : public UpdateGuards {
 public:
  UpdateLockTake TakeLock() override { return UpdateLockTake::Taken; }
  void ReleaseLock() override { releasedOn = ThisThreadNumber(); }
  void AskAwake() override {}
  void HoldAwake() override { heldOn = ThisThreadNumber(); }
  void ReleaseAwake() override { endedOn = ThisThreadNumber(); }
  int heldOn = 0;
  int endedOn = 0;
  int releasedOn = 0;
};

TEST(UpdateGuards, TheStayAwakeBeginsAndEndsOnTheWorkersOwnThread) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Pipe));
  CountingHeap heap;
  TransferJob job;
  HeapBlock block(heap, 1028);
  std::memset(block.Bytes(), '$', 1028);
  job.HoldFile(block, 1028);
  job.pipe = pipe.writeEnd;
  pipe.writeEnd = INVALID_PLATFORM_HANDLE;  // the worker closes it
  ThreadNotingGuards guards;
  job.guards = &guards;
  job.ownedByWorker = true;
  Trail trail;
  TrailObserver observer(trail);
  TransferWorker worker;
  ASSERT_TRUE(worker.Start(job, observer));
  worker.Join();
  ASSERT_NE(guards.heldOn, 0);
  EXPECT_NE(guards.heldOn, ThisThreadNumber());
  EXPECT_EQ(guards.endedOn, guards.heldOn);
  EXPECT_EQ(guards.releasedOn, guards.heldOn);
  EXPECT_EQ(observer.outcome, TransferOutcome::Complete);
  EXPECT_EQ(heap.Outstanding(), 0u);
}

}  // namespace
