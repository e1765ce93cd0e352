#include "cli/json_text.h"

#include <cmath>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  std::uint32_t codePoint;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) {
      return 0;
    }
    codePoint = codePoint << 6 | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (overlong || surrogate || codePoint > 0x10FFFF) {
    return 0;
  }
  return length;
}

std::string UnicodeEscape(unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  return escape;
}

}  // namespace

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (byte >= 0x20 && byte < 0x80) {
          out += static_cast<char>(byte);
        } else if (const std::size_t length = byte < 0x80 ? 0 : Utf8SequenceLength(text, at)) {
          out.append(text, at, length);
          at += length;
          continue;
        } else {
          out += UnicodeEscape(byte);  // a control character, or a byte of no valid sequence
        }
    }
    ++at;
  }
  out += "\"";
  return out;
}

JsonObject& JsonObject::Raw(const char* name, const std::string& json) {
  if (!body.empty()) {
    body += ",";
  }
  body += JsonQuote(name);
  body += ":";
  body += json;
  return *this;
}

JsonObject& JsonObject::Field(const char* name, const std::string& value) {
  return Raw(name, JsonQuote(value));
}

JsonObject& JsonObject::Field(const char* name, const char* value) {
  return value == nullptr ? Null(name) : Raw(name, JsonQuote(value));
}

JsonObject& JsonObject::Field(const char* name, std::uint64_t value) {
  return Raw(name, std::to_string(value));
}

JsonObject& JsonObject::Field(const char* name, std::int64_t value) {
  return Raw(name, std::to_string(value));
}

JsonObject& JsonObject::Field(const char* name, bool value) {
  return Raw(name, value ? "true" : "false");
}

JsonObject& JsonObject::Field(const char* name, double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 9) {
    return Null(name);
  }
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) {
    return Null(name);
  }
  return Raw(name, text);
}

JsonObject& JsonObject::Null(const char* name) {
  return Raw(name, "null");
}

JsonObject& JsonObject::Field(const char* name, const JsonObject& object) {
  return Raw(name, object.Text());
}
