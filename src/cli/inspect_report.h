// What `osvane-cli inspect` finds in an update file, and its text and JSON forms.
#ifndef OSVANE_CLI_INSPECT_REPORT_H
#define OSVANE_CLI_INSPECT_REPORT_H

#include <cstdint>
#include <string>

#include "cli/message_text.h"
#include "update/update_file_header.h"

struct InspectReport {
  std::string path;
  std::uint64_t actualSize = 0;       // every byte the file gave, counted while reading
  std::uint32_t headerBytesRead = 0;  // of the header read, at most HEADER_READ_SIZE
  bool fieldsPresent = false;         // the file holds the UPDATE_FILE_HEADER_SIZE bytes
  UpdateFileHeader header{};
  std::uint64_t payloadLength = 0;  // bytes after the header block
  std::uint64_t chunkCount = 0;     // writes of up to CHUNK_SIZE bytes
  bool digestOk = false;
  std::string payloadSha256;  // lower-case hex
  std::string fileSha256;     // of the whole file, header block included; set with digestOk
  HeaderVerdict verdict = HeaderVerdict::Passes;
  const char* noteKey = nullptr;
  // What the failing test saw (HeaderJudgement's offset, found and wanted).
  std::uint32_t failedOffset = 0;
  std::uint32_t failedFound = 0;
  std::uint32_t failedWanted = 0;
  std::int64_t timeMs = 0;  // the record's time, ms since 1970 UTC; 0: when it is rendered
};

enum class InspectRead {
  Done,
  CannotOpen,  // the file cannot be opened, or a read failed on the way
};

// Reads the file once from start to end, through a small buffer: the payload is hashed as
// it streams by and never held whole. The file is opened for reading only.
InspectRead ReadInspectReport(const std::string& path, InspectReport* report);

// The name of a port kind ("UART", "USB") and of a flash kind ("NAND flash", "unknown").
const char* PortKindName(std::uint8_t portKind);
const char* FlashKindName(std::uint8_t flashKind);

// The header test that failed, "length", "magic" or "port"; nullptr for a pass.
const char* FailedTestName(HeaderVerdict verdict);
// What it saw and wanted: "magic byte 0x23 at offset 0, expected 0x24 ('$')"; "" for a pass.
// Every refusal of a header says it in these words, flash's as inspect's.
std::string FailedTestText(const HeaderJudgement& judged);
std::string FailedTestText(const InspectReport& report);
// "fw.osv: port kind 0 (UART) at offset 1, ...", the reason in a refusal of the file's header.
std::string HeaderRefusalReason(const std::string& path, const HeaderJudgement& judged);

std::string RenderInspectText(const InspectReport& report, const MessageLookup& lookup);
// One JSON record on one line, in the vocabulary of record_schema.json.
std::string RenderInspectJson(const InspectReport& report, const MessageLookup& lookup);
// The record of a file that was not read (it cannot be opened or read, or its arguments were
// refused): `key` (or none) and `text` say why, and what was not read is null.
std::string RenderInspectRefusalJson(const std::string& path, const char* key,
                                     const std::string& text, int exitCode,
                                     std::int64_t timeMs = 0);

#endif
