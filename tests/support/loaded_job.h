// A transfer job filled as the update command fills it: the whole file copied into one block
// of the test's heap, the pipe given, and the job handed over to a worker.
#ifndef OSVANE_TESTS_SUPPORT_LOADED_JOB_H
#define OSVANE_TESTS_SUPPORT_LOADED_JOB_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/counting_heap.h"
#include "update/transfer_job.h"

inline void LoadJob(TransferJob& job, CountingHeap& heap, const std::vector<std::uint8_t>& file,
                    PlatformHandle pipe) {
  job.file = static_cast<std::uint8_t*>(heap.Allocate(file.size()));
  job.fileHeap = &heap;
  job.fileBlockSize = file.size();
  std::memcpy(job.file, file.data(), file.size());
  job.fileSize = static_cast<std::uint32_t>(file.size());
  job.bytesSent = 0;
  job.pipe = pipe;
  job.ownedByWorker = true;
}

#endif
