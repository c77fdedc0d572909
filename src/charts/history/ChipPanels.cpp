// The two panels right of the K-line chart's area: the chip distribution's
// text panel and the position signal of the market and the stock.
#include <algorithm>

#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/IndexDayData.h"
#include "formula/PellanLineCalc.h"
#include "formula/VolPriceFlowCalc.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// One of the four position pictures (75 x 45): a gauge of three blocks, s of
// them lit, under a frame, drawn with OR so the panel's background shows.
void DrawPositionPicture(CDC* pDC, int x, int y, int s)
{
    CBrush frame(RGB(90, 90, 90));
    CRect rc(x, y, x + 75, y + 45);
    pDC->FrameRect(&rc, &frame);
    static const COLORREF kLit[4] = {RGB(80, 80, 80), RGB(255, 200, 0), RGB(255, 120, 0), RGB(255, 40, 40)};
    for (int k = 0; k < 3; ++k) {
        CRect block(x + 8 + k * 21, y + 30 - k * 10, x + 25 + k * 21, y + 40);
        pDC->FillSolidRect(&block, k < s ? kLit[s] : RGB(40, 40, 40));
    }
}

}  // namespace

void CHisPic::DrawChipPanel(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    const ChartMetrics m = GetChartMetrics(pDC);
    CRect A(m_rcCharts.right, m_rect.top, m_rect.right, m_rect.bottom - m.nTitleH - 2);
    if (bErase) pDC->FillSolidRect(&A, ChartColor(0));
    // A cross-hair on a bar not drawn: no figures of another bar.
    if (ReadoutBar() < 0) {
        pDC->FillSolidRect(&A, ChartColor(0));
        return;
    }
    if (!m_pAdjBars || m_chips.empty()) return;
    // The panel reads prices on the price pane's own scale, the one its bars,
    // its value labels and the cursor's value tip use, so the share under the
    // pointer and the histogram's rows stand at the prices the pane shows
    // there.
    // Outside cursor mode the figures are the newest bar's; only the share
    // under the pointer belongs to the cursor.
    m_chipStats.fMousePrice = m_chipStats.fMouseShare = 0;
    if (m_rcCharts.PtInRect(m_ptLastMouse) && m_bCursor) {
        const float p = YToPrice(m_ptLastMouse.y);
        // The row names the price of the line under the pointer; the share is
        // that of the chips' bucket at it.
        if (p >= m_chipStats.fLow && p <= m_chipStats.fHigh && GetChipShareAt(p, nullptr, &m_chipStats.fMouseShare))
            m_chipStats.fMousePrice = p;
        else
            m_chipStats.fMouseShare = 0;
    }
    // The histogram: each bucket's chips as a bar from the panel's left edge,
    // profitable chips in the rise colour, the rest in the fall colour; the
    // buckets outside the pane's range have no row there.
    if (!m_charts.empty()) {
        CTechPic& pane = *m_charts[0];
        const int nWidth = std::max(A.Width() - 4, 1);
        for (const ChipBucket& b : m_chips) {
            const float fPrice = static_cast<float>(b.price) / 1000;
            if (fPrice > pane.m_fMax || fPrice < pane.m_fMin) continue;
            const int y = pane.ValueToY(fPrice, TRUE);
            const long long t = static_cast<long long>(b.m_nAbove) + b.m_nBelow;
            const int len = static_cast<int>(t * nWidth / std::max<int32_t>(m_nChipMax, 1));
            const int lenAbove = static_cast<int>(static_cast<long long>(b.m_nAbove) * nWidth / std::max<int32_t>(m_nChipMax, 1));
            if (len <= 0) continue;
            pDC->FillSolidRect(A.left + 2, y, len, 1, ChartColor(13));
            if (lenAbove > 0) pDC->FillSolidRect(A.left + 2, y, lenAbove, 1, ChartColor(11));
        }
    }
    if (!m_bChipText) return;
    CFont* pFont = ChartLabelFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CRect text(m_rcCharts.right + 2, m_rect.bottom - 10 * m.LH - 5, m_rect.right - 2, m_rect.bottom - m.nTitleH - 2);
    pDC->FillSolidRect(&text, ChartColor(0));
    const BOOL bFund = IsFundCode(m_nStockId);
    const ChipStats& s = m_chipStats;
    int y = text.top;
    auto row = [&](const CString& label, const CString& value) {
        CRect rc(text.left, y, text.right, y + m.nTitleH);
        pDC->SetTextColor(ChartColor(8));
        DrawChartText(pDC, label, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        pDC->SetTextColor(ChartColor(10));
        DrawChartText(pDC, value, rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        y += m.nTitleH;
    };
    ChipTextRow rows[CHIP_TEXT_ROWS];
    FormatChipRows(s, bFund, rows);
    for (int i = 0; i < CHIP_TEXT_ROWS; ++i) {
        if (i != CHIP_BAR_ROW) {
            row(rows[i].label, rows[i].value);
            continue;
        }
        CRect bar(text.left + 2, y + 2, text.right - 2, y + m.nTitleH - 2);
        const int split = bar.left + static_cast<int>(bar.Width() * s.fGainRatio);
        pDC->FillSolidRect(bar.left, bar.top, split - bar.left, bar.Height(), ChartColor(11));
        pDC->FillSolidRect(split, bar.top, bar.right - split, bar.Height(), ChartColor(13));
        y += m.nTitleH;
    }
    if (pOld) pDC->SelectObject(pOld);
}

void CHisPic::DrawSignalPanel(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    const ChartMetrics m = GetChartMetrics(pDC);
    const CRect& R = m_rcCharts;
    const int y0 = R.top + m.nTitleH + 2;
    if (bErase) pDC->FillSolidRect(R.right, m_rect.top, m_rect.right - R.right, m_rect.Height(), ChartColor(0));
    if (!m_pAdjBars || m_nDataEnd <= m_nDataFirst || IsAdjustAwaited()) return;
    CFont* pFont = ChartMessageFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(3));
    const short nShown = ReadoutBar();
    const int idx = nShown >= 0 ? nShown : m_nDataEnd - 1;
    if (m_nStockId != 1 && m_nStockId != 1399001) {
        DrawChartText(pDC, "个股Tavrin", CRect(R.right + 1, y0 + 70, m_rect.right, y0 + 90),
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        int s = 0;
        const float* F = m_flowCalc.m_pFlowEma2.get();
        if (F && idx > m_nDataFirst) {
            const float d = F[idx] - F[idx - 1];
            if (d > 0 && F[idx - 1] != 0 && d / F[idx - 1] * 100 > 5.5f) s = 1;
        }
        if (m_dplxCalc.m_pDplxEma5 && m_dplxCalc.m_pDplxEma10 &&
            m_dplxCalc.m_pDplxEma5[idx] - m_dplxCalc.m_pDplxEma10[idx] > 0.01f)
            ++s;
        if (m_pellanCalc.m_pScore && m_pellanCalc.m_pScore[idx] > 0) ++s;
        if (s == 1 && m_pellanCalc.m_pMa5 && m_pellanCalc.m_pMa10 && m_pellanCalc.m_pMa5[idx] < m_pellanCalc.m_pMa10[idx])
            s = 0;
        static const char* const kStock[4] = {"弱势观望", "1/3仓位", "2/3仓位", "满仓"};
        m_strStockSignal = kStock[std::clamp(s, 0, 3)];
        DrawPositionPicture(pDC, R.right + 1, y0 + 90, std::clamp(s, 0, 3));
    }
    CDataTables& tables = GetDataTables();
    CIndexDayData& store = m_nStockId <= 1000000 ? tables.m_indexBarsSH : tables.m_indexBarsSZ;
    const int j = store.FindBarIndex(m_pAdjBars[idx].m_nDate);
    if (j > 0) {
        DrawChartText(pDC, "大盘Tavrin", CRect(R.right + 1, y0, m_rect.right, y0 + 20),
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        int s = 0;
        const float* G = store.m_flowCalc ? store.m_flowCalc->m_pFlowEma2.get() : nullptr;
        if (G) {
            const float d = G[j] - G[j - 1];
            if (d > 0 && G[j - 1] != 0 && d / G[j - 1] * 100 > 5.5f) s = 1;
        }
        const short* pScore = store.m_trendCalc ? store.m_trendCalc->m_pScore.get() : nullptr;
        if (pScore && pScore[j] > 0) ++s;
        static const char* const kIndex[3] = {"弱势观望", "半仓介入", "满仓操作"};
        m_strIndexSignal = kIndex[std::clamp(s, 0, 2)];
        DrawPositionPicture(pDC, R.right + 1, y0 + 20, std::clamp(s, 0, 2));
    }
    if (pOld) pDC->SelectObject(pOld);
}
