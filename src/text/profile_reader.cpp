#include "text/profile_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "text/code_points.h"

// The rules below follow the Windows profile-string service as it behaves under Wine:
// lines end at '\r' or '\n', each line and each section name loses its blanks at both ends,
// a stored name or value ends at its first NUL, and only the first section of a name is ever
// searched. One search serves the ANSI text and the Unicode text alike; only the reading of
// the file's units and the writing of the value differ.

namespace {

bool StartsWith(const unsigned char* bytes, std::size_t length, const char* mark) {
  const std::size_t markLength = std::strlen(mark);
  return length >= markLength && std::memcmp(bytes, mark, markLength) == 0;
}

constexpr const char* UTF8_MARK = "\xef\xbb\xbf";
constexpr const char* UTF16LE_MARK = "\xff\xfe";
constexpr const char* UTF16BE_MARK = "\xfe\xff";

// What the service counts as a blank: the C white space, and ^Z (an old DOS end-of-file mark).
bool IsBlank(std::uint32_t unit) {
  return (unit >= 0x09 && unit <= 0x0d) || unit == 0x1a || unit == 0x20;
}

std::uint32_t FoldAsciiCase(std::uint32_t unit) {
  return (unit >= 'A' && unit <= 'Z') ? unit + ('a' - 'A') : unit;
}

// The file as the ANSI service decodes it: bytes of the ANSI code page, or UTF-16 code units
// after a UTF-16 byte-order mark. A UTF-8 mark is skipped and the rest taken byte by byte.
class AnsiText {
 public:
  AnsiText(const char* text, std::size_t length)
      : bytes(reinterpret_cast<const unsigned char*>(text)), count(length) {
    if (StartsWith(bytes, count, UTF8_MARK)) {
      bytes += 3;
      count -= 3;
    } else if (StartsWith(bytes, count, UTF16LE_MARK) || StartsWith(bytes, count, UTF16BE_MARK)) {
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

 private:
  const unsigned char* bytes;
  std::size_t count;
  int width = 1;
  bool bigEndian = false;
};

// A query name as the ANSI service takes it: its bytes.
class AnsiName {
 public:
  explicit AnsiName(const char* name)
      : bytes(reinterpret_cast<const unsigned char*>(name)), count(std::strlen(name)) {}
  std::size_t Size() const { return count; }
  std::uint32_t At(std::size_t index) const { return bytes[index]; }

 private:
  const unsigned char* bytes;
  std::size_t count;
};

// Unicode text, a file's or a query name's, as code points.
class CodePointText {
 public:
  explicit CodePointText(std::u32string decoded) : points(std::move(decoded)) {}
  std::size_t Size() const { return points.size(); }
  std::uint32_t At(std::size_t index) const { return points[index]; }

 private:
  std::u32string points;
};

CodePointText DecodeUnicodeFile(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (StartsWith(bytes, length, UTF16LE_MARK)) {
    return CodePointText(DecodeUtf16Le(text + 2, length - 2));
  }
  if (StartsWith(bytes, length, UTF8_MARK)) {
    return CodePointText(DecodeUtf8(text + 3, length - 3));
  }
  return CodePointText(DecodeUtf8(text, length));
}

// A run of units [begin, end) of a text.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// The span without its blanks at either end: lines, section names, key names, values and the
// names asked for all lose them.
template <class Text>
Span TrimBlanks(const Text& text, Span span) {
  while (span.begin < span.end && IsBlank(text.At(span.begin))) {
    ++span.begin;
  }
  while (span.end > span.begin && IsBlank(text.At(span.end - 1))) {
    --span.end;
  }
  return span;
}

// A stored name or value ends at its first NUL.
template <class Text>
Span EndAtNul(const Text& text, Span span) {
  for (std::size_t i = span.begin; i < span.end; ++i) {
    if (text.At(i) == 0) {
      return {span.begin, i};
    }
  }
  return span;
}

// A name asked for, with its blanks at both ends dropped, as the service drops them.
template <class Name>
struct Query {
  explicit Query(Name text) : name(std::move(text)), span(TrimBlanks(name, {0, name.Size()})) {}
  Name name;
  Span span;
};

template <class Text, class Name>
bool NameMatches(const Text& text, Span stored, const Query<Name>& query) {
  stored = EndAtNul(text, stored);
  const std::size_t length = query.span.end - query.span.begin;
  if (stored.end - stored.begin != length) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (FoldAsciiCase(text.At(stored.begin + i)) !=
        FoldAsciiCase(query.name.At(query.span.begin + i))) {
      return false;
    }
  }
  return true;
}

// Finds the value of the entry: its span with the blanks around it gone. False for a missing
// section or key, and for a key with no '='.
template <class Text, class Name>
bool FindValue(const Text& units, const Query<Name>& section, const Query<Name>& key, Span* value) {
  // Lines before the first header form a nameless section, found by the empty section name.
  bool inWantedSection = section.span.begin == section.span.end;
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
          return false;  // the first section of that name lacked the key
        }
        // The name loses its blanks inside the brackets too: "[ title ]" is "title".
        inWantedSection = NameMatches(units, TrimBlanks(units, {begin + 1, close}), section);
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
    if (!NameMatches(units, TrimBlanks(units, {begin, equals}), key)) {
      continue;
    }
    if (equals == end) {
      return false;  // a key with no value
    }
    *value = TrimBlanks(units, {equals + 1, end});
    return true;
  }
  return false;
}

