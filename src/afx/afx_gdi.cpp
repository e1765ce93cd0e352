#include "afx/afx_gdi.h"

#include "afx/afx_wnd.h"

void CGdiObject::DeleteObject() {
  if (object != nullptr) {
    ::DeleteObject(object);
    object = nullptr;
  }
}

bool CGdiObject::Attach(HGDIOBJ created) {
  DeleteObject();
  object = created;
  return object != nullptr;
}

bool CBitmap::CreateCompatibleBitmap(CDC& dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc.GetSafeHdc(), width, height));
}

bool CDC::CreateCompatibleDC(CDC& target) {
  DeleteDC();
  dc = ::CreateCompatibleDC(target.dc);
  return dc != nullptr;
}

void CDC::DeleteDC() {
  if (dc != nullptr) {
    ::DeleteDC(dc);
    dc = nullptr;
  }
}

CPaintDC::CPaintDC(CWnd& window) : window(window.GetSafeHwnd()) {
  dc = BeginPaint(this->window, &paint);
}

CPaintDC::~CPaintDC() {
  EndPaint(window, &paint);
  dc = nullptr;  // ended with the paint, not deleted
}
