// An off-screen buffer over a target context: drawing lands in a bitmap the size of the
// target's clip box, which reaches the target in one block transfer when the buffer goes.
#ifndef OSVANE_CONTROLS_MEM_DC_H
#define OSVANE_CONTROLS_MEM_DC_H

#include <windows.h>

#include "afx/afx_gdi.h"

class CMemDC : public CDC {
 public:
  explicit CMemDC(CDC& target);
  ~CMemDC() override;

 private:
  CBitmap bitmap;
  HBITMAP previousBitmap = nullptr;
  CDC& targetDC;
  RECT bufferRect{};
};

#endif
