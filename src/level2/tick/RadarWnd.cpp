/*
 * Runs the radar window: a category pane, a stock list and a pair of charts that drive one
 * another. A click on a category makes the list rebuild its columns and send a request;
 * CRadarWnd::ProcessData later lets the list and the charts take their replies. Selecting a row
 * passes its code to the chart pane, which withdraws its requests, changes stock and asks again.
 * The frame owns the list and chart panes and publishes raw pointers to them once both exist, so
 * its other methods test those pointers first. Escape in a pane goes to the block host.
 */
#include "level2/tick/RadarWnd.h"

#include <algorithm>

#include "blocks/BlockBase.h"
#include "blocks/BlockHost.h"
#include "blocks/ChartFactory.h"
#include "blocks/QuoteCell.h"
#include "charts/draw/DrawToolBlock.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "level2/tick/RadarList.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

// -- CRadarView

CRadarView::CRadarView() : m_dwDataID(GetDataTables().NextRequestSerial()) {}

CRadarView::~CRadarView() { CancelData(); }

BOOL CRadarView::CreateView(CWnd* pParent, const CRect& rc)
{
    if (!Create(nullptr, WS_CHILD | WS_VISIBLE, rc, pParent)) return FALSE;
    CRect rcList(0, 0, rc.Width(), rc.Height());
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, rcList,
                       this, RADAR_LIST_ID))
        return FALSE;
    ApplyListStyle();
    return TRUE;
}

void CRadarView::ApplyListStyle()
{
    if (!m_list.GetSafeHwnd()) return;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CBlockHost* pHost = GetBlockHost();
    // The list's font is two pixels lower than the host's character height, or 12 when there is no
    // host.
    m_list.SetFontFace("新宋体", pHost ? pHost->GetCharSize(FALSE).cy - 2 : 12);
    // The yellow rows stand on the colour scheme's background.
    m_list.SetBkColor(g_colorTable[COLORIDX_BACKGROUND]);
    m_list.SetTextColor(0x00FFFF);
    // ApplyRadarPage gives rows a colour of their own, so the rows already present are recoloured
    // one by one besides the list's default.
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemColor(i, 0x00FFFF);
}

// The category is stored first because ProcessData decodes against it. The columns are rebuilt
// before the request goes out, so the rows of the reply find their columns in place.
void CRadarView::SetCategory(short nCategory)
{
    m_nCategory = nCategory;
    m_list.DeleteAllItems();
    while (m_list.GetColumnCount() > 0) m_list.DeleteColumn(0);
    CDC* pDC = m_list.GetSafeHwnd() ? m_list.GetDC() : nullptr;
    // Template widths count characters, so they are multiplied by the width of an "X" in the
    // list's DC. The width is at least 1, and 8 stands in when the list has no window: a column of
    // 6 is then 48 pixels wide.
    const int w = pDC ? std::max<int>(pDC->GetTextExtent("X").cx, 1) : 8;
    if (pDC) m_list.ReleaseDC(pDC);
    int nCol = 0;
    for (const RadarColumn& c : GetRadarColumns(nCategory)) m_list.InsertColumn(nCol++, c.caption, LVCFMT_CENTER, c.nWidthX * w);
    RequestData();
    Invalidate();
}

void CRadarView::RequestData() { SendRadarRequest(static_cast<DWORD>(m_dwDataID), m_nCategory); }

void CRadarView::CancelData() { CancelRadarRequest(static_cast<DWORD>(m_dwDataID)); }

int CRadarView::FindItem(int nFullCode) const { return FindRadarItem(m_list, nFullCode); }

void CRadarView::ProcessData(BOOL)
{
    CSockData* pData = TakeReply(static_cast<DWORD>(m_dwDataID));
    if (!pData) return;
    RadarReplyHeader h;
    std::vector<RadarRow> rows;
    // A late reply of another category is dropped whole.
    if (!DecodeRadarReply(pData->m_pReply, pData->m_nReplyLen, m_nCategory, h, rows)) return;
    ApplyRadarPage(m_list, m_nCategory, h, rows, FALSE, 0x00FFFF);
    FitRadarColumns(m_list);
    m_strSummary = RadarSummaryLine(h, GetDataTables().GetTradeDateInt());
    RestoreSelection();
}

