#include "cli/inspect_report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "cli/record_fields.h"
#include "update/update_command.h"
#include "update/update_constants.h"
#include "update/update_file_read.h"

namespace {

constexpr const char* PASS_TEXT = "the header passes every test";

// Formats into a string of whatever length the values need: no row is ever cut.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(arguments);
  return text;
}

// The catalog key of the verdict's refusal, as flash shows it; nullptr for a pass.
const char* RefusalKey(const InspectReport& report) {
  return report.verdict == HeaderVerdict::Passes ? nullptr
                                                 : MessageKeyFor(OutcomeFor(report.verdict));
}

// The label padded to one column, then the value as it stands, then the line end.
std::string Row(const char* label, const std::string& value) {
  constexpr std::size_t LABEL_COLUMN = 17;
  std::string row = label;
  if (row.size() < LABEL_COLUMN) {
    row.append(LABEL_COLUMN - row.size(), ' ');
  }
  row += ' ';
  row += value;
  row += '\n';
  return row;
}

}  // namespace

const char* PortKindName(std::uint8_t portKind) {
  // The header test refuses only UART; every other value is taken as USB.
  return portKind == PORT_KIND_UART ? "UART" : "USB";
}

const char* FlashKindName(std::uint8_t flashKind) {
  switch (flashKind) {
    case FLASH_KIND_EFLASH:
      return "e-flash";
    case FLASH_KIND_SERIAL:
      return "serial flash";
    case FLASH_KIND_NAND:
      return "NAND flash";
    default:
      return "unknown";
  }
}

const char* FailedTestName(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::TooShort:
      return "length";
    case HeaderVerdict::NotAnUpdateFile:
      return "magic";
    case HeaderVerdict::MadeForUart:
      return "port";
    case HeaderVerdict::Passes:
      break;
  }
  return nullptr;
}

std::string FailedTestText(const HeaderJudgement& judged) {
  switch (judged.verdict) {
    case HeaderVerdict::TooShort:
      return Format("length %" PRIu32 " bytes, expected at least %" PRIu32, judged.found,
                    judged.wanted);
    case HeaderVerdict::NotAnUpdateFile:
      return Format("magic byte 0x%02" PRIx32 " at offset %" PRIu32 ", expected 0x%02" PRIx32
                    " ('$')",
                    judged.found, judged.offset, judged.wanted);
    case HeaderVerdict::MadeForUart:
      return Format("port kind %" PRIu32 " (UART) at offset %" PRIu32
                    ", expected a USB port kind (any value but %" PRIu32 ")",
                    judged.found, judged.offset, judged.wanted);
    case HeaderVerdict::Passes:
      break;
  }
  return std::string();
}

std::string FailedTestText(const InspectReport& report) {
  return FailedTestText(HeaderJudgement{report.verdict, report.noteKey, report.failedOffset,
                                        report.failedFound, report.failedWanted});
}

std::string HeaderRefusalReason(const std::string& path, const HeaderJudgement& judged) {
  return path + ": " + FailedTestText(judged);
}

InspectRead ReadInspectReport(const std::string& path, InspectReport* report) {
  *report = InspectReport{};
  report->path = path;
  PlatformFileAccess files;
  std::uint8_t header[HEADER_READ_SIZE];
  HeaderReadWants wants;
  wants.wholeFile = true;
  const UpdateHeaderRead read = ReadUpdateHeader(files, path.c_str(), header, wants);
  if (!read.Read()) {
    return InspectRead::CannotOpen;
  }
  report->headerBytesRead = read.bytesRead;
  report->actualSize = read.size;
  report->fieldsPresent = read.bytesRead >= UPDATE_FILE_HEADER_SIZE;
  if (report->fieldsPresent) {
    report->header = DecodeUpdateFileHeader(header);
  }
  report->verdict = read.judged.verdict;
  report->noteKey = read.judged.noteKey;
  report->failedOffset = read.judged.offset;
  report->failedFound = read.judged.found;
  report->failedWanted = read.judged.wanted;
  report->payloadLength =
      report->actualSize > HEADER_BLOCK_SIZE ? report->actualSize - HEADER_BLOCK_SIZE : 0;
  report->chunkCount = (report->payloadLength + CHUNK_SIZE - 1) / CHUNK_SIZE;
  report->digestOk = read.digestOk;
  report->payloadSha256 = read.payloadSha256;
  report->fileSha256 = read.fileSha256;
  return InspectRead::Done;
}

