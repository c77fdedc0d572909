// The order-book statistics pane of the Level-2 panel ("盘口统计"): how the
// day's trades and orders spread over their sizes. CPKTJBigBlock keeps the
// standing requests 30017 (trades) and 30018 (orders) and owns both decoded
// records; its children draw them: CPKTJChartBlock six size-distribution
// charts (CPKTJDistChart) on the left, CPKTJTableBlock the totals and the
// fifteen size classes on the right.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "level2/L2Records.h"
#include "platform/GdiObjects.h"

// One size-distribution chart: 37 sticks scaled to the largest count seen.
class CPKTJDistChart : public CBlockBase
{
public:
    CPKTJDistChart();
    ~CPKTJDistChart() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;

    // Points the chart at 37 counts of a statistics record.
    void SetValues(const int* pCounts);

public:
    CString m_strTitle;
    CFont m_font;
    CSize m_sizeLabel;
    CRect m_rcTitle;
    std::array<const int*, PKTJ_BUCKETS> m_values{};
    int m_nValues = 0;
    std::array<float, PKTJ_BUCKETS> m_heights{};
    std::array<short, PKTJ_BUCKETS> m_xOffsets{};
    int m_nMax = 0;
};

class CPKTJChartBlock : public CBlockBase
{
public:
    enum { A, B, C, D, E, F, CHARTS };
    CPKTJChartBlock(PKTJStatRecord* pTradeStats, PKTJStatRecord* pOrderStats);
    ~CPKTJChartBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;

public:
    PKTJStatRecord* m_pTradeStats;
    PKTJStatRecord* m_pOrderStats;
    std::array<std::unique_ptr<CPKTJDistChart>, CHARTS> m_pDistChart;
    std::array<CRect, CHARTS> m_rcDist;
};

class CPKTJTableBlock : public CBlockBase
{
public:
    CPKTJTableBlock(PKTJStatRecord* pTradeStats, PKTJStatRecord* pOrderStats);
    ~CPKTJTableBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void AddData() override;
    void Data(BOOL bDraw) override;

public:
    PKTJStatRecord* m_pTradeStats;
    PKTJStatRecord* m_pOrderStats;
    int m_bTradeMode = 1;
    int m_bScrolling = 0;
    CFont m_font;
    CSize m_sizeText;
    short m_nRowHeight = 0;
    short m_nPageRows = 0;
    CSkinScrollBar m_scrollBar;
    CRect m_rcScroll;
    CRect m_rcRows;
    CRect m_rcTabTrade;
    CRect m_rcTabOrder;
    std::vector<const SizeClassRow*> m_rowList;
    std::vector<SizeClassRow> m_rows;
    short m_nRowCount = 0;
    int m_nTotal = 0;
    int m_nMaxClassLow = 0;
    int m_nMaxClassLots = 0;
    int m_nMaxSingle = 0;
    int m_nAvgLotsX100 = 0;

private:
    void Redraw(BOOL bErase);
    // The tabs, the summary rows and the column heading; also places the
    // area of the class rows.
    void DrawHeader(CDC* pDC, BOOL bPaint);
    void DrawClassRow(CDC* pDC, int nSlot, const SizeClassRow& row);
};

class CPKTJBigBlock : public CBlockBase
{
public:
    CPKTJBigBlock();
    ~CPKTJBigBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;

    // Decodes one reply body into the record and updates the children;
    // FALSE (record unchanged) for a body shorter than the statistics.
    BOOL TakeStats(PKTJStatRecord& record, const BYTE* pBody, int nLength, BOOL bDraw);

public:
    DWORD m_dwDataID;
    DWORD m_dwDataID2;
    std::unique_ptr<PKTJStatRecord> m_pTradeStats;
    std::unique_ptr<PKTJStatRecord> m_pOrderStats;
    std::unique_ptr<CPKTJChartBlock> m_pChartBlock;
    std::unique_ptr<CPKTJTableBlock> m_pTableBlock;
    CRect m_rcChart;
    CRect m_rcTable;
};
