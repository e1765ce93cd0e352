#include "update/transfer_job.h"

TransferJob& TheTransferJob() {
  static TransferJob job;
  return job;
}
