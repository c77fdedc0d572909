/*
 * Draws horizontal and vertical tabs, and runs a bar of six vertical ones. Both drawing functions
 * return the rectangle they covered, and the bar stores it in each CTabItem, where LButtonDown
 * looks for the clicked tab. Draw must therefore have run before clicks can find the tabs. A click
 * marks the tab as selected, sends the host a function key for most tabs, and repaints the bar.
 */
#include "blocks/TabBarBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

const char* const PRODUCT_TITLE_TEXT = "TavrinOrleskLevel-2(http://www.tvork.example/)";

namespace {

constexpr COLORREF kCaption = RGB(0, 255, 255);
constexpr COLORREF kSelectedFill = RGB(64, 128, 128);
constexpr COLORREF kPlainFill = RGB(48, 48, 48);

}  // namespace

// The width is measured in the view's tab font, but the caption is drawn in a face created here
// from nFontHeight, so the two can differ. The result is the tab's rectangle, one pixel taller
// than rcArea.
CRect DrawTabButton(CDC* pDC, BOOL bBold, int x, int y, const CString& strCaption, COLORREF crText,
                    const CRect& rcArea, int nFontHeight, COLORREF crFill, COLORREF crFrame, int nMarkRoom, int,
                    int)
{
    if (!pDC || strCaption.IsEmpty()) return CRect();
    CPen pen(PS_SOLID, 1, crFrame);
    CBrush brush(crFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CFont fontNormal, fontBold;
    fontNormal.CreateFont(nFontHeight, nFontHeight / 2, 0, 0, 500, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH,
                          "新宋体");
    fontBold.CreateFont(nFontHeight, nFontHeight / 2, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH,
                        "新宋体");
    CFont* pFace = bBold ? &fontBold : &fontNormal;
    CFont* pMeasure = GetViewFont(VIEW_FONT_TAB);
    CFont* pOldFont = pMeasure ? pDC->SelectObject(pMeasure) : nullptr;
    // The two extra characters serve as side padding around the caption.
    int W = pDC->GetTextExtent(CString("留字") + strCaption).cx;
    nMarkRoom = std::max(0, nMarkRoom);
    if (nMarkRoom > 0) {
        CFont* pPrev = pDC->SelectObject(pFace);
        const CSize face = pDC->GetTextExtent(strCaption);
        if (pPrev) pDC->SelectObject(pPrev);
        // The mark's room, the caption in its drawn face and 4 spare pixels must fit. With room 20
        // and a caption of 60 the tab is at least 84 wide; a padded width of 90 would stay.
        W = std::max(W, static_cast<int>(nMarkRoom + face.cx + 4));
    }
    const int H = rcArea.Height();
    int nRight = x + W;
    // A tab reaching the area's edge is cut one pixel inside it: x = 460 and W = 60 in an area
    // ending at 500 give 499 instead of 520.
    if (nRight >= rcArea.right) nRight = rcArea.right - 1;
    const POINT pts[4] = {{x, y}, {x, y + H + 1}, {nRight, y + H + 1}, {nRight, y}};
    pDC->Polygon(pts, 4);
    const CRect rcTab(x, y, nRight, y + H + 1);
    pDC->SetBkColor(crFill);
    pDC->SetTextColor(crText);
    pDC->SelectObject(pFace);
    CRect rcCaption = rcTab;
    // The limit keeps the caption's rectangle from turning inside out when the tab was cut
    // narrower than the mark's room.
    rcCaption.left = std::min(rcTab.right, rcTab.left + nMarkRoom);
    DrawBlockText(pDC, strCaption, rcCaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Pen and brush are locals, so they must be out of the device context before they are
    // destroyed.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    // The device context keeps the measuring font.
    if (pMeasure) pDC->SelectObject(pMeasure);
    else if (pOldFont) pDC->SelectObject(pOldFont);
    return rcTab;
}

// The caption is taken as two-byte characters, 20 pixels each, and the lower left corner is cut
// off at a slant. Four characters at font height 15 give 4 * 20 + 15 = 95 pixels, 8 more than
// VERTICAL_TAB_STEP, so neighbouring tabs of the bar overlap.
CRect DrawVerticalTab(CDC* pDC, int x, int y, const CString& strCaption, COLORREF crText, int nFontHeight,
                      COLORREF crFill, COLORREF crFrame)
{
    if (!pDC || strCaption.IsEmpty()) return CRect();
    const int L = strCaption.GetLength() / 2 * 20 + nFontHeight;
    CPen pen(PS_SOLID, 1, crFrame);
    CBrush brush(crFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    const POINT pts[5] = {{x, y}, {x - 12, y}, {x - 15, y + 3}, {x - 15, y + L - 15}, {x, y + L}};
    pDC->Polygon(pts, 5);
    pDC->SetBkColor(crFill);
    pDC->SetTextColor(crText);
    CFont font;
    // The face has a fixed size; nFontHeight only adds to the tab's length.
    font.CreateFont(15, 7, 0, 0, 500, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "新宋体");
    CFont* pOldFont = pDC->SelectObject(&font);
    // The condition asks for both bytes of a pair, so an odd last byte is not drawn.
    for (int i = 0; 2 * i + 1 < strCaption.GetLength(); ++i)
        pDC->TextOut(x - 14, y + 3 + 20 * i, strCaption.Mid(2 * i, 2));
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    return CRect(x - 15, y, x, y + L);
}

// The bar owns its tabs and deletes them in the destructor. Tab 0 starts selected, and the
// rectangles are only placeholders until the first Draw.
CTabBarBlock::CTabBarBlock()
{
    static const char* const kCaptions[6] = {"菜单选择", "市场全景", "个股分析", "分类报价", "金股扫描", "专家在线"};
    for (int i = 0; i < 6; ++i) {
        auto* pTab = new CTabItem;
        pTab->m_strCaption = kCaptions[i];
        pTab->m_nIndex = i;
        pTab->m_rect = m_rect;
        pTab->m_bSelected = i == 0;
        m_tabs.push_back(pTab);
    }
}

CTabBarBlock::~CTabBarBlock()
{
    for (CTabItem* p : m_tabs) delete p;
}

void CTabBarBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    CBrush frame(g_colorTable[COLORIDX_LIST_FRAME]);
    pDC->FrameRect(&m_rect, &frame);
    // The first pass draws the unselected tabs and the second the selected ones, which so lie on
    // top where neighbours overlap.
    for (int nPass = 0; nPass < 2; ++nPass)
        for (CTabItem* p : m_tabs) {
            if ((p->m_bSelected != 0) != (nPass == 1)) continue;
            p->m_rect = DrawVerticalTab(pDC, m_rect.right - 1, m_rect.top + VERTICAL_TAB_STEP * p->m_nIndex,
                                        p->m_strCaption, kCaption, 15, p->m_bSelected ? kSelectedFill : kPlainFill,
                                        g_colorTable[COLORIDX_LIST_FRAME]);
        }
}

void CTabBarBlock::LButtonDown(CPoint pt)
{
    CBlockDC dc;
    CBlockHost* pHost = GetBlockHost();
    for (CTabItem* p : m_tabs) {
        if (!p->m_rect.PtInRect(pt)) continue;
        p->m_bSelected = 1;
        // Tabs 1 and 3 send the same key; tab 0 sends none and is only marked.
        switch (p->m_nIndex) {
        case 1:
        case 3: if (pHost) pHost->ViewKeyDown(VK_F3); break;
        case 2: if (pHost) pHost->ViewKeyDown(VK_F5); break;
        case 4: if (pHost) pHost->ViewKeyDown(VK_F4); break;
        case 5: AfxMessageBox("未定义"); break;
        default: break;
        }
        // Without a device context the selection and the key still take effect; only the repaint
        // is left out.
        if (!dc) continue;
        // A stored rectangle's right and top are the x and y DrawVerticalTab was given, so the tab
        // is redrawn in the same place.
        for (CTabItem* q : m_tabs)
            if (!q->m_bSelected)
                q->m_rect = DrawVerticalTab(dc, q->m_rect.right, q->m_rect.top, q->m_strCaption, kCaption, 15,
                                            RGB(0, 0, 0), g_colorTable[COLORIDX_LIST_FRAME]);
    }
    if (!dc) return;
    // Selected tabs come last for the same reason as in Draw: they must cover their neighbours'
    // ends.
    for (CTabItem* p : m_tabs)
        if (p->m_bSelected)
            p->m_rect = DrawVerticalTab(dc, m_rect.right - 1, m_rect.top + VERTICAL_TAB_STEP * p->m_nIndex,
                                        p->m_strCaption, kCaption, 15, kSelectedFill,
                                        g_colorTable[COLORIDX_LIST_FRAME]);
}

void CTabBarBlock::LButtonUp(CPoint) {}

void CTabBarBlock::LButtonDblClk(CPoint pt)
{
    CBlockBase::LButtonDblClk(pt);
}

// The tip is the same at each point of the bar, so the position is ignored.
int CTabBarBlock::GetTipLines(int, int, std::vector<CString>* pLines)
{
    if (!pLines) return FALSE;
    pLines->emplace_back(PRODUCT_TITLE_TEXT);
    return TRUE;
}

void CTabBarBlock::AppendContextMenu(CMenuEx*, CPoint) {}

int CTabBarBlock::OnContextCommand(UINT)
{
    return 0;
}
