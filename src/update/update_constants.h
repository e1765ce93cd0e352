// Sizes and limits of the update-file layout and of the transfer.
#ifndef OSVANE_UPDATE_UPDATE_CONSTANTS_H
#define OSVANE_UPDATE_UPDATE_CONSTANTS_H

#include <cstdint>

constexpr std::uint32_t COMMAND_BLOCK_SIZE = 20;   // bytes sent to the device first
constexpr std::uint32_t HEADER_BLOCK_SIZE = 1024;  // where the payload starts
constexpr std::uint32_t HEADER_READ_SIZE = 1028;   // the header read, and the smallest file
constexpr std::uint32_t CHUNK_SIZE = 2048;         // largest single payload write
// Two numbers for one rule. The retry rule is kept as it has always been stated: the count is
// tested after each refused attempt's pause and gives up only once it has passed 3000, so a
// block is attempted WRITE_ATTEMPT_LIMIT (3002) times at most. The loop keeps the rule's own
// form; what counts attempts (the tests, a reader of the trace) uses the second number.
constexpr std::uint32_t WRITE_RETRY_LIMIT = 3000;

constexpr std::uint32_t COMMAND_BLOCK_PAUSE_MS = 5;  // after each failed command-block write
constexpr std::uint32_t CHUNK_PAUSE_MS = 1;          // after each failed chunk write

constexpr std::uint32_t WRITE_ATTEMPT_LIMIT = WRITE_RETRY_LIMIT + 2;  // see WRITE_RETRY_LIMIT

#endif
