#include "catalog_text.h"

#include <windows.h>

#include <cwctype>
#include <fstream>
#include <iterator>

namespace gui {

namespace {

std::wstring Decode(const std::string& bytes) {
  UINT codePage = CP_ACP;
  std::size_t skip = 0;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    codePage = CP_UTF8;
    skip = 3;
  } else if (bytes.rfind("\xFF\xFE", 0) == 0) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    }
    return text;
  }
  const int size = static_cast<int>(bytes.size() - skip);
  const int length = MultiByteToWideChar(codePage, 0, bytes.data() + skip, size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data() + skip, size, &text[0], length);
  }
  return text;
}

std::wstring Trim(const std::wstring& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && (text[first] == L' ' || text[first] == L'\t')) {
    ++first;
  }
  while (last > first && (text[last - 1] == L' ' || text[last - 1] == L'\t')) {
    --last;
  }
  return text.substr(first, last - first);
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string CatalogText(const std::string& catalogPath, const char* section, const char* key) {
  char text[4096] = "";
  DWORD length = GetPrivateProfileStringA(section, key, "", text, sizeof text, catalogPath.c_str());
  return std::string(text, length);
}

std::wstring CatalogTextWide(const std::string& catalogPath, const char* section, const char* key) {
  std::ifstream file(catalogPath, std::ios::binary);
  const std::wstring text =
      Decode(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  const std::wstring wantedSection(section, section + std::char_traits<char>::length(section));
  const std::wstring wantedKey(key, key + std::char_traits<char>::length(key));
  bool inSection = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) {
      end = text.size();
    }
    const std::wstring line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() == L'[') {
      const std::size_t close = line.find(L']');
      inSection =
          close != std::wstring::npos && SameName(Trim(line.substr(1, close - 1)), wantedSection);
      continue;
    }
    const std::size_t equals = line.find(L'=');
    if (!inSection || equals == std::wstring::npos ||
        !SameName(Trim(line.substr(0, equals)), wantedKey)) {
      continue;
    }
    std::wstring value = Trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return L"";
}

}  // namespace gui
