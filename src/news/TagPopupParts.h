// What the two news-column popups share: the close box, 确定 and 取消 with
// their pictures, places and hover faces, and the places of a top-level
// column's sub-columns in its row.
#pragma once

#include <vector>

#include "news/NewsTags.h"
#include "platform/Rect.h"

class CDC;
class CImageButton;
class CWnd;

struct TagPopupButtons
{
    CImageButton* pClose;
    CImageButton* pOK;
    CImageButton* pCancel;
    CRect* pRcClose;
    CRect* pRcOK;
    CRect* pRcCancel;

    void SetImages() const;
    // The close box at the top right, the two buttons near the bottom.
    void Place(int left, int top, int right, int bottom) const;
    // The button under the point shows its hover face, the others their
    // normal one, drawn into the window.
    void Hover(CWnd* pOwner, CPoint pt) const;
    void Draw(CDC* pDC) const;
};

// Whether a top-level column's row is double height: more than five
// sub-columns, or their names longer than 40 bytes together.
BOOL IsDoubleTagRow(const std::vector<F9TagItem>& tags, const F9TagItem& top);
// Places the j-th sub-column (from 1) of the row from yRow, height h: its
// text and picture rectangles by its own name's length; returns the x of
// its text.
int PlaceSubTag(F9TagItem& sub, int nLeft, int yRow, int h, BOOL bDouble, int j);
