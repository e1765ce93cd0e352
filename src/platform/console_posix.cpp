#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace {

constexpr int DEFAULT_COLUMNS = 80;

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int OUTPUT_SIGNALS[] = {SIGPIPE, SIGXFSZ};

std::atomic<StopRequestHandler> stopHandler{nullptr};
std::atomic<void*> stopContext{nullptr};
std::atomic<int> firstStopSignal{0};
static_assert(std::atomic<StopRequestHandler>::is_always_lock_free &&
                  std::atomic<void*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

void OnInterrupt(int signal) {
  // Only lock-free atomics here: anything else is not safe in a signal handler.
  const int savedErrno = errno;
  int none = 0;
  firstStopSignal.compare_exchange_strong(none, signal);
  const StopRequestHandler handler = stopHandler.load();
  if (handler != nullptr) {
    handler(signal == SIGINT ? StopRequestKind::Interrupt : StopRequestKind::Other,
            stopContext.load());
  }
  errno = savedErrno;
}

}  // namespace

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool StandardInputAndErrorAreTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return DEFAULT_COLUMNS;
  }
  return size.ws_col;
}

int TerminalColumnsOf(std::FILE* stream) {
  const int descriptor = fileno(stream);
  if (descriptor < 0 || isatty(descriptor) != 1) {
    return 0;
  }
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return DEFAULT_COLUMNS;
  }
  return size.ws_col;
}

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void CallOnStopRequest(StopRequestHandler handler, void* context, int /*closedExitCode*/) {
  // A hang-up leaves the process running here, so it is a stop request like the others.
  stopContext.store(context);
  stopHandler.store(handler);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESETHAND: a second signal must not end the process before it has said how the
  // transfer ended. SA_RESTART keeps the console's writes whole; the pipe write's waits are
  // short and look at the flag after each.
  action.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for (const int stopSignal : STOP_SIGNALS) {
    sigaction(stopSignal, &action, nullptr);
    sigaddset(&stops, stopSignal);
  }
  // A process started with them blocked could not be stopped at all.
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

void SurviveFailedOutput() {
  // The write then fails with EPIPE or EFBIG, and the caller sees it.
  for (const int outputSignal : OUTPUT_SIGNALS) {
    signal(outputSignal, SIG_IGN);
  }
}

void RestoreUsualSignals() {
  for (const int outputSignal : OUTPUT_SIGNALS) {
    signal(outputSignal, SIG_DFL);
  }
  for (const int stopSignal : STOP_SIGNALS) {
    signal(stopSignal, SIG_DFL);
  }
  stopHandler.store(nullptr);
  const int came = firstStopSignal.load();
  if (came != 0) {
    raise(came);
  }
}
