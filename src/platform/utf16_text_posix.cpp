// The same conversions as the system does them on Windows, for the code and tests that run
// elsewhere.
#include "platform/unicode_sequences.h"
#include "platform/utf16_text.h"

bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16) {
  utf16->clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t index = 0;
  while (index < utf8.size()) {
    const UnicodeSequence sequence = DecodeUtf8Sequence(bytes + index, utf8.size() - index);
    if (!sequence.wellFormed) {
      utf16->clear();
      return false;
    }
    char16_t units[UTF16_MAX_UNITS];
    utf16->append(units, EncodeUtf16(sequence.codePoint, units));
    index += sequence.length;
  }
  return true;
}

bool Utf16ToUtf8(const std::u16string& utf16, std::string* utf8) {
  utf8->clear();
  std::size_t index = 0;
  while (index < utf16.size()) {
    const UnicodeSequence sequence =
        DecodeUtf16Sequence(utf16.data() + index, utf16.size() - index);
    if (!sequence.wellFormed) {
      utf8->clear();
      return false;
    }
    char bytes[UTF8_MAX_BYTES];
    utf8->append(bytes, EncodeUtf8(sequence.codePoint, bytes));
    index += sequence.length;
  }
  return true;
}
