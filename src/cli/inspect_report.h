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

std::string RenderInspectText(const InspectReport& report, const MessageLookup& lookup);
// One JSON object on one line.
std::string RenderInspectJson(const InspectReport& report, const MessageLookup& lookup);

#endif
