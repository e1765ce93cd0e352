#include "cli/text_wrap.h"

#include <cstddef>
#include <vector>

#include "text/code_points.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// East Asian wide and fullwidth blocks, and the emoji that terminals draw two columns wide.
constexpr Range WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Hangul: wide, but Korean puts spaces between its words, so a line breaks at those.
constexpr Range HANGUL[] = {
    {0x1100, 0x11FF},
    {0x3130, 0x318F},
    {0xA960, 0xA97F},
    {0xAC00, 0xD7FF},
};

// Combining marks and the zero-width characters.
constexpr Range ZERO[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

template <std::size_t N>
bool InRanges(char32_t codePoint, const Range (&ranges)[N]) {
  for (const Range& range : ranges) {
    if (codePoint >= range.first && codePoint <= range.last) {
      return true;
    }
  }
  return false;
}

std::string Utf8(const std::u32string& codePoints, std::size_t from, std::size_t to) {
  std::string text;
  char bytes[UTF8_MAX_BYTES];
  for (std::size_t i = from; i < to; ++i) {
    text.append(bytes, EncodeUtf8(codePoints[i], bytes));
  }
  return text;
}

// One line without line ends, wrapped; the pieces joined by '\n'.
std::string WrapLine(const std::string& line, int width) {
  if (DisplayColumns(line) <= width) {
    return line;
  }
  const std::u32string text = DecodeUtf8(line.data(), line.size());
  std::vector<int> columns(text.size());
  // Chinese and Japanese run without spaces: a line may break on either side of their
  // characters.
  std::vector<bool> breaksAround(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    columns[i] = DisplayColumns(text[i]);
    breaksAround[i] = columns[i] == 2 && !InRanges(text[i], HANGUL);
  }
  // Never before a combining mark, which belongs to the character before it.
  auto mayBreakBefore = [&](std::size_t i) {
    return columns[i] != 0 && (text[i] == U' ' || breaksAround[i] || breaksAround[i - 1]);
  };
  std::string wrapped;
  std::size_t start = 0;  // of the current line
  while (start < text.size()) {
    // The longest run from `start` that fits, and the last place in it where a break may be.
    int used = 0;
    std::size_t end = start;
    std::size_t breakAt = start;  // a break before text[breakAt]; `start` for none yet
    while (end < text.size() && used + columns[end] <= width) {
      if (end > start && mayBreakBefore(end)) {
        breakAt = end;
      }
      used += columns[end];
      ++end;
    }
    if (end == text.size()) {
      wrapped += Utf8(text, start, end);
      break;
    }
    if (end == start) {
      breakAt = start + 1;  // a character wider than the whole line: alone on it
    } else if (mayBreakBefore(end) || breakAt == start) {
      // The line is full right before a break, or one word is wider than the line: cut it.
      breakAt = end;
    }
    std::size_t lineEnd = breakAt;
    while (lineEnd > start && text[lineEnd - 1] == U' ') {
      --lineEnd;
    }
    wrapped += Utf8(text, start, lineEnd);
    start = breakAt;
    while (start < text.size() && text[start] == U' ') {
      ++start;
    }
    if (start < text.size()) {
      wrapped += '\n';
    }
  }
  return wrapped;
}

}  // namespace

int DisplayColumns(char32_t codePoint) {
  if (InRanges(codePoint, ZERO)) {
    return 0;
  }
  return InRanges(codePoint, WIDE) ? 2 : 1;
}

int DisplayColumns(const std::string& text) {
  int columns = 0;
  for (const char32_t codePoint : DecodeUtf8(text.data(), text.size())) {
    columns += DisplayColumns(codePoint);
  }
  return columns;
}

std::string WrapToColumns(const std::string& text, int width) {
  if (width < 1) {
    return text;
  }
  std::string wrapped;
  std::size_t from = 0;
  for (;;) {
    const std::size_t lineEnd = text.find('\n', from);
    wrapped += WrapLine(text.substr(from, lineEnd - from), width);
    if (lineEnd == std::string::npos) {
      return wrapped;
    }
    wrapped += '\n';
    from = lineEnd + 1;
  }
}
