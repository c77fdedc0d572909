// Where the main window's floating bars (the drawing bar, the radar bars) open:
// inside the main window and beside the ones already open, so none opens
// over another or off the window of a restored frame.
#pragma once

#include <vector>

#include "platform/Rect.h"

class CWnd;

// The top-left corner for a window of the size: wholly inside rcInside where
// it fits, over as little of rcsOpen as it can (none where there is room),
// and of the places that do as well, the nearest to ptWanted.
CPoint PlaceFloatingWindow(const CSize& size, const CRect& rcInside, const std::vector<CRect>& rcsOpen,
                           CPoint ptWanted);

// Moves the bar about to be shown where PlaceFloatingWindow puts it in the
// main window's client area, unless it already lies there over none of the
// shown windows of others (where the user left it).
void PlaceFloatingBar(CWnd& bar, const std::vector<const CWnd*>& others, CPoint ptWanted);

// Moves the bar into the top-right corner of a screen area (inside the main
// window's view, clear of the others' windows where it can be).
void PlaceFloatingBarIn(CWnd& bar, const std::vector<const CWnd*>& others, const CRect& rcArea);

// The bar's size on the screen with the window manager's frame; for a bar
// never shown yet, with room for a frame like the main window's.
CSize FloatingBarSize(CWnd& bar);

// The main window's view area on the screen, under its menu bar (empty
// without a main window).
CRect MainClientOnScreen();
