// The three ends of a transfer that began, each declared once: complete, cut short by the
// receiver, and stopped on request, with what the last line, the record and the exit code say.
#ifndef OSVANE_CLI_TRANSFER_END_H
#define OSVANE_CLI_TRANSFER_END_H

#include "cli/end_colour.h"
#include "update/transfer.h"

struct TransferEndRow {
  const char* key;            // the end's catalog key
  const char* countsKey;      // the last line's counts, "<sent> of <total> bytes in <time>"
  const char* recordOutcome;  // FLASH_COMPLETE and the others
  int exitCode;
  EndTone tone;
};

// The end of a transfer that the worker reported as `outcome`; `stopRequested`: a stop was
// asked for, which makes an end short of the whole the stop's own (the cut-short text blames
// the receiver).
const TransferEndRow& TransferEndFor(TransferOutcome outcome, bool stopRequested);

#endif
