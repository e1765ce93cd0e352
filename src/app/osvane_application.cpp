// The one application object of Osvane.exe, with the real taskbar button.
#include "app/zandro_app.h"

CZandroApp theApp;
