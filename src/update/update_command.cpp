#include "update/update_command.h"

#include <cstring>
#include <optional>

#include "device/presence_check.h"
#include "platform/sha256.h"
#include "text/catalog_keys.h"
#include "update/update_constants.h"
#include "update/update_file_header.h"
#include "update/update_file_read.h"

UpdateOutcome OutcomeFor(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::TooShort:
      return UpdateOutcome::TooShort;
    case HeaderVerdict::NotAnUpdateFile:
      return UpdateOutcome::NotAnUpdateFile;
    case HeaderVerdict::MadeForUart:
      return UpdateOutcome::MadeForUart;
    case HeaderVerdict::Passes:
      break;
  }
  return UpdateOutcome::Started;
}

void UpdateCommand::ReleaseLockIfHeld() {
  if (lockHeld) {
    lockHeld = false;
    services.guards.ReleaseAwake();  // asked with the lock
    services.guards.ReleaseLock();
  }
}

// A refusal lets the lock go before its message: the user may take their time over it.
UpdateOutcome UpdateCommand::Refuse(UpdateOutcome outcome) {
  ReleaseLockIfHeld();
  frontEnd.ShowMessage(MessageKeyFor(outcome));
  return outcome;
}

UpdateOutcome UpdateCommand::RefuseFile(const FileError& cause) {
  ReleaseLockIfHeld();
  lastFileError = cause;
  frontEnd.ShowFileMessage(MessageKeyFor(UpdateOutcome::CannotOpen), cause);
  return UpdateOutcome::CannotOpen;
}

UpdateOutcome UpdateCommand::Run() {
  // The running worker owns the job until its end steps are done.
  if (running || job.ownedByWorker.load(std::memory_order_acquire)) {
    return UpdateOutcome::Busy;
  }
  running = true;
  lastFileError = FileError{};
  loaded = LoadedFile{};
  struct RunEnd {
    UpdateCommand& command;
    ~RunEnd() {
      command.ReleaseLockIfHeld();
      command.running = false;
    }
  } runEnd{*this};

  std::string chosenPath;
  if (!frontEnd.ChooseUpdateFile(&chosenPath)) {
    return Refuse(UpdateOutcome::NoFileChosen);
  }
  updateFilePath = chosenPath;

  frontEnd.ResetProgress();
  frontEnd.SetNoteLine(nullptr);
  frontEnd.SetResultLine(nullptr);

  return ReadAndJudgeHeader();
}

UpdateOutcome UpdateCommand::ReadAndJudgeHeader() {
  // Released on every way out of this run.
  const HeapBlock header(services.heap, HEADER_READ_SIZE);
  if (header.Bytes() == nullptr) {
    return UpdateOutcome::LoadFailed;
  }
  const UpdateHeaderRead read =
      ReadUpdateHeader(services.files, updateFilePath.c_str(), header.Bytes());
  if (!read.Read()) {
    return RefuseFile(read.error);
  }

  // The note comes with every verdict that has one, also the UART refusal, and is shown
  // before the refusal: it stays on screen behind the message.
  const HeaderJudgement& judged = read.judged;
  if (judged.noteKey != nullptr) {
    frontEnd.SetNoteLine(judged.noteKey);
  }
  if (judged.verdict != HeaderVerdict::Passes) {
    const UpdateOutcome outcome = OutcomeFor(judged.verdict);
    frontEnd.ShowHeaderMessage(MessageKeyFor(outcome), judged);
    return outcome;  // before the lock: nothing to let go
  }
  // Without the library no device can be found: the user is told of the library, not sent
  // to plug in a receiver that may well be there.
  switch (DevicePresence()) {
    case Presence::LibraryMissing:
      return Refuse(UpdateOutcome::LibraryMissing);
    case Presence::Absent:
      return Refuse(UpdateOutcome::NoDevice);
    case Presence::Present:
      break;
  }
  return TakeLockLoadAndStart(header.Bytes());
}

Presence UpdateCommand::DevicePresence() {
  const std::optional<Presence> seen = frontEnd.LastPresence();
  return seen.has_value() ? *seen : CheckPresence(services.device);
}

UpdateOutcome UpdateCommand::TakeLockLoadAndStart(const std::uint8_t* judgedHeader) {
  // One update at a time on this computer: nothing is opened on the device before the lock
  // is ours.
  const UpdateLockTake taken = services.guards.TakeLock();
  if (taken != UpdateLockTake::Taken) {
    const UpdateOutcome outcome = taken == UpdateLockTake::HeldElsewhere
                                      ? UpdateOutcome::AnotherUpdate
                                      : UpdateOutcome::LockUnsafe;
    frontEnd.ShowReasonedMessage(MessageKeyFor(outcome), services.guards.LockProblem());
    return outcome;
  }
  lockHeld = true;
  // Before the pipe opens: a slow answer must not keep a receiver in its update mode waiting.
  services.guards.AskAwake();
  return OpenLoadAndStart(judgedHeader);
}

