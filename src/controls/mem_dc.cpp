#include "controls/mem_dc.h"

CMemDC::CMemDC(CDC& target) : targetDC(target) {
  // For a paint context the clip box is the part to repaint, in client coordinates.
  target.GetClipBox(&bufferRect);
  CreateCompatibleDC(target);
  // Compatible with the target, not with the new memory context, which is monochrome.
  bitmap.CreateCompatibleBitmap(target, bufferRect.right - bufferRect.left,
                                bufferRect.bottom - bufferRect.top);
  previousBitmap = SelectObject(bitmap.Handle());
  // Drawing in the target's coordinates lands in the buffer at the right place.
  SetWindowOrg(bufferRect.left, bufferRect.top);
}

CMemDC::~CMemDC() {
  targetDC.BitBlt(bufferRect.left, bufferRect.top, bufferRect.right - bufferRect.left,
                  bufferRect.bottom - bufferRect.top, *this, bufferRect.left, bufferRect.top,
                  SRCCOPY);
  SelectObject(previousBitmap);
  bitmap.DeleteObject();
  DeleteDC();
}
