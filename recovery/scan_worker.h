// The scan worker: the body of the thread that walks the whole disk of
// drive A: once, head by head, cylinder by cylinder, sector by sector, feeds
// every readable byte to the filter its options choose (a WordFilter reading
// bytes, or an EncodedTextFilter reading text in a code page) writing the
// host's output file, and
// reports to the host window with WM_SCAN_STATUS, WM_SCAN_STEP and
// WM_SCAN_DONE (recovery/scan_host.h). Settings come from AfxGetApp().
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// "Head: %d\r\nCylinder: %d\r\nSector: %d\r\nBytes Recovered: %d"
std::string FormatScanStatus(int head, int cylinder, int sector, std::int32_t bytesRecovered);

// The controlling function of the worker thread. The parameter is not read;
// the result is always 0. Requires g_pMainDlg and AfxGetApp() to be set.
UINT ScanThreadProc(void* param);
