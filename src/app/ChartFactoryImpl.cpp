/*
 * Registers itself as the block library's chart factory and builds the charts and pages that
 * library asks for; it keeps no pointer to what it returns. The constructor also gives the shared
 * news, F10 and data-bar objects callbacks that look up the web address or the view when they are
 * called. The destructor takes back the registration and the key callback.
 */
#include "app/ChartFactoryImpl.h"

#include <memory>

#include "app/ChildView.h"
#include "app/StockApp.h"
#include "blocks/QuoteCell.h"
#include "data/Goods.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "pages/CompositePage.h"
#include "pages/F10Index.h"
#include "pages/IndexTrendPage.h"

CAppChartFactory::CAppChartFactory()
{
    SetChartFactory(this);
    // The history news come from the web server of the URL list when it names
    // one ("webservice"); otherwise from the data server of the session.
    GetHistoryNews().m_baseUrl = [] { return theApp.GetWebUrl("webservice"); };
    GetF10Index().m_baseUrl = [] { return theApp.GetWebUrl("webservice"); };
    GetKLineDataBar().m_keyTarget = [](UINT nKey, BOOL) {
        // The view is looked up at the key press, not captured here, since it may be gone by then.
        if (m_pWnd) m_pWnd->KeyDown(nKey);
    };
    GetKLineDataBar().m_ptViewOrigin = CPoint(0, TOOLBAR_HEIGHT);
}

CAppChartFactory::~CAppChartFactory()
{
    // A factory installed later is left in place.
    if (GetChartFactory() == this) SetChartFactory(nullptr);
    GetKLineDataBar().m_keyTarget = nullptr;
}

CBlockBase* CAppChartFactory::CreateStockChart(int nFullCode, BOOL bKLine)
{
    if (bKLine) {
        auto* pChart = new CHisPic;
        pChart->SetStockId(nFullCode);
        return pChart;
    }
    // The page's main chart shows today's news on its time axis.
    auto* pChart = new CMinuteChartBlock(nFullCode);
    pChart->SetShowNewsIcons(TRUE);
    return pChart;
}

CBlockBase* CAppChartFactory::CreateRadarMinuteChart(int nFullCode)
{
    auto* pChart = new CMinuteChartBlock(nFullCode);
    pChart->m_nLayoutMode = 7;
    // Four cells are added in this order, and the chart takes ownership of them.
    for (short nField : {FIELD_NAME, FIELD_LAST, FIELD_CHANGE, FIELD_VOLUME}) {
        auto cell = std::make_unique<CQuoteCell>();
        cell->m_nFieldId = nField;
        pChart->m_quoteCells.push_back(std::move(cell));
    }
    return pChart;
}

void CAppChartFactory::OnStockPageStock(int nFullCode, BOOL bIndex)
{
    GetF10Index().Start(nFullCode, bIndex);
}

CBlockBase* CAppChartFactory::CreateIndexPage(int nKind, int nFullCode)
{
    auto* pPage = new CIndexTrendBlock;
    pPage->m_nPageKind = nKind;
    // A negative code leaves the page without a stock set here; 0 is still passed on.
    if (nFullCode >= 0) pPage->SetStockId(nFullCode);
    return pPage;
}

CBlockBase* CAppChartFactory::CreateCompositePage(int nFullCode)
{
    auto* pPage = new CStockPageBlock;
    pPage->SetStockId(nFullCode);
    return pPage;
}
