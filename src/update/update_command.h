// The update command: file choice, header tests, device pipe, whole-file load and its check,
// and the start of the transfer worker, in one pass on the front-end's thread. Every way the
// run ends is its outcome; the front-end only shows what it is told and answers what it is
// asked.
#ifndef OSVANE_UPDATE_UPDATE_COMMAND_H
#define OSVANE_UPDATE_UPDATE_COMMAND_H

#include <cstdint>
#include <string>
#include <utility>

#include "device/device_link.h"
#include "platform/sha256.h"
#include "update/block_allocator.h"
#include "update/file_access.h"
#include "update/transfer_job.h"
#include "update/update_file_header.h"
#include "update/update_front_end.h"
#include "update/update_guards.h"
#include "update/update_outcomes.h"
#include "update/update_request.h"

// The outcome that a header's verdict gives a run: a refusal, or Started for a header that
// passes and lets the run go on. Whoever shows a verdict takes its key and code from here.
UpdateOutcome OutcomeFor(HeaderVerdict verdict);

// The whole file as it was loaded and handed to the worker: the bytes that go out, whatever
// the file was at an earlier look.
struct LoadedFile {
  bool known = false;      // a file was loaded and its digest taken
  std::uint64_t size = 0;  // set by every load
  std::string sha256;      // lower-case hex
};

struct UpdateServices {
  FileAccess& files;
  BlockAllocator& heap;
  DeviceAccess& device;
  UpdateGuards& guards;
};

class UpdateCommand {
 public:
  UpdateCommand(UpdateFrontEnd& frontEnd, UpdateServices services, TransferJob& job,
                UpdateRequest request = UpdateRequest{})
      : frontEnd(frontEnd), services(services), job(job), request(std::move(request)) {}

  UpdateOutcome Run();

  // The path last chosen, kept across runs, also when that file was refused.
  const std::string& UpdateFilePath() const { return updateFilePath; }
  // Why the last run could not open, read or load the update file; None when it could.
  const FileError& LastFileError() const { return lastFileError; }
  // The file the last run loaded, when its digest was asked for or expected.
  const LoadedFile& Loaded() const { return loaded; }

 private:
  UpdateOutcome Refuse(UpdateOutcome outcome);
  UpdateOutcome RefuseFile(const FileError& cause);
  UpdateOutcome ReadAndJudgeHeader();
  // The front-end's last look for the device, or a look of the command's own before its first.
  Presence DevicePresence();
  // The machine's lock, then the pipe, the load and the worker.
  // `judgedHeader`: the HEADER_READ_SIZE bytes that passed, which the load must find again.
  UpdateOutcome TakeLockLoadAndStart(const std::uint8_t* judgedHeader);
  UpdateOutcome OpenLoadAndStart(const std::uint8_t* judgedHeader);
  // Whether the `size` bytes loaded may go out, as `request` asks; `digest` (null when it
  // wants none) has taken them in during the load.
  bool LoadedFileExpected(std::uint32_t size, Sha256* digest);
  void ReleaseLockIfHeld();

  UpdateFrontEnd& frontEnd;
  UpdateServices services;
  TransferJob& job;
  const UpdateRequest request;
  std::string updateFilePath;
  LoadedFile loaded;
  FileError lastFileError;
  // The file dialog and the message boxes run message loops, in which a posted click could
  // start a second run over the first one's half-filled job.
  bool running = false;
  // From the lock's taking until the worker has it, or the run lets it go.
  bool lockHeld = false;
};

#endif
