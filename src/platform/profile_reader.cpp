#include "platform/profile_reader.h"

#include <cstdint>
#include <cstring>

// The rules below follow the Windows profile-string service as it behaves under Wine:
// lines end at '\r' or '\n', each line and each section name loses its blanks at both ends,
// a stored name or value ends at its first NUL, and only the first section of a name is ever
// searched.

namespace {

// What the service counts as a blank: the C white space, and ^Z (an old DOS end-of-file mark).
bool IsBlank(std::uint32_t unit) {
  return (unit >= 0x09 && unit <= 0x0d) || unit == 0x1a || unit == 0x20;
}

std::uint32_t FoldAsciiCase(std::uint32_t unit) {
  return (unit >= 'A' && unit <= 'Z') ? unit + ('a' - 'A') : unit;
}

// The file as the service decodes it: bytes of the ANSI code page, or UTF-16 code units after
// a UTF-16 byte-order mark. A UTF-8 mark is skipped and the rest taken byte by byte.
class ProfileText {
 public:
  ProfileText(const char* text, std::size_t length)
      : bytes(reinterpret_cast<const unsigned char*>(text)), count(length) {
    if (count >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) {
      bytes += 3;
      count -= 3;
    } else if (count >= 2 &&
               ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff))) {
      bigEndian = bytes[0] == 0xfe;
      bytes += 2;
      count = (count - 2) / 2;  // an odd last byte is no whole unit
      width = 2;
    }
  }

  std::size_t Size() const { return count; }

  std::uint32_t At(std::size_t index) const {
    if (width == 1) {
      return bytes[index];
    }
    const unsigned char* unit = bytes + 2 * index;
    return bigEndian ? (unit[0] << 8 | unit[1]) : (unit[1] << 8 | unit[0]);
  }

  // The character the caller receives. UTF-16 text beyond ASCII has no portable single-byte
  // form here, so it becomes '?', as an unmappable character does in the ANSI conversion.
  char Output(std::size_t index) const {
    const std::uint32_t unit = At(index);
    if (width == 1 || unit < 0x80) {
      return static_cast<char>(unit);
    }
    return '?';
  }

  // A stored name or value ends at its first NUL.
  std::size_t EndAtNul(std::size_t begin, std::size_t end) const {
    for (std::size_t i = begin; i < end; ++i) {
      if (At(i) == 0) {
        return i;
      }
    }
    return end;
  }

 private:
  const unsigned char* bytes;
  std::size_t count;
  int width = 1;
  bool bigEndian = false;
};

// A run of units [begin, end) of the file.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// The span without its blanks at either end: lines, section names, key names and values all
// lose them.
Span TrimBlanks(const ProfileText& text, Span span) {
  while (span.begin < span.end && IsBlank(text.At(span.begin))) {
    ++span.begin;
  }
  while (span.end > span.begin && IsBlank(text.At(span.end - 1))) {
    --span.end;
  }
  return span;
}

// A query name with its blanks at both ends dropped, as the service drops them.
struct QueryName {
  const char* text;
  std::size_t length;
};

QueryName TrimQuery(const char* name) {
  while (IsBlank(static_cast<unsigned char>(*name))) {
    ++name;
  }
  std::size_t length = std::strlen(name);
  while (length > 0 && IsBlank(static_cast<unsigned char>(name[length - 1]))) {
    --length;
  }
  return {name, length};
}

bool NameMatches(const ProfileText& text, std::size_t begin, std::size_t end,
                 const QueryName& query) {
  end = text.EndAtNul(begin, end);
  if (end - begin != query.length) {
    return false;
  }
  for (std::size_t i = 0; i < query.length; ++i) {
    const auto wanted = static_cast<unsigned char>(query.text[i]);
    if (FoldAsciiCase(text.At(begin + i)) != FoldAsciiCase(wanted)) {
      return false;
    }
  }
  return true;
}

// Copies the value [begin, end) with one pair of enclosing quotes removed. The service drops
// the trailing quote whenever the buffer is at least as long as the value after its opening
// quote, which also costs the last character when the two lengths are equal; kept as it is.
std::size_t CopyValue(const ProfileText& text, std::size_t begin, std::size_t end, char* out,
                      std::size_t outSize) {
  end = text.EndAtNul(begin, end);
  bool quoted = false;
  if (end - begin >= 2) {
    const std::uint32_t first = text.At(begin);
    quoted = (first == '\'' || first == '"') && text.At(end - 1) == first;
  }
  if (quoted) {
    ++begin;
  }
  const std::size_t length = end - begin;
  std::size_t copied = length < outSize - 1 ? length : outSize - 1;
  if (quoted && outSize >= length && copied > 0) {
    --copied;
  }
  for (std::size_t i = 0; i < copied; ++i) {
    out[i] = text.Output(begin + i);
  }
  out[copied] = '\0';
  return copied;
}

}  // namespace

std::size_t ReadProfileEntry(const char* text, std::size_t length, const char* section,
                             const char* key, char* out, std::size_t outSize) {
  if (outSize == 0) {
    return 0;
  }
  out[0] = '\0';
  if (text == nullptr || section == nullptr || key == nullptr) {
    return 0;
  }
  const ProfileText units(text, length);
  const QueryName wantedSection = TrimQuery(section);
  const QueryName wantedKey = TrimQuery(key);

  // Lines before the first header form a nameless section, found by the empty section name.
  bool inWantedSection = wantedSection.length == 0;
  std::size_t next = 0;
  while (next < units.Size()) {
    const std::size_t lineBegin = next;
    while (next < units.Size() && units.At(next) != '\n' && units.At(next) != '\r') {
      ++next;
    }
    const auto [begin, end] = TrimBlanks(units, {lineBegin, next});
    while (next < units.Size() && (units.At(next) == '\n' || units.At(next) == '\r')) {
      ++next;
    }
    if (begin == end) {
      continue;
    }

    if (units.At(begin) == '[') {
      std::size_t close = end - 1;
      while (close > begin && units.At(close) != ']') {
        --close;
      }
      if (close > begin) {
        if (inWantedSection) {
          return 0;  // the first section of that name lacked the key
        }
        // The name loses its blanks inside the brackets too: "[ title ]" is "title".
        const Span name = TrimBlanks(units, {begin + 1, close});
        inWantedSection = NameMatches(units, name.begin, name.end, wantedSection);
        continue;
      }
      // No closing bracket: the line is read as a key like any other.
    }
    if (!inWantedSection) {
      continue;
    }

    std::size_t equals = begin;
    while (equals < end && units.At(equals) != '=') {
      ++equals;
    }
    const Span name = TrimBlanks(units, {begin, equals});
    if (!NameMatches(units, name.begin, name.end, wantedKey)) {
      continue;
    }
    if (equals == end) {
      return 0;  // a key with no value
    }
    const Span value = TrimBlanks(units, {equals + 1, end});
    return CopyValue(units, value.begin, value.end, out, outSize);
  }
  return 0;
}
