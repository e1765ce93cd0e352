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
#include "platform/worker_thread.h"
#include "update/block_allocator.h"
#include "update/transfer.h"
#include "update/update_front_end.h"

struct ConsoleFrontEndSettings {
  std::string filePath;
  bool deviceConnected = false;
  bool quiet = false;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  MessageLookup lookup = CatalogOrBuiltinText;
};

class ConsoleFrontEnd : public UpdateFrontEnd {
 public:
  ConsoleFrontEnd(ConsoleFrontEndSettings settings, ConsoleProgress& progress, BlockAllocator& heap,
                  const std::atomic<bool>& stop)
      : settings(std::move(settings)), progress(progress), heap(heap), stop(stop) {}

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
  // worker has ended (it may have been between two writes at a cancel).
  void JoinWorker();

 private:
  ConsoleFrontEndSettings settings;
  ConsoleProgress& progress;
  BlockAllocator& heap;
  const std::atomic<bool>& stop;
  std::string noteShown;
  TransferWorkerContext context;
  WorkerThread worker;
};

#endif
