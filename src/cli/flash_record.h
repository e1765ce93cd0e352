// The record of one `flash`: how it ended, with what file, how much was sent and how fast.
// Printed as the last line with --json and appended as one line to the --log file.
#ifndef OSVANE_CLI_FLASH_RECORD_H
#define OSVANE_CLI_FLASH_RECORD_H

#include <cstdint>
#include <string>

#include "update/update_outcomes.h"

struct FlashRecord {
  const char* outcome = FLASH_REFUSED;  // FLASH_COMPLETE and the others
  const char* key = nullptr;            // the catalog key of the end, or none
  std::string text;                     // what happened, in words, without the key
  std::string file;                     // as named on the command line
  bool fileKnown = false;               // size and digest were taken
  std::uint64_t fileSize = 0;
  std::string fileSha256;
  bool payloadKnown = false;
  std::uint64_t payloadSize = 0;  // the bytes from HEADER_BLOCK_SIZE to the end
  std::uint64_t bytesSent = 0;
  const char* lock = nullptr;  // the scope of the update lock taken, or none
  double seconds = 0;          // from the first look at the receiver to the end
  int exitCode = 0;
  std::int64_t timeMs = 0;  // when it was written, ms since 1970 UTC; 0: when it is rendered
};

// One JSON record in the vocabulary of record_schema.json, without a line end.
std::string FlashRecordJson(const FlashRecord& record);

#endif
