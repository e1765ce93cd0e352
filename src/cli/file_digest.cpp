#include "cli/file_digest.h"

#include <cctype>
#include <vector>

#include "platform/sha256.h"
#include "update/file_access.h"

namespace {

constexpr std::uint32_t DIGEST_BUFFER_SIZE = 64 * 1024;

}  // namespace

std::string HexText(const std::uint8_t* bytes, std::size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t length) {
  Sha256 digest;
  digest.Update(bytes, length);
  std::uint8_t value[SHA256_DIGEST_SIZE];
  if (!digest.Ok() || !digest.Finish(value)) {
    return std::string();
  }
  return HexText(value, sizeof value);
}

FileDigest DigestWholeFile(const std::string& path, const std::atomic<bool>* stop) {
  FileDigest result;
  PlatformFileAccess files;
  const LoadableFile file = OpenLoadableFile(files, path.c_str(), FileShare::Read);
  if (file.handle == INVALID_PLATFORM_HANDLE) {
    result.error = file.error;
    return result;
  }
  Sha256 digest;
  std::vector<std::uint8_t> buffer(DIGEST_BUFFER_SIZE);
  std::uint32_t got = 0;
  bool readOk = true;
  do {
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      result.stopped = true;
      break;
    }
    readOk = ReadFromFile(file.handle, buffer.data(), DIGEST_BUFFER_SIZE, &got);
    if (readOk) {
      digest.Update(buffer.data(), got);
      result.size += got;
    }
  } while (readOk && got > 0);
  ClosePlatformHandle(file.handle);
  if (result.stopped) {
    return result;
  }
  if (!readOk) {
    result.error = FileError{FileFailure::ReadError, 0};
  }
  std::uint8_t value[SHA256_DIGEST_SIZE];
  if (readOk && digest.Ok() && digest.Finish(value)) {
    result.ok = true;
    result.sha256 = HexText(value, sizeof value);
  }
  return result;
}

bool IsSha256Hex(const std::string& text) {
  if (text.size() != SHA256_DIGEST_SIZE * 2) {
    return false;
  }
  for (const char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
      return false;
    }
  }
  return true;
}

bool SameSha256(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}
