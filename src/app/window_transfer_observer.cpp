#include "app/window_transfer_observer.h"

#include "app/window_messages.h"

void WindowTransferObserver::OnProgress(int position, std::uint32_t, std::uint32_t) {
  SendMessageA(window, WM_TRANSFER_PROGRESS, static_cast<WPARAM>(position), 0);
}

void WindowTransferObserver::OnFinished(TransferOutcome outcome, std::uint32_t, std::uint32_t) {
  PostMessageA(window, WM_TRANSFER_FINISHED, static_cast<WPARAM>(outcome), 0);
}
