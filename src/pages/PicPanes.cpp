#include "pages/PicPanes.h"

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

CBlockBase* CreatePicPane(EPicPane nPane, long nFullCode)
{
    auto* pPane = new CPicPlaceholderPane(nPane);
    pPane->m_nStockId = static_cast<int>(nFullCode);
    return pPane;
}

CString CPicPlaceholderPane::Title() const
{
    switch (m_nPane) {
    case PIC_PANE_QUOTE5: return "五档行情";
    case PIC_PANE_QUOTE10: return "十档行情";
    case PIC_PANE_COST_DIST: return "成本分布";
    case PIC_PANE_CHIP_STAT: return "筹码统计";
    }
    return CString();
}

void CPicPlaceholderPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    if (bErase) pDC->FillSolidRect(&m_rect, g_colorTable[0]);
    CBrush frame(g_colorTable[45]);
    pDC->FrameRect(&m_rect, &frame);
    CFont* pFont = GetViewFont(VIEW_FONT_NAME);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    const int nLine = 18;
    CRect rc(m_rect.left + 4, m_rect.top + 2, m_rect.right - 4, m_rect.top + 2 + nLine);
    pDC->SetTextColor(RGB(255, 255, 255));
    CString strName;
    float fLast = 0, fHigh = 0, fLow = 0, fClose = 0;
    {
        CDataTables& tables = GetDataTables();
        CSingleLock lock(&tables.m_dataLock, TRUE);
        if (CGoods* pStock = tables.FindStock(m_nStockId)) {
            strName = pStock->GetName();
            fClose = pStock->m_fValues[0];
            fLast = pStock->m_fValues[2];
            fHigh = pStock->m_fValues[3];
            fLow = pStock->m_fValues[4];
        }
    }
    DrawBlockText(pDC, Title() + "  " + strName, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (m_nPane == PIC_PANE_QUOTE5 || m_nPane == PIC_PANE_QUOTE10) {
        const char* const kLabels[4] = {"昨收", "最新", "最高", "最低"};
        const float fValues[4] = {fClose, fLast, fHigh, fLow};
        for (int i = 0; i < 4; ++i) {
            rc.OffsetRect(0, nLine);
            if (rc.bottom > m_rect.bottom) break;
            pDC->SetTextColor(g_colorTable[8]);
            DrawBlockText(pDC, kLabels[i], rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            CString strValue;
            strValue.Format("%.2f", fValues[i]);
            pDC->SetTextColor(fValues[i] > fClose && i ? g_colorTable[11] : fValues[i] < fClose && i ? g_colorTable[13] : g_colorTable[12]);
            DrawBlockText(pDC, strValue, rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (pOld) pDC->SelectObject(pOld);
}
