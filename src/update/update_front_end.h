// What the update command asks of the front-end that runs it: the dialog window or the
// command line.
#ifndef OSVANE_UPDATE_UPDATE_FRONT_END_H
#define OSVANE_UPDATE_UPDATE_FRONT_END_H

#include <optional>
#include <string>

#include "device/presence_check.h"
#include "platform/file_io.h"
#include "update/transfer_job.h"
#include "update/update_file_header.h"

class UpdateFrontEnd {
 public:
  virtual ~UpdateFrontEnd() = default;

  // Lets the user choose one update file. False when none was chosen.
  virtual bool ChooseUpdateFile(std::string* path) = 0;
  // Puts the progress display back into its start-up state (range 0..100, position 0).
  virtual void ResetProgress() = 0;
  // The flash-kind note and the result line; `key` is a "message" catalog key, or nullptr
  // for the empty text.
  virtual void SetNoteLine(const char* key) = 0;
  virtual void SetResultLine(const char* key) = 0;
  // Tells the user why the update does not go on, and returns once they have seen it.
  virtual void ShowMessage(const char* key) = 0;
  // The same for an update file that cannot be opened, with the system's reason for a
  // front-end that tells it; the window shows the catalog's text alone.
  virtual void ShowFileMessage(const char* key, const FileError& /*cause*/) { ShowMessage(key); }
  // The same for a file whose header failed a test, with what the test saw, for a front-end
  // that tells it.
  virtual void ShowHeaderMessage(const char* key, const HeaderJudgement& /*judged*/) {
    ShowMessage(key);
  }
  // The same with the reason in words (none when empty), for a front-end that tells it.
  virtual void ShowReasonedMessage(const char* key, const std::string& /*reason*/) {
    ShowMessage(key);
  }
  // What the front-end's last look for the device found, a library that could not be loaded
  // included; nothing before its first look, and the command then looks itself.
  virtual std::optional<Presence> LastPresence() = 0;
  // Starts the transfer worker over `job`, which now belongs to the worker. False when no
  // worker could be started; the command then takes the job back and releases it.
  virtual bool StartWorker(TransferJob& job) = 0;
  // Called once a worker runs: the presence poll restarts its countdown.
  virtual void TransferStarted() = 0;
};

#endif
