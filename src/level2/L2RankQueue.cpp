// The ranking panel's order-queue tab: the two sides' queues as replies
// bring them, the grids of level and volume rows with their bars, the
// drawing of both sides, the intraday replay's best levels, and the
// panorama that shows the queues over the main view.
#include <algorithm>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/L2RankBlock.h"
#include "level2/L2RankDraw.h"
#include "level2/L2Records.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

using namespace l2rank;

void CL2RankBlock::ApplyOrderQueue(const OrderQueueReply& r)
{
    if (r.bBuy) m_queue[1] = r.buy;
    if (r.bSell) m_queue[0] = r.sell;
    if (!m_bFrozen) BuildQueueGrids();
}

void CL2RankBlock::BuildQueueGrids()
{
    for (int k = 0; k < 2; ++k) {
        const COrderQueue& q = m_queue[k];
        if (q.nTime <= 0) continue;
        CSkinScrollBar& bar = Bar(L2_TAB_QUEUE, k);
        // Keep the level at the top of the view where it was.
        const int a = bar.GetPos() + 1;
        int nTopLevel = 1;
        for (int lv = 5; lv >= 2; --lv)
            if (!m_grid[k].empty() && a >= m_nLevelStart[k][lv - 1]) {
                nTopLevel = lv;
                break;
            }
        CGoods* pGoods = GetDataTables().FindStock(q.nFullCode);
        const int nDecimals = !pGoods ? 0 : pGoods->IsShanghaiB() ? 3 : 2;
        m_grid[k] = BuildOrderQueueGrid(q, k == 0, nDecimals, m_nLevelStart[k]);
        const int nRows = static_cast<int>(m_grid[k].size()) - 1;
        bar.m_bVisible = TRUE;
        if (nRows < kQueuePage) {
            bar.SetRange(kQueuePage, kQueuePage);
            bar.SetPos(0);
        } else {
            bar.SetRange(nRows, kQueuePage);
            bar.SetPos(std::min(m_nLevelStart[k][nTopLevel - 1], nRows) - 1);
        }
    }
}

void CL2RankBlock::DrawQueueTab(CDC* pDC)
{
    CPen pen(PS_DOT, 1, RGB(57, 50, 50));
    CPen* pOld = pDC->SelectObject(&pen);
    const int split = SplitX();
    for (int k = 0; k < 2; ++k) {
        const std::vector<QueueGridRow>& grid = m_grid[k];
        const int x0 = k == 0 ? m_rect.left : split;
        // Cells end left of the side's scroll bar, so the last volume and the
        // order count are not drawn under it.
        const int x1 = (k == 0 ? split : m_rect.right) - 23;
        const char* pszSide = k == 0 ? "卖" : "买";
        pDC->SetTextColor(k == 0 ? RGB(0, 255, 0) : RGB(255, 0, 0));
        int y = m_rect.top + 24;
        const int nFirst = Bar(L2_TAB_QUEUE, k).GetPos() + 1;
        for (int i = 0; i < kQueuePage; ++i) {
            const int g = nFirst + i;
            if (g >= static_cast<int>(grid.size())) break;
            const QueueGridRow& row = grid[static_cast<size_t>(g)];
            const bool bLevel = row[0].find(pszSide) != std::string::npos;
            // A row's height is its own: a level row two pixels higher than a
            // volume row, the first row 20 pixels; each at least a pixel
            // above and below its face, its line on its last pixel.
            const int h = i == 0 ? std::max(20, QueueRowHeight(pDC)) : QueueRowHeight(pDC) + (bLevel ? 2 : 0);
            // A short panel shows the rows that fit above the tab strip.
            if (i > 0 && y + h > m_rect.bottom - 21) break;
            // The first row stands 10 pixels in, the others 2, so no text
            // touches the frame; every row's cells end left of the bar.
            const int left = x0 + (i == 0 ? 10 : 2);
            if (bLevel) {
                const int pitch = (x1 - left) / 4;
                // The time stands 50 pixels left of its cell, or less where
                // it would run into the level's label.
                const int nLabelEnd = left + pDC->GetTextExtent(row[0].c_str()).cx + 6;
                const int nTimeWidth = pDC->GetTextExtent(row[1].c_str()).cx;
                const int nShift = std::clamp(left + 2 * pitch - nTimeWidth - nLabelEnd, 0, 50);
                for (int c = 0; c < 4; ++c) {
                    int l = left + pitch * c, r = left + pitch * (c + 1);
                    if (c == 1) l -= nShift, r -= nShift;
                    DrawCell(pDC, row[static_cast<size_t>(c)].c_str(), l, y + 1, r, y + h - 1, pDC->GetTextColor(),
                             c == 0 ? DT_LEFT : DT_RIGHT);
                }
                L2Line(pDC, x0, y + h - 1, x1, y + h - 1);
            } else {
                const int pitch = (x1 - left) / 6;
                for (int c = 0; c < 6; ++c)
                    DrawCell(pDC, row[static_cast<size_t>(c)].c_str(), left + pitch * c, y + 1, left + pitch * (c + 1),
                             y + h - 1, pDC->GetTextColor(), DT_RIGHT);
                L2Line(pDC, left, y + h - 1, x1, y + h - 1);
            }
            y += h;
        }
    }
    pDC->SelectObject(pOld);
}

int CL2RankBlock::QueueRowHeight(CDC* pDC) const
{
    // Never lower than the text in the font selected and a pixel above and
    // below it, so neither a row nor its line prints over the next in a
    // short panel.
    return std::max<int>(m_nQueueRowHeight, pDC->GetTextExtent("8").cy + 2);
}

