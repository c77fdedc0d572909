// The program's icon (icon 128), rendered from its picture when first shown.
#pragma once

class QIcon;
class QImage;

// A square picture of the given size: a dark red tile with a rising white
// price line.
QImage DrawProgramIcon(int nSize);
// The icon in the sizes a desktop asks for.
QIcon MakeProgramIcon();
