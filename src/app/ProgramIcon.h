// The program's icon (icon 128): drawn at start, not loaded.
#pragma once

class QIcon;
class QImage;

// A square picture of the given size: a dark red tile with a rising white
// price line.
QImage DrawProgramIcon(int nSize);
// The icon in the sizes a desktop asks for.
QIcon MakeProgramIcon();
