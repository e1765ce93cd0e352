// The command line's side of the update command: the file named on the command line, the
// presence seen by one probe just before the command, messages on standard error and the
// transfer worker with the console's progress display as its observer.
#ifndef OSVANE_CLI_CONSOLE_FRONT_END_H
#define OSVANE_CLI_CONSOLE_FRONT_END_H

#include <atomic>
#include <cstdio>
#include <string>

#include "cli/console_progress.h"
#include "cli/message_text.h"
#include "cli/stop_request.h"
#include "update/transfer_worker.h"
#include "update/update_front_end.h"

struct ConsoleFrontEndSettings {
  std::string filePath;
  bool deviceConnected = false;
  bool quiet = false;
  // A --wait of this many seconds ran out before the command: "1021" then says that no
  // receiver came in that time. 0 for none.
  double waitedSeconds = 0;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  MessageLookup lookup = CatalogOrBuiltinText;
  // Told of the transfer's start and end, so that a Ctrl+C during it may ask first; the
  // questions it asks are shown while the worker is waited for. None: every stop acts at once.
  StopRequests* stopRequests = nullptr;
};

class ConsoleFrontEnd : public UpdateFrontEnd {
 public:
  // The worker obeys `stop`, which the console's interrupt handler raises.
  ConsoleFrontEnd(ConsoleFrontEndSettings settings, ConsoleProgress& progress,
                  std::atomic<bool>& stop)
      : settings(std::move(settings)), progress(progress), worker(stop) {}

  bool ChooseUpdateFile(std::string* path) override;
  void ResetProgress() override;
  void SetNoteLine(const char* key) override;
  void SetResultLine(const char* key) override;
  void ShowMessage(const char* key) override;
  void ShowFileMessage(const char* key, const FileError& cause) override;
  void ShowHeaderMessage(const char* key, const HeaderJudgement& judged) override;
  // The command line looks for the device before it runs the command, and refuses a missing
  // library itself.
  std::optional<Presence> LastPresence() override;
  void ShowReasonedMessage(const char* key, const std::string& reason) override;
  bool StartWorker(TransferJob& job) override;
  void TransferStarted() override {}

  // Waits for a started worker to end; harmless when none was started. Once the stop flag is
  // up, a write that blocks on a stalled device is cancelled, again and again until the
  // worker has ended (it may have been between two writes at a cancel). Then waits until the
  // progress has all been shown. A question that a Ctrl+C asked meanwhile is shown within
  // 20 ms, through the drawing, on `err`.
  void JoinWorker();

  // The text of the last message shown, without its key, with its reason where it has one.
  const std::string& LastMessageText() const { return lastMessageText; }

 private:
  ConsoleFrontEndSettings settings;
  ConsoleProgress& progress;
  const char* pendingNote = nullptr;
  std::string noteShown;
  std::string lastMessageText;
  TransferWorker worker;

  void TellStopQuestion();
};

#endif