void CL2RankBlock::DrawQueueReplay(CDC* pDC)
{
    CPen pen(PS_SOLID, 1, RGB(50, 50, 50));
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int split = SplitX();
    // Each row ends on its own line and holds its face a pixel clear of it
    // and of the line above, as the live rows do.
    for (int k = 0; k < 2; ++k) {
        const QueueSnapshotSide& side = m_replaySnapshot.sides[static_cast<size_t>(k)];
        // Two pixels inside the side, so the sell side's count and the buy
        // side's label do not meet at the split.
        const int x0 = (k == 0 ? m_rect.left : split) + 2;
        const int x1 = (k == 0 ? split : m_rect.right) - 2;
        const COLORREF cr = k == 0 ? RGB(0, 255, 0) : RGB(255, 0, 0);
        const std::array<std::string, 4> level = SnapshotLevelTexts(side, k == 0, m_bPrice3 != FALSE);
        int y = m_rect.top + 24;
        int h = std::max(20, QueueRowHeight(pDC));
        const int quarter = (x1 - x0) / 4;
        for (int c = 0; c < 4; ++c)
            DrawCell(pDC, level[static_cast<size_t>(c)].c_str(), x0 + quarter * c, y + 1, x0 + quarter * (c + 1),
                     y + h - 1, cr, (c < 2 ? DT_LEFT : DT_RIGHT));
        L2Line(pDC, x0 - 2, y + h - 1, x1 + 2, y + h - 1);
        const std::array<std::string, 56> volumes = SnapshotVolumeTexts(side);
        const int seventh = (x1 - x0) / 7;
        y += h;
        h = QueueRowHeight(pDC);
        for (int row = 0; row < 8; ++row) {
            if (y + h > m_rect.bottom - 21) break;
            for (int c = 0; c < 7; ++c)
                DrawCell(pDC, volumes[static_cast<size_t>(7 * row + c)].c_str(), x0 + seventh * c, y + 1,
                         x0 + seventh * (c + 1), y + h - 1, cr, DT_RIGHT);
            L2Line(pDC, x0 - 2, y + h - 1, x1 + 2, y + h - 1);
            y += h;
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CL2RankBlock::BeginReplay()
{
    m_bReplayMode = TRUE;
    m_replaySnapshot = OrderQueueSnapshot();
    CBlockBase::BeginReplay();
}

void CL2RankBlock::EndReplay()
{
    m_bReplayMode = FALSE;
    CBlockBase::EndReplay();
    // The live rankings, queue and statistics come back at once.
    Redraw();
}

void CL2RankBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    if (!pSet) return;
    const std::span<const ReviewRecord> records = pSet->ReplayRecords(nTime);
    // The best levels of the replay's moment, which the board shows too:
    // those its record holds, or where it holds none those of the newest
    // record before it that does. Before the first levels the client
    // recorded there are none to show.
    const ReplayedMoment moment = ReplayedMomentAt(records, nTime);
    OrderQueueSnapshot shown;
    long nShownRecord = -1;
    for (const ReviewRecord& r : records) {
        if (!moment.Known() || r.m_nTime > moment.nTime || r.m_nTime < nShownRecord) continue;
        OrderQueueSnapshot snap;
        const BYTE* p = reinterpret_cast<const BYTE*>(&r);
        if (!ReadQueueSnapshot(p + REVIEW_QUEUE_SNAPSHOT, REVIEW_RECORD_SIZE - REVIEW_QUEUE_SNAPSHOT, snap)) continue;
        if (SnapshotTakenAt(snap, r.m_nTime) <= 0) continue;
        shown = snap;
        nShownRecord = r.m_nTime;
    }
    m_replaySnapshot = shown;
    Redraw();
}

void CL2RankBlock::DrawPanorama(CDC* pDC)
{
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideChartBars();
        pHost->HideTip(1);
        pHost->HideTip(2);
    }
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) {
        pMem->FillSolidRect(&m_rect, RGB(0, 0, 0));
        DrawContent(pMem);
    });
}

void CL2RankBlock::DrawSpots(CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    for (int k = 0; k < 2; ++k) {
        if (m_rcPanoramaSpots[k].IsRectEmpty()) continue;
        DrawCell(pDC, "全景", m_rcPanoramaSpots[k].left, m_rcPanoramaSpots[k].top, m_rcPanoramaSpots[k].right,
                 m_rcPanoramaSpots[k].bottom, k == m_nHotSpot ? kValueText : kRankText, DT_CENTER);
    }
}

int CL2RankBlock::PanoramaSpotAt(CPoint pt) const
{
    if (m_nCurTab != L2_TAB_QUEUE || m_bPanorama || m_bHide) return -1;
    for (int k = 0; k < 2; ++k)
        if (m_rcPanoramaSpots[k].PtInRect(pt)) return k;
    return -1;
}

void CL2RankBlock::EnterPanorama()
{
    m_bPanorama = TRUE;
    SetRankPanorama(TRUE);
    m_nHotSpot = -1;
    CRect rc(0, 0, 0, 0);
    CBlockHost* pHost = GetBlockHost();
    if (CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr) pView->GetClientRect(&rc);
    if (rc.IsRectEmpty()) rc = m_rect;
    SetRect(rc.left, rc.top, rc.right, rc.bottom);
    Redraw();
}

void CL2RankBlock::LeavePanorama()
{
    m_bPanorama = FALSE;
    SetRankPanorama(FALSE);
    m_bHide = FALSE;
}
