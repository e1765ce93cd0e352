#include "update/update_outcomes.h"

#include "text/catalog_keys.h"

const UpdateOutcomeRow UPDATE_OUTCOMES[] = {
    {UpdateOutcome::Started, nullptr, EXIT_INTERNAL_FAILURE, nullptr, nullptr},
    // Nothing else runs a worker in this process.
    {UpdateOutcome::Busy, nullptr, EXIT_INTERNAL_FAILURE, FLASH_REFUSED,
     "internal failure: a transfer still owns the transfer record"},
    {UpdateOutcome::NoFileChosen, KEY_NO_FILE, EXIT_CANNOT_OPEN, FLASH_REFUSED, nullptr},
    {UpdateOutcome::CannotOpen, KEY_NO_FILE, EXIT_CANNOT_OPEN, FLASH_REFUSED, nullptr},
    {UpdateOutcome::TooShort, KEY_FILE_TOO_SHORT, EXIT_FILE_REFUSED, FLASH_REFUSED, nullptr},
    {UpdateOutcome::NotAnUpdateFile, KEY_FILE_REFUSED, EXIT_FILE_REFUSED, FLASH_REFUSED, nullptr},
    {UpdateOutcome::MadeForUart, KEY_FILE_REFUSED, EXIT_FILE_REFUSED, FLASH_REFUSED, nullptr},
    {UpdateOutcome::NoDevice, KEY_NO_DEVICE, EXIT_NO_DEVICE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::LibraryMissing, KEY_LIBRARY_MISSING, EXIT_LIBRARY_MISSING, FLASH_REFUSED,
     nullptr},
    {UpdateOutcome::InvalidPipe, KEY_INVALID_PIPE, EXIT_INVALID_PIPE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::AnotherUpdate, KEY_ANOTHER_UPDATE, EXIT_ANOTHER_UPDATE, FLASH_REFUSED, nullptr},
    {UpdateOutcome::LockUnsafe, KEY_LOCK_UNSAFE, EXIT_ANOTHER_UPDATE, FLASH_REFUSED, nullptr},
    // Refused as a file that fails its tests.
    {UpdateOutcome::NotExpectedFile, KEY_FILE_NOT_EXPECTED, EXIT_FILE_REFUSED, FLASH_REFUSED,
     nullptr},
    {UpdateOutcome::LoadFailed, nullptr, EXIT_LOAD_OR_START, FLASH_REFUSED,
     "the update file could not be loaded into memory; nothing was sent."},
    {UpdateOutcome::WorkerNotStarted, nullptr, EXIT_LOAD_OR_START, FLASH_REFUSED,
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
  static const UpdateOutcomeRow unknown{outcome, nullptr, EXIT_INTERNAL_FAILURE, FLASH_REFUSED,
                                        "internal failure: an outcome without its row"};
  return unknown;
}