UpdateOutcome UpdateCommand::OpenLoadAndStart(const std::uint8_t* judgedHeader) {
  const DeviceCallResult opened = services.device.OpenPipe();
  if (!opened.libraryLoaded) {
    return Refuse(UpdateOutcome::LibraryMissing);
  }
  const PlatformHandle pipe = opened.handle;
  if (pipe == INVALID_PLATFORM_HANDLE) {
    return Refuse(UpdateOutcome::InvalidPipe);
  }

  const LoadableFile loadable =
      OpenLoadableFile(services.files, updateFilePath.c_str(), FileShare::Read);
  if (loadable.handle == INVALID_PLATFORM_HANDLE) {
    services.device.CloseHandle(pipe);
    const FileFailure failure = loadable.error.failure;
    if (failure == FileFailure::NotRegularFile || failure == FileFailure::IsDirectory) {
      // Swapped for a pipe, a device or a directory since the header read: refused as the
      // header read refuses it. Any other failure of this second open ends silently.
      return RefuseFile(loadable.error);
    }
    lastFileError = loadable.error;
    return UpdateOutcome::LoadFailed;
  }
  const PlatformHandle file = loadable.handle;
  auto endWith = [&](UpdateOutcome outcome) {
    services.files.Close(file);
    services.device.CloseHandle(pipe);
    return outcome;
  };

  const std::uint64_t size = loadable.size;
  // The header was tested on an earlier read; a file that has shrunk since must not reach
  // the worker, which relies on a whole header block and a payload.
  if (size < HEADER_READ_SIZE) {
    endWith(UpdateOutcome::TooShort);
    return Refuse(UpdateOutcome::TooShort);
  }
  const auto fileSize = static_cast<std::uint32_t>(size);
  // Freed on the way out unless the job takes it, with the allocator it came from.
  HeapBlock block(services.heap, fileSize);
  if (block.Bytes() == nullptr) {
    return endWith(UpdateOutcome::LoadFailed);
  }
  // The digest is taken while the file comes in, not in a pass over the block of its own.
  std::optional<Sha256> digest;
  if (request.digest || !request.expectedSha256.empty()) {
    digest.emplace();
  }
  Sha256* const loadDigest = digest.has_value() ? &*digest : nullptr;
  std::uint32_t bytesRead = 0;
  const bool readOk =
      LoadFileInto(services.files, file, block.Bytes(), fileSize, loadDigest, &bytesRead);
  if (!readOk || bytesRead != fileSize) {
    // Read whole but short: it was cut while it was read.
    lastFileError = FileError{readOk ? FileFailure::Changed : FileFailure::ReadError, 0};
    return endWith(UpdateOutcome::LoadFailed);
  }
  // The file is opened twice: one renamed into its place in between would be sent unjudged.
  // The header that passed must be the one that was loaded.
  if (std::memcmp(block.Bytes(), judgedHeader, HEADER_READ_SIZE) != 0) {
    endWith(UpdateOutcome::CannotOpen);
    return RefuseFile(FileError{FileFailure::Changed, 0});
  }

  services.files.Close(file);
  if (!LoadedFileExpected(bytesRead, loadDigest)) {
    services.device.CloseHandle(pipe);
    return Refuse(UpdateOutcome::NotExpectedFile);
  }

  job.pipe = pipe;
  job.HoldFile(block, bytesRead);
  job.bytesSent = 0;
  job.guards = &services.guards;
  job.request = request;

  job.ownedByWorker.store(true, std::memory_order_release);
  if (!frontEnd.StartWorker(job)) {
    // No worker took the block, the pipe and the lock: they are still ours to release.
    job.ownedByWorker.store(false, std::memory_order_release);
    job.guards = nullptr;
    job.ReleaseFile();
    services.device.CloseHandle(pipe);
    return UpdateOutcome::WorkerNotStarted;
  }
  lockHeld = false;  // the worker's now, and given back by it
  frontEnd.TransferStarted();
  return UpdateOutcome::Started;
}

bool UpdateCommand::LoadedFileExpected(std::uint32_t size, Sha256* digest) {
  // The bytes loaded are the ones that will be sent, whatever the file was at an earlier look.
  loaded.size = size;
  if (digest == nullptr) {
    return true;
  }
  loaded.sha256 = FinishSha256Hex(*digest);
  loaded.known = !loaded.sha256.empty();
  // A file whose digest could not be taken is never sent in place of an expected one.
  return request.expectedSha256.empty() ||
         (loaded.known && SameSha256(loaded.sha256, request.expectedSha256));
}
