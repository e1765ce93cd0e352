// The same conversions as the system does them on Windows, for the code and tests that run
// elsewhere.
#include <cstdint>

#include "platform/utf16_text.h"

namespace {

bool IsSurrogate(std::uint32_t code) {
  return code >= 0xD800 && code <= 0xDFFF;
}

// One code point from `text` at `index`, which moves past it. False when ill-formed.
bool DecodeUtf8(const std::string& text, std::size_t* index, std::uint32_t* code) {
  const auto lead = static_cast<unsigned char>(text[*index]);
  int more;
  std::uint32_t value;
  std::uint32_t smallest;
  if (lead < 0x80) {
    more = 0, value = lead, smallest = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1, value = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, value = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return false;
  }
  if (text.size() - *index - 1 < static_cast<std::size_t>(more)) {
    return false;
  }
  for (int i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(text[*index + i]);
    if ((next & 0xC0) != 0x80) {
      return false;
    }
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || IsSurrogate(value)) {
    return false;
  }
  *index += static_cast<std::size_t>(more) + 1;
  *code = value;
  return true;
}

}  // namespace

bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16) {
  utf16->clear();
  std::size_t index = 0;
  while (index < utf8.size()) {
    std::uint32_t code = 0;
    if (!DecodeUtf8(utf8, &index, &code)) {
      utf16->clear();
      return false;
    }
    if (code < 0x10000) {
      utf16->push_back(static_cast<char16_t>(code));
    } else {
      code -= 0x10000;
      utf16->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      utf16->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
  return true;
}

bool Utf16ToUtf8(const std::u16string& utf16, std::string* utf8) {
  utf8->clear();
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t code = utf16[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
      ++i;
    } else if (IsSurrogate(code)) {
      utf8->clear();
      return false;
    }
    if (code < 0x80) {
      utf8->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      utf8->push_back(static_cast<char>(0xC0 | code >> 6));
      utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      utf8->push_back(static_cast<char>(0xE0 | code >> 12));
      utf8->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      utf8->push_back(static_cast<char>(0xF0 | code >> 18));
      utf8->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return true;
}
