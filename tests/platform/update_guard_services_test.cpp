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
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#endif
#if defined(__linux__)
#include "support/lock_socket_filter.h"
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
    EXPECT_NE(taken, UpdateLockTake::Unsafe);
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

TEST(MachineGuards, RefusesForALockHeldElsewhereAndSaysNothing) {
  OwnLockName own("guards");
  notices.clear();
  MachineGuards first(Collect);
  MachineGuards second(Collect);
  ASSERT_EQ(first.TakeLock(), UpdateLockTake::Taken) << first.LockProblem();
  EXPECT_EQ(first.LockScope(), UpdateLockScope::Computer);
  EXPECT_EQ(second.TakeLock(), UpdateLockTake::HeldElsewhere);
  EXPECT_EQ(second.LockScope(), UpdateLockScope::None);
  first.ReleaseLock();
  EXPECT_EQ(second.TakeLock(), UpdateLockTake::Taken);
  second.ReleaseLock();
  EXPECT_TRUE(notices.empty());
}

#if !defined(_WIN32)

// A variable set (or, for nullptr, removed) for one scope, and back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name(name) {
    const char* saved = std::getenv(name);
    had = saved != nullptr;
    kept = had ? saved : "";
    SetVariable(name, value);
  }
  ~ScopedVariable() { SetVariable(name, had ? kept.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name;
  bool had = false;
  std::string kept;
};

#endif

#if defined(__linux__)

// Whether a Unix socket of this process or any other is bound to "@NAME" just now.
bool NameBound(const std::string& name) {
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) {
    if (line.size() > name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0 &&
        line[line.size() - name.size() - 1] == ' ') {
      return true;
    }
  }
  return false;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::string ContentOf(const std::string& path) {
  std::ifstream file(path);
  std::string content;
  file >> content;
  return content;
}

// The computer's lock among the files that earlier versions and other users leave around it.
class ComputerLock : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = testing::TempDir() + "osvane-lock-XXXXXX";
    ASSERT_NE(mkdtemp(&directory[0]), nullptr);
    socketName = "@osvane-update." + own.name;
    places = {"/run/lock/osvane-update." + own.name + ".lock",
              directory + "/osvane-update." + own.name + ".lock",
              "/tmp/osvane-update-" + std::to_string(geteuid()) + "." + own.name + ".lock"};
    fallback = places[2];
    elsewhere = directory + "/elsewhere";
    std::ofstream(elsewhere) << "x";
    ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + directory + "'";
    for (const std::string& place : places) {
      command += " '" + place + "'";
    }
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // Puts what a shell command makes at PATH (its "$1") in that place, whatever was there.
  void Plant(const std::string& path, const std::string& command) {
    const std::string line =
        "rm -rf '" + path + "' && sh -c '" + command + "' sh '" + path + "' '" + elsewhere + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
  }
  // Nothing reached through a planted name was written or given another mode.
  void ExpectElsewhereUntouched() {
    EXPECT_EQ(ContentOf(elsewhere), "x");
    EXPECT_EQ(StatusOf(elsewhere).st_mode & 07777, 0600u);
  }

  OwnLockName own{"computer"};
  ScopedVariable runtime{"XDG_RUNTIME_DIR", nullptr};
  std::string directory;
  std::string socketName;
  std::vector<std::string> places;  // where earlier versions looked: /run/lock, the runtime, /tmp
  std::string fallback;             // the user's own file, where the computer has no place
  std::string elsewhere;            // what a planted link or second name leads to
};

// Things another user, or an earlier version, may have left under the lock's old names: "$1"
// is the name, "$2" a file of the test's.
struct Planted {
  const char* name;
  const char* command;
  bool needsRoot;
};
const Planted PLANTED[] = {
    {"a file of mode 0000", "touch \"$1\" && chmod 000 \"$1\"", false},
    {"another user's file of mode 0600", "touch \"$1\" && chmod 600 \"$1\" && chown 65534 \"$1\"",
     true},
    {"a link", "ln -s \"$2\" \"$1\"", false},
    {"a directory", "mkdir \"$1\"", false},
    {"a pipe", "mkfifo \"$1\"", false},
    {"a second name of a file", "ln \"$2\" \"$1\"", false},
};

