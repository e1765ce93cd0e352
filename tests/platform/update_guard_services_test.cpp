// The machine's update lock and the stay-awake, over the real system calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#endif

#include "platform/stay_awake.h"
#include "platform/update_lock.h"
#include "platform/worker_thread.h"
#include "support/trace_capture.h"
#include "text/catalog_keys.h"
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
#if !defined(_WIN32)
    unlink(("/run/lock/osvane-update." + name + ".lock").c_str());
#endif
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

TEST(UpdateLock, ANameThatCannotBeOneTakesTheDefaultLockAndSaysWhy) {
  for (const char* bad : {"a/b", "a\\b", "..", "with space",
                          "x1234567890123456789012345678901234567890123456789012345678901234"}) {
    SCOPED_TRACE(bad);
    SetVariable("OSVANE_UPDATE_LOCK", bad);
    MachineUpdateLock lock;
    const UpdateLockTake taken = lock.TryTake();
    // Never an update without a lock; the default one may be another update's just now.
    EXPECT_NE(taken, UpdateLockTake::Unusable);
    EXPECT_NE(lock.Problem().find("OSVANE_UPDATE_LOCK"), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(bad), std::string::npos) << lock.Problem();
    if (taken == UpdateLockTake::Taken) {
      SetVariable("OSVANE_UPDATE_LOCK", nullptr);
      MachineUpdateLock unnamed;
      EXPECT_EQ(unnamed.TryTake(), UpdateLockTake::HeldElsewhere);
    }
    std::string suffix;
    std::string why;
    SetVariable("OSVANE_UPDATE_LOCK", bad);
    EXPECT_FALSE(UpdateLockSuffix(&suffix, &why));
    EXPECT_EQ(suffix, "");
  }
  SetVariable("OSVANE_UPDATE_LOCK", nullptr);
}

std::vector<std::string> notices;
GuardShortfall lastShortfall{nullptr, "", ""};  // the key and reason of the last notice
void Collect(const GuardShortfall& shortfall) {
  notices.push_back(shortfall.line);
  lastShortfall = shortfall;
}

TEST(MachineGuards, RefusesOnlyForALockHeldElsewhere) {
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
}

#if !defined(_WIN32)

// The places the lock is looked for on Linux, each made usable or not.
class LockPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = testing::TempDir() + "osvane-lock-XXXXXX";
    ASSERT_NE(mkdtemp(&directory[0]), nullptr);
    shared = "/run/lock/osvane-update." + own.name + ".lock";
    runtimeFile = directory + "/osvane-update." + own.name + ".lock";
    fallback = "/tmp/osvane-update-" + std::to_string(geteuid()) + "." + own.name + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime = runtime == nullptr ? "" : runtime;
    hadRuntime = runtime != nullptr;
    SetVariable("XDG_RUNTIME_DIR", directory.c_str());
  }
  void TearDown() override {
    std::string command = "rm -rf '" + directory + "' '" + shared + "' '" + fallback + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    SetVariable("XDG_RUNTIME_DIR", hadRuntime ? savedRuntime.c_str() : nullptr);
  }
  // Runs a shell command that puts something at these places.
  void Make(const std::string& command) {
    ASSERT_EQ(std::system(("rm -rf '" + shared + "' && " + command).c_str()), 0) << command;
  }

  OwnLockName own{"places"};
  std::string directory;
  std::string shared;
  std::string runtimeFile;
  std::string fallback;
  std::string savedRuntime;
  bool hadRuntime = false;
};

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

