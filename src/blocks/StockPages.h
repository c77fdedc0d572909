// The single-stock chart page a quote list opens, as lower code knows it. In
// its chart-only form it shows its stock's chart filling the screen block: the
// intraday chart, or the K-line chart after "05", Enter or F5 (the charts come
// from the chart factory the application installs); the application installs
// the full single-stock page of the pages library in its place. It also
// carries the sector context the list hands over. The market-index and the
// composite pages live in the pages library; blocks of this library open them
// through the chart factory.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "data/SectorWatcher.h"
#include "data/StockBasics.h"
#include "data/StockGroup.h"

// A page that shows one chart of its stock over its whole rectangle and
// offers it every input first.
class CChartPage : public CBlockBase
{
public:
    CChartPage() = default;
    ~CChartPage() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void RButtonDown(CPoint pt) override;
    void RButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void OnTimer() override;
    void SetStockId(long nFullCode) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    CString GetHintText() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    void Char(UINT nChar) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    void EndReplay() override;
    void ShowControlBars() override;

    // Switches between the intraday and the K-line chart.
    void ShowKLine(BOOL bKLine);
    BOOL IsKLine() const { return m_bKLine; }
    CBlockBase* GetChart() const { return m_pChart.get(); }

    // The page's own request of its stock's figures (11261), under a serial
    // of its own so that two pages alive at once each get their reply.
    WORD m_wBasicsType = 0;
    DWORD m_dwBasicsID = 0;

protected:
    // Makes the chart of the current kind for the page's stock.
    void MakeChart();

    std::unique_ptr<CBlockBase> m_pChart;
    BOOL m_bKLine = FALSE;
    BOOL m_bInitDone = FALSE;
};

// The single-stock page as lower code opens it: the sector context and the
// chart mode a creator sets before the view shows it. This chart-only form
// serves where the application has installed no full page.
class CStockPage : public CChartPage, public CSectorWatcher
{
public:
    CStockPage();
    void SetStockId(long nFullCode) override;
    // Page Up and Page Down walk the sector as its file holds it now, under
    // its present name.
    void OnSectorChanged(const SectorChange& change) override;
    // The sector of the stock's market, when it names one.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;

    // The sector walked while a Shenzhen stock (full code above 999999) is
    // shown, and the one for Shanghai stocks.
    CStockGroup m_groupSZ;
    CStockGroup m_groupSH;
    // 0 the intraday chart, 1 the K-line chart, 2 the flow-statistics block.
    short m_nChartMode = 0;
    // 1 for the pages of 五彩K线 and Tavrin三绝.
    int m_bSpecial = 0;
    // The tab under the quote panel (0-7) and the Level-2 side panel (0-4).
    short m_nTab = 0;
    short m_nSidePanel = 0;
};

// Makes the single-stock page a creator shows: the application installs the
// full page; without a maker the chart-only form above.
CStockPage* NewStockPage();
void SetStockPageMaker(CStockPage* (*pMaker)());

// Copies a quote list's sector context (type mask, class, name, sort field
// and direction) into a page's sector.
void CopySectorContext(CStockGroup& dst, const CStockGroup& src);
// Gives a page the sector its stock (already set) walks: the list pFrom (the
// block the stock was chosen on, NULL for none) holds it in, else the system
// sector of the stock's kind.
void SetPageSector(CStockPage& page, const CBlockBase* pFrom);
