#include "dialog_template_reader.h"

#include <commctrl.h>

#include <cstring>

namespace {

class Cursor {
 public:
  Cursor(const std::uint8_t* begin, std::size_t size) : begin(begin), size(size) {}

  bool Word(WORD* value) { return Take(value, sizeof *value); }
  bool Dword(DWORD* value) { return Take(value, sizeof *value); }
  bool Short(short* value) { return Take(value, sizeof *value); }
  bool Byte(BYTE* value) { return Take(value, sizeof *value); }
  void AlignToDword() { offset = (offset + 3) & ~static_cast<std::size_t>(3); }
  bool Skip(std::size_t count) {
    if (count > size - offset) {
      return false;
    }
    offset += count;
    return true;
  }

  // A zero-terminated UTF-16 string, kept as ASCII.
  bool String(std::string* out) {
    out->clear();
    for (;;) {
      WORD c;
      if (!Word(&c)) {
        return false;
      }
      if (c == 0) {
        return true;
      }
      out->push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }

  // A string, an ordinal (0xFFFF then the value) or nothing (0).
  bool StringOrOrdinal(std::string* out, WORD* ordinal) {
    WORD first;
    if (!Word(&first)) {
      return false;
    }
    *ordinal = 0;
    out->clear();
    if (first == 0) {
      return true;
    }
    if (first == 0xFFFF) {
      return Word(ordinal);
    }
    offset -= sizeof first;
    return String(out);
  }

 private:
  bool Take(void* value, std::size_t count) {
    if (count > size - offset) {
      return false;
    }
    std::memcpy(value, begin + offset, count);
    offset += count;
    return true;
  }

  const std::uint8_t* begin;
  std::size_t size;
  std::size_t offset = 0;
};

std::string ClassName(const std::string& name, WORD ordinal) {
  // Class names are case-blind: give the well-known ones one spelling.
  static const char* const WELL_KNOWN[] = {"Button",    "Edit",     "Static",       "ListBox",
                                           "ScrollBar", "ComboBox", PROGRESS_CLASSA};
  switch (ordinal) {
    case 0:
      for (const char* known : WELL_KNOWN) {
        if (lstrcmpiA(known, name.c_str()) == 0) {
          return known;
        }
      }
      return name;
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
    default:
      return "#" + std::to_string(ordinal);
  }
}

}  // namespace

bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate* out) {
  Cursor in(static_cast<const std::uint8_t*>(data), size);
  WORD version, signature, count;
  DWORD helpId;
  if (!in.Word(&version) || !in.Word(&signature) || version != 1 || signature != 0xFFFF) {
    return false;
  }
  if (!in.Dword(&helpId) || !in.Dword(&out->exStyle) || !in.Dword(&out->style) ||
      !in.Word(&count) || !in.Short(&out->x) || !in.Short(&out->y) || !in.Short(&out->cx) ||
      !in.Short(&out->cy)) {
    return false;
  }
  std::string menu, windowClass;
  WORD ordinal;
  if (!in.StringOrOrdinal(&menu, &ordinal) || !in.StringOrOrdinal(&windowClass, &ordinal) ||
      !in.String(&out->title)) {
    return false;
  }
  // The font block is there only with DS_SETFONT (which DS_SHELLFONT includes).
  if (out->style & DS_SETFONT) {
    if (!in.Word(&out->pointSize) || !in.Word(&out->weight) || !in.Byte(&out->italic) ||
        !in.Byte(&out->charset) || !in.String(&out->typeface)) {
      return false;
    }
  }
  out->items.clear();
  for (WORD i = 0; i < count; ++i) {
    in.AlignToDword();
    DialogItem item;
    WORD classOrdinal, textOrdinal, extra;
    std::string className;
    if (!in.Dword(&helpId) || !in.Dword(&item.exStyle) || !in.Dword(&item.style) ||
        !in.Short(&item.x) || !in.Short(&item.y) || !in.Short(&item.cx) || !in.Short(&item.cy) ||
        !in.Dword(&item.id) || !in.StringOrOrdinal(&className, &classOrdinal) ||
        !in.StringOrOrdinal(&item.text, &textOrdinal) || !in.Word(&extra) || !in.Skip(extra)) {
      return false;
    }
    item.windowClass = ClassName(className, classOrdinal);
    if (textOrdinal != 0) {
      item.text = "#" + std::to_string(textOrdinal);
    }
    out->items.push_back(item);
  }
  return true;
}