std::string RenderInspectText(const InspectReport& report, const MessageLookup& lookup) {
  std::string text = Row("file", report.path);
  if (report.fieldsPresent) {
    const UpdateFileHeader& header = report.header;
    const auto magic = static_cast<std::uint8_t>(header.magic);
    text += Row("magic", magic >= 0x20 && magic < 0x7F ? Format("0x%02x '%c'", magic, magic)
                                                       : Format("0x%02x", magic));
    text += Row("port kind", Format("%u (%s)", header.portKind, PortKindName(header.portKind)));
    text += Row("flash kind", Format("%u (%s)", header.flashKind, FlashKindName(header.flashKind)));
    std::string start =
        Format("%" PRIu32 " (0x%08" PRIx32 ")", header.startAddress, header.startAddress);
    if (header.flashKind == FLASH_KIND_NAND) {
      const std::uint64_t byteAddress = StartByteAddress(header);
      start += Format(", in 512-byte units: byte address %" PRIu64 " (0x%" PRIx64 ")", byteAddress,
                      byteAddress);
    }
    text += Row("start address", start);
    text += Row("file size", Format("%" PRIu64 " bytes actual, %" PRId32 " declared%s",
                                    report.actualSize, header.fileSize,
                                    static_cast<std::int64_t>(report.actualSize) == header.fileSize
                                        ? ""
                                        : " (they differ)"));
    text += Row("packet count", Format("%" PRId32 " declared", header.packetCount));
  } else {
    text += Row("header",
                Format("only %" PRIu32 " of %u bytes: no header fields", report.headerBytesRead,
                       static_cast<unsigned>(UPDATE_FILE_HEADER_SIZE)));
    text += Row("file size", Format("%" PRIu64 " bytes actual", report.actualSize));
  }
  text += Row("payload",
              Format("%" PRIu64 " bytes in %" PRIu64 " chunks of up to %u", report.payloadLength,
                     report.chunkCount, static_cast<unsigned>(CHUNK_SIZE)));
  text += Row("payload SHA-256",
              report.digestOk ? report.payloadSha256 : std::string("(could not be computed)"));
  text += Row("file SHA-256",
              report.digestOk ? report.fileSha256 : std::string("(could not be computed)"));
  const char* const refusalKey = RefusalKey(report);
  text += Row("verdict", refusalKey == nullptr ? std::string("pass: ") + PASS_TEXT
                                               : "refused: " + FailedTestText(report));
  text +=
      Row("message", refusalKey == nullptr ? std::string("(none)") : KeyedText(refusalKey, lookup));
  text += Row("note", report.noteKey == nullptr ? std::string("(none)")
                                                : KeyedText(report.noteKey, lookup));
  return text;
}

std::string RenderInspectJson(const InspectReport& report, const MessageLookup& lookup) {
  const char* const refusalKey = RefusalKey(report);
  JsonObject json;
  BeginOutcomeRecord(json, RECORD_INSPECT, report.timeMs,
                     refusalKey == nullptr ? "pass" : "refused", refusalKey,
                     refusalKey == nullptr ? std::string(PASS_TEXT) : lookup(refusalKey));
  if (refusalKey != nullptr) {
    JsonObject failed;
    failed.Field("name", FailedTestName(report.verdict))
        .Field("offset", static_cast<std::uint64_t>(report.failedOffset))
        .Field("found", static_cast<std::uint64_t>(report.failedFound))
        .Field("wanted", static_cast<std::uint64_t>(report.failedWanted))
        .Field("text", FailedTestText(report));
    json.Field("failedTest", failed);
  } else {
    json.Null("failedTest");
  }
  json.Field("file", report.path);
  json.Field("fileSize", report.actualSize);
  json.Field("fileSha256", report.digestOk ? report.fileSha256.c_str() : nullptr);
  json.Field("payloadSize", report.payloadLength);
  json.Field("payloadSha256", report.digestOk ? report.payloadSha256.c_str() : nullptr);
  json.Field("chunkCount", report.chunkCount);
  json.Field("headerBytesRead", static_cast<std::uint64_t>(report.headerBytesRead));
  if (report.fieldsPresent) {
    const UpdateFileHeader& header = report.header;
    JsonObject fields;
    fields.Field("magic", static_cast<std::uint64_t>(static_cast<std::uint8_t>(header.magic)))
        .Field("portKind", static_cast<std::uint64_t>(header.portKind))
        .Field("portKindName", PortKindName(header.portKind))
        .Field("flashKind", static_cast<std::uint64_t>(header.flashKind))
        .Field("flashKindName", FlashKindName(header.flashKind))
        .Field("startAddress", static_cast<std::uint64_t>(header.startAddress))
        .Field("startByteAddress", StartByteAddress(header))
        .Field("declaredFileSize", static_cast<std::int64_t>(header.fileSize))
        .Field("declaredPacketCount", static_cast<std::int64_t>(header.packetCount));
    json.Field("header", fields);
    json.Field("sizeMatchesDeclared",
               static_cast<std::int64_t>(report.actualSize) == header.fileSize);
  } else {
    json.Null("header");
    json.Null("sizeMatchesDeclared");
  }
  json.Field("noteKey", report.noteKey);
  if (report.noteKey != nullptr) {
    json.Field("noteText", lookup(report.noteKey));
  } else {
    json.Null("noteText");
  }
  json.Field("exitCode", static_cast<std::int64_t>(ExitCodeFor(report.verdict)));
  return EndRecord(json);
}

std::string RenderInspectRefusalJson(const std::string& path, const char* key,
                                     const std::string& text, int exitCode, std::int64_t timeMs) {
  JsonObject json;
  BeginOutcomeRecord(json, RECORD_INSPECT, timeMs, "refused", key, text);
  json.Null("failedTest");
  json.Field("file", path);
  for (const char* unknown :
       {"fileSize", "fileSha256", "payloadSize", "payloadSha256", "chunkCount"}) {
    json.Null(unknown);
  }
  json.Field("headerBytesRead", static_cast<std::uint64_t>(0));
  for (const char* unknown : {"header", "sizeMatchesDeclared", "noteKey", "noteText"}) {
    json.Null(unknown);
  }
  json.Field("exitCode", static_cast<std::int64_t>(exitCode));
  return EndRecord(json);
}
