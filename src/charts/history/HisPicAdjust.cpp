// The chart's ex-rights adjustment of the bars it draws, and the bar of the
// history's either end it asks for when the adjustment needs that bar's day:
// an adjusted price depends on the bar, the mode and the events, never on
// which bars happen to be held.
#include <algorithm>
#include <climits>

#include "charts/history/HisPic.h"
#include "data/DataTables.h"
#include "net/SockData.h"

void CHisPic::AdjustDrawnBars()
{
    int r = m_nDataFirst, e = m_nDataEnd;
    if (!m_bAdjustAll) {
        r = std::max(m_nFirstVisible, m_nDataFirst);
        e = std::max(m_nEndVisible, m_nDataEnd);
    }
    e = std::min<int>(e, m_nBarCapacity);
    const int nKeyDate = GetMinuteKeyDate();
    // Drawn bars that end before the newest bar take the events after them
    // in 前复权 as they would with every bar between held: up to the newest
    // bar's day, none after it. Until that bar has come (it is asked for),
    // up to today's.
    int nLaterTo = 0;
    if (m_nDataEnd < m_nBarCount) {
        const int nTradeDate = GetDataTables().m_nTradeDate;
        nLaterTo = m_heldBars.Holds(m_nBarCount - 1) && m_nBarCount <= m_nBarCapacity
                       ? BarDayDate(m_nPeriod, m_pBars[m_nBarCount - 1].m_nDate, nKeyDate)
                       : (nTradeDate > 0 ? nTradeDate : INT_MAX);
    }
    // 后复权 over every bar held keeps the history's first bar as it is, not
    // the first one held: a run that starts later takes the events after
    // that bar's day before it. Until that bar has come (it is asked for),
    // every event before the run. (Adjusted from the first bar shown, that
    // bar keeps its prices.)
    int nEarlierFrom = -1;
    if (m_nAdjustMode == 2 && m_bAdjustAll && r > 0)
        nEarlierFrom = m_heldBars.Holds(0) ? BarDayDate(m_nPeriod, m_pBars[0].m_nDate, nKeyDate) : 0;
    AdjustBars(m_pBars.get(), m_pAdjBars.get(), r, e, m_nAdjustMode, m_exRights, m_nStockId % 1000000, m_nPeriod,
               nLaterTo, nEarlierFrom);
    RequestEdgeBar();
}

int CHisPic::MissingEdgeBar() const
{
    if (!m_pBars || m_nAdjustMode == 0 || m_nBarCount <= 0 || m_nBarCount > m_nBarCapacity ||
        m_nDataFirst >= m_nDataEnd || m_heldBars.IsEmpty())
        return -1;
    const auto& runs = m_heldBars.Runs();
    const int nKeyDate = GetMinuteKeyDate();
    const int nCode = m_nStockId % 1000000;
    auto anyEvent = [&](auto pred) {
        for (int n = 0; n < m_exRights.GetSize(); ++n) {
            const ExRightRecord* p = m_exRights.ElementAt(n);
            if (p && p->m_nCode == nCode && pred(p->m_nDate)) return true;
        }
        return false;
    };
    // 后复权 over every bar: an event up to the first held bar's day lies
    // before the history's first bar (no effect) or after it.
    if (m_nAdjustMode == 2 && m_bAdjustAll && m_nDataFirst > 0 && !m_heldBars.Holds(0)) {
        const int nDay = BarDayDate(m_nPeriod, m_pBars[runs.front().first].m_nDate, nKeyDate);
        if (anyEvent([nDay](int nDate) { return nDate <= nDay; })) return 0;
    }
    // 前复权 of bars before the newest: an event after the newest held
    // bar's day lies before the newest bar's day (it applies) or after it.
    if (m_nAdjustMode == 1 && m_nDataEnd < m_nBarCount && !m_heldBars.Holds(m_nBarCount - 1)) {
        const int nLast = std::min<int>(runs.back().second, m_nBarCapacity) - 1;
        const int nDay = BarDayDate(m_nPeriod, m_pBars[nLast].m_nDate, nKeyDate);
        if (anyEvent([nDay](int nDate) { return nDate > nDay; })) return m_nBarCount - 1;
    }
    return -1;
}

void CHisPic::RequestEdgeBar()
{
    // Once for a bar of a history of so many bars: an answer without it
    // (the server's history shorter than the chart's) is not asked again.
    const int nBar = MissingEdgeBar();
    if (nBar < 0 || (nBar == m_nEdgeAsked && m_nBarCount == m_nEdgeAskedTotal)) return;
    // A chart off the screen (its page kept for Back) has withdrawn its
    // requests: it asks once it is back (AddData).
    if (!IsBlockShown(this)) return;
    CSockData* pData = GetOrAddRequest(m_dwEdgeDataID, MSG_STOCK_BARS);
    if (!pData) return;
    m_nEdgeAsked = nBar;
    m_nEdgeAskedTotal = m_nBarCount;
    SendBarRequest(pData, MSG_STOCK_BARS, m_nStockId, m_nBarCount - 1 - nBar, 1);
}