// The selected code outranks the row number, because sorting and new pages move rows. If the code
// was in row 2 and now stands in row 7, m_nSelected becomes 7. If the code has left the list, the
// old row number is used as long as the list still reaches that far. At the start the code is -1
// and the row 0, so the first page selects its top row.
void CRadarView::RestoreSelection()
{
    if (m_nSelectedCode != -1) {
        const int i = FindItem(m_nSelectedCode);
        if (i >= 0) m_nSelected = static_cast<short>(i);
    }
    if (m_nSelected != -1 && m_nSelected < m_list.GetItemCount())
        m_list.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CRadarView::SortByColumn(int nColumn)
{
    // A second click on the same column flips the direction: 4 - 1 = 3 and 4 - 3 = 1. A click on
    // another column keeps the direction in force.
    if (nColumn == m_nSortColumn) m_nSortDirection = static_cast<short>(4 - m_nSortDirection);
    else m_nSortColumn = static_cast<short>(nColumn);
    SortRadarList(m_list, m_nCategory, m_nSortColumn, m_nSortDirection);
    RestoreSelection();
}

void CRadarView::OnSize(UINT, int cx, int cy)
{
    if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx, cy);
}

BOOL CRadarView::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID != RADAR_LIST_ID || !pHdr) return CWnd::OnNotify(nID, pHdr, pResult);
    const NMLISTVIEW* pNm = reinterpret_cast<const NMLISTVIEW*>(pHdr);
    if (pHdr->code == LVN_COLUMNCLICK) {
        SortByColumn(pNm->iSubItem);
        return TRUE;
    }
    // A row that loses its selection reports a new state of 0 and is passed over; item -1 names no
    // single row whose code could be read.
    if (pHdr->code == LVN_ITEMCHANGED && pNm->uChanged && pNm->uNewState && pNm->iItem != -1) {
        const int nCode = static_cast<int>(m_list.GetItemData(pNm->iItem));
        // Reselecting the stock already shown, as RestoreSelection does after a sort or a new
        // page, must not reload the charts, so the code is compared and not the row.
        if (nCode != m_nSelectedCode) {
            if (m_pChartPane) {
                // The charts' requests are withdrawn while they still belong to the old stock;
                // only then is the code changed and the data asked for again.
                m_pChartPane->CancelData();
                m_pChartPane->SetStock(nCode);
                m_pChartPane->RequestData();
            }
            m_nSelected = static_cast<short>(pNm->iItem);
            m_nSelectedCode = nCode;
        }
        return TRUE;
    }
    return CWnd::OnNotify(nID, pHdr, pResult);
}

BOOL CRadarView::PreTranslateMessage(MSG* pMsg)
{
    // Escape is caught before the message is dispatched, so it reaches the block host even while
    // the list control has the focus.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        if (CBlockHost* pHost = GetBlockHost()) pHost->ViewKeyDown(VK_ESCAPE);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// -- CRadarNewView

const char* const CRadarNewView::s_helpLines[17] = {
    "温馨提示：",         " ",                  "今日扫描：",         "结合L2大单明细、委", "买委卖变化等多种迹",
    "象，智能识别并对刚", "进入拉升期可短线追", "涨的股票提示最佳买", "入时机",             " ",
    "历史追踪：",         "继续对\"今日扫描\"提", "示选中的个股进行跟", "踪提示，在股票加速", "上行期提示持有，在",
    "调整时提示获利了结。", " ",
};

namespace {

// The view's small bold Times New Roman and its plain 新宋体.
constexpr int kCategoryFont = 27;
constexpr int kHelpFont = 21;

int ViewTextHeight()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE).cy : 16;
}

void PostEscapeToView()
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->ViewKeyDown(VK_ESCAPE);
}

}  // namespace

