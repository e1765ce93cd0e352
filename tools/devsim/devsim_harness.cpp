#include "devsim_harness.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "device/device_link.h"
#include "platform/console.h"
#include "platform/dynamic_library.h"
#include "platform/pause.h"
#include "platform/pipe_write.h"

namespace devsim_test {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::uint64_t NowMs() {
  return MonotonicMilliseconds();
}

void SleepMs(unsigned ms) {
  PauseMilliseconds(ms);
}

std::map<std::string, std::string> ParseStatusLine(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    std::size_t equals = word.find('=');
    if (equals != std::string::npos) {
      fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
  }
  return fields;
}

namespace {

template <typename Entry, typename Invoke>
LibraryCall Call(const std::string& libraryFileName, const char* entryName, Invoke invoke) {
  LibraryCall call;
  void* library = LoadLibraryFromSafeDirectories(libraryFileName.c_str());
  if (library == nullptr) {
    return call;
  }
  call.loaded = true;
  if (void* entry = FindLibraryEntry(library, entryName)) {
    call.entryFound = true;
    call.handle = FromDeviceNativeHandle(invoke(reinterpret_cast<Entry>(entry)));
  }
  UnloadLibrary(library);
  return call;
}

}  // namespace

LibraryCall CallOpenDev(const std::string& libraryFileName) {
  return Call<ProbeEntry>(libraryFileName, PROBE_ENTRY_NAME,
                          [](ProbeEntry openDev) { return openDev(); });
}

LibraryCall CallOpenFile(const std::string& libraryFileName, const char* pipeName) {
  return Call<OpenPipeEntry>(libraryFileName, OPEN_PIPE_ENTRY_NAME,
                             [pipeName](OpenPipeEntry openFile) { return openFile(pipeName); });
}

bool WriteOnce(PlatformHandle handle, const char* data, std::size_t size, std::size_t* taken) {
  std::uint32_t took = 0;
  const bool ok = WriteToPipe(handle, data, static_cast<std::uint32_t>(size), &took, nullptr);
  if (taken != nullptr) {
    *taken = took;
  }
  return ok && took == size;
}

void AsyncWriter::Run(void* raw) {
  AsyncWriter& self = *static_cast<AsyncWriter*>(raw);
  while (self.written < self.data.size()) {
    std::size_t size = std::min(self.blockSize, self.data.size() - self.written);
    std::size_t taken = 0;
    const bool ok = WriteOnce(self.handle, self.data.data() + self.written, size, &taken);
    self.written += taken;
    if (!ok) {
      self.failed = true;
      return;
    }
  }
}

}  // namespace devsim_test
