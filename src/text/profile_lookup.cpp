#include "text/profile_lookup.h"

#include <string>

#include "text/profile_reader.h"

namespace {

// Enough of the file's start to hold the longest byte-order mark.
constexpr std::size_t MARK_BYTES = 3;

}  // namespace

TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters) {
  return ReadProfileStringWith(nullptr, path, section, key, out, outSize, maxCharacters);
}

TextEncoding ReadProfileStringWith(ShortPathLookup lookup, const char* path, const char* section,
                                   const char* key, char* out, std::size_t outSize,
                                   std::size_t maxCharacters, char16_t* wideOut,
                                   std::size_t wideSize) {
  if (wideOut != nullptr && wideSize > 0) {
    wideOut[0] = u'\0';
  }
  if (outSize == 0) {
    return TextEncoding::Ansi;
  }
  out[0] = '\0';
  if (path == nullptr || section == nullptr || key == nullptr) {
    return TextEncoding::Ansi;  // a null name would ask the service for a listing, not one entry
  }
  ProfileFile file(path);
  std::string contents;
  if (!file.IsOpen() || !file.ReadUpTo(MARK_BYTES, &contents)) {
    return TextEncoding::Ansi;
  }
  // A Unicode catalog is read by our reader, so that it reads the same on every system; the
  // rest goes to the system's service, by whose rules the ANSI catalogs were written.
  if (HasUnicodeMark(contents.data(), contents.size())) {
    file.ReadRest(&contents);
    file.Close();
    ReadUnicodeProfileEntry(contents.data(), contents.size(), section, key, out, outSize,
                            maxCharacters, wideOut, wideSize);
    return TextEncoding::Utf8;
  }
  // The ANSI rules count a character as a byte.
  const std::size_t size = maxCharacters < outSize ? maxCharacters + 1 : outSize;
  if (file.AskSystemService(lookup, section, key, out, size)) {
    return TextEncoding::Ansi;
  }
  // No service to ask, or no name of the file that it could take: the same rules, by our
  // reader.
  if (file.ReadRest(&contents)) {
    ReadProfileEntry(contents.data(), contents.size(), section, key, out, size);
  }
  return TextEncoding::Ansi;
}
