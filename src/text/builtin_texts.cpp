#include "text/builtin_texts.h"

#include <cstring>

#include "text/catalog_keys.h"

namespace {

struct BuiltinEntry {
  const char* section;
  const char* key;
  const char* text;
};

// The English catalog, lang/lang.ini, word for word.
const BuiltinEntry BUILTIN_ENTRIES[] = {
    {SECTION_TITLE, KEY_WINDOW_CAPTION, "Osvane Firmware Update"},
    {SECTION_CONTROL, KEY_CLOSE_BUTTON, "Close"},
    {SECTION_CONTROL, KEY_UPDATE_BUTTON, "Update Firmware..."},
    {SECTION_MESSAGE, KEY_NO_FILE,
     "No update file was opened. Choose an update file (it ends in .osv) and try again."},
    {SECTION_MESSAGE, KEY_NO_DEVICE,
     "No GPS receiver is connected. Plug it in with its USB cable, wait until it shows as "
     "connected, then try again."},
    {SECTION_MESSAGE, KEY_FILE_REFUSED,
     "This file is not an update that can be sent to the receiver over USB. Check that you chose "
     "the right .osv file."},
    {SECTION_MESSAGE, KEY_FILE_TOO_SHORT,
     "This file is too short to be an update file. It may be damaged or incomplete; download it "
     "again."},
    {SECTION_MESSAGE, KEY_DEVICE_PRESENT, "GPS receiver connected."},
    {SECTION_MESSAGE, KEY_DEVICE_ABSENT, "No GPS receiver found. Plug it in with its USB cable."},
    {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_HIGH,
     "This update file is made for the serial flash memory of the receiver. Never unplug the "
     "receiver while an update is running."},
    {SECTION_MESSAGE, KEY_NOTE_EFLASH,
     "This update file is made for the built-in flash memory of the receiver. Never unplug the "
     "receiver while an update is running."},
    {SECTION_MESSAGE, KEY_NOTE_SERIAL_FLASH_LOW,
     "This update file is made for the start of the serial flash memory of the receiver. Never "
     "unplug the receiver while an update is running."},
    {SECTION_MESSAGE, KEY_TRANSFER_COMPLETE, "Update complete: the whole image was sent."},
    {SECTION_MESSAGE, KEY_LIBRARY_MISSING,
     "Copy NorvekUSB.dll from the maker's software beside Osvane."},
    {SECTION_MESSAGE, KEY_TRANSFER_CUT_SHORT,
     "Cut short: replug the receiver and update again before using it."},
    {SECTION_MESSAGE, KEY_CLOSE_DURING_TRANSFER,
     "An update is in progress. Closing now can leave the receiver unusable. Close anyway?"},
    {SECTION_MESSAGE, KEY_INVALID_PIPE,
     "The receiver did not open its data channel. Unplug it, plug it in again, and try the update "
     "once more."},
    {SECTION_MESSAGE, KEY_ANOTHER_UPDATE,
     "Another update is running on this computer. Wait until it has ended."},
    {SECTION_MESSAGE, KEY_FILE_NOT_EXPECTED,
     "The update file is not the one expected: its checksum differs. Download it again."},
};

}  // namespace

const char* BuiltinText(const char* section, const char* key) {
  if (section == nullptr || key == nullptr) {
    return "";
  }
  for (const BuiltinEntry& entry : BUILTIN_ENTRIES) {
    if (std::strcmp(entry.section, section) == 0 && std::strcmp(entry.key, key) == 0) {
      return entry.text;
    }
  }
  return "";
}
