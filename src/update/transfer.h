// Streaming an accepted update file to the device pipe: the command block, then the payload
// in chunks, each write retried a bounded number of times.
#ifndef OSVANE_UPDATE_TRANSFER_H
#define OSVANE_UPDATE_TRANSFER_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"

// Where the stream goes. Tests put a fake here to inject failures and count pauses.
class PipePort {
 public:
  virtual ~PipePort() = default;
  // One attempt at writing the block. True when the device took all of it; false when it did
  // not, with `*taken` set to the bytes it took all the same (the start of the block). The
  // count is what the attempt is judged by: a true with fewer bytes taken is a refusal.
  virtual bool Write(const std::uint8_t* data, std::uint32_t length, std::uint32_t* taken) = 0;
  // The system's error code of the last write that failed, for the trace; 0 when unknown.
  virtual std::uint32_t LastWriteError() const { return 0; }
  virtual void Pause(std::uint32_t milliseconds) = 0;
  virtual void Close() = 0;
};

// The real pipe: the handle from the device library. A raised `stop` (may be null) ends a
// write that waits for a stalled device.
class HandlePipePort : public PipePort {
 public:
  HandlePipePort(PlatformHandle pipe, const std::atomic<bool>* stop) : pipe(pipe), stop(stop) {}
  bool Write(const std::uint8_t* data, std::uint32_t length, std::uint32_t* taken) override;
  std::uint32_t LastWriteError() const override { return lastError; }
  void Pause(std::uint32_t milliseconds) override;
  void Close() override;

 private:
  PlatformHandle pipe;
  const std::atomic<bool>* stop;
  std::uint32_t lastError = 0;
};

enum class TransferOutcome {
  Complete,  // every payload byte was taken by the device
  CutShort,  // a write ran out of attempts, or a stop was requested
};

// What a front-end hears of a running transfer, on the worker's thread.
class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  // After every written chunk. `position` runs 0..100 and ends at exactly 100 when complete.
  virtual void OnProgress(int position, std::uint32_t bytesSent, std::uint32_t payloadLength) = 0;
  // Once, after the block has been freed and the pipe closed.
  virtual void OnFinished(TransferOutcome outcome, std::uint32_t bytesSent,
                          std::uint32_t payloadLength) = 0;
};

// The bar's position after `bytesSent` of `payloadLength` bytes, computed without overflow.
int ProgressPosition(std::uint32_t bytesSent, std::uint32_t payloadLength);

// Writes one block under the retry rule: up to WRITE_ATTEMPT_LIMIT attempts, each failed one
// followed by its pause. What a failed attempt took stays taken: the next attempt sends only
// the rest of the block. An attempt that reports success with fewer bytes taken (none, say)
// is refused all the same. A set `stop` ends the attempts before the next write. A block that
// met refusals is traced once, when it is done with: how many attempts were refused, how it
// ended, and the system error of the first and of the last refusal (0 for such a success).
bool WriteWithRetries(PipePort& port, const std::uint8_t* data, std::uint32_t length,
                      std::uint32_t pauseMs, const std::atomic<bool>* stop);

#endif