void CRadarNewView::OnPaint(CDC* pDC)
{
    const int h = ViewTextHeight();
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
    CFont* pOld = pDC->SelectObject(GetViewFont(kCategoryFont));
    // The category rows are a text line apart, or the category face's
    // height where that is higher (the largest view's): a row's opaque
    // ground cut the one above it.
    const int r = std::max<int>(h, pDC->GetTextExtent("0", 1).cy);
    // Both rectangles are recomputed at each paint and are what the mouse handlers test. With r =
    // 16 the first choice covers y 16 to 32 and the second 32 to 48.
    m_rcToday.SetRect(0, r, rc.Width(), 2 * r);
    m_rcHistory.SetRect(0, 2 * r, rc.Width(), 3 * r);
    pDC->SetBkMode(OPAQUE);
    pDC->SetBkColor(RGB(0, 0, 0));
    pDC->SetTextColor(RGB(0xFF, 0xFF, 0x00));
    pDC->TextOut(0, 0, "金股扫描", 8);
    pDC->TextOut(20, r, "今日扫描", 8);
    pDC->TextOut(20, 2 * r, "历史追踪", 8);
    CPen pen(PS_DOT, 1, RGB(0xFF, 0xFF, 0x64));
    CPen* pOldPen = pDC->SelectObject(&pen);
    // The dotted tree runs down x = 10 from the heading to the middle of the last choice and
    // branches to x = 20 at the middle of each. With r = 16 the branches lie at y 24 and 40.
    pDC->MoveTo(10, r);
    pDC->LineTo(10, r / 2 + 2 * r);
    pDC->MoveTo(10, r / 2 + r);
    pDC->LineTo(20, r / 2 + r);
    pDC->MoveTo(10, r / 2 + 2 * r);
    pDC->LineTo(20, r / 2 + 2 * r);
    pDC->SelectObject(pOldPen);
    // The help text in the view's face where its lines fit the pane, else
    // in that face made lower until the widest does: a large screen's face
    // ran the lines to the pane's edge, against the chart strip's labels.
    CFont* pHelp = GetViewFont(kHelpFont);
    pDC->SelectObject(pHelp);
    const int nRoom = rc.Width() - HELP_LEFT - HELP_RIGHT_GAP;
    // Measures in whatever font the DC holds at the moment, so the candidate font must be selected
    // before each call.
    const auto widest = [&] {
        int cx = 0;
        for (const char* pszLine : s_helpLines) cx = std::max<int>(cx, pDC->GetTextExtent(pszLine).cx);
        return cx;
    };
    LOGFONT lf{};
    if (widest() > nRoom && pHelp && pHelp->GetLogFont(&lf)) {
        // lfHeight can be negative, hence the absolute value. The search goes down one pixel at a
        // time from just below the view's face and stops at the first fit. If even 8 is too wide,
        // the face of height 8 stays selected and the text is drawn with it.
        for (int nHeight = std::abs(static_cast<int>(lf.lfHeight)) - 1; nHeight >= 8; --nHeight) {
            pDC->SelectObject(HelpFont(nHeight));
            if (widest() <= nRoom) break;
        }
    }
    for (int i = 0; i < 17; ++i) {
        // The rows keep the view's line height even when a lower face was chosen. With h = 16 the
        // first line covers y 75 to 91 and the next starts at 91.
        CRect rcLine(HELP_LEFT, (5 + i) * h - 5, rc.Width() - HELP_RIGHT_GAP, (5 + i) * h - 5 + h);
        pDC->DrawText(s_helpLines[i], &rcLine, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    pDC->SelectObject(pOld);
    // The pane takes the keyboard from outside the window only: a repaint
    // never takes it from the radar list, which then keeps its keys.
    CWnd* pFocus = CWnd::GetFocus();
    if (!m_pFrame || !pFocus || (pFocus != m_pFrame && !m_pFrame->IsChild(pFocus))) SetFocus();
}

CFont* CRadarNewView::HelpFont(int nHeight)
{
    // Each height gets one font, created on first use and kept for later paints. The paint code
    // selects the returned pointer into a DC, and a std::map does not move its elements when
    // others are added, so that pointer stays valid.
    CFont& font = m_helpFonts[nHeight];
    if (!font.GetSafeHandle()) {
        LOGFONT lf{};
        CFont* pView = GetViewFont(kHelpFont);
        if (!pView || !pView->GetLogFont(&lf)) return pView;
        // A negative height asks GDI for a character height and not a cell height; width 0 lets it
        // choose the width that suits the new height.
        lf.lfHeight = -nHeight;
        lf.lfWidth = 0;
        font.CreateFontIndirect(&lf);
    }
    return &font;
}

void CRadarNewView::OnLButtonDown(UINT, CPoint point)
{
    short nCategory;
    if (m_rcToday.PtInRect(point)) nCategory = RADAR_TODAY_SCAN;
    else if (m_rcHistory.PtInRect(point)) nCategory = RADAR_TRACKING;
    else return;
    if (!m_pFrame) return;
    // The list gets the keyboard at the next CRadarWnd::ProcessData, not within this click.
    m_pFrame->m_bFocusPending = 1;
    if (m_pFrame->m_pListView) m_pFrame->m_pListView->SetCategory(nCategory);
}

void CRadarNewView::OnMouseMove(UINT, CPoint point)
{
    const BOOL bOver = m_rcToday.PtInRect(point) || m_rcHistory.PtInRect(point);
    SetCursor(LoadStandardCursor(bOver ? IDC_HAND : IDC_ARROW));
}

void CRadarNewView::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_ESCAPE) PostEscapeToView();
}

// -- RadarPicView

RadarPicView::RadarPicView() = default;

RadarPicView::~RadarPicView() { CancelData(); }

