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
#include "update/transfer_worker.h"
#include "update/update_front_end.h"

struct ConsoleFrontEndSettings {
  std::string filePath;
  bool deviceConnected = false;
  bool quiet = false;
  // The whole file's SHA-256 that the loaded image must have, in hex; empty for any.
  std::string expectSha256;
  // A --wait of this many seconds ran out before the command: "1021" then says that no
  // receiver came in that time. 0 for none.
  double waitedSeconds = 0;
  // The record wants the size and SHA-256 of the bytes that go out.
  bool digestLoaded = false;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  MessageLookup lookup = CatalogOrBuiltinText;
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
  bool DeviceConnected() override;
  bool StartWorker(TransferJob& job) override;
  void TransferStarted() override {}

  // Waits for a started worker to end; harmless when none was started. Once the stop flag is
  // up, a write that blocks on a stalled device is cancelled, again and again until the
  // worker has ended (it may have been between two writes at a cancel). Then waits until the
  // progress has all been shown.
  void JoinWorker();

  // The last message shown: its key (nullptr for none) and its text without the key, with the
  // system's reason for a file that cannot be opened.
  const char* LastMessageKey() const { return lastMessageKey; }
  const std::string& LastMessageText() const { return lastMessageText; }

  // The whole file as it was loaded and handed to the worker: its size and SHA-256 (empty
  // when none was taken or the platform could not hash it).
  std::uint64_t LoadedSize() const { return loadedSize; }
  const std::string& LoadedSha256() const { return loadedSha256; }

 private:
  void Remember(const char* key, const std::string& text);

  ConsoleFrontEndSettings settings;
  ConsoleProgress& progress;
  const char* pendingNote = nullptr;
  std::string noteShown;
  const char* lastMessageKey = nullptr;
  std::string lastMessageText;
  std::uint64_t loadedSize = 0;
  std::string loadedSha256;
  TransferWorker worker;
};

#endif
