// The header at the start of an update file, and the tests and note choice made on it.
#ifndef OSVANE_UPDATE_UPDATE_FILE_HEADER_H
#define OSVANE_UPDATE_UPDATE_FILE_HEADER_H

#include <cstddef>
#include <cstdint>

constexpr std::uint8_t UPDATE_FILE_MAGIC = 0x24;  // '$'
constexpr std::uint8_t PORT_KIND_UART = 0;

enum FlashKind : std::uint8_t {
  FLASH_KIND_EFLASH = 1,
  FLASH_KIND_SERIAL = 2,
  FLASH_KIND_NAND = 3,
};

// The first 15 bytes of the file, little-endian and packed in the file; decoded field by field
// so that nothing depends on the host's alignment or byte order.
struct UpdateFileHeader {
  char magic;
  std::uint8_t portKind;
  std::uint8_t flashKind;
  std::uint32_t startAddress;
  std::int32_t fileSize;
  std::int32_t packetCount;
};

constexpr std::size_t UPDATE_FILE_HEADER_SIZE = 15;

// Decodes the header from at least UPDATE_FILE_HEADER_SIZE bytes.
UpdateFileHeader DecodeUpdateFileHeader(const std::uint8_t* bytes);

// NAND flash counts its start address in 512-byte units; the other kinds in bytes.
std::uint64_t StartByteAddress(const UpdateFileHeader& header);

// Each test gives nullptr for a pass, or the catalog key of the refusal.
const char* TestHeaderLength(std::uint32_t bytesRead);
const char* TestMagic(const UpdateFileHeader& header);
const char* TestPort(const UpdateFileHeader& header);

// The catalog key of the flash-kind note, or nullptr for no note. Only byte 5 of the file
// (bits 16 to 23 of the start address) tells the two serial-flash notes apart.
const char* ChooseFlashNote(const UpdateFileHeader& header);

// The tests and the note in the order the update command applies them, over the bytes that
// the header read delivered. The note is chosen once the magic test has passed.
struct HeaderVerdict {
  const char* refusalKey;  // nullptr: the file passed every header test
  const char* noteKey;     // nullptr: no note
};
HeaderVerdict JudgeHeader(const std::uint8_t* bytes, std::uint32_t bytesRead);

#endif