TEST_F(LockPlaces, OneFileInRunLockForEveryUserMadeOpenToAllWhateverTheUmask) {
  const mode_t umaskBefore = umask(077);
  MachineUpdateLock lock;
  const UpdateLockTake taken = lock.TryTake();
  umask(umaskBefore);
  ASSERT_EQ(taken, UpdateLockTake::Taken) << lock.Problem();
  EXPECT_EQ(lock.Problem(), "");
  const struct stat status = StatusOf(shared);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0666u);
  EXPECT_EQ(status.st_nlink, 1u);
  // Neither of the user's own places was needed.
  EXPECT_NE(access(runtimeFile.c_str(), F_OK), 0);
  EXPECT_NE(access(fallback.c_str(), F_OK), 0);

  // A taker with another runtime directory, or none, meets it just the same.
  for (const char* runtime :
       {static_cast<const char*>(nullptr), "/nonexistent-osvane-dir", "/tmp"}) {
    SCOPED_TRACE(runtime == nullptr ? "(unset)" : runtime);
    SetVariable("XDG_RUNTIME_DIR", runtime);
    MachineUpdateLock other;
    EXPECT_EQ(other.TryTake(), UpdateLockTake::HeldElsewhere) << other.Problem();
  }
  lock.Release();
  MachineUpdateLock next;
  EXPECT_EQ(next.TryTake(), UpdateLockTake::Taken) << next.Problem();
  EXPECT_EQ(StatusOf(shared).st_ino, status.st_ino);  // the same file, kept for the next one
}

TEST_F(LockPlaces, AFileAnotherUserMadeServesAsItIsAndIsNotChanged) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can make a file of another user's";
  }
  Make("touch '" + shared + "' && chown 65534:65534 '" + shared + "' && chmod 644 '" + shared +
       "'");
  MachineUpdateLock lock;
  ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
  const struct stat status = StatusOf(shared);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_NE(access(runtimeFile.c_str(), F_OK), 0);
}

TEST_F(LockPlaces, WhatIsNotOneRegularFileInRunLockIsRefusedAndTheUsersOwnPlaceServes) {
  const std::string elsewhere = directory + "/elsewhere";
  struct Case {
    const char* name;
    std::string make;  // a shell command that puts it at the shared path
    const char* why;
  };
  const Case cases[] = {
      {"a link", "ln -s '" + elsewhere + "' '" + shared + "'", "Too many levels"},
      {"a directory", "mkdir '" + shared + "'", "not a regular file"},
      {"a pipe", "mkfifo '" + shared + "'", "not a regular file"},
      {"a second name of a file", "ln '" + elsewhere + "' '" + shared + "'", "more than one link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(elsewhere) << "x"; }
    ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
    Make(c.make);
    MachineUpdateLock lock;
    ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
    EXPECT_NE(lock.Problem().find(shared), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(c.why), std::string::npos) << lock.Problem();
    EXPECT_EQ(access(runtimeFile.c_str(), F_OK), 0) << "the runtime directory did not serve";
    MachineUpdateLock other;
    EXPECT_EQ(other.TryTake(), UpdateLockTake::HeldElsewhere);
    // Nothing reached through the shared path was written or given another mode.
    std::ifstream kept(elsewhere);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "x");
    EXPECT_EQ(StatusOf(elsewhere).st_mode & 07777, 0600u);
    lock.Release();
    ASSERT_EQ(std::system(("rm -f '" + runtimeFile + "' '" + elsewhere + "'").c_str()), 0);
  }
}

TEST_F(LockPlaces, WithoutUsablePlacesBeforeItTheFileInTmpServes) {
  Make("mkdir '" + shared + "'");
  const std::string notADirectory = directory + "/file";
  std::ofstream(notADirectory) << "x";
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/dir",
                              notADirectory.c_str(), "/nonexistent-osvane-dir"}) {
    SCOPED_TRACE(runtime == nullptr ? "(unset)" : runtime);
    SetVariable("XDG_RUNTIME_DIR", runtime);
    MachineUpdateLock lock;
    ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
    EXPECT_NE(lock.Problem().find(shared), std::string::npos) << lock.Problem();
    // Another taker meets it in /tmp just the same.
    MachineUpdateLock other;
    EXPECT_EQ(other.TryTake(), UpdateLockTake::HeldElsewhere);
  }
}

