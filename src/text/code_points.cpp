#include "text/code_points.h"

std::u32string DecodeUtf8(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u32string decoded;
  decoded.reserve(length);
  std::size_t i = 0;
  while (i < length) {
    const UnicodeSequence sequence = DecodeUtf8Sequence(bytes + i, length - i);
    decoded += sequence.codePoint;
    i += sequence.length;
  }
  return decoded;
}

std::u32string DecodeUtf16Le(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t units = length / 2;
  std::u32string decoded;
  decoded.reserve(units);
  const auto unitAt = [bytes](std::size_t index) {
    return static_cast<char16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
  };
  std::size_t i = 0;
  while (i < units) {
    // The file's bytes need not be aligned for char16_t: the two units a character may take
    // are put together first.
    const char16_t pair[UTF16_MAX_UNITS] = {unitAt(i), i + 1 < units ? unitAt(i + 1) : u'\0'};
    const UnicodeSequence sequence = DecodeUtf16Sequence(pair, i + 1 < units ? 2 : 1);
    decoded += sequence.codePoint;
    i += sequence.length;
  }
  return decoded;
}
