// Builds update files in memory for tests.
#ifndef OSVANE_TESTS_SUPPORT_UPDATE_FILE_BUILDER_H
#define OSVANE_TESTS_SUPPORT_UPDATE_FILE_BUILDER_H

#include <cstdint>
#include <vector>

struct UpdateFileRecipe {
  std::uint8_t magic = '$';
  std::uint8_t portKind = 1;
  std::uint8_t flashKind = 1;
  std::uint32_t startAddress = 0;
  std::int32_t fileSize = 0;
  std::int32_t packetCount = 0;
  std::uint32_t totalSize = 1028;  // whole file, header block included
};

// A file with the given header fields; every other byte follows a pattern that differs
// from position to position, so a misplaced or repeated chunk shows.
inline std::vector<std::uint8_t> BuildUpdateFile(const UpdateFileRecipe& recipe) {
  std::vector<std::uint8_t> bytes(recipe.totalSize);
  std::uint32_t state = 0x9E3779B9u ^ recipe.totalSize;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  auto put32 = [&](std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4 && offset + i < bytes.size(); ++i) {
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  };
  if (!bytes.empty())
    bytes[0] = recipe.magic;
  if (bytes.size() > 1)
    bytes[1] = recipe.portKind;
  if (bytes.size() > 2)
    bytes[2] = recipe.flashKind;
  put32(3, recipe.startAddress);
  put32(7, static_cast<std::uint32_t>(recipe.fileSize));
  put32(11, static_cast<std::uint32_t>(recipe.packetCount));
  return bytes;
}

#endif
