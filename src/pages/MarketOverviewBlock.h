// The market overview (screen 7): the two index minute charts, the news tabs,
// the ranking tables over one market with the market buttons below them, and
// the stock list of one user sector with the sector buttons below it. The
// block has no data of its own: it lays its children out, forwards drawing,
// data and input to them by rectangle, and rebuilds the ranking tables or the
// stock list when a market or a sector is picked.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "data/SectorWatcher.h"

class CButtonBarBlock;
class CMiniIndexTrendBlock;
class CNewsTabBlock;
class CRankTableBlock;
class CStockListBlock;

class CMarketOverviewBlock : public CBlockBase, public CSectorWatcher
{
public:
    CMarketOverviewBlock();
    ~CMarketOverviewBlock() override;

    void Init() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override { return 0; }
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void RButtonDown(CPoint pt) override {}
    void RButtonUp(CPoint pt) override {}
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // The view's tick goes on to the news tabs and the list while they show.
    void OnTimer() override;
    // The sector buttons name the user's sectors as their folder holds them
    // now (the list below follows its own sector).
    void OnSectorChanged(const SectorChange& change) override;
    virtual void Reserved33() {}

    // The system sector the ranking tables show for market button b: b + 1,
    // 14 (创业板) for the tenth.
    static short MarketSectorOf(int nButton);
    // Whether the children are drawn and fed: the tick list shows and no
    // pane of the Level-2 panel is enlarged.
    static BOOL IsLayoutOn();

    std::unique_ptr<CMiniIndexTrendBlock> m_pShChart;
    std::unique_ptr<CMiniIndexTrendBlock> m_pSzChart;
    std::unique_ptr<CNewsTabBlock> m_pNews;
    std::unique_ptr<CRankTableBlock> m_pRank;
    std::unique_ptr<CButtonBarBlock> m_pMarketBar;
    std::unique_ptr<CStockListBlock> m_pList;
    std::unique_ptr<CButtonBarBlock> m_pSectorBar;
    int m_nFirstStock = -1;
    CRect m_rcShChart, m_rcSzChart, m_rcNews, m_rcRank, m_rcMarketBar, m_rcList, m_rcSectorBar;

    // Set while the news viewer the overview opened is up: the overview's
    // data then refresh nothing. Cleared when the viewer closes.
    static BOOL s_bNewsViewer;
    // Set at every draw of the overview, cleared when its data are withdrawn.
    static BOOL s_bOverviewDrawn;
    // The list's first row for which the news block was last switched.
    static int s_nLastFollowedRow;

private:
    void DeleteChildren();
    void BuildList(const CString& strSector);
    void BuildRankTables(short nSector);
    void Place(CBlockBase* p, const CRect& rc, BOOL bShow);
    void DrawChild(CBlockBase* p);
    void OpenIndexPage(int nKind, long nIndex);
    void OpenNewsViewer();
};
