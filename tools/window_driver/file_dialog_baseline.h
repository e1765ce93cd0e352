// What the platform's own file-open dialog leaves behind: the driver opens and confirms it a
// number of times in its own process, the way the program under test uses it, and counts its
// handles before and after. (Wine's dialog keeps one registry key per use.)
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_FILE_DIALOG_BASELINE_H
#define OSVANE_TOOLS_WINDOW_DRIVER_FILE_DIALOG_BASELINE_H

#include <windows.h>

#include <map>
#include <string>

namespace gui {

struct DialogBaseline {
  bool measured = false;
  int dialogs = 0;
  // Handles gained over all `dialogs` uses, by type name (types that did not grow are left out).
  std::map<std::string, long> grown;
  long Total() const;
};

// Opens the dialog `warmUp` times, counts, then `dialogs` more times and counts again.
// `filePath` must exist; it is what the dialog is given each time.
DialogBaseline MeasureFileDialogHandles(const std::string& filePath, int warmUp, int dialogs);

}  // namespace gui

#endif