CBlockBase* RadarPicView::GetChart(int n) const
{
    return n >= 0 && n < static_cast<int>(m_charts.size()) ? m_charts[static_cast<size_t>(n)].get() : nullptr;
}

void RadarPicView::CreateCharts()
{
    m_charts.clear();
    CChartFactory* pFactory = GetChartFactory();
    const int nStock = static_cast<int>(m_nStock);
    // Neither chart paints straight onto the main view: the pane paints
    // them (the intraday chart's flag before its Init, the K-line chart's
    // after it).
    std::unique_ptr<CBlockBase> pMinute(pFactory ? pFactory->CreateRadarMinuteChart(nStock) : nullptr);
    if (auto* p = dynamic_cast<CDrawToolBlock*>(pMinute.get())) p->m_bRedrawAllowed = 0;
    if (pMinute) pMinute->Init();
    std::unique_ptr<CBlockBase> pKLine(pFactory ? pFactory->CreateStockChart(nStock, TRUE) : nullptr);
    if (pKLine) pKLine->Init();
    if (auto* p = dynamic_cast<CDrawToolBlock*>(pKLine.get())) p->m_bRedrawAllowed = 0;
    // What reaches every chart outside a paint (a rename of an indicator)
    // must not draw them onto the main view.
    for (CBlockBase* p : {pMinute.get(), pKLine.get()})
        if (p) p->m_bOffScreen = TRUE;
    // A chart that could not be made is still pushed, as null. Its place matters: index 0 is the
    // intraday chart and 1 the K-line chart for GetChart, OnSize and OpenPage, and the loops over
    // m_charts test for null.
    m_charts.push_back(std::move(pMinute));
    m_charts.push_back(std::move(pKLine));
    CRect rc;
    GetClientRect(&rc);
    // The pane may have had its size before the charts existed, so the layout is applied to them
    // by hand here.
    OnSize(0, rc.Width(), rc.Height());
}

void RadarPicView::SetStock(long nFullCode)
{
    m_nStock = nFullCode;
    for (auto& p : m_charts)
        if (p) p->SetStockId(nFullCode);
}

void RadarPicView::RequestData()
{
    for (auto& p : m_charts)
        if (p) p->AddData();
}

void RadarPicView::CancelData()
{
    for (auto& p : m_charts)
        if (p) p->RemoveData();
}

void RadarPicView::ProcessData(BOOL bDraw)
{
    BOOL bChanged = FALSE;
    for (auto& p : m_charts) {
        if (!p) continue;
        // The flag is cleared before Data, so what is read afterwards comes from this call alone.
        // Data runs for both charts even when the first has already reported a change, as the call
        // stands outside the || expression.
        p->m_bDataArrived = FALSE;
        p->Data(bDraw);
        bChanged = bChanged || p->m_bDataArrived;
        p->m_bDataArrived = FALSE;
    }
    // Either chart's arrival repaints the pane: neither paints itself (they
    // are off the main view), so an intraday reply after the K-line's last
    // one would otherwise stay unseen.
    if (bChanged) Invalidate(FALSE);
}

void RadarPicView::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, g_colorTable[COLORIDX_BACKGROUND]);
    for (auto& p : m_charts)
        if (p) p->Draw(pDC, FALSE);
}

void RadarPicView::OnSize(UINT, int cx, int cy)
{
    m_rcClient.SetRect(0, 0, cx, cy);
    const int W = cx, half = W / 2;
    // Each half gives up ten pixels at its right edge. A pane 800 wide has its charts at x 0 to
    // 390 and 400 to 790; the strips between and beside them react to no click.
    m_rcLeft.SetRect(0, 0, half - 10, cy);
    m_rcRight.SetRect(half, 0, W - 10, cy);
    for (size_t i = 0; i < m_charts.size(); ++i) {
        const int left = static_cast<int>(i) * W / 2;
        if (m_charts[i]) m_charts[i]->SetRect(left, 0, left + half - 10, cy);
    }
}

void RadarPicView::OpenPage(int nChart)
{
    CBlockBase* pChart = GetChart(nChart);
    CBlockHost* pHost = GetBlockHost();
    // Without a valid stock there is nothing to open: a chart made before the first selection was
    // given the code -1.
    if (!pChart || !pHost || pChart->m_nStockId <= 0) return;
    CStockPage* pPage = NewStockPage();
    pPage->m_nChartMode = static_cast<short>(nChart);
    pPage->SetStockId(pChart->m_nStockId);
    SetPageSector(*pPage, nullptr);
    pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
}

