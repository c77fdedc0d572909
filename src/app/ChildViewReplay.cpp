// The intraday replay: the view owns the replay clock and timer 10 and drives
// the current block through BeginReplay, ReplayTo and EndReplay; the frame's
// replay bar sends the five replay commands and sets the speed.
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockBase.h"
#include "blocks/ReplaySpeedBar.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"
#include "platform/CmdUI.h"

void CChildView::SetReplayStep()
{
    m_nReplayStep = m_nReplaySpeed >= 2 && m_nReplaySpeed <= 10 ? 30 * m_nReplaySpeed : 10;
}

void CChildView::StepReplayClock(int nDelta)
{
    int t = m_nReplayTime / 10000 * 3600 + m_nReplayTime / 100 % 100 * 60 + m_nReplayTime % 100 + nDelta;
    if (t < 0) t = 0;
    int nTime = t / 3600 * 10000 + (t % 3600) / 60 * 100 + t % 60;
    if (nTime < REPLAY_OPEN)
        nTime = REPLAY_OPEN;
    else if (nTime >= REPLAY_MIDDAY_BREAK && nTime < REPLAY_AFTERNOON)
        nTime = nDelta > 0 ? REPLAY_AFTERNOON : REPLAY_MIDDAY_BREAK;
    else if (nTime > REPLAY_CLOSE)
        nTime = REPLAY_CLOSE;
    m_nReplayTime = nTime;
}

void CChildView::StartReplay()
{
    // Play after a pause goes on with the panes as they are: begun again,
    // each would start from what it showed (the intraday chart took the
    // moment's minutes for the server's day and asked for the day anew).
    const BOOL bBegun = m_bReplay && m_pBlock;
    m_bReplayAwaitsRecords = FALSE;
    SetTimer(TIMER_REPLAY, 1000);
    m_bReplayTimer = TRUE;
    m_bReplay = TRUE;
    if (!m_pBlock) return;
    if (!bBegun) m_pBlock->BeginReplay();
    // The panes show the clock's moment at once, not only from the timer's
    // first step: a replay paused before it showed empty panes on a scale
    // around 1.00.
    ReplayToClock();
}

void CChildView::StopReplay(BOOL bEnd)
{
    if (m_bReplayTimer) {
        KillTimer(TIMER_REPLAY);
        m_bReplayTimer = FALSE;
    }
    if (bEnd) m_bReplayAwaitsRecords = FALSE;
    if (bEnd && m_bReplay) {
        m_bReplay = FALSE;
        if (m_pBlock) m_pBlock->EndReplay();
    }
}

namespace {

// What the replayed stock's records reach: the newest one's time, and whether
// one was taken at or before the clock; nNewest 0 without records.
struct ReplayedDay
{
    int nNewest = 0;
    BOOL bAtClock = FALSE;
};

ReplayedDay ReplayedDayOf(const CBlockBase* pBlock, int nClock)
{
    ReplayedDay day;
    CGoods* pStock = pBlock ? theApp.FindStock(pBlock->m_nStockId) : nullptr;
    if (!pStock) return day;
    CHisDataSet* pSet = pStock->GetDataSet(DATASET_INTRADAY, 0, FALSE);
    if (const auto* pMinutes = dynamic_cast<const CMinuteDataSet*>(pSet)) {
        const int nNewest = pMinutes->FindRecordAt(235959);
        if (nNewest >= 0) day.nNewest = pMinutes->GetRecords()[nNewest].m_nTime;
        day.bAtClock = pMinutes->FindRecordAt(nClock) >= 0;
    }
    if (pSet) pStock->ReleaseDataSet(pSet);
    return day;
}

}  // namespace

