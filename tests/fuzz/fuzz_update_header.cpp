// Random update-file starts for the header tests: any bytes must give a known verdict, a known
// note key or none (a note only with a magic that passed), and decode field by field as laid
// out in the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "update/update_constants.h"
#include "update/update_file_header.h"

namespace {

bool IsOneOf(const char* key, std::initializer_list<const char*> allowed) {
  if (key == nullptr) {
    return true;
  }
  for (const char* candidate : allowed) {
    if (std::strcmp(key, candidate) == 0) {
      return true;
    }
  }
  return false;
}

void CheckJudgement(const HeaderJudgement& judged) {
  const bool known = judged.verdict == HeaderVerdict::Passes ||
                     judged.verdict == HeaderVerdict::TooShort ||
                     judged.verdict == HeaderVerdict::NotAnUpdateFile ||
                     judged.verdict == HeaderVerdict::MadeForUart;
  const bool noteAllowed =
      judged.verdict == HeaderVerdict::Passes || judged.verdict == HeaderVerdict::MadeForUart;
  if (!known || !IsOneOf(judged.noteKey, {"1026", "1027", "1028"}) ||
      (judged.noteKey != nullptr && !noteAllowed)) {
    std::abort();
  }
}

void CheckDecoding(const std::uint8_t* bytes) {
  const UpdateFileHeader header = DecodeUpdateFileHeader(bytes);
  const std::uint32_t start =
      static_cast<std::uint32_t>(bytes[3]) | static_cast<std::uint32_t>(bytes[4]) << 8 |
      static_cast<std::uint32_t>(bytes[5]) << 16 | static_cast<std::uint32_t>(bytes[6]) << 24;
  if (static_cast<std::uint8_t>(header.magic) != bytes[0] || header.portKind != bytes[1] ||
      header.flashKind != bytes[2] || header.startAddress != start) {
    std::abort();
  }
  static_cast<void>(StartByteAddress(header));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as a header read that delivered `size` bytes.
  const auto bytesRead = static_cast<std::uint32_t>(size < UINT32_MAX ? size : UINT32_MAX);
  CheckJudgement(JudgeHeader(data, bytesRead));
  if (size >= UPDATE_FILE_HEADER_SIZE) {
    CheckDecoding(data);
  }
  // The same bytes at the start of a full-length read, so that every input reaches the tests
  // behind the length test.
  std::vector<std::uint8_t> full(HEADER_READ_SIZE, 0);
  std::memcpy(full.data(), data, size < full.size() ? size : full.size());
  const HeaderJudgement judged = JudgeHeader(full.data(), HEADER_READ_SIZE);
  CheckJudgement(judged);
  if (judged.verdict == HeaderVerdict::TooShort) {
    std::abort();
  }
  CheckDecoding(full.data());
  return 0;
}
