// Resource and control ids, shared by the resource script and the code; windres reads this
// file too, so it holds nothing but preprocessor definitions.
#ifndef OSVANE_APP_RESOURCE_H
#define OSVANE_APP_RESOURCE_H

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_OSVANE_DIALOG 102
#define IDR_MAINFRAME 5

// The About item of the system menu; system command ids keep their low four bits clear.
#define IDM_ABOUTBOX 0x0010

#define IDC_UPDATE_FILE 1000
#define IDC_UPDATE_FRAME 1001
#define IDC_DEVICE_STATUS 1002
#define IDC_PROGRESS_BAR 1003
#define IDC_FLASH_NOTE 1004
#define IDC_RESULT_LINE 1005
#define IDC_WEB_ADDRESS 1006

#endif