void CChildView::ReplayToClock()
{
    if (!m_bReplay || !m_pBlock) return;
    // Every pane takes the records pushed by now; until the next step the
    // replay shows this moment, whatever the server pushes meanwhile.
    CMinuteDataSet::NextReplayStep();
    // The clock goes no further than the day so far (">|", ">>" or the
    // timer during the session): past the newest record it would name a
    // time none of the panes shows. The open stays the earliest it shows.
    const ReplayedDay day = ReplayedDayOf(m_pBlock, m_nReplayTime);
    if (day.nNewest >= REPLAY_OPEN && m_nReplayTime > day.nNewest) m_nReplayTime = day.nNewest;
    m_pBlock->ReplayTo(m_nReplayTime);
    // Nothing of the day yet (the records come with the subscription): the
    // moment is shown once they reach it, paused too.
    if (!day.bAtClock) m_bReplayAwaitsRecords = TRUE;
}

void CChildView::ShowAwaitedReplayRecords()
{
    if (!m_bReplay || m_bReplayTimer || !m_pBlock) {
        m_bReplayAwaitsRecords = FALSE;
        return;
    }
    if (!theApp.FindStock(m_pBlock->m_nStockId)) {
        m_bReplayAwaitsRecords = FALSE;
        return;
    }
    if (!ReplayedDayOf(m_pBlock, m_nReplayTime).bAtClock) return;
    m_bReplayAwaitsRecords = FALSE;
    ReplayToClock();
}

BOOL CChildView::SwitchReplayedChart(int nFullCode, int nMode)
{
    const BOOL bBar = g_pMainFrame && g_pMainFrame->m_wndReplayBar.IsWindow() &&
                      g_pMainFrame->m_wndReplayBar.IsWindowVisible();
    if (!m_pBlock || m_pBlock->m_nStockId != nFullCode || !(m_bReplay || bBar)) return FALSE;
    if (auto* pPage = dynamic_cast<CPicBlock*>(m_pBlock)) {
        if (pPage->m_nChartMode != 0 && pPage->m_nChartMode != 1) return FALSE;
        if (pPage->m_nChartMode != nMode) pPage->ToggleChartMode();
        return TRUE;
    }
    if (auto* pIndex = dynamic_cast<CIndexTrendBlock*>(m_pBlock); pIndex && !pIndex->IsGrid()) {
        if (pIndex->IsKLinePage() != (nMode == 1)) pIndex->OnKeyCode("05");
        return TRUE;
    }
    return FALSE;
}

void CChildView::EndReplay()
{
    StopReplay(TRUE);
    if (g_pMainFrame && g_pMainFrame->m_wndReplayBar.IsWindow() && g_pMainFrame->m_wndReplayBar.IsWindowVisible())
        g_pMainFrame->m_wndReplayBar.ShowWindow(SW_HIDE);
}

BOOL CChildView::OnReplayCommand(UINT nID)
{
    switch (nID) {
    case IDC_REPLAY_PLAY:
        if (m_bReplayTimer)
            StopReplay(FALSE);
        else
            StartReplay();
        return TRUE;
    case IDC_REPLAY_START:
        m_nReplayTime = REPLAY_OPEN;
        ReplayToClock();
        return TRUE;
    case IDC_REPLAY_BACK:
        StepReplayClock(-600);
        ReplayToClock();
        return TRUE;
    case IDC_REPLAY_FORWARD:
        StepReplayClock(600);
        ReplayToClock();
        return TRUE;
    case IDC_REPLAY_END:
        m_nReplayTime = REPLAY_CLOSE;
        ReplayToClock();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CChildView::OnUpdateReplayCommand(CCmdUI* pCmdUI)
{
    switch (pCmdUI->m_nID) {
    case IDC_REPLAY_PLAY:
        pCmdUI->SetText(m_bReplayTimer ? "||" : ">");
        pCmdUI->Enable(TRUE);
        return TRUE;
    case IDC_REPLAY_CLOCK: {
        CString strText;
        strText.Format("%d:%02d:%02d", m_nReplayTime / 10000, m_nReplayTime / 100 % 100, m_nReplayTime % 100);
        pCmdUI->SetText(strText);
        return TRUE;
    }
    case IDC_REPLAY_START:
    case IDC_REPLAY_BACK:
    case IDC_REPLAY_FORWARD:
    case IDC_REPLAY_END:
        pCmdUI->Enable(m_bReplay);
        return TRUE;
    default:
        return FALSE;
    }
}
