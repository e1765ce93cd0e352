#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/flash_file_checks.h"
#include "cli/flash_report.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "cli/receiver_run.h"
#include "cli/update_receiver.h"
#include "device/device_link.h"
#include "platform/console.h"
#include "platform/same_file.h"

int RefuseFlash(const FlashOptions& asked, int exitCode, const std::string& message) {
  PrintError(message);
  FlashOptions options = asked;
  if (SameFile(options.logPath.c_str(), options.path.c_str())) {
    options.logPath.clear();  // never a record appended to the update file
  }
  std::optional<FlashReport> report;
  if (!options.logPath.empty()) {
    report.emplace(ReportSettingsFor(options));
    const std::string logFailure = OpenFlashLog(*report, options.logPath);
    if (!logFailure.empty()) {
      // Told, and left out; standard output still has the record asked for.
      PrintError(logFailure);
      options.logPath.clear();
      report.reset();
    }
  }
  if (!options.json && options.logPath.empty()) {
    return exitCode;
  }
  if (!report) {
    report.emplace(ReportSettingsFor(options));
  }
  ReceiverRun run(options, *report);
  run.DigestFile();
  // The record keeps the reason alone, not the hint that follows it.
  return run.RecordRefusal(exitCode, nullptr, message.substr(0, message.find('\n')));
}

int RunFlashCommand(const FlashOptions& options) {
  if (options.repeat) {
    return RunFlashRepeat(options);
  }
  FlashReport report(ReportSettingsFor(options));
  if (const std::optional<int> refused = RefuseUnopenedLog(report, options)) {
    return *refused;
  }
  // Ctrl+C (caught from the start of main) ends the file's hashing and a wait as it stops a
  // transfer.
  std::atomic<bool>& stopRequested = FlashStopFlag();
  ReceiverRun run(options, report);
  if (const std::optional<int> refused = CheckFileFirst(run, options)) {
    return *refused;
  }
  DeviceLink device;
  // The look at the device that the command's presence question is answered from.
  Presence presence = CheckPresence(device);
  if (presence == Presence::Absent && options.waitSeconds > 0) {
    PresenceLines display(options.quiet, HumanLineStream(options.json));
    presence = WaitWhile(device, presence, Presence::Absent,
                         MonotonicMilliseconds() + WaitMilliseconds(options.waitSeconds),
                         stopRequested, display);
    if (stopRequested.load(std::memory_order_acquire)) {
      return run.StopBeforeTransfer("while waiting for a receiver");
    }
  }
  return UpdateReceiver(run, options, device, presence);
}
