// Update files for the scenarios, and the byte stream the receiver should get from one.
#ifndef OSVANE_TESTS_GUI_UPDATE_FILE_H
#define OSVANE_TESTS_GUI_UPDATE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/wide_named_file.h"

namespace gui {

struct UpdateFileShape {
  std::uint8_t magic = '$';
  std::uint8_t port = 1;           // 0 is UART
  std::uint8_t flash = 1;          // 1 e-flash, 2 serial flash
  std::uint32_t startAddress = 0;  // byte 5 is bits 16..23
  std::uint32_t totalSize = 1024 + 4096;
};

std::string MakeUpdateFile(const UpdateFileShape& shape);

// What the device must receive: the first 20 bytes, then everything from byte 1024 on.
std::string ExpectedStream(const std::string& file);

// How many bytes of a stream of `streamSize` a receiver holds that faults (vanishes, stalls)
// after `at` bytes: the writes that fit whole before it, the 20-byte command block and then
// chunks of 2048 bytes; the one under way is not taken.
std::size_t StreamTakenBefore(std::size_t at, std::size_t streamSize);

bool WriteBinaryFile(const std::string& path, const std::string& bytes);
// The same under a UTF-16 name.
using ::WriteWideNamedFile;

}  // namespace gui

#endif
