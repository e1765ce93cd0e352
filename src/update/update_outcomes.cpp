#include "update/update_outcomes.h"

#include "text/catalog_keys.h"

const UpdateOutcomeRow UPDATE_OUTCOMES[] = {
    {UpdateOutcome::Started, EXIT_INTERNAL_FAILURE, nullptr, nullptr, nullptr},
    // Nothing else runs a worker in this process.
    {UpdateOutcome::Busy, EXIT_INTERNAL_FAILURE, nullptr, FLASH_REFUSED,
     "internal failure: a transfer still owns the transfer record"},
    {UpdateOutcome::NoFileChosen, EXIT_CANNOT_OPEN, KEY_NO_FILE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::CannotOpen, EXIT_CANNOT_OPEN, KEY_NO_FILE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::TooShort, EXIT_FILE_REFUSED, KEY_FILE_TOO_SHORT, FLASH_REFUSED, nullptr},
    {UpdateOutcome::NotAnUpdateFile, EXIT_FILE_REFUSED, KEY_FILE_REFUSED, FLASH_REFUSED, nullptr},
    {UpdateOutcome::MadeForUart, EXIT_FILE_REFUSED, KEY_FILE_REFUSED, FLASH_REFUSED, nullptr},
    {UpdateOutcome::NoDevice, EXIT_NO_DEVICE, KEY_NO_DEVICE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::LibraryMissing, EXIT_LIBRARY_MISSING, KEY_LIBRARY_MISSING, FLASH_REFUSED,
     nullptr},
    {UpdateOutcome::InvalidPipe, EXIT_INVALID_PIPE, KEY_INVALID_PIPE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::AnotherUpdate, EXIT_ANOTHER_UPDATE, KEY_ANOTHER_UPDATE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::LockUnsafe, EXIT_ANOTHER_UPDATE, KEY_LOCK_UNSAFE, FLASH_REFUSED, nullptr},
    // Refused as a file that fails its tests.
    {UpdateOutcome::NotExpectedFile, EXIT_FILE_REFUSED, KEY_FILE_NOT_EXPECTED, FLASH_REFUSED,
     nullptr},
    {UpdateOutcome::LoadFailed, EXIT_LOAD_OR_START, nullptr, FLASH_REFUSED,
     "the update file could not be loaded into memory; nothing was sent."},
    {UpdateOutcome::WorkerNotStarted, EXIT_LOAD_OR_START, nullptr, FLASH_REFUSED,
     "the transfer could not be started; nothing was sent."},
};
const std::size_t UPDATE_OUTCOME_COUNT = sizeof UPDATE_OUTCOMES / sizeof UPDATE_OUTCOMES[0];

const UpdateOutcomeRow& UpdateOutcomeRowFor(UpdateOutcome outcome) {
  for (const UpdateOutcomeRow& row : UPDATE_OUTCOMES) {
    if (row.outcome == outcome) {
      return row;
    }
  }
  // Never: every outcome has its row (the tests hold it).
  static const UpdateOutcomeRow unknown{outcome, EXIT_INTERNAL_FAILURE, nullptr, FLASH_REFUSED,
                                        "internal failure: an outcome without its row"};
  return unknown;
}
