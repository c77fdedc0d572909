/*
 * Gives the Level-2 panes their common measures, requests and drawing steps as free functions
 * without state of their own. Cell sizes come from the view's host or fonts, with fixed sizes
 * standing in when there is none. Requests are written into a record found by serial and then sent
 * from it by the block socket. The drawing helpers work on the caller's device context, and
 * L2DrawTitle puts the caller's font back.
 */
#include "level2/L2Common.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockBase.h"
#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/GdiObjects.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

BOOL L2ThreeDecimals(CGoods* pGoods)
{
    return pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
}

BOOL L2RawVolume(CGoods* pGoods)
{
    return pGoods && (pGoods->IsIndex() || pGoods->m_cKind == 5 || pGoods->m_cKind == 6);
}

// The text is measured in a memory context of its own, so no pane has to be drawing. The result is
// also 0 when that context can't be made, which callers have to expect. The old font goes back in
// before the context is destroyed.
int L2FontHeight(CFont* pFont)
{
    int nHeight = 0;
    CDC dc;
    if (pFont && dc.CreateCompatibleDC(nullptr)) {
        CFont* pOld = dc.SelectObject(pFont);
        nHeight = dc.GetTextExtent("天亿").cy;
        dc.SelectObject(pOld);
    }
    return nHeight;
}

// A face can come out higher than the height asked for, so each try is measured and the next is
// one pixel smaller. With nHeight 12, if the faces made for 12, 11 and 10 measure 14, 13 and 12,
// the one made for 10 stays. When none fits, font is left with the last try, height 1.
void L2MakeFaceWithin(CFont& font, int nHeight, int nWeight, const char* pszFace)
{
    for (int h = std::max(nHeight, 1); h >= 1; --h) {
        font.DeleteObject();
        font.CreateFont(h, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, pszFace);
        if (L2FontHeight(&font) <= nHeight) return;
    }
}

int L2TitleCellHeight()
{
    const int nHeight = L2FontHeight(GetViewFont(VIEW_FONT_ALT_NAME));
    return nHeight > 0 ? nHeight : 15;
}

int L2ListCellHeight()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE).cy : 16;
}

int L2ListCellWidth()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE).cx : 8;
}

CSize L2DigitCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetFixedCharSize() : CSize(8, 16);
}

BOOL L2ReadCacheFile(const CString& strPath, std::string& bytes)
{
    return ReadWholeFile(strPath, bytes);
}

BOOL L2WriteCacheFile(const CString& strPath, std::string_view bytes)
{
    // The outcome of this step isn't looked at: a folder that couldn't be made shows as a failed
    // save.
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, bytes);
}

// nLength must fit both the record's body buffer and a short. The body and both lengths are set
// before the send, because SendSockData gets just the serial and works from the record. A record
// comes back even when there is no socket to send it on.
CSockData* L2SendRequest(DWORD dwSerial, WORD wType, const BYTE* pBody, int nLength)
{
    CSockData* pData = GetOrAddRequest(dwSerial, wType);
    if (!pData) return nullptr;
    pData->m_header.wType = wType;
    std::memcpy(pData->m_pBody, pBody, static_cast<size_t>(nLength));
    pData->m_nBodyLen = static_cast<short>(nLength);
    pData->m_header.dwBodyLen = static_cast<DWORD>(nLength);
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(dwSerial);
    return pData;
}

void L2Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The last dash is cut at y2: from 0 to 8 the dashes run 0 to 3 and 6 to 8.
void L2DashedColumn(CDC* pDC, int x, int y1, int y2)
{
    for (int y = y1; y < y2; y += 6) L2Line(pDC, x, y, x, std::min(y + 3, y2));
}

void L2DrawTitle(CDC* pDC, CGoods* pGoods, const char* pszTitle, const CRect& rcTitle)
{
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_ALT_NAME)) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    CRect rc = rcTitle;
    if (pGoods) {
        const CString strName = pGoods->GetName();
        pDC->SetTextColor(g_colorTable[COLORIDX_STOCK_NAME]);
        DrawBlockText(pDC, strName, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The name is measured while the title font is still selected, so the title starts right
        // where the name ends. Without a stock the title starts at the left edge.
        rc.left += pDC->GetTextExtent(strName).cx;
    }
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    DrawBlockText(pDC, pszTitle, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Slots run down a column before going on to the next. With 2 columns of 10 rows, slot 13 is in
// column 13 / 10 = 1 at row 13 % 10 = 3, and its y is 4 row heights below the title; the added 1
// skips the captions' row. The division must come before the multiplication by the width.
CRect L2PageSlotRect(const CRect& rcPane, int nSlot, int nColumns, int nRowsPerColumn, int nHeaderHeight,
                     int nRowHeight)
{
    if (nSlot < 0 || nColumns <= 0 || nRowsPerColumn <= 0 || nSlot >= nColumns * nRowsPerColumn) return CRect();
    const int nGroupWidth = rcPane.Width() / nColumns;
    const int x0 = rcPane.left + nSlot / nRowsPerColumn * nGroupWidth;
    const int y = rcPane.top + nHeaderHeight + nRowHeight * (nSlot % nRowsPerColumn + 1);
    return CRect(x0, y, x0 + nGroupWidth, y + nRowHeight - 1);
}

void L2DrawPageCount(CDC* pDC, int nPage, int nPages, const CRect& rcTitle)
{
    CString strPage;
    strPage.Format("第%d页/共%d页", nPage, nPages);
    CRect rc = rcTitle;
    rc.right -= 4;
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_HINT]);
    DrawBlockText(pDC, strPage, rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
}

COLORREF L2PriceColour(float fPreClose, float fPrice)
{
    return BaseColor(fPreClose, fPrice);
}

void L2AppendPagingMenu(CMenuEx* pMenu)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(0, 34000, "上一页");
    pMenu->AppendOwnerDrawItem(0, 34001, "下一页");
    pMenu->AppendOwnerDrawItem(0, 34002, "最前一页");
    pMenu->AppendOwnerDrawItem(0, 34003, "最后一页");
}

int L2PagingCommand(CBlockBase* pBlock, UINT nID)
{
    switch (nID) {
    case 34000: return pBlock->KeyDown(VK_PRIOR);
    case 34001: return pBlock->KeyDown(VK_NEXT);
    case 34002: return pBlock->KeyDown(VK_HOME);
    case 34003: return pBlock->KeyDown(VK_END);
    default: return 0;
    }
}
