// The desktop's measures the system asks for by index (GetSystemMetrics).
#pragma once

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The width of a vertical scroll bar and of a control's sunken border.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXVIRTUALSCREEN = 78;

// The measure in pixels; 0 for an index it does not know. The screen is the
// primary one; the full-screen and maximised sizes are its work area (the
// screen less the desktop's panels), the caption and frame sizes the ones
// the window manager usually draws. The virtual screen is the desktop that
// all screens together make.
int GetSystemMetrics(int nIndex);
