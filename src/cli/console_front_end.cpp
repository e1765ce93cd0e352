#include "cli/console_front_end.h"

#include <cstdio>
#include <cstring>

#include "cli/inspect_report.h"
#include "text/catalog_keys.h"

namespace {

// How often a stopping worker's pending write is cancelled again.
constexpr std::uint32_t CANCEL_INTERVAL_MS = 20;

}  // namespace

bool ConsoleFrontEnd::ChooseUpdateFile(std::string* path) {
  if (settings.filePath.empty()) {
    return false;
  }
  *path = settings.filePath;
  return true;
}

void ConsoleFrontEnd::ResetProgress() {
  progress.Reset();
}

void ConsoleFrontEnd::SetNoteLine(const char* key) {
  // The note tells what a transfer that starts will rewrite: it is kept until one starts, and
  // a refusal stays the last line. The command clears it before it sets one.
  pendingNote = key;
}

void ConsoleFrontEnd::SetResultLine(const char* key) {
  // The command only ever clears it; the final line is printed once the worker has ended.
  if (key != nullptr && !settings.quiet) {
    WriteMessage(settings.out, KeyedText(key, settings.lookup));
  }
}

void ConsoleFrontEnd::ShowMessage(const char* key) {
  if (key == nullptr) {
    return;
  }
  if (settings.waitedSeconds > 0 && std::strcmp(key, KEY_NO_DEVICE) == 0) {
    // The catalog's text would tell the user to wait, which was done already.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", settings.waitedSeconds);
    const std::string text =
        FillIn(settings.lookup(KEY_NO_DEVICE_WITHIN_WAIT), {{"seconds", seconds}});
    lastMessageText = text;
    progress.Say(settings.err, KeyedText(key, [&text](const char*) { return std::string(text); }),
                 ConsoleProgress::LineKind::Error);
    return;
  }
  lastMessageText = settings.lookup(key);
  progress.Say(settings.err, KeyedText(key, settings.lookup), ConsoleProgress::LineKind::Error);
}

void ConsoleFrontEnd::ShowFileMessage(const char* key, const FileError& cause) {
  ShowReasonedMessage(key, settings.filePath + ": " + FileFailureText(cause));
}

void ConsoleFrontEnd::ShowHeaderMessage(const char* key, const HeaderJudgement& judged) {
  ShowReasonedMessage(key, HeaderRefusalReason(settings.filePath, judged));
}

void ConsoleFrontEnd::ShowReasonedMessage(const char* key, const std::string& reason) {
  if (reason.empty()) {
    ShowMessage(key);
  } else if (key != nullptr) {
    const std::string why = " (" + reason + ")";
    lastMessageText = settings.lookup(key) + why;
    progress.Say(settings.err, KeyedText(key, settings.lookup) + why,
                 ConsoleProgress::LineKind::Error);
  }
}

std::optional<Presence> ConsoleFrontEnd::LastPresence() {
  return settings.deviceConnected ? Presence::Present : Presence::Absent;
}

bool ConsoleFrontEnd::StartWorker(TransferJob& job) {
  progress.Begin();
  // Shown once, and by the drawing: a paused terminal holds no transfer back, not even its
  // start.
  if (pendingNote != nullptr && !settings.quiet && noteShown != pendingNote) {
    noteShown = pendingNote;
    progress.Say(settings.out, NoteLine(KeyedText(pendingNote, settings.lookup), settings.lookup));
  }
  if (settings.stopRequests != nullptr) {
    settings.stopRequests->TransferBegins();
  }
  const bool started = worker.Start(job, progress);
  if (!started && settings.stopRequests != nullptr) {
    settings.stopRequests->TransferEnds();
  }
  return started;
}

void ConsoleFrontEnd::TellStopQuestion() {
  if (settings.stopRequests == nullptr) {
    return;
  }
  // Never --quiet: it is a question, and the user must see it.
  const char* const key = settings.stopRequests->TakeNoteKey();
  if (key != nullptr) {
    progress.Say(settings.err, NoteLineWithSeconds(key, STOP_CONFIRM_MS, settings.lookup));
  }
}

void ConsoleFrontEnd::JoinWorker() {
  while (!worker.WaitForEnd(CANCEL_INTERVAL_MS)) {
    TellStopQuestion();
    if (worker.StopRequested()) {
      worker.CancelBlockedWrite();
    }
  }
  if (settings.stopRequests != nullptr) {
    settings.stopRequests->TransferEnds();
  }
  // One that came as the transfer ended is still told, before the last line.
  TellStopQuestion();
  worker.Join();
  progress.Drain();
}
