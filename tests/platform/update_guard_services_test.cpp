// The machine's update lock and the stay-awake, over the real system calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#endif

#include "platform/stay_awake.h"
#include "platform/update_lock.h"
#include "platform/worker_thread.h"
#include "support/trace_capture.h"
#include "update/machine_guards.h"

namespace {

// Sets or (for nullptr) removes a variable where std::getenv sees it.
void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
#endif
}

// A lock of this test's own, apart from every other test and update running meanwhile.
class OwnLockName {
 public:
  explicit OwnLockName(const std::string& test) {
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    name = "test-" + test + "-" + std::to_string(process);
    SetVariable("OSVANE_UPDATE_LOCK", name.c_str());
  }
  ~OwnLockName() {
    SetVariable("OSVANE_UPDATE_LOCK", nullptr);
  }
  std::string name;
};

std::uint32_t ReleaseOnThisThread(void* lock) {
  static_cast<MachineUpdateLock*>(lock)->Release();
  return 0;
}

TEST(UpdateLock, OneHolderAtATimeAndFreeAgainOnceReleasedFromAnotherThread) {
  OwnLockName own("one-holder");
  MachineUpdateLock first;
  MachineUpdateLock second;
  ASSERT_EQ(first.TryTake(), UpdateLockTake::Taken) << first.Problem();
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(first.TryTake(), UpdateLockTake::Taken);  // ours already
  EXPECT_EQ(second.TryTake(), UpdateLockTake::HeldElsewhere);
  EXPECT_FALSE(second.Held());

  // Taken on this thread, given up on the worker's, as an update does.
  WorkerThread worker;
  ASSERT_TRUE(worker.Start(ReleaseOnThisThread, &first));
  worker.Join();
  EXPECT_FALSE(first.Held());
  EXPECT_EQ(second.TryTake(), UpdateLockTake::Taken) << second.Problem();
  EXPECT_EQ(first.TryTake(), UpdateLockTake::HeldElsewhere);
  second.Release();
  second.Release();  // harmless
  EXPECT_EQ(first.TryTake(), UpdateLockTake::Taken);
}

TEST(UpdateLock, LocksOfTwoNamesKeepApart) {
  MachineUpdateLock named;
  {
    OwnLockName own("apart");
    ASSERT_EQ(named.TryTake(), UpdateLockTake::Taken) << named.Problem();
  }
  OwnLockName other("apart-other");
  MachineUpdateLock unnamed;
  EXPECT_EQ(unnamed.TryTake(), UpdateLockTake::Taken) << unnamed.Problem();
}

TEST(UpdateLock, ANameThatCannotBeOneIsUnusableAndSaysWhy) {
  for (const char* bad : {"a/b", "a\\b", "..", "with space",
                          "x1234567890123456789012345678901234567890123456789012345678901234"}) {
    SCOPED_TRACE(bad);
    SetVariable("OSVANE_UPDATE_LOCK", bad);
    MachineUpdateLock lock;
    EXPECT_EQ(lock.TryTake(), UpdateLockTake::Unusable);
    EXPECT_FALSE(lock.Held());
    EXPECT_NE(lock.Problem().find("OSVANE_UPDATE_LOCK"), std::string::npos) << lock.Problem();
  }
  SetVariable("OSVANE_UPDATE_LOCK", nullptr);
}

std::vector<std::string> notices;
void Collect(const std::string& line) {
  notices.push_back(line);
}

TEST(MachineGuards, RefusesOnlyForALockHeldElsewhereAndTellsOfOneThatCannotBeHad) {
  OwnLockName own("guards");
  notices.clear();
  MachineGuards first(Collect);
  MachineGuards second(Collect);
  ASSERT_TRUE(first.TakeLock());
  EXPECT_FALSE(second.TakeLock());
  first.ReleaseLock();
  EXPECT_TRUE(second.TakeLock());
  second.ReleaseLock();
  EXPECT_TRUE(notices.empty());

  // No place for the lock: the update goes on, and the front-end's line says why.
  SetVariable("OSVANE_UPDATE_LOCK", "not/a/name");
  EXPECT_TRUE(first.TakeLock());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("the update lock cannot be used (OSVANE_UPDATE_LOCK ", 0), 0u)
      << notices[0];
  EXPECT_NE(notices[0].find("this update goes on"), std::string::npos) << notices[0];

  // Without a front-end's line, the trace has it.
  CapturedTrace trace;
  MachineGuards window;
  EXPECT_TRUE(window.TakeLock());
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind("osvane trace: the update lock cannot be used (", 0), 0u)
      << trace.lines[0];
}

#if !defined(_WIN32)

