// Reads an extended dialog template as the dialog manager sees it.
#ifndef OSVANE_TESTS_APP_DIALOG_TEMPLATE_READER_H
#define OSVANE_TESTS_APP_DIALOG_TEMPLATE_READER_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct DialogItem {
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string windowClass;  // well-known ordinals as their names ("Button", "Static", ...)
  std::string text;         // an ordinal (an icon's resource id) as "#<id>"
};

struct DialogTemplate {
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string title;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string typeface;
  std::vector<DialogItem> items;
};

// False when the bytes are not a well-formed extended template.
bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate* out);

#endif
