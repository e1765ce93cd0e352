// The SHA-256 and size of a whole file, read once through a small buffer.
#ifndef OSVANE_CLI_FILE_DIGEST_H
#define OSVANE_CLI_FILE_DIGEST_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_io.h"

// Bytes as lower-case hex digits.
std::string HexText(const std::uint8_t* bytes, std::size_t length);

// Lower-case hex SHA-256 of a block in memory; empty when the platform could not hash it.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t length);

struct FileDigest {
  bool ok = false;       // false when the file cannot be opened or read, or hashing failed
  bool stopped = false;  // `stop` was raised before every byte was read
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hex
  FileError error;     // why the file could not be opened or read; None when it could
};

// Opens the file for reading only (never a pipe or a device) and hashes every byte. A file
// too large to be loaded is refused by its size (TooLarge), before a byte of it is read. A
// raised `stop` (may be null) ends the reading between two buffers.
FileDigest DigestWholeFile(const std::string& path, const std::atomic<bool>* stop = nullptr);

// True for exactly 64 hex digits, of either case.
bool IsSha256Hex(const std::string& text);

// The same digest, whatever the case of its letters.
bool SameSha256(const std::string& a, const std::string& b);

#endif