// The value without one pair of enclosing quotes, and how many of its characters the service
// hands over into a buffer of `size` characters. The service drops the trailing quote
// whenever the buffer is at least as long as the value after its opening quote, which also
// costs the last character when the two lengths are equal; kept as it is.
struct Handover {
  Span characters;
  std::size_t count;
};

template <class Text>
Handover HandOver(const Text& text, Span value, std::size_t size) {
  value = EndAtNul(text, value);
  bool quoted = false;
  if (value.end - value.begin >= 2) {
    const std::uint32_t first = text.At(value.begin);
    quoted = (first == '\'' || first == '"') && text.At(value.end - 1) == first;
  }
  if (quoted) {
    ++value.begin;
  }
  const std::size_t length = value.end - value.begin;
  std::size_t count = length < size - 1 ? length : size - 1;
  if (quoted && size >= length && count > 0) {
    --count;
  }
  return {value, count};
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
  const AnsiText units(text, length);
  Span value{};
  if (!FindValue(units, Query<AnsiName>(AnsiName(section)), Query<AnsiName>(AnsiName(key)),
                 &value)) {
    return 0;
  }
  const Handover handover = HandOver(units, value, outSize);
  for (std::size_t i = 0; i < handover.count; ++i) {
    out[i] = units.Output(handover.characters.begin + i);
  }
  out[handover.count] = '\0';
  return handover.count;
}

bool HasUnicodeMark(const char* text, std::size_t length) {
  if (text == nullptr) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  return StartsWith(bytes, length, UTF8_MARK) || StartsWith(bytes, length, UTF16LE_MARK);
}

std::size_t ReadUnicodeProfileEntry(const char* text, std::size_t length, const char* section,
                                    const char* key, char* out, std::size_t outSize,
                                    std::size_t maxCharacters, char16_t* wideOut,
                                    std::size_t wideSize) {
  if (wideOut != nullptr && wideSize == 0) {
    wideOut = nullptr;  // no room even for the terminator
  }
  if (wideOut != nullptr) {
    wideOut[0] = u'\0';
  }
  if (outSize == 0) {
    return 0;
  }
  out[0] = '\0';
  if (text == nullptr || section == nullptr || key == nullptr) {
    return 0;
  }
  const CodePointText units = DecodeUnicodeFile(text, length);
  using UnicodeQuery = Query<CodePointText>;
  Span value{};
  if (!FindValue(units, UnicodeQuery(CodePointText(DecodeUtf8(section, std::strlen(section)))),
                 UnicodeQuery(CodePointText(DecodeUtf8(key, std::strlen(key)))), &value)) {
    return 0;
  }
  const Handover handover = HandOver(units, value, maxCharacters + 1);
  // Whole characters only: the buffer's bytes can end the value before its character count.
  std::size_t written = 0;
  std::size_t wideWritten = 0;
  for (std::size_t i = 0; i < handover.count; ++i) {
    const char32_t codePoint = units.At(handover.characters.begin + i);
    char encoded[UTF8_MAX_BYTES];
    const std::size_t bytes = EncodeUtf8(codePoint, encoded);
    char16_t wide[UTF16_MAX_UNITS];
    const std::size_t wideUnits = EncodeUtf16(codePoint, wide);
    if (written + bytes > outSize - 1 ||
        (wideOut != nullptr && wideWritten + wideUnits > wideSize - 1)) {
      break;
    }
    std::memcpy(out + written, encoded, bytes);
    written += bytes;
    if (wideOut != nullptr) {
      std::memcpy(wideOut + wideWritten, wide, wideUnits * sizeof wide[0]);
      wideWritten += wideUnits;
    }
  }
  out[written] = '\0';
  if (wideOut != nullptr) {
    wideOut[wideWritten] = u'\0';
  }
  return written;
}
