#include "cli/transfer_end.h"

#include "text/catalog_keys.h"
#include "update/update_outcomes.h"

namespace {

const TransferEndRow COMPLETE{KEY_TRANSFER_COMPLETE, KEY_COMPLETE_COUNTS, FLASH_COMPLETE,
                              EXIT_COMPLETE, EndTone::Good};
const TransferEndRow CUT_SHORT{KEY_TRANSFER_CUT_SHORT, KEY_CUT_SHORT_COUNTS, FLASH_CUT_SHORT,
                               EXIT_CUT_SHORT, EndTone::Bad};
const TransferEndRow STOPPED{KEY_STOPPED_IN_TRANSFER, KEY_STOPPED_COUNTS, FLASH_STOPPED,
                             EXIT_CUT_SHORT, EndTone::Bad};

}  // namespace

const TransferEndRow& TransferEndFor(TransferOutcome outcome, bool stopRequested) {
  if (outcome == TransferOutcome::Complete) {
    return COMPLETE;
  }
  return stopRequested ? STOPPED : CUT_SHORT;
}
