/*
 * Paints a clock pane through an off-screen bitmap and supplies its tip. Draw prepares the bitmap
 * and DrawClock paints into it; the text comes from GetClockText, which formats the time
 * GetShownNow picks at that moment, so the clock advances only when the block is drawn again. The
 * tip takes its date from the data tables, not from the clock.
 */
#include "blocks/ClockBlock.h"

#include "net/AppSession.h"
#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "blocks/QuoteCell.h"
#include "net/QuoteServerSocket.h"
#include "platform/Dc.h"
#include "platform/DateTime.h"
#include "platform/GdiObjects.h"

CClockBlock::~CClockBlock() = default;

void CClockBlock::GetShownNow(int& nDate, int& nTime)
{
    // Time 0 is midnight and counts as sent, while date 0 does not.
    if (g_nServerDate > 0 && g_nServerTime >= 0) {
        nDate = g_nServerDate;
        nTime = g_nServerTime;
    } else {
        nDate = GetLocalDateInt();
        nTime = GetLocalTimeInt();
    }
}

CString CClockBlock::GetClockText()
{
    int nDate = 0, nTime = 0;
    GetShownNow(nDate, nTime);
    CString str;
    // The digits are split by division: 93005 gives 9, then 930 % 100 = 30, then 5, shown as
    // 09:30:05.
    str.Format("%02d:%02d:%02d", nTime / 10000, nTime / 100 % 100, nTime % 100);
    return str;
}

void CClockBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    // A bitmap of the block's size (not reaching from the screen's corner to
    // the block's), drawn in the view's coordinates through its origin.
    CDC memDC;
    CBitmap bitmap;
    if (!memDC.CreateCompatibleDC(pDC)) return;
    if (!bitmap.CreateCompatibleBitmap(pDC, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()))) return;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    // The block's top left corner now maps to the bitmap's 0,0, so the drawing and the copy below
    // can both use m_rect as it stands.
    memDC.SetViewportOrg(-m_rect.left, -m_rect.top);
    memDC.FillSolidRect(&m_rect, RGB(0, 0, 0));
    DrawClock(&memDC, bErase);
    pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), &memDC, m_rect.left, m_rect.top, SRCCOPY);
    // The bitmap must leave the DC before both are destroyed, the bitmap first.
    memDC.SelectObject(pOld);
}

void CClockBlock::DrawClock(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&m_rect, CLOCK_FILL);
    CPen pen(PS_SOLID, 1, CLOCK_EDGE);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left, m_rect.top);
    pDC->LineTo(m_rect.left, m_rect.bottom);
    pDC->SelectObject(pOldPen);

    CFont* pFont = GetViewFont(VIEW_FONT_THIN);
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(RGB(255, 255, 255));
    CRect rc = m_rect;
    DrawBlockText(pDC, GetClockText(), rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

int CClockBlock::GetTipLines(int, int, std::vector<CString>* pLines)
{
    if (!pLines) return TRUE;
    pLines->clear();
    pLines->push_back(GetAppSession().m_bOnline ? "行情服务器时间" : "本地电脑时间");
    const int nDate = GetDataTables().m_nTradeDate;
    CString str;
    str.Format("%ld年%ld月%ld日", static_cast<long>(nDate / 10000), static_cast<long>(nDate % 10000 / 100),
               static_cast<long>(nDate % 100));
    pLines->push_back(str);
    return TRUE;
}
