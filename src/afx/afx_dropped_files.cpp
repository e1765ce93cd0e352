#include "afx/afx_dropped_files.h"

namespace {

// DragQueryFileW's index that asks for the number of files.
constexpr UINT FILE_COUNT = 0xFFFFFFFF;

}  // namespace

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
  std::vector<std::wstring> files;
  if (drop == nullptr) {
    return files;
  }
  const UINT count = DragQueryFileW(drop, FILE_COUNT, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length first, without the terminating zero: a path may be longer than MAX_PATH.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, &name[0], length + 1);
    name.resize(copied <= length ? copied : length);
    files.push_back(name);
  }
  DragFinish(drop);
  return files;
}
