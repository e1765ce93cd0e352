// Random file bytes and names for ReadProfileEntry and ReadUnicodeProfileEntry: each must stay
// inside its input and its output, always terminate the output, and report the length it
// wrote; the Unicode reader's output is well-formed UTF-8 of no more characters than allowed,
// and its UTF-16 form, when asked for, holds the same characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/code_points.h"
#include "text/profile_reader.h"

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

// Well-formed: decoding and encoding again gives back the same bytes.
bool IsWellFormedUtf8(const char* text, std::size_t length, std::size_t* characters) {
  const std::u32string points = DecodeUtf8(text, length);
  std::string again;
  for (char32_t point : points) {
    char bytes[UTF8_MAX_BYTES];
    again.append(bytes, EncodeUtf8(point, bytes));
  }
  *characters = points.size();
  return again == std::string(text, length);
}

void CheckUnicode(const FuzzQuery& query, std::size_t size, std::size_t maxCharacters) {
  std::vector<char> out(size, '#');
  const std::size_t length =
      ReadUnicodeProfileEntry(query.file.data(), query.file.size(), query.section.c_str(),
                              query.key.c_str(), out.data(), size, maxCharacters);
  std::size_t characters = 0;
  if (length >= size || out[length] != '\0' || std::strlen(out.data()) != length ||
      !IsWellFormedUtf8(out.data(), length, &characters) || characters > maxCharacters) {
    std::abort();
  }
  // With the UTF-16 form asked for too: room for any value leaves the UTF-8 one as it was,
  // and the two always hold the same characters.
  for (std::size_t wideSize : {std::size_t{1}, std::size_t{2}, 2 * maxCharacters + 1}) {
    std::vector<char> both(size, '#');
    std::vector<char16_t> wide(wideSize, u'#');
    const std::size_t bothLength = ReadUnicodeProfileEntry(
        query.file.data(), query.file.size(), query.section.c_str(), query.key.c_str(), both.data(),
        size, maxCharacters, wide.data(), wideSize);
    std::size_t units = 0;
    while (units < wideSize && wide[units] != u'\0') {
      ++units;
    }
    if (units == wideSize || bothLength > length ||
        std::memcmp(both.data(), out.data(), bothLength) != 0 ||
        (wideSize == 2 * maxCharacters + 1 && bothLength != length)) {
      std::abort();
    }
    std::u32string fromWide;
    for (std::size_t i = 0; i < units;) {
      const UnicodeSequence sequence = DecodeUtf16Sequence(wide.data() + i, units - i);
      if (!sequence.wellFormed) {
        std::abort();
      }
      fromWide += sequence.codePoint;
      i += sequence.length;
    }
    if (fromWide != DecodeUtf8(both.data(), bothLength)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzQuery query = SplitInput(data, size);
  for (std::size_t outSize : {1, 2, 3, 16, 259, 260}) {
    CheckOneSize(query, outSize);
  }
  // As a Unicode file after either mark, and as it stands.
  FuzzQuery unicode = query;
  for (const char* mark : {"", "\xef\xbb\xbf", "\xff\xfe"}) {
    unicode.file.assign(mark, mark + std::strlen(mark));
    unicode.file.insert(unicode.file.end(), query.file.begin(), query.file.end());
    for (std::size_t outSize : {1, 2, 3, 5, 16, 1037}) {
      for (std::size_t maxCharacters : {0, 1, 4, 259}) {
        CheckUnicode(unicode, outSize, maxCharacters);
      }
    }
  }
  // A zero-sized output is never written, so no buffer at all is fine.
  if (ReadProfileEntry(query.file.data(), query.file.size(), query.section.c_str(),
                       query.key.c_str(), nullptr, 0) != 0) {
    std::abort();
  }
  return 0;
}