void RadarPicView::OnLButtonDown(UINT, CPoint point)
{
    if (m_rcLeft.PtInRect(point)) OpenPage(0);
    else if (m_rcRight.PtInRect(point)) OpenPage(1);
}

void RadarPicView::OnMouseMove(UINT, CPoint point)
{
    const int nOver = m_rcLeft.PtInRect(point) ? 0 : m_rcRight.PtInRect(point) ? 1 : -1;
    if (nOver < 0) return;
    CDC* pDC = GetDC();
    if (!pDC) return;
    // The frame is drawn straight into the window and lasts until the next paint. The other
    // chart's frame is overdrawn in colour 0, so that one chart at a time is marked. Over the gaps
    // the last mark stays.
    CBrush frame(g_colorTable[4]), ground(g_colorTable[0]);
    pDC->FrameRect(nOver == 0 ? &m_rcLeft : &m_rcRight, &frame);
    pDC->FrameRect(nOver == 0 ? &m_rcRight : &m_rcLeft, &ground);
    ReleaseDC(pDC);
}

void RadarPicView::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_ESCAPE) PostEscapeToView();
}

// -- CRadarWnd

CRadarWnd::CRadarWnd() = default;

CRadarWnd::~CRadarWnd() = default;

int CRadarWnd::OnCreate()
{
    CRect rc;
    GetClientRect(&rc);
    m_buttons.m_pFrame = this;
    if (!m_buttons.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, RADAR_LEFT_WIDTH, rc.Height()), this)) return -1;
    m_listView = std::make_unique<CRadarView>();
    const int cxRight = std::max<int>(rc.Width() - RADAR_LEFT_WIDTH, 1);
    if (!m_listView->CreateView(this, CRect(RADAR_LEFT_WIDTH, 0, RADAR_LEFT_WIDTH + cxRight, RADAR_LIST_HEIGHT)))
        return -1;
    m_chartView = std::make_unique<RadarPicView>();
    if (!m_chartView->Create(nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER,
                             CRect(RADAR_LEFT_WIDTH, RADAR_LIST_HEIGHT, RADAR_LEFT_WIDTH + cxRight,
                                   std::max<int>(rc.Height(), RADAR_LIST_HEIGHT + 1)),
                             this))
        return -1;
    // The raw pointers are set only after both panes were created. A size message that arrives
    // earlier, or a creation that fails with -1, finds them null and leaves the panes alone.
    m_pListView = m_listView.get();
    m_pChartView = m_chartView.get();
    // The link to the chart pane comes before the first request, so that a selection in the list
    // has a pane to pass its stock to.
    m_pListView->m_pChartPane = m_pChartView;
    m_pListView->SetCategory(RADAR_TODAY_SCAN);
    m_pChartView->CreateCharts();
    return 0;
}

void CRadarWnd::OnSize(UINT, int cx, int cy)
{
    m_buttons.MoveWindow(0, 0, RADAR_LEFT_WIDTH, cy);
    // Widths and heights are held to at least 1, since a window smaller than the fixed parts would
    // give negative sizes.
    if (m_pListView) m_pListView->MoveWindow(RADAR_LEFT_WIDTH, 0, std::max(cx - RADAR_LEFT_WIDTH, 1), RADAR_LIST_HEIGHT);
    if (m_pChartView)
        m_pChartView->MoveWindow(RADAR_LEFT_WIDTH, RADAR_LIST_HEIGHT, std::max(cx - RADAR_LEFT_WIDTH, 1),
                                 std::max(cy - RADAR_LIST_HEIGHT, 1));
}

void CRadarWnd::RefreshPanes()
{
    if (m_pListView) {
        m_pListView->ApplyListStyle();
        m_pListView->Invalidate();
        m_pListView->UpdateWindow();
    }
    if (m_pChartView) {
        m_pChartView->Invalidate();
        m_pChartView->UpdateWindow();
    }
}

void CRadarWnd::RequestData()
{
    if (m_pListView) m_pListView->RequestData();
    if (m_pChartView) m_pChartView->RequestData();
}

void CRadarWnd::ProcessData()
{
    if (m_pListView) m_pListView->ProcessData(FALSE);
    if (m_pChartView) m_pChartView->ProcessData(TRUE);
    // The flag starts at 1 and is set again by a click on a category, so the list takes the focus
    // once for each. It is cleared first, and later calls leave the focus where the user put it.
    if (m_bFocusPending && m_pListView) {
        m_bFocusPending = 0;
        m_pListView->m_list.SetFocus();
    }
}

void CRadarWnd::CancelData()
{
    if (m_pListView) m_pListView->CancelData();
    if (m_pChartView) m_pChartView->CancelData();
}
