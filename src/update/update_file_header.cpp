#include "update/update_file_header.h"

#include "text/catalog_keys.h"
#include "update/update_constants.h"

namespace {

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

const char* ChooseFlashNote(const UpdateFileHeader& header) {
  switch (header.flashKind) {
    case FLASH_KIND_EFLASH:
      return KEY_NOTE_EFLASH;
    case FLASH_KIND_SERIAL: {
      const std::uint8_t fileByte5 = static_cast<std::uint8_t>(header.startAddress >> 16);
      return fileByte5 != 0 ? KEY_NOTE_SERIAL_FLASH_HIGH : KEY_NOTE_SERIAL_FLASH_LOW;
    }
    default:
      return nullptr;
  }
}

}  // namespace

UpdateFileHeader DecodeUpdateFileHeader(const std::uint8_t* bytes) {
  UpdateFileHeader header;
  header.magic = static_cast<char>(bytes[0]);
  header.portKind = bytes[1];
  header.flashKind = bytes[2];
  header.startAddress = ReadLittleEndian32(bytes + 3);
  header.fileSize = static_cast<std::int32_t>(ReadLittleEndian32(bytes + 7));
  header.packetCount = static_cast<std::int32_t>(ReadLittleEndian32(bytes + 11));
  return header;
}

std::uint64_t StartByteAddress(const UpdateFileHeader& header) {
  if (header.flashKind == FLASH_KIND_NAND) {
    return static_cast<std::uint64_t>(header.startAddress) << 9;
  }
  return header.startAddress;
}

HeaderJudgement JudgeHeader(const std::uint8_t* bytes, std::uint32_t bytesRead) {
  if (bytesRead < HEADER_READ_SIZE) {
    return {HeaderVerdict::TooShort, nullptr, 0, bytesRead,
            static_cast<std::uint32_t>(HEADER_READ_SIZE)};
  }
  const UpdateFileHeader header = DecodeUpdateFileHeader(bytes);
  if (static_cast<std::uint8_t>(header.magic) != UPDATE_FILE_MAGIC) {
    return {HeaderVerdict::NotAnUpdateFile, nullptr, 0, static_cast<std::uint8_t>(header.magic),
            UPDATE_FILE_MAGIC};
  }
  const char* const note = ChooseFlashNote(header);
  if (header.portKind == PORT_KIND_UART) {
    return {HeaderVerdict::MadeForUart, note, 1, header.portKind, PORT_KIND_UART};
  }
  return {HeaderVerdict::Passes, note};
}
