#include "update/update_file_read.h"

#include <cctype>
#include <vector>

#include "update/update_constants.h"

namespace {

// As large as the load's pieces: as few requests, and each still in the cache for the digest.
constexpr std::uint32_t STREAM_BUFFER_SIZE = LOAD_PIECE_SIZE;

bool StopRaised(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_acquire);
}

PlatformHandle OpenForRead(FileAccess& files, const char* path, const HeaderReadWants& wants,
                           FileError* error) {
  if (!wants.loadableOnly) {
    return files.Open(path, FileShare::Read, error);
  }
  const LoadableFile loadable = OpenLoadableFile(files, path, FileShare::Read);
  *error = loadable.error;
  return loadable.handle;
}

// Streams the rest of the file through both digests; false on a read error.
bool StreamRest(FileAccess& files, PlatformHandle file, const HeaderReadWants& wants, Sha256& whole,
                Sha256& payload, UpdateHeaderRead& read) {
  std::vector<std::uint8_t> buffer(STREAM_BUFFER_SIZE);
  for (;;) {
    if (StopRaised(wants.stop)) {
      read.stopped = true;
      return true;
    }
    std::uint32_t got = 0;
    if (!files.Read(file, buffer.data(), STREAM_BUFFER_SIZE, &got)) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    whole.Update(buffer.data(), got);
    payload.Update(buffer.data(), got);
    read.size += got;
  }
}

}  // namespace

UpdateHeaderRead ReadUpdateHeader(FileAccess& files, const char* path, std::uint8_t* header,
                                  const HeaderReadWants& wants) {
  UpdateHeaderRead read;
  const PlatformHandle file = OpenForRead(files, path, wants, &read.error);
  if (file == INVALID_PLATFORM_HANDLE) {
    return read;
  }
  if (wants.wholeFile && StopRaised(wants.stop)) {
    files.Close(file);
    read.stopped = true;
    return read;
  }
  if (!files.Read(file, header, HEADER_READ_SIZE, &read.bytesRead)) {
    files.Close(file);
    // A file that opens but cannot be read is as good as one that cannot be opened.
    read.error = FileError{FileFailure::ReadError, 0};
    return read;
  }
  read.judged = JudgeHeader(header, read.bytesRead);
  if (!wants.wholeFile) {
    files.Close(file);
    return read;
  }

  Sha256 whole;  // what a download's published checksum is of
  Sha256 payload;
  whole.Update(header, read.bytesRead);
  if (read.bytesRead > HEADER_BLOCK_SIZE) {
    payload.Update(header + HEADER_BLOCK_SIZE, read.bytesRead - HEADER_BLOCK_SIZE);
  }
  read.size = read.bytesRead;
  // A short header read means the file has ended already.
  const bool readOk =
      read.bytesRead < HEADER_READ_SIZE || StreamRest(files, file, wants, whole, payload, read);
  files.Close(file);
  if (!readOk) {
    read.error = FileError{FileFailure::ReadError, 0};
    return read;
  }
  if (read.stopped) {
    return read;
  }
  read.fileSha256 = FinishSha256Hex(whole);
  read.payloadSha256 = FinishSha256Hex(payload);
  read.digestOk = !read.fileSha256.empty() && !read.payloadSha256.empty();
  if (!read.digestOk) {
    read.fileSha256.clear();
    read.payloadSha256.clear();
  }
  return read;
}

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

std::string FinishSha256Hex(Sha256& digest) {
  std::uint8_t value[SHA256_DIGEST_SIZE];
  if (!digest.Ok() || !digest.Finish(value)) {
    return std::string();
  }
  return HexText(value, sizeof value);
}

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t length) {
  Sha256 digest;
  digest.Update(bytes, length);
  return FinishSha256Hex(digest);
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
