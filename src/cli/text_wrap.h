// Wrapping a message to a terminal's width at word boundaries, measured in display columns:
// a CJK character takes two, a combining mark none.
#ifndef OSVANE_CLI_TEXT_WRAP_H
#define OSVANE_CLI_TEXT_WRAP_H

#include <string>

// The columns that `codePoint` takes on a terminal: 0, 1 or 2.
int DisplayColumns(char32_t codePoint);

// The columns that the UTF-8 `text` takes on one line.
int DisplayColumns(const std::string& text);

// `text` (UTF-8) with line ends put in so that no line is wider than `width` columns. Lines
// break at spaces, which the break drops, and on either side of a Chinese or Japanese
// character, since those run without spaces (Korean breaks at its spaces); a word wider than
// a whole line alone is cut where the line is full.
// Line ends already in the text stay; so does a text that fits, spaces and all. A width
// below 1 leaves the text as it is.
std::string WrapToColumns(const std::string& text, int width);

#endif
