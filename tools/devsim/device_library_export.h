// How the stand-in device libraries export their entry points: plain C names, cdecl on
// Windows, default visibility on Linux (everything else is hidden).
#ifndef OSVANE_TOOLS_DEVSIM_DEVICE_LIBRARY_EXPORT_H
#define OSVANE_TOOLS_DEVSIM_DEVICE_LIBRARY_EXPORT_H

#include "platform/platform_handle.h"

#if defined(_WIN32)
#define DEVICE_LIBRARY_EXPORT extern "C" __declspec(dllexport)
#else
#define DEVICE_LIBRARY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#endif