// The places the lock is looked for on Linux, each made usable or not.
class LockPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = testing::TempDir() + "osvane-lock-XXXXXX";
    ASSERT_NE(mkdtemp(&directory[0]), nullptr);
    fallback = "/tmp/osvane-update-" + std::to_string(geteuid()) + "." + own.name + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime = runtime == nullptr ? "" : runtime;
    hadRuntime = runtime != nullptr;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + directory + "' '" + fallback + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    SetVariable("XDG_RUNTIME_DIR", hadRuntime ? savedRuntime.c_str() : nullptr);
  }

  OwnLockName own{"places"};
  std::string directory;
  std::string fallback;
  std::string savedRuntime;
  bool hadRuntime = false;
};

TEST_F(LockPlaces, TheRuntimeDirectoryFirstAsAFileOfTheUsersAlone) {
  SetVariable("XDG_RUNTIME_DIR", directory.c_str());
  MachineUpdateLock lock;
  ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
  EXPECT_EQ(lock.Problem(), "");
  struct stat status {};
  ASSERT_EQ(stat((directory + "/osvane-update." + own.name + ".lock").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_NE(access(fallback.c_str(), F_OK), 0);  // /tmp was not needed
}

TEST_F(LockPlaces, WithoutAUsableRuntimeDirectoryTheFileInTmpServes) {
  const std::string notADirectory = directory + "/file";
  std::ofstream(notADirectory) << "x";
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/dir",
                              notADirectory.c_str(), "/nonexistent-osvane-dir"}) {
    SCOPED_TRACE(runtime == nullptr ? "(unset)" : runtime);
    SetVariable("XDG_RUNTIME_DIR", runtime);
    MachineUpdateLock lock;
    ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
    EXPECT_FALSE(lock.Problem().empty());  // traced: the first place did not serve
    // Another taker meets it in /tmp just the same.
    MachineUpdateLock other;
    EXPECT_EQ(other.TryTake(), UpdateLockTake::HeldElsewhere);
  }
}

TEST_F(LockPlaces, NoPlaceAtAllIsUnusableAndNamesBoth) {
  SetVariable("XDG_RUNTIME_DIR", "/nonexistent-osvane-dir");
  const std::string elsewhere = directory + "/elsewhere";
  std::ofstream(elsewhere) << "x";
  struct Case {
    const char* name;
    std::string make;  // a shell command that puts something unusable at the fallback's path
    const char* why;
  };
  const Case cases[] = {
      {"a link", "ln -s '" + elsewhere + "' '" + fallback + "'", "Too many levels"},
      {"a directory", "mkdir '" + fallback + "'", "Is a directory"},
      {"another user's file",
       "touch '" + fallback + "' && chown 65534 '" + fallback + "' && chmod 666 '" + fallback + "'",
       "owned by another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's file" && geteuid() != 0) {
      continue;  // only root can give a file away
    }
    ASSERT_EQ(std::system(("rm -rf '" + fallback + "' && " + c.make).c_str()), 0);
    MachineUpdateLock lock;
    EXPECT_EQ(lock.TryTake(), UpdateLockTake::Unusable);
    EXPECT_FALSE(lock.Held());
    EXPECT_NE(lock.Problem().find("/nonexistent-osvane-dir"), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(fallback), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(c.why), std::string::npos) << lock.Problem();
  }
  // The link was not followed: what it pointed at is as it was.
  std::ifstream kept(elsewhere);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "x");
}

TEST(StayAwake, WithNoSystemBusItIsNotHeldAndSaysWhy) {
  const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string kept = saved == nullptr ? "" : saved;
  SetVariable("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent-osvane-bus/socket");
  StayAwake awake;
  EXPECT_FALSE(awake.Begin("a test"));
  EXPECT_FALSE(awake.Held());
  EXPECT_FALSE(awake.Problem().empty());
  EXPECT_EQ(awake.Problem().find('\n'), std::string::npos);  // one line
  awake.End();                                               // harmless

  // Through the guards: one line, and the transfer goes on.
  notices.clear();
  MachineGuards guards(Collect);
  guards.HoldAwake();
  guards.ReleaseAwake();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("the computer may go to sleep during this update: the system bus", 0),
            0u)
      << notices[0];
  SetVariable("DBUS_SYSTEM_BUS_ADDRESS", saved == nullptr ? nullptr : kept.c_str());
}

#else

std::uint32_t HoldAndEndOnThisThread(void* result) {
  StayAwake awake;
  *static_cast<bool*>(result) = awake.Begin("a test") && awake.Held();
  awake.End();
  *static_cast<bool*>(result) = *static_cast<bool*>(result) && !awake.Held();
  return 0;
}

TEST(StayAwake, TheSystemGrantsItOnAWorkerThreadAndItEndsThere) {
  bool granted = false;
  WorkerThread worker;
  ASSERT_TRUE(worker.Start(HoldAndEndOnThisThread, &granted));
  worker.Join();
  EXPECT_TRUE(granted);
  StayAwake awake;
  ASSERT_TRUE(awake.Begin("a test")) << awake.Problem();
  EXPECT_TRUE(awake.Begin("again"));  // held already
  awake.End();
  EXPECT_FALSE(awake.Held());
}

#endif

}  // namespace
