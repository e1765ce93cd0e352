// Message tables: each window class lists the messages it handles, and one dispatcher walks
// the class's table, then its base class's, until an entry takes the message.
#ifndef OSVANE_AFX_AFX_MESSAGE_MAP_H
#define OSVANE_AFX_AFX_MESSAGE_MAP_H

#include <windows.h>

#include <shellapi.h>

#include <cstddef>

#include "afx/afx_pointer_from_integer.h"

class CWnd;
class CDC;

// Runs a handler; false when it left the message to the default handling.
using MessageThunk = bool (*)(CWnd& window, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct MessageMapEntry {
  UINT message;
  UINT commandId;   // WM_COMMAND only: the control that sent it
  UINT notifyCode;  // WM_COMMAND only
  MessageThunk thunk;
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
  std::size_t count;
};

// Finds the entry that takes a message and runs it. False when none did.
bool DispatchMessageMap(const MessageMap* map, CWnd& window, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result);

// Typed entries. Handlers that may decline return bool: false lets the default handling run.
namespace afx_map {

template <class T, bool (T::*Handler)(UINT commandId, LPARAM parameter)>
bool SysCommandThunk(CWnd& window, WPARAM wParam, LPARAM lParam, LRESULT*) {
  return (static_cast<T&>(window).*Handler)(static_cast<UINT>(wParam), lParam);
}

template <class T, bool (T::*Handler)()>
bool PlainThunk(CWnd& window, WPARAM, LPARAM, LRESULT*) {
  return (static_cast<T&>(window).*Handler)();
}

template <class T, HICON (T::*Handler)()>
bool IconThunk(CWnd& window, WPARAM, LPARAM, LRESULT* result) {
  *result = reinterpret_cast<LRESULT>((static_cast<T&>(window).*Handler)());
  return true;
}

template <class T, bool (T::*Handler)(UINT_PTR timerId)>
bool TimerThunk(CWnd& window, WPARAM wParam, LPARAM, LRESULT*) {
  return (static_cast<T&>(window).*Handler)(static_cast<UINT_PTR>(wParam));
}

template <class T, void (T::*Handler)()>
bool CommandThunk(CWnd& window, WPARAM, LPARAM, LRESULT*) {
  (static_cast<T&>(window).*Handler)();
  return true;
}

template <class T, BOOL (T::*Handler)(HDC dc)>
bool EraseThunk(CWnd& window, WPARAM wParam, LPARAM, LRESULT* result) {
  *result = (static_cast<T&>(window).*Handler)(PointerFromInteger<HDC>(wParam));
  return true;
}

template <class T, LRESULT (T::*Handler)(WPARAM wParam, LPARAM lParam)>
bool RawThunk(CWnd& window, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = (static_cast<T&>(window).*Handler)(wParam, lParam);
  return true;
}

template <class T, void (T::*Handler)(HDROP drop)>
bool DropFilesThunk(CWnd& window, WPARAM wParam, LPARAM, LRESULT* result) {
  (static_cast<T&>(window).*Handler)(PointerFromInteger<HDROP>(wParam));
  *result = 0;
  return true;
}

}  // namespace afx_map

#define AFX_ON_SYSCOMMAND(T, fn) \
  { WM_SYSCOMMAND, 0, 0, &afx_map::SysCommandThunk<T, &T::fn> }
#define AFX_ON_PAINT(T, fn) \
  { WM_PAINT, 0, 0, &afx_map::PlainThunk<T, &T::fn> }
#define AFX_ON_DESTROY(T, fn) \
  { WM_DESTROY, 0, 0, &afx_map::PlainThunk<T, &T::fn> }
#define AFX_ON_QUERYDRAGICON(T, fn) \
  { WM_QUERYDRAGICON, 0, 0, &afx_map::IconThunk<T, &T::fn> }
#define AFX_ON_TIMER(T, fn) \
  { WM_TIMER, 0, 0, &afx_map::TimerThunk<T, &T::fn> }
#define AFX_ON_ERASEBKGND(T, fn) \
  { WM_ERASEBKGND, 0, 0, &afx_map::EraseThunk<T, &T::fn> }
#define AFX_ON_BN_CLICKED(T, id, fn) \
  { WM_COMMAND, id, BN_CLICKED, &afx_map::CommandThunk<T, &T::fn> }
#define AFX_ON_DROPFILES(T, fn) \
  { WM_DROPFILES, 0, 0, &afx_map::DropFilesThunk<T, &T::fn> }
#define AFX_ON_MESSAGE(T, message, fn) \
  { message, 0, 0, &afx_map::RawThunk<T, &T::fn> }

#endif
