// What the two news-column popups share: the close box, 确定 and 取消 with
// their pictures, places and hover faces (the places of the columns are in
// news/NewsTags.h).
#pragma once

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