TEST_F(LockPlaces, NoPlaceAtAllIsUnusableAndNamesEach) {
  Make("mkdir '" + shared + "'");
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
    EXPECT_NE(lock.Problem().find(shared + ": not a regular file"), std::string::npos)
        << lock.Problem();
    EXPECT_NE(lock.Problem().find("/nonexistent-osvane-dir"), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(fallback), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(c.why), std::string::npos) << lock.Problem();
  }
  // The link was not followed: what it pointed at is as it was.
  std::ifstream kept(elsewhere);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "x");

  // Through the guards: the update goes on, and the front-end's line says why.
  notices.clear();
  MachineGuards guards(Collect);
  EXPECT_TRUE(guards.TakeLock());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("the update lock cannot be used (" + shared, 0), 0u) << notices[0];
  EXPECT_NE(notices[0].find("this update goes on"), std::string::npos) << notices[0];
  EXPECT_STREQ(lastShortfall.key, KEY_LOCK_UNUSABLE);
  EXPECT_EQ(lastShortfall.reason.rfind(shared, 0), 0u) << lastShortfall.reason;
  // Without a front-end's line, the trace has it.
  CapturedTrace trace;
  MachineGuards window;
  EXPECT_TRUE(window.TakeLock());
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind("osvane trace: the update lock cannot be used (", 0), 0u)
      << trace.lines[0];
}

// DBUS_SYSTEM_BUS_ADDRESS for one test, and back.
class BusAddress {
 public:
  explicit BusAddress(const std::string& address) {
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    had = saved != nullptr;
    kept = had ? saved : "";
    SetVariable("DBUS_SYSTEM_BUS_ADDRESS", address.c_str());
  }
  ~BusAddress() { SetVariable("DBUS_SYSTEM_BUS_ADDRESS", had ? kept.c_str() : nullptr); }

 private:
  bool had = false;
  std::string kept;
};

TEST(StayAwake, WithNoSystemBusItIsNotHeldAndSaysWhy) {
  const BusAddress bus("unix:path=/nonexistent-osvane-bus/socket");
  StayAwake awake;
  EXPECT_FALSE(awake.Ask("a test", nullptr));
  EXPECT_FALSE(awake.Held());
  EXPECT_FALSE(awake.Problem().empty());
  EXPECT_EQ(awake.Problem().find('\n'), std::string::npos);  // one line
  EXPECT_TRUE(awake.HoldOnThisThread());                     // nothing more to hold per thread here
  awake.End();                                               // harmless

  // Through the guards: one line, and the transfer goes on.
  notices.clear();
  MachineGuards guards(Collect);
  guards.AskAwake();
  guards.HoldAwake();
  guards.ReleaseAwake();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("the computer may go to sleep during this update: the system bus", 0),
            0u)
      << notices[0];
}

// A system bus that takes connections and never says a word.
class SilentBus {
 public:
  SilentBus() {
    directory = testing::TempDir() + "osvane-bus-XXXXXX";
    if (mkdtemp(&directory[0]) == nullptr) {
      return;
    }
    path = directory + "/socket";
    listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ready = listening >= 0 &&
            bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listening, 8) == 0;
  }
  ~SilentBus() {
    if (listening >= 0) {
      close(listening);
    }
    unlink(path.c_str());
    rmdir(directory.c_str());
  }
  std::string Address() const { return "unix:path=" + path; }
  // True once a connection waits to be taken (the kernel has completed it already).
  bool Connected() const {
    pollfd watched{listening, POLLIN, 0};
    return poll(&watched, 1, 0) == 1;
  }

  bool ready = false;

 private:
  std::string directory;
  std::string path;
  int listening = -1;
};

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

TEST(StayAwake, ASilentBusHoldsTheAskNoLongerThanItsDeadline) {
  SilentBus silent;
  ASSERT_TRUE(silent.ready);
  const BusAddress bus(silent.Address());
  notices.clear();
  MachineGuards guards(Collect);
  const std::uint64_t started = NowMs();
  guards.AskAwake();
  const std::uint64_t took = NowMs() - started;
  std::printf("a silent bus held the ask for %llu ms\n", static_cast<unsigned long long>(took));
  EXPECT_GE(took, StayAwake::ASK_DEADLINE_MS - 10);
  EXPECT_LT(took, 300u);
  EXPECT_TRUE(silent.Connected());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0],
            "the computer may go to sleep during this update: the system bus did not answer "
            "within 250 ms.");
  EXPECT_STREQ(lastShortfall.key, KEY_MAY_SLEEP);
  EXPECT_EQ(lastShortfall.reason, "the system bus did not answer within 250 ms");
  guards.ReleaseAwake();
}

