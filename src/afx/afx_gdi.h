// Drawing objects that live for one paint: device contexts, solid brushes and bitmaps. Each
// releases what it still holds when it goes.
#ifndef OSVANE_AFX_AFX_GDI_H
#define OSVANE_AFX_AFX_GDI_H

#include <windows.h>

class CWnd;
class CDC;

// A drawing object that is deleted when it goes, unless that was done already.
class CGdiObject {
 public:
  CGdiObject() = default;
  ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  void DeleteObject();

 protected:
  bool Attach(HGDIOBJ created);
  HGDIOBJ object = nullptr;
};

class CBrush : public CGdiObject {
 public:
  bool CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
  HBRUSH Handle() const { return static_cast<HBRUSH>(object); }
};

class CBitmap : public CGdiObject {
 public:
  bool CreateCompatibleBitmap(CDC& dc, int width, int height);
  HBITMAP Handle() const { return static_cast<HBITMAP>(object); }
};

class CDC {
 public:
  CDC() = default;
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return dc; }

  void FillRect(const RECT& rect, CBrush& brush) { ::FillRect(dc, &rect, brush.Handle()); }
  COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(dc, colour); }
  COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(dc, colour); }
  int SetBkMode(int mode) { return ::SetBkMode(dc, mode); }
  int DrawText(const char* text, RECT& rect, UINT format) {
    return ::DrawTextA(dc, text, -1, &rect, format);
  }
  int SaveDC() { return ::SaveDC(dc); }
  void RestoreDC(int saved) { ::RestoreDC(dc, saved); }
  void IntersectClipRect(const RECT& rect) {
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  void DrawIcon(int x, int y, HICON icon) { ::DrawIcon(dc, x, y, icon); }
  int GetClipBox(RECT* rect) const { return ::GetClipBox(dc, rect); }
  // Makes this object a memory context compatible with `target`.
  bool CreateCompatibleDC(CDC& target);
  HBITMAP SelectObject(HBITMAP bitmap) { return static_cast<HBITMAP>(::SelectObject(dc, bitmap)); }
  void SetWindowOrg(int x, int y) { ::SetWindowOrgEx(dc, x, y, nullptr); }
  void BitBlt(int x, int y, int width, int height, CDC& source, int sourceX, int sourceY,
              DWORD rop) {
    ::BitBlt(dc, x, y, width, height, source.dc, sourceX, sourceY, rop);
  }
  void DeleteDC();

 protected:
  HDC dc = nullptr;
};

// The context of one WM_PAINT: painting begins at construction and ends at destruction.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd& window);
  ~CPaintDC() override;

 private:
  HWND window;
  PAINTSTRUCT paint{};
};

#endif
