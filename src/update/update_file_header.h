// The header at the start of an update file, and the tests and the note choice made on it.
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

// What the header tests make of a file, in the order they apply: the first that fails names
// the verdict. Catalog keys and exit codes are derived from it where they are shown.
enum class HeaderVerdict : std::uint8_t {
  Passes,
  TooShort,         // fewer than HEADER_READ_SIZE bytes came from the header read
  NotAnUpdateFile,  // the first byte is not UPDATE_FILE_MAGIC
  MadeForUart,      // the port kind is PORT_KIND_UART
};

// The verdict and the flash-kind note, as the catalog key of the note or nullptr for none.
// The note is chosen once the magic test has passed, before the port test: a file made for
// the UART port is shown its note before it is refused. Only byte 5 of the file (bits 16 to
// 23 of the start address) tells the two serial-flash notes apart.
//
// A failed test also says what it saw: the byte offset it looked at, the value found there and
// the value it wants. The length test counts the bytes read (offset 0) and wants at least
// `wanted`; the magic test wants exactly `wanted`; the port test refuses `wanted` (UART) alone.
struct HeaderJudgement {
  HeaderVerdict verdict;
  const char* noteKey;
  std::uint32_t offset = 0;
  std::uint32_t found = 0;
  std::uint32_t wanted = 0;
};

// Judges the bytes that the header read delivered; `bytes` holds at least `bytesRead` bytes,
// and the header fields are read only when `bytesRead` passes the length test.
HeaderJudgement JudgeHeader(const std::uint8_t* bytes, std::uint32_t bytesRead);

#endif
