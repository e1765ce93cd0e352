#include "cli/flash_record.h"

#include <cmath>

#include "cli/json_text.h"
#include "cli/record_fields.h"

std::string FlashRecordJson(const FlashRecord& record) {
  JsonObject json;
  BeginOutcomeRecord(json, RECORD_FLASH, record.timeMs, record.outcome, record.key, record.text);
  json.Field("file", record.file);
  if (record.fileKnown) {
    json.Field("fileSize", record.fileSize);
    json.Field("fileSha256", record.fileSha256);
  } else {
    json.Null("fileSize");
    json.Null("fileSha256");
  }
  if (record.payloadKnown) {
    json.Field("payloadSize", record.payloadSize);
  } else {
    json.Null("payloadSize");
  }
  json.Field("bytesSent", record.bytesSent);
  const double seconds = record.seconds > 0 && std::isfinite(record.seconds) ? record.seconds : 0;
  json.Field("seconds", seconds, 3);
  // A run too short to time has no rate.
  if (seconds > 0) {
    json.Field(
        "bytesPerSecond",
        static_cast<std::uint64_t>(std::llround(static_cast<double>(record.bytesSent) / seconds)));
  } else {
    json.Null("bytesPerSecond");
  }
  json.Field("lock", record.lock);
  json.Field("exitCode", static_cast<std::int64_t>(record.exitCode));
  return EndRecord(json);
}