TEST_F(ComputerLock, IsOneAbstractNameForEveryTakerWhateverTheEnvironmentAndTheFilesAround) {
  for (const Planted& planted : PLANTED) {
    SCOPED_TRACE(planted.name);
    if (planted.needsRoot && geteuid() != 0) {
      std::printf("skipped: %s: only root can give a file away\n", planted.name);
      continue;
    }
    for (const std::string& place : places) {
      Plant(place, planted.command);
    }
    SetVariable("XDG_RUNTIME_DIR", directory.c_str());
    MachineUpdateLock lock;
    ASSERT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
    EXPECT_EQ(lock.Scope(), UpdateLockScope::Computer);
    EXPECT_EQ(lock.Name(), socketName);
    EXPECT_EQ(lock.Problem(), "");
    EXPECT_TRUE(NameBound(socketName));
    // Another taker, with another runtime directory or none, meets it just the same.
    for (const char* other :
         {static_cast<const char*>(nullptr), "/nonexistent-osvane-dir", "/tmp", "relative"}) {
      SCOPED_TRACE(other == nullptr ? "(unset)" : other);
      SetVariable("XDG_RUNTIME_DIR", other);
      MachineUpdateLock second;
      EXPECT_EQ(second.TryTake(), UpdateLockTake::HeldElsewhere) << second.Problem();
      EXPECT_EQ(second.Scope(), UpdateLockScope::None);
      // It says who holds it: this process, of this user.
      EXPECT_EQ(second.Problem().rfind(
                    socketName + ": held by process " + std::to_string(getpid()) + " of ", 0),
                0u)
          << second.Problem();
      EXPECT_NE(second.Problem().find("(uid " + std::to_string(geteuid()) + ")"), std::string::npos)
          << second.Problem();
    }
    lock.Release();
    EXPECT_FALSE(NameBound(socketName));  // the name goes with its socket
    MachineUpdateLock next;
    EXPECT_EQ(next.TryTake(), UpdateLockTake::Taken) << next.Problem();
    ExpectElsewhereUntouched();
  }
}

TEST_F(ComputerLock, ANameHeldByAProgramThatDoesNotSayWhoItIsIsHeldElsewhere) {
  const int other = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  ASSERT_GE(other, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, socketName.data() + 1, socketName.size() - 1);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size())),
            0);
  MachineUpdateLock lock;
  EXPECT_EQ(lock.TryTake(), UpdateLockTake::HeldElsewhere) << lock.Problem();
  EXPECT_EQ(lock.Problem(), socketName + ": held by a program that does not say which");
  close(other);
  EXPECT_EQ(lock.TryTake(), UpdateLockTake::Taken) << lock.Problem();
}

