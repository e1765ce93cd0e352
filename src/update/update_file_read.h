// The one read of an update file's header: its bytes, the judgement on them and, when asked,
// the whole file's size and SHA-256 taken on the same pass. The update command, flash
// --repeat and inspect all read a file through it, so that they judge it alike.
#ifndef OSVANE_UPDATE_UPDATE_FILE_READ_H
#define OSVANE_UPDATE_UPDATE_FILE_READ_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/sha256.h"
#include "update/file_access.h"
#include "update/update_file_header.h"

struct HeaderReadWants {
  // Go on to the end of the file: its size, and the SHA-256 of the file and of its payload.
  bool wholeFile = false;
  // Refuse a file that the load would refuse by its size (SizeUnknown, TooLarge) before a
  // byte of it is read.
  bool loadableOnly = false;
  // Raised, it ends the reading between two buffers (may be null).
  const std::atomic<bool>* stop = nullptr;
};

struct UpdateHeaderRead {
  FileError error;              // why the file could not be opened or read; None when it could
  bool stopped = false;         // `stop` was raised before every byte asked for was read
  std::uint32_t bytesRead = 0;  // of the header read, at most HEADER_READ_SIZE
  // Judged on the bytes read; meaningful once the header read succeeded.
  HeaderJudgement judged{HeaderVerdict::TooShort, nullptr};
  // With `wholeFile`: every byte the file gave, and the digests (lower-case hex) when the
  // platform could take them.
  std::uint64_t size = 0;
  bool digestOk = false;
  std::string fileSha256;
  std::string payloadSha256;  // of the bytes after the header block

  bool Read() const { return error.failure == FileFailure::None && !stopped; }
};

// Opens `path` for reading only, with read sharing (a reader elsewhere does not stop the
// update, no writer may change the file meanwhile), reads the header into `header` (room
// for HEADER_READ_SIZE bytes) and judges it.
UpdateHeaderRead ReadUpdateHeader(FileAccess& files, const char* path, std::uint8_t* header,
                                  const HeaderReadWants& wants = HeaderReadWants{});

// Bytes as lower-case hex digits.
std::string HexText(const std::uint8_t* bytes, std::size_t length);

// Lower-case hex SHA-256 of a block in memory; empty when the platform could not hash it.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t length);

// The lower-case hex of what `digest` has taken in; empty when the platform could not hash it.
std::string FinishSha256Hex(Sha256& digest);

// True for exactly 64 hex digits, of either case.
bool IsSha256Hex(const std::string& text);

// The same digest, whatever the case of its letters.
bool SameSha256(const std::string& a, const std::string& b);

#endif
