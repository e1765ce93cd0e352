#include "update_file.h"

#include <windows.h>

#include <cstdio>

#include "support/update_file_builder.h"

namespace gui {

std::string MakeUpdateFile(const UpdateFileShape& shape) {
  UpdateFileRecipe recipe;
  recipe.magic = shape.magic;
  recipe.portKind = shape.port;
  recipe.flashKind = shape.flash;
  recipe.startAddress = shape.startAddress;
  recipe.totalSize = shape.totalSize;
  recipe.fileSize = static_cast<std::int32_t>(shape.totalSize);
  recipe.packetCount = static_cast<std::int32_t>(
      shape.totalSize > 1024 ? (shape.totalSize - 1024 + 2047) / 2048 : 0);
  std::vector<std::uint8_t> bytes = BuildUpdateFile(recipe);
  return std::string(bytes.begin(), bytes.end());
}

std::string ExpectedStream(const std::string& file) {
  if (file.size() <= 1024) {
    return file.substr(0, 20);
  }
  return file.substr(0, 20) + file.substr(1024);
}

std::size_t StreamTakenBefore(std::size_t at, std::size_t streamSize) {
  std::size_t taken = 0;
  for (std::size_t size = 20; taken < streamSize; size = 2048) {
    const std::size_t write = size < streamSize - taken ? size : streamSize - taken;
    if (taken + write > at) {
      break;
    }
    taken += write;
  }
  return taken;
}

bool WriteBinaryFile(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace gui