// Runs `check` in a child process in which the computer's lock has no place. What it returns
// is its failures in words, empty for none; they come back through the child's standard error.
void ExpectWithoutLockSocket(const std::function<std::string()>& check) {
  EXPECT_EXIT(
      {
        if (!ForbidLockSockets()) {
          std::fprintf(stderr, "the socket filter cannot be set: %s", std::strerror(errno));
          std::_Exit(2);
        }
        const std::string failures = check();
        std::fprintf(stderr, "%s", failures.c_str());
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Collects the failures of a child's checks.
struct Failures {
  void Expect(bool held, const std::string& what) {
    if (!held) {
      text += what + "\n";
    }
  }
  std::string text;
};

TEST_F(ComputerLock, WhereItHasNoPlaceOneFileOfTheUsersInTmpServesWhateverTheEnvironment) {
  ExpectWithoutLockSocket([&] {
    Failures f;
    SetVariable("XDG_RUNTIME_DIR", directory.c_str());
    const mode_t umaskBefore = umask(0);
    MachineUpdateLock lock;
    f.Expect(lock.TryTake() == UpdateLockTake::Taken, "not taken: " + lock.Problem());
    umask(umaskBefore);
    f.Expect(lock.Scope() == UpdateLockScope::User, "not the user's own lock");
    f.Expect(lock.Name() == fallback, "taken as " + lock.Name());
    f.Expect(lock.Problem().rfind(socketName + ": no socket for it: ", 0) == 0,
             "why: " + lock.Problem());
    struct stat status {};
    f.Expect(lstat(fallback.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                 (status.st_mode & 07777) == 0600 && status.st_uid == geteuid(),
             "no file of this user's alone at " + fallback);
    for (const char* other :
         {static_cast<const char*>(nullptr), "/nonexistent-osvane-dir", "/tmp"}) {
      SetVariable("XDG_RUNTIME_DIR", other);
      MachineUpdateLock second;
      f.Expect(second.TryTake() == UpdateLockTake::HeldElsewhere,
               std::string("a second taker with XDG_RUNTIME_DIR=") + (other ? other : "(unset)") +
                   " was not refused: " + second.Problem());
    }
    lock.Release();
    // Through the guards: taken, and the front-end's note says which lock and why.
    notices.clear();
    MachineGuards guards(Collect);
    f.Expect(guards.TakeLock() == UpdateLockTake::Taken, "the guards did not take it");
    f.Expect(guards.LockScope() == UpdateLockScope::User, "the guards' scope");
    f.Expect(notices.size() == 1 && std::strcmp(lastShortfall.key, KEY_LOCK_NARROW) == 0,
             "no note of the narrower lock");
    const std::string tail = "; held instead: " + fallback;
    f.Expect(lastShortfall.reason.size() > tail.size() &&
                 lastShortfall.reason.compare(lastShortfall.reason.size() - tail.size(),
                                              tail.size(), tail) == 0,
             "the note's reason: " + lastShortfall.reason);
    return f.text;
  });
}

TEST_F(ComputerLock, WhereItHasNoPlaceAnythingButTheUsersOwnFileInTmpRefusesWithItsOwner) {
  struct Case {
    const char* command;  // what stands at the user's own place
    const char* why;
    bool needsRoot;
  };
  const Case cases[] = {
      {"ln -s \"$2\" \"$1\"", "Too many levels of symbolic links", false},
      {"mkdir \"$1\"", "Is a directory", false},
      {"mkfifo \"$1\"", "not a regular file, owned by ", false},
      {"ln \"$2\" \"$1\"", "a file with more than one name, owned by ", false},
      {"touch \"$1\" && chown 65534 \"$1\" && chmod 666 \"$1\"",
       "owned by user nobody (uid 65534), not by this user", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.needsRoot && geteuid() != 0) {
      std::printf("skipped: %s: only root can give a file away\n", c.command);
      continue;
    }
    Plant(fallback, c.command);
    ExpectWithoutLockSocket([&] {
      Failures f;
      MachineUpdateLock lock;
      f.Expect(lock.TryTake() == UpdateLockTake::Unsafe, "not refused: " + lock.Problem());
      f.Expect(!lock.Held() && lock.Scope() == UpdateLockScope::None, "held after all");
      const std::string expected = fallback + ": ";
      f.Expect(lock.Problem().find(expected) != std::string::npos &&
                   lock.Problem().find(c.why) != std::string::npos &&
                   lock.Problem().find("; remove it, then update again") != std::string::npos,
               "why: " + lock.Problem());
      // Through the guards: refused, with the reason for the refusal, and no note.
      notices.clear();
      MachineGuards guards(Collect);
      f.Expect(guards.TakeLock() == UpdateLockTake::Unsafe, "the guards did not refuse");
      f.Expect(guards.LockProblem() == lock.Problem(),
               "the guards' reason: " + guards.LockProblem());
      f.Expect(notices.empty(), "a note beside the refusal");
      return f.text;
    });
    ExpectElsewhereUntouched();
  }
}

#endif

#if !defined(_WIN32)

TEST(StayAwake, WithNoSystemBusItIsNotHeldAndSaysWhy) {
  const ScopedVariable bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent-osvane-bus/socket");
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
  const ScopedVariable bus("DBUS_SYSTEM_BUS_ADDRESS", silent.Address().c_str());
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
  const ScopedVariable bus("DBUS_SYSTEM_BUS_ADDRESS", silent.Address().c_str());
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
  EXPECT_EQ(lock.Scope(), UpdateLockScope::Computer);
  EXPECT_EQ(lock.Name(), global);
}

TEST(UpdateLock, ANameInGlobalThatCannotBeOpenedOrIsNoMutexRefusesAndNeverFallsBackToLocal) {
  OwnLockName own("unsafe");
  const std::string global = "Global\\Osvane.UpdateLock." + own.name;
  // A descriptor with an empty list of access: nobody may wait on it, not even its owner.
  SECURITY_DESCRIPTOR closed{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&closed, SECURITY_DESCRIPTOR_REVISION));
  ACL empty{};
  ASSERT_TRUE(InitializeAcl(&empty, sizeof empty, ACL_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&closed, TRUE, &empty, FALSE));
  SECURITY_ATTRIBUTES closedAttributes{sizeof closedAttributes, &closed, FALSE};
  struct Case {
    const char* name;
    HANDLE (*make)(const char* name, SECURITY_ATTRIBUTES* closed);
    const char* why;
  };
  const Case cases[] = {
      {"an event of that name",
       [](const char* name, SECURITY_ATTRIBUTES*) {
         return CreateEventA(nullptr, TRUE, FALSE, name);
       },
       ": the name is another kind of object's (system error 6)"},
      {"a mutex that this user may not open",
       [](const char* name, SECURITY_ATTRIBUTES* closed) {
         return CreateMutexExA(closed, name, 0, SYNCHRONIZE);
       },
       ": there, but this user may not open it (system error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE planted = c.make(global.c_str(), &closedAttributes);
    ASSERT_NE(planted, nullptr) << GetLastError();
    HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, global.c_str());
    if (opened != nullptr) {
      // Wine lets every process of its prefix open it, whatever its descriptor says.
      std::printf("skipped: %s: this system lets this user open it all the same\n", c.name);
      CloseHandle(opened);
      CloseHandle(planted);
      continue;
    }
    MachineUpdateLock lock;
    EXPECT_EQ(lock.TryTake(), UpdateLockTake::Unsafe) << lock.Problem();
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(lock.Scope(), UpdateLockScope::None);
    EXPECT_EQ(lock.Problem().rfind(global + c.why, 0), 0u) << lock.Problem();
    EXPECT_EQ(lock.Problem().find("Local\\"), std::string::npos) << lock.Problem();  // not tried
    // Through the guards: refused, with the reason for the front-end to tell.
    notices.clear();
    MachineGuards guards(Collect);
    EXPECT_EQ(guards.TakeLock(), UpdateLockTake::Unsafe);
    EXPECT_EQ(guards.LockProblem(), lock.Problem());
    EXPECT_TRUE(notices.empty());
    CloseHandle(planted);
    MachineUpdateLock next;
    EXPECT_EQ(next.TryTake(), UpdateLockTake::Taken) << next.Problem();
  }
}

#endif

}  // namespace
