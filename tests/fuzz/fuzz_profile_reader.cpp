// Random file bytes and names for ReadProfileEntry: it must stay inside its input and its
// output, always terminate the output, and report the length it wrote.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/profile_reader.h"

namespace {

// The first two bytes give the lengths of the section and key names that follow; the rest is
// the file.
struct FuzzQuery {
  std::string section;
  std::string key;
  std::vector<char> file;  // its own allocation of exactly the file's size
};

FuzzQuery SplitInput(const std::uint8_t* data, std::size_t size) {
  FuzzQuery query;
  const std::size_t sectionLength = size > 0 ? data[0] % 24 : 0;
  const std::size_t keyLength = size > 1 ? data[1] % 24 : 0;
  std::size_t offset = size < 2 ? size : 2;
  const auto take = [&](std::size_t length) {
    const std::size_t available = size - offset;
    const std::size_t count = length < available ? length : available;
    std::string part(reinterpret_cast<const char*>(data + offset), count);
    offset += count;
    return part;
  };
  query.section = take(sectionLength);
  query.key = take(keyLength);
  query.file.assign(data + offset, data + size);
  return query;
}

void CheckOneSize(const FuzzQuery& query, std::size_t size) {
  std::vector<char> out(size, '#');
  const std::size_t length =
      ReadProfileEntry(query.file.data(), query.file.size(), query.section.c_str(),
                       query.key.c_str(), out.data(), size);
  if (length >= size || out[length] != '\0' || std::strlen(out.data()) != length ||
      length > query.file.size()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzQuery query = SplitInput(data, size);
  for (std::size_t outSize : {1, 2, 3, 16, 259, 260}) {
    CheckOneSize(query, outSize);
  }
  // A zero-sized output is never written, so no buffer at all is fine.
  if (ReadProfileEntry(query.file.data(), query.file.size(), query.section.c_str(),
                       query.key.c_str(), nullptr, 0) != 0) {
    std::abort();
  }
  return 0;
}
