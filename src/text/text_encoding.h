// The two encodings a catalog text comes in.
#ifndef OSVANE_TEXT_TEXT_ENCODING_H
#define OSVANE_TEXT_TEXT_ENCODING_H

enum class TextEncoding {
  Ansi,  // 8-bit text in the system's ANSI code page (on POSIX: the bytes as they stand)
  Utf8,  // Unicode, as UTF-8
};

#endif
