#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/standard_streams.h"

namespace {

struct StandardStream {
  DWORD id;        // for GetStdHandle and SetStdHandle
  int descriptor;  // the C runtime's number for it
  int openFlags;   // how the runtime opens the null device for it
};

constexpr StandardStream STANDARD_STREAMS[] = {
    {STD_INPUT_HANDLE, 0, _O_RDONLY | _O_BINARY},
    {STD_OUTPUT_HANDLE, 1, _O_WRONLY | _O_BINARY},
    {STD_ERROR_HANDLE, 2, _O_WRONLY | _O_BINARY},
};

// A standard handle the process was started without: none at all, or a value that names no
// open handle and could be given to the next file or pipe the process opens. GetFileType
// knows console handles too, which are no kernel handles before Windows 8.
bool IsMissing(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return true;
  }
  SetLastError(NO_ERROR);
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() == ERROR_INVALID_HANDLE;
}

// Puts the null device under the runtime's descriptor and the process's standard handle
// alike, so that neither a console write nor a stdio write can reach anything else.
bool FillWithNullDevice(const StandardStream& stream) {
  const int opened = _open("NUL", stream.openFlags);
  if (opened < 0) {
    return false;
  }
  if (opened != stream.descriptor) {
    const bool moved = _dup2(opened, stream.descriptor) == 0;
    _close(opened);
    if (!moved) {
      return false;
    }
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(stream.descriptor));
  return !IsMissing(handle) && SetStdHandle(stream.id, handle) != 0;
}

}  // namespace

bool EnsureStandardStreamsOpen() {
  for (const StandardStream& stream : STANDARD_STREAMS) {
    if (IsMissing(GetStdHandle(stream.id)) && !FillWithNullDevice(stream)) {
      return false;
    }
  }
  return true;
}
