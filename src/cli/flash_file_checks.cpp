#include "cli/flash_file_checks.h"

#include <cstdint>
#include <string>

#include "cli/exit_codes.h"
#include "cli/inspect_report.h"
#include "cli/message_text.h"
#include "platform/sha256.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"
#include "update/update_command.h"
#include "update/update_constants.h"
#include "update/update_file_read.h"

namespace {

constexpr const char* STOPPED_READING = "while the update file was read";

// A file that cannot be opened or read, refused as the update command refuses it.
Refusal UnreadableFile(const std::string& path, const FileError& error) {
  return Refusal{KEY_NO_FILE, FileRefusalText(path, error), FileRefusalRecordText(path, error),
                 ExitCodeFor(UpdateOutcome::CannotOpen)};
}

// The refusal of a file that is not the one expected; none when it is.
std::optional<Refusal> UnexpectedFile(const FlashOptions& options, const UpdateHeaderRead& read) {
  if (read.digestOk) {
    if (SameSha256(read.fileSha256, options.request.expectedSha256)) {
      return std::nullopt;
    }
    const UpdateOutcomeRow& row = UpdateOutcomeRowFor(UpdateOutcome::NotExpectedFile);
    return Refusal{row.key,
                   KeyedText(row.key) + " (" + options.path + ": SHA-256 " + read.fileSha256 + ")",
                   CatalogOrBuiltinText(row.key), row.exitCode};
  }
  if (read.error.failure != FileFailure::None) {
    return UnreadableFile(options.path, read.error);
  }
  // Read whole, but the platform could not hash it: never send a file that was not checked.
  const std::string why = PrepareSha256();
  const std::string failure =
      !why.empty() ? DigestUnavailableText(why, "nothing was sent")
                   : "internal failure: the update file's SHA-256 could not be computed" +
                         std::string(REPORT_INTERNAL_FAILURE);
  return Refusal{nullptr, failure, failure, EXIT_INTERNAL_FAILURE};
}

}  // namespace

std::string DigestUnavailableText(const std::string& why, const char* consequence) {
  return "the update file's SHA-256 cannot be computed here (" + why + "); " + consequence;
}

std::optional<int> CheckFileFirst(ReceiverRun& run, const FlashOptions& options, bool recordStop) {
  const std::string& expected = options.request.expectedSha256;
  if (!WantsRecord(options) && expected.empty()) {
    return std::nullopt;
  }
  UpdateHeaderRead read;
  if (expected.empty()) {
    // The record alone: the load takes the digest as it reads the file, so no pass of its own
    // comes before the transfer; only the size is judged here.
    PlatformFileAccess files;
    const LoadableFile loadable = OpenLoadableFile(files, options.path.c_str(), FileShare::Read);
    files.Close(loadable.handle);
    read.error = loadable.error;
    run.DigestOnRefusal();
  } else {
    read = run.DigestFile();
  }
  if (read.stopped) {
    return recordStop ? run.StopBeforeTransfer(STOPPED_READING) : EXIT_CUT_SHORT;
  }
  if (read.error.failure == FileFailure::TooLarge) {
    // Refused by its size before a byte of it is hashed, as the load would refuse it.
    const std::string text = LoadFailureText(options.path, read.error) + "; nothing was sent.";
    return run.Refuse(Refusal{nullptr, text, text, EXIT_LOAD_OR_START});
  }
  // Before anything is opened on the device: a wrong file never reaches it.
  if (expected.empty()) {
    return std::nullopt;
  }
  if (const std::optional<Refusal> refusal = UnexpectedFile(options, read)) {
    return run.Refuse(*refusal);
  }
  return std::nullopt;
}

std::optional<int> RefuseFileAsIs(ReceiverRun& run, const FlashOptions& options) {
  PlatformFileAccess files;
  std::uint8_t header[HEADER_READ_SIZE];
  const UpdateHeaderRead read = ReadUpdateHeader(files, options.path.c_str(), header);
  if (!read.Read()) {
    return run.Refuse(UnreadableFile(options.path, read.error));
  }
  const UpdateOutcome outcome = OutcomeFor(read.judged.verdict);
  if (outcome == UpdateOutcome::Started) {
    return std::nullopt;
  }
  const UpdateOutcomeRow& row = UpdateOutcomeRowFor(outcome);
  const std::string why = " (" + HeaderRefusalReason(options.path, read.judged) + ")";
  return run.Refuse(Refusal{row.key, KeyedText(row.key) + why, CatalogOrBuiltinText(row.key) + why,
                            row.exitCode});
}
