// The inner/outer volume pane of one stock: the heading with the outer
// ("外盘") and inner ("内盘") volume, and below it at most 20 latest trades,
// newest at the bottom (requests 11009 and 11005, a day cache, and the
// replay rebuilt from the replayed snapshots).
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/QuoteCell.h"
#include "level2/tick/InOutTrades.h"

class CInOutVolBlock : public CBlockBase
{
public:
    CInOutVolBlock();
    ~CInOutVolBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;

    void DrawRows(CDC* pDC);
    // One replay step over snapshots (time, last price, cumulative volume,
    // direction, and the day's inner and outer volume so far) in time order:
    // the rows and heading of the moment nTime; TRUE when they changed.
    struct Snapshot
    {
        int nTime;
        float fPrice;
        float fCumulative;
        int nDirection;
        float fDayInner = 0;
        float fDayOuter = 0;
    };
    // The tab at the replay clock nTime, showing the moment nMoment (the
    // newest snapshot's time by then, ReplayedMomentAt). pTrades (when given):
    // the rows are those trades, not the volume between two snapshots.
    BOOL ReplaySnapshots(const Snapshot* pSnaps, int nCount, long nTime, long nMoment,
                         const std::vector<InOutTradeRow>* pTrades = nullptr);

    int m_bHeading = 1;
    CQuoteCell m_innerCell;
    CQuoteCell m_outerCell;
    float m_fPrevClose = 1.0f;
    CInOutTrades m_trades;
    short m_nRowHeight = 17;
    short m_nVisibleRows = 1;
    int m_dwTradeID = 0;
    int m_dwVolumeID = 0;
    int m_bThreeDecimals = 0;
    int m_bRawVolume = 0;
    int m_bIndex = 0;
    int m_bFirstReply = 0;
};
