// The program's small pictures drawn in code (arrows, close box, button faces,
// logo), named by their resource ids. Each is drawn here from
// vector shapes at its own size, so no image file is needed; a picture that
// was never loaded (or of an unknown id) draws nothing and has size 0 x 0.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class QImage;

class CDrawnPicture
{
public:
    CDrawnPicture() = default;

    // FALSE (and the picture left as it was) for an unknown id.
    BOOL Load(int nId);
    void Destroy() { m_nId = 0; }
    BOOL IsValid() const { return m_nId != 0; }
    int GetId() const { return m_nId; }
    int GetWidth() const;
    int GetHeight() const;
    // Draws the picture with its top-left corner at (x, y), at its own size.
    void Draw(CDC* pDC, int x, int y) const;

    // The size of a picture of the id; 0 x 0 for an unknown one.
    static CSize SizeOf(int nId);
    // The picture as an image of its own size (for widgets); a null image
    // when it was never loaded.
    QImage ToImage() const;

private:
    int m_nId = 0;
};

// Ids of the pictures.
enum : int {
    PIC_ARROW_UP_RED = 319,     // 15 x 18
    PIC_ARROW_DOWN_GREEN = 392, // 15 x 18
    PIC_CLOSE_BOX = 576,        // 22 x 18
    PIC_SMALL_ARROW_DOWN = 577, // 11 x 16
    PIC_SMALL_ARROW_UP = 578,   // 11 x 16
    PIC_LOGO = 259,             // 96 x 24
    PIC_GRID_ROW_A = 400,       // 8 x 8
    PIC_GRID_ROW_B = 401,       // 8 x 8
};

// A polygon filled and outlined in one colour.
void FillSolidPolygon(CDC* pDC, const POINT* pts, int n, COLORREF cr);
