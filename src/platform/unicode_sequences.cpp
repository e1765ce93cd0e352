#include "platform/unicode_sequences.h"

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The range that the second byte of a sequence must lie in, by its first byte: the narrower
// ranges after E0, ED, F0 and F4 rule out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  std::size_t length;  // 0 for a byte that begins no character
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) {
    return {1, 0, 0};
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t Encodable(char32_t codePoint) {
  const bool surrogate = IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint);
  return surrogate || codePoint > 0x10FFFF ? REPLACEMENT_CHARACTER : codePoint;
}

}  // namespace

UnicodeSequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t length) {
  const Lead lead = LeadOf(bytes[0]);
  if (lead.length == 1) {
    return {bytes[0], 1, true};
  }
  if (lead.length == 0) {
    return {REPLACEMENT_CHARACTER, 1, false};
  }
  char32_t value = bytes[0] & (0xFF >> (lead.length + 1));
  for (std::size_t taken = 1; taken < lead.length; ++taken) {
    if (taken >= length) {
      return {REPLACEMENT_CHARACTER, taken, false};
    }
    const unsigned char next = bytes[taken];
    const bool fits =
        taken == 1 ? (next >= lead.secondLow && next <= lead.secondHigh) : IsContinuation(next);
    if (!fits) {
      return {REPLACEMENT_CHARACTER, taken, false};
    }
    value = value << 6 | (next & 0x3F);
  }
  return {value, lead.length, true};
}

UnicodeSequence DecodeUtf16Sequence(const char16_t* units, std::size_t length) {
  const char32_t unit = units[0];
  if (IsHighSurrogate(unit) && length > 1 && IsLowSurrogate(units[1])) {
    return {0x10000 + ((unit - 0xD800) << 10) + (units[1] - 0xDC00u), 2, true};
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
    return {REPLACEMENT_CHARACTER, 1, false};
  }
  return {unit, 1, true};
}

std::size_t EncodeUtf8(char32_t codePoint, char* out) {
  codePoint = Encodable(codePoint);
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | codePoint >> 6);
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | codePoint >> 12);
    out[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | codePoint >> 18);
  out[1] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

std::size_t EncodeUtf16(char32_t codePoint, char16_t* out) {
  codePoint = Encodable(codePoint);
  if (codePoint < 0x10000) {
    out[0] = static_cast<char16_t>(codePoint);
    return 1;
  }
  codePoint -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  return 2;
}
