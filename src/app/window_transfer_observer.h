// The transfer as the main window hears of it: window messages, nothing else.
#ifndef OSVANE_APP_WINDOW_TRANSFER_OBSERVER_H
#define OSVANE_APP_WINDOW_TRANSFER_OBSERVER_H

#include <windows.h>

#include "update/transfer.h"

class WindowTransferObserver : public TransferObserver {
 public:
  void SetWindow(HWND target) { window = target; }

  // Synchronous: the worker goes on once the window has moved its bar.
  void OnProgress(int position, std::uint32_t bytesSent, std::uint32_t payloadLength) override;
  // Posted: the window thread may be waiting for this very worker to end.
  void OnFinished(TransferOutcome outcome, std::uint32_t bytesSent,
                  std::uint32_t payloadLength) override;

 private:
  HWND window = nullptr;
};

#endif
