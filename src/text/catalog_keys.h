// Sections and keys of the text catalog.
#ifndef OSVANE_TEXT_CATALOG_KEYS_H
#define OSVANE_TEXT_CATALOG_KEYS_H

constexpr const char* SECTION_TITLE = "title";
constexpr const char* SECTION_CONTROL = "control";
constexpr const char* SECTION_MESSAGE = "message";
// The command line's own words around the messages; the window never shows them. A key names
// one entry whatever its section.
constexpr const char* SECTION_CONSOLE = "console";

// section "title"
constexpr const char* KEY_WINDOW_CAPTION = "100";
// section "control"
constexpr const char* KEY_CLOSE_BUTTON = "1001";
constexpr const char* KEY_UPDATE_BUTTON = "1002";
// section "message"
constexpr const char* KEY_NO_FILE = "1020";         // no file chosen, or it cannot be opened
constexpr const char* KEY_NO_DEVICE = "1021";       // file fine, but no device connected
constexpr const char* KEY_FILE_REFUSED = "1022";    // wrong first byte, or made for UART
constexpr const char* KEY_FILE_TOO_SHORT = "1023";  // fewer than 1028 bytes
constexpr const char* KEY_DEVICE_PRESENT = "1024";  // status line
constexpr const char* KEY_DEVICE_ABSENT = "1025";   // status line
constexpr const char* KEY_NOTE_SERIAL_FLASH_HIGH = "1026";  // serial flash, byte 5 non-zero
constexpr const char* KEY_NOTE_EFLASH = "1027";             // e-flash
constexpr const char* KEY_NOTE_SERIAL_FLASH_LOW = "1028";   // serial flash, byte 5 zero
constexpr const char* KEY_TRANSFER_COMPLETE = "1030";
constexpr const char* KEY_LIBRARY_MISSING = "1031";
constexpr const char* KEY_TRANSFER_CUT_SHORT = "1032";
constexpr const char* KEY_CLOSE_DURING_TRANSFER = "1033";  // asks before a close
constexpr const char* KEY_INVALID_PIPE = "1034";
constexpr const char* KEY_ANOTHER_UPDATE = "1035";     // another update holds the machine's lock
constexpr const char* KEY_FILE_NOT_EXPECTED = "1036";  // its checksum is not the one asked for
constexpr const char* KEY_LOCK_UNSAFE = "1037";        // the machine's lock cannot be taken safely
// section "console"; {name} in a text stands for a value that the command line fills in
constexpr const char* KEY_NOTE_LABEL = "1100";               // before a note, not an error
constexpr const char* KEY_COMPLETE_COUNTS = "1101";          // {sent} {time} {rate}
constexpr const char* KEY_CUT_SHORT_COUNTS = "1102";         // {sent} {total} {time} {rate}
constexpr const char* KEY_STOPPED_COUNTS = "1103";           // {sent} {total} {time} {rate}
constexpr const char* KEY_STOPPED_IN_TRANSFER = "1104";      // the end of a stopped transfer
constexpr const char* KEY_NO_DEVICE_WITHIN_WAIT = "1105";    // {seconds}; in place of 1021's text
constexpr const char* KEY_STOPPED_BEFORE_TRANSFER = "1106";  // nothing was sent
constexpr const char* KEY_MAY_SLEEP = "1107";                // no stay-awake could be had
constexpr const char* KEY_LOCK_NARROW = "1108";       // no lock for every user: a narrower one
constexpr const char* KEY_NEXT_RECEIVER = "1109";     // a bench waits for the next receiver
constexpr const char* KEY_RECEIVER_STALLED = "1110";  // {seconds} without progress
// The command line's words in place of the window's for three messages: the key shown and
// recorded stays the message's own.
constexpr const char* KEY_CLI_NO_FILE = "1111";          // for 1020
constexpr const char* KEY_CLI_NO_DEVICE = "1112";        // for 1021
constexpr const char* KEY_CLI_LIBRARY_MISSING = "1113";  // for 1031: {library} {folder} {program}
constexpr const char* KEY_REPLUG_OR_NEXT = "1114";       // a bench after a receiver was cut short
constexpr const char* KEY_STOP_ASKS = "1115";  // a first Ctrl+C in a transfer: {seconds} to confirm
constexpr const char* KEY_BENCH_ENDS_AFTER_RECEIVER = "1116";  // the same under --repeat

// The one message text that never comes from the catalog.
constexpr const char* LIBRARY_UNLOADED_TEXT = "NorvekUSB.dll unloaded";

#endif
