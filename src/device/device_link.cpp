#include "device/device_link.h"

#include "platform/dynamic_library.h"
#include "platform/file_io.h"
#include "platform/trace.h"

namespace {

// Takes the system's error code at once, before anything else can change it.
void TraceLibraryFailure(const char* failed, const std::string& libraryFileName,
                         const char* entryName) {
  const std::uint32_t error = LastSystemError();
  const char* const detail = LibraryFailureText();
  Trace("the device library %s %s%s (system error %u%s%s)", libraryFileName.c_str(), failed,
        entryName, error, detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
}

// Loads the library, calls one entry point through `call`, and unloads the library before
// the result is used. A library without the entry point counts as one that cannot be loaded.
template <typename Entry, typename Call>
DeviceCallResult CallEntry(const std::string& libraryFileName, const char* entryName, Call call) {
  DeviceCallResult result;
  void* library = LoadLibraryFromSafeDirectories(libraryFileName.c_str());
  if (library == nullptr) {
    TraceLibraryFailure("could not be loaded", libraryFileName, "");
    return result;
  }
  void* entry = FindLibraryEntry(library, entryName);
  if (entry == nullptr) {
    TraceLibraryFailure("lacks the entry point ", libraryFileName, entryName);
    UnloadLibrary(library);
    return result;
  }
  result.libraryLoaded = true;
  const DeviceNativeHandle handle = call(reinterpret_cast<Entry>(entry));
  UnloadLibrary(library);
  result.handle = FromDeviceNativeHandle(handle);
  return result;
}

}  // namespace

DeviceCallResult DeviceLink::ProbeDevice() {
  return CallEntry<ProbeEntry>(libraryFileName, PROBE_ENTRY_NAME,
                               [](ProbeEntry openDev) { return openDev(); });
}

DeviceCallResult DeviceLink::OpenPipe() {
  return CallEntry<OpenPipeEntry>(
      libraryFileName, OPEN_PIPE_ENTRY_NAME,
      [](OpenPipeEntry openFile) { return openFile(DEVICE_PIPE_NAME); });
}

void DeviceLink::CloseHandle(PlatformHandle handle) {
  ClosePlatformHandle(handle);
}
