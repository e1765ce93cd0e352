#include "app/transfer_taskbar.h"

namespace {

// The bar's range, as the window's own bar has it.
constexpr ULONGLONG BAR_RANGE = 100;

}  // namespace

void TransferTaskbar::ClearShown() {
  if (shown != Shown::Nothing) {
    button.Clear();
    shown = Shown::Nothing;
  }
  position = -1;
}

void TransferTaskbar::UpdateBegins() {
  ClearShown();
}

void TransferTaskbar::TransferStarted() {
  Moved(0);
}

void TransferTaskbar::Moved(int newPosition) {
  if (shown == Shown::Progress && newPosition == position) {
    return;
  }
  position = newPosition;
  shown = Shown::Progress;
  button.ShowProgress(static_cast<ULONGLONG>(newPosition < 0 ? 0 : newPosition), BAR_RANGE);
}

void TransferTaskbar::Ended(TransferOutcome outcome) {
  if (outcome == TransferOutcome::CutShort) {
    shown = Shown::Error;
    button.ShowError();
    return;
  }
  ClearShown();
}

void TransferTaskbar::WindowCloses() {
  ClearShown();
  button.Detach();
}