TEST(StayAwake, AStopEndsTheWaitAtOnceAndSaysNothing) {
  SilentBus silent;
  ASSERT_TRUE(silent.ready);
  const BusAddress bus(silent.Address());
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> raisedAt{0};
  // Raised once the ask has connected, from another thread, as a console's handler does.
  std::thread raiser([&] {
    const std::uint64_t deadline = NowMs() + 5000;
    while (!silent.Connected() && NowMs() < deadline) {
      std::this_thread::yield();
    }
    raisedAt = NowMs();
    stop = true;
  });
  notices.clear();
  MachineGuards guards(Collect, &stop);
  guards.AskAwake();
  const std::uint64_t ended = NowMs();
  raiser.join();
  std::printf("the ask ended %llu ms after the stop\n",
              static_cast<unsigned long long>(ended - raisedAt));
  EXPECT_LT(ended - raisedAt, 50u);
  EXPECT_TRUE(notices.empty()) << notices[0];

  // Raised before the ask: it does not wait at all.
  StayAwake awake;
  const std::uint64_t started = NowMs();
  EXPECT_FALSE(awake.Ask("a test", &stop));
  EXPECT_LT(NowMs() - started, 50u);
  EXPECT_EQ(awake.Problem(), "stopped while the login manager was asked");
}

#else

std::uint32_t HoldAndEndOnThisThread(void* result) {
  StayAwake awake;
  *static_cast<bool*>(result) =
      awake.Ask("a test", nullptr) && !awake.Held() && awake.HoldOnThisThread() && awake.Held();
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
  ASSERT_TRUE(awake.HoldOnThisThread()) << awake.Problem();
  EXPECT_TRUE(awake.HoldOnThisThread());  // held already
  awake.End();
  EXPECT_FALSE(awake.Held());
}

bool SameSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof known;
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

TEST(UpdateLock, IsOneObjectInGlobalThatEveryInteractiveUserMayWaitOnButNobodyChange) {
  OwnLockName own("global");
  const std::string global = "Global\\Osvane.UpdateLock." + own.name;
  MachineUpdateLock lock;
  ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
  EXPECT_EQ(lock.Problem(), "");  // Global\ served
  HANDLE seen = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL, FALSE, global.c_str());
  ASSERT_NE(seen, nullptr) << "no " << global << " (error " << GetLastError() << ")";

  // Its list of access: interactive users, the system and the owner, each to wait on it and
  // release it alone.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(seen, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  bool interactive = false;
  bool ownerRights = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &entry));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &allowed->SidStart;
    // Nobody may change who may do what with it, nor take it over. (Wine, unlike Windows,
    // still lets the owner open it for WRITE_DAC: it ignores OWNER RIGHTS.)
    EXPECT_EQ(allowed->Mask & (WRITE_DAC | WRITE_OWNER | DELETE), 0u) << "entry " << i;
    if (SameSid(sid, WinInteractiveSid)) {
      interactive = (allowed->Mask & (SYNCHRONIZE | MUTEX_MODIFY_STATE)) ==
                    (SYNCHRONIZE | MUTEX_MODIFY_STATE);
    }
    ownerRights = ownerRights || SameSid(sid, WinCreatorOwnerRightsSid);
  }
  LocalFree(descriptor);
  EXPECT_TRUE(interactive);
  EXPECT_TRUE(ownerRights);  // takes the owner's own right to change it away

  // Taken and given back through another handle, as a waiter would.
  EXPECT_EQ(WaitForSingleObject(seen, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(seen));
  CloseHandle(seen);

  lock.Release();
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, global.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(UpdateLock, AnObjectOfThatNameMadeByAnotherProgramMeansHeldElsewhere) {
  OwnLockName own("made-elsewhere");
  const std::string global = "Global\\Osvane.UpdateLock." + own.name;
  // Made with the system's default descriptor, as an older program or another user's might be.
  HANDLE other = CreateMutexA(nullptr, FALSE, global.c_str());
  ASSERT_NE(other, nullptr);
  MachineUpdateLock lock;
  EXPECT_EQ(lock.TryTake(), UpdateLockTake::HeldElsewhere) << lock.Problem();
  CloseHandle(other);
  EXPECT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
}

#endif

}  // namespace
