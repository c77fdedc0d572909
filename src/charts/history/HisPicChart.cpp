/*
 * Builds a K-line chart from one default SMX pane or from the stored pane settings, and gives its
 * first pane the whole chart area. Init goes through LoadSettings, which replaces the pane stack
 * and recalculates it. SetRect lays out the areas before the panes, and Draw paints the panes,
 * then the date axis.
 */
#include "charts/history/HisPicChart.h"

#include <algorithm>

#include "charts/history/ChartCommon.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/TechPic.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"

CHisPicChart::CHisPicChart() { m_nChartNum = 1; }

CHisPicChart::CHisPicChart(int nFullCode)
{
    m_nChartNum = 1;
    SetStockId(nFullCode);
}

CHisPicChart::~CHisPicChart() = default;

void CHisPicChart::Init() { LoadSettings(m_bDefaultCharts); }

void CHisPicChart::LoadSettings(BOOL bDefault)
{
    ClearCharts();
    if (bDefault) {
        m_nChartNum = 1;
        MakeSubChart(1, "SMX", 500, TRUE);
    } else {
        // A count of 0 becomes 1 and 9 becomes 6. Panes count from 1 here, so pane 1 is
        // m_charts[0] below.
        m_nChartNum = std::clamp(m_nChartNum, 1, 6);
        for (int i = 1; i <= m_nChartNum; ++i) {
            const KLinePaneSetting pane = CKLineSettings::ReadPane(i);
            MakeSubChart(i, pane.strIndicator, pane.nWeight, i == 1);
        }
    }
    // The page's price pane always shows bars.
    if (!m_charts.empty() && m_charts[0]->m_pIndicator) m_charts[0]->m_pIndicator->m_bOverlay = KIND_KLINE;
    // Panes rebuilt while bars are held need their values now; without bars there is nothing to
    // calculate.
    if (m_nBarCount > 0) CalcAll(m_nDataFirst, m_nDataEnd);
}

void CHisPicChart::SetRect(int left, int top, int right, int bottom)
{
    LayoutAreas(left, top, right, bottom);
    LayoutSubCharts();
}

void CHisPicChart::LayoutSubCharts()
{
    if (!m_charts.empty()) m_charts[0]->SetRect(m_rcCharts.left, m_rcCharts.top, m_rcCharts.right, m_rcCharts.bottom);
    m_dragLines.clear();
}

void CHisPicChart::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, FALSE);  // names the chart to the record of drawn texts
    // Fills the whole block, so it must precede the panes and axis or it would wipe them out.
    if (bErase) pDC->FillSolidRect(&m_rect, ChartColor(0));
    for (CTechPic* p : m_charts) p->Draw(pDC, bErase);
    DrawDateAxis(pDC, bErase);
}
