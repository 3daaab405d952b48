// The monitors as the system has them now, and the DPI of a window: the Win32 half of
// display/monitor_rules.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "display/monitor_rules.h"

// Every monitor: its rectangle, work area, DPI and whether it is the primary one. Never empty: with
// no answer from the system, the primary screen as the metrics give it.
std::vector<Monitor> listMonitors();

// The monitor that holds most of `r` (or is nearest to it).
Monitor monitorHoldingRect(const Rect& r);
// The monitor that holds most of the window (the primary one without a window).
Monitor monitorOfWindow(HWND window);
// The primary monitor, whose rectangle the desktop wallpaper is made for.
Monitor primaryMonitorNow();

// The DPI the window is drawn at (its monitor's, per-monitor aware); 96 without a window.
uint32_t windowDpi(HWND window);

// The dialog manager leaves the main dialog alone when its DPI changes: the program lays it out
// itself (WM_DPICHANGED). The call is Windows 10 version 1703's; without it nothing changes.
void layOutDpiChangesOurselves(HWND dialog);

// System metrics and the frame arithmetic at a DPI.
int systemMetricForDpi(int index, uint32_t dpi);
// AdjustWindowRectEx at the DPI.
void adjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, uint32_t dpi);
// The non-client metrics (the status, menu, caption and message fonts) at the DPI.
bool nonClientMetricsForDpi(NONCLIENTMETRICSW& metrics, uint32_t dpi);
