// One picture tab, as the news tab bar and the picture block both keep it.
#pragma once

#include "platform/CString.h"
#include "platform/Picture.h"
#include "platform/Rect.h"

// The tab's face, a second picture drawn over it (the news tabs' close box
// while the pointer is on the tab), the caption, where the tab was drawn, its
// close box, and its state.
struct CImageTabItem
{
    CPicture m_image;
    CPicture m_overlay;
    CString m_strCaption;
    CRect m_rcTab;
    CRect m_rcClose;
    CRect m_rcOther;
    int m_bSelected = 0;
    int m_bFlag = 1;
    int m_bDimmed = 0;  // the caption is drawn dimmed
};
