// The market-index page (大盘): one index, or a grid of six, with its
// intraday or K-line chart and the panels beside it (the index's quote
// table, the market statistics, the inner/outer volume, a date-and-time or a
// two-index panel). The page kind fixes the index, the children and their
// layout; keys, typed codes and menu commands the main chart leaves switch
// the page to another index or kind.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "data/StockGroup.h"

class CIndexTrendBlock : public CBlockBase
{
public:
    CIndexTrendBlock();
    ~CIndexTrendBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // The least height of a side table child (0 for other children).
    int MinHeightOf(size_t nChild) const;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // The view's tick goes on to the K-line chart.
    void OnTimer() override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    CString GetHintText() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    void EndReplay() override;
    void ShowControlBars() override;
    bool CanAddToGroup() override { return false; }

    // Deletes every child and empties the list.
    void ClearChildren();
    // The children and the button bar name the page as their holder.
    void AdoptChildren();
    // The frame's chart-button message (0xd95), on K-line pages only: 10
    // opens the chart's minute-period list, 11-15 show the daily, weekly,
    // monthly, quarterly or yearly bars.
    void OnChartButton(WORD nCode);

    // The chart that takes the page's input first; NULL on the grids.
    CBlockBase* GetMainChart() const;
    BOOL IsGrid() const { return IsGridKind(m_nPageKind); }
    BOOL IsKLinePage() const { return IsKLineKind(m_nPageKind); }
    // Whether the main view shows the market overview's compact variant.
    static BOOL IsMiniIndex();

    // -- the kind tables
    static BOOL IsGridKind(int nKind) { return nKind == 8 || nKind == 18 || nKind == 22; }
    static BOOL IsKLineKind(int nKind) { return nKind == -2 || nKind >= 50; }
    static BOOL IsSectorIndex(long nCode) { return nCode >= 991000 && nCode <= 993999; }
    // The index a kind shows (-1: the one the creator set).
    static long IndexOfKind(int nKind);
    // The kind F5 ("05") turns a kind into.
    static int F5Kind(int nKind);
    // The next or previous kind of the K-line cycle; the kind itself when it
    // is not in the cycle.
    static int StepKLineCycle(int nKind, BOOL bNext);
    // Home (bNext FALSE) and End on the kinds below 50.
    static int StepIntradayCycle(int nKind, BOOL bNext);
    // The six indexes of a grid kind (-1 for an empty cell).
    static const long* GridIndexes(int nKind);

    // Withdraws the children's requests, rebuilds them for the kind (and the
    // index, when nIndex is above 0) and lays them out again; draws at once
    // when asked.
    void SwitchTo(int nKind, long nIndex, BOOL bDrawNow);

    CStockGroup m_indexGroup;
    std::vector<std::unique_ptr<CBlockBase>> m_children;
    CRect m_rcBarArea;
    // The kind-7 chart-button bar of a kind -2 page.
    std::unique_ptr<CBlockBase> m_pButtonBar;
    BOOL m_bMaximized = FALSE;
    // While the replay bar shows, the strip the K-line chart leaves it at its
    // right (empty otherwise), as the intraday chart leaves one itself.
    CRect m_rcReplayStrip;
    // While the drawing-tool bar shows, the strip the main chart leaves it at
    // its right (empty otherwise).
    CRect m_rcToolStrip;
    // The serial of the page's own 11121: each page has one, so two pages
    // alive at once (the market overview embeds two) get their own replies.
    DWORD m_dwBasicsID = 0;

private:
    // Places the children in the page's rectangle.
    void LayOut(int left, int top, int right, int bottom);
    // The shown drawing-tool bar into the main chart's strip.
    void PlaceDrawToolBar();
    // A switch during a replay: the new intraday chart joins it at its
    // moment and leaves the bar its strip; the bar moves beside the chart.
    void KeepReplay();
    void CreateChildren();
    void DrawHeading(CDC* pDC);
    void DrawNow();
};
