#include "platform/code_points.h"

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The range that the second byte of a sequence must lie in, by its first byte: the narrower
// ranges after E0, ED, F0 and F4 rule out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  int length;  // 0 for a byte that begins no character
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

}  // namespace

std::u32string DecodeUtf8(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u32string decoded;
  decoded.reserve(length);
  std::size_t i = 0;
  while (i < length) {
    const Lead lead = LeadOf(bytes[i]);
    if (lead.length == 1) {
      decoded += static_cast<char32_t>(bytes[i++]);
      continue;
    }
    if (lead.length == 0) {
      decoded += REPLACEMENT_CHARACTER;
      ++i;
      continue;
    }
    char32_t value = bytes[i] & (0xFF >> (lead.length + 1));
    std::size_t taken = 1;
    bool whole = true;
    for (; taken < static_cast<std::size_t>(lead.length); ++taken) {
      if (i + taken >= length) {
        whole = false;
        break;
      }
      const unsigned char next = bytes[i + taken];
      const bool fits =
          taken == 1 ? (next >= lead.secondLow && next <= lead.secondHigh) : IsContinuation(next);
      if (!fits) {
        whole = false;
        break;
      }
      value = value << 6 | (next & 0x3F);
    }
    // A broken sequence costs only the bytes that belonged to it: the byte that broke it
    // begins the next character.
    decoded += whole ? value : REPLACEMENT_CHARACTER;
    i += taken;
  }
  return decoded;
}

std::u32string DecodeUtf16Le(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t units = length / 2;
  std::u32string decoded;
  decoded.reserve(units);
  const auto unitAt = [bytes](std::size_t index) {
    return static_cast<char32_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      decoded +=
          static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      decoded += REPLACEMENT_CHARACTER;
    } else {
      decoded += unit;
    }
  }
  return decoded;
}

std::size_t EncodeUtf8(char32_t codePoint, char* out) {
  if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint) || codePoint > 0x10FFFF) {
    codePoint = REPLACEMENT_CHARACTER;
  }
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
