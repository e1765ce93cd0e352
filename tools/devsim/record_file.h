// The file that holds what the current (or last) data session received. Written without
// user-space buffering, so every received byte is in the file as soon as Write returns.
#ifndef OSVANE_TOOLS_DEVSIM_RECORD_FILE_H
#define OSVANE_TOOLS_DEVSIM_RECORD_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile() { Close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Creates or truncates the file. On failure `error` says why.
  bool Open(const std::string& path, std::string& error);
  bool Write(const void* data, std::size_t size);
  void Close();

 private:
  std::intptr_t handle = -1;
};

}  // namespace devsim

#endif
