#include "cli/flash_report.h"

#include "platform/console_text.h"
#include "platform/file_io.h"

FlashReport::~FlashReport() {
  ClosePlatformHandle(log);
}

bool FlashReport::OpenLog(FileError* error) {
  if (settings.logPath.empty() || log != INVALID_PLATFORM_HANDLE) {
    return true;
  }
  log = OpenFileForAppending(settings.logPath.c_str(), error);
  return log != INVALID_PLATFORM_HANDLE;
}

bool FlashReport::Finish(const FlashRecord& record) {
  const std::string line = FlashRecordJson(record) + "\n";
  if (settings.json) {
    WriteText(settings.out, line);
    std::fflush(settings.out);
  }
  if (log == INVALID_PLATFORM_HANDLE) {
    return settings.logPath.empty();
  }
  // The line and its end in one append: another writer's line never lands inside it.
  return AppendToFile(log, line.data(), static_cast<std::uint32_t>(line.size()));
}
