// The composite stock page "个股综合分析" (screen 5): an index quote strip,
// a stock's intraday chart, the K-line chart page, a news list and the
// self-selected stock list at once, with mouse, keys and data routed to
// them.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"

class CMinuteChartBlock;
class CNewsTabBlock;
class CStockListBlock;
class CHisPicChart;
class CIndexQuoteBlock;

class CStockPageBlock : public CBlockBase
{
public:
    CStockPageBlock();
    ~CStockPageBlock() override;

    void Init() override;
    // The view takes the page back from its back history: it keeps its
    // panes as the user left them (the list's tab, page and row), each
    // following what changed meanwhile itself.
    void ReturnFromHistory();
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // The view's tick goes on to the K-line chart, the news tabs and the list.
    void OnTimer() override;
    void SetStockId(long nFullCode) override;
    int OnContextCommand(UINT nID) override;
    // The page's own list: a page opened from here walks it.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;

    void DrawFocusFrames(CDC* pDC);
    enum EFocus { FOCUS_NONE = -1, FOCUS_CHART, FOCUS_KLINE, FOCUS_LIST, FOCUS_NEWS };
    EFocus GetFocus() const;
    const CRect& FocusRect(EFocus f) const;

    std::unique_ptr<CMinuteChartBlock> m_pChart;
    std::unique_ptr<CNewsTabBlock> m_pNews;
    std::unique_ptr<CStockListBlock> m_pList;
    std::unique_ptr<CHisPicChart> m_pKLine;
    std::unique_ptr<CIndexQuoteBlock> m_pIndexQuote;
    CRect m_rcChart, m_rcNews, m_rcList, m_rcKLine, m_rcStrip;
    int m_nModeCode = 0;
    short m_nCaptionUnit = 0;
    BOOL m_bChartFocus = FALSE;
    BOOL m_bListFocus = FALSE;
    BOOL m_bKLineFocus = FALSE;
    BOOL m_bNewsFocus = FALSE;

    // Shared by every composite page: the list's first stock at the last
    // data arrival, and the popup flag that stops mouse moves while the
    // news viewer is open.
    static int s_nLastFirstStock;
    static BOOL s_bPopupShown;

private:
    void SetFocusArea(EFocus f);
    void Rebuild();
    BOOL IsModeSuspended() const { return m_nModeCode == 8 || m_nModeCode == 18 || m_nModeCode == 22; }
};
