// The radar window: the category buttons on the left, the list of the stocks
// the quote server picked in one category (request 11101) top right, and the
// chart of the selected stock below it.
#pragma once

#include <map>

#include <memory>
#include <vector>

#include "level2/tick/RadarData.h"
#include "platform/ControlsList.h"
#include "platform/StoreWatcher.h"
#include "platform/Wnd.h"

class CBlockBase;
class CRadarWnd;
class RadarPicView;

constexpr UINT RADAR_LIST_ID = 1048;
constexpr int RADAR_LEFT_WIDTH = 140;
constexpr int RADAR_LIST_HEIGHT = 200;

class CRadarView : public CWnd
{
public:
    CRadarView();
    ~CRadarView() override;

    BOOL CreateView(CWnd* pParent, const CRect& rc);
    void SetCategory(short nCategory);
    virtual void RequestData();
    virtual void CancelData();
    virtual void ProcessData(BOOL bUnused = FALSE);
    void ApplyListStyle();
    // Sorts by a column as a click on its header does.
    void SortByColumn(int nColumn);
    // The item whose data is the full code, -1 when none.
    int FindItem(int nFullCode) const;

    CListCtrl m_list;
    short m_nCategory = RADAR_TODAY_SCAN;
    short m_nSortDirection = 1;
    short m_nSortColumn = -1;
    int m_dwDataID = 0;
    short m_nSelected = 0;
    int m_nSelectedCode = -1;
    // The category's summary line of the last page (not shown by the view).
    CString m_strSummary;
    RadarPicView* m_pChartPane = nullptr;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void RestoreSelection();
};

// The category pane: the heading "金股扫描" over the two choices "今日扫描"
// (101) and "历史追踪" (2) and a help text; a click on a choice switches the
// radar list to its category.
class CRadarNewView : public CWnd
{
public:
    CRadarWnd* m_pFrame = nullptr;
    // The two choices' rows, set at every paint.
    CRect m_rcToday;
    CRect m_rcHistory;
    // The help text, one line a row.
    static const char* const s_helpLines[17];
    // The help text's margins in the pane: its lines keep clear of the
    // panes beside it.
    static constexpr int HELP_LEFT = 5;
    static constexpr int HELP_RIGHT_GAP = 4;

protected:
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    // The help face at a height (in pixels, as the view's face is made).
    CFont* HelpFont(int nHeight);
    std::map<int, CFont> m_helpFonts;
};

// The chart pane: the intraday chart and the K-line chart of the stock
// selected in the radar list, side by side; a click on a chart opens the
// single-stock page on that chart. The pane alone draws them: to the main
// view they are off screen.
class RadarPicView : public CWnd
{
public:
    RadarPicView();
    ~RadarPicView() override;
    virtual void CreateCharts();
    virtual void RequestData();
    virtual void CancelData();
    virtual void ProcessData(BOOL bDraw);
    virtual void SetStock(long nFullCode);
    // Chart 0 the intraday chart, 1 the K-line chart; NULL before
    // CreateCharts or when no chart could be made.
    CBlockBase* GetChart(int n) const;

    CRect m_rcClient;
    CRect m_rcLeft;
    CRect m_rcRight;

protected:
    void OnPaint(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    void OpenPage(int nChart);
    std::vector<std::unique_ptr<CBlockBase>> m_charts;
    long m_nStock = -1;
    // The charts follow every change of what they show (panes, drawn lines,
    // formulas, the ex-rights, colours) off the screen; the pane paints them
    // again.
    CStoreWatcher m_storeWatch{STORED_ANY, [this](const StoreChange&) {
                                   if (IsWindow()) Invalidate(FALSE);
                               }};
};

class CRadarWnd : public CWnd
{
public:
    CRadarWnd();
    ~CRadarWnd() override;

    void RefreshPanes();
    void RequestData();
    void ProcessData();
    void CancelData();

    CRadarNewView m_buttons;
    CRadarView* m_pListView = nullptr;
    RadarPicView* m_pChartView = nullptr;
    int m_bFocusPending = 1;

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    std::unique_ptr<CRadarView> m_listView;
    std::unique_ptr<RadarPicView> m_chartView;
};
