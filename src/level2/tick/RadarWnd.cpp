#include "level2/tick/RadarWnd.h"

#include <algorithm>

#include "blocks/BlockBase.h"
#include "blocks/BlockHost.h"
#include "blocks/ChartFactory.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"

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
    m_list.SetFontFace("新宋体", pHost ? pHost->GetCharSize(FALSE).cy - 2 : 12);
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemColor(i, 0x00FFFF);
}

void CRadarView::SetCategory(short nCategory)
{
    m_nCategory = nCategory;
    m_list.DeleteAllItems();
    while (m_list.GetColumnCount() > 0) m_list.DeleteColumn(0);
    CDC* pDC = m_list.GetSafeHwnd() ? m_list.GetDC() : nullptr;
    const int w = pDC ? std::max<int>(pDC->GetTextExtent("X").cx, 1) : 8;
    if (pDC) m_list.ReleaseDC(pDC);
    int nCol = 0;
    for (const RadarColumn& c : GetRadarColumns(nCategory)) m_list.InsertColumn(nCol++, c.caption, LVCFMT_CENTER, c.nWidthX * w);
    RequestData();
    Invalidate();
}

void CRadarView::RequestData()
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return;
    CSockData* pData = GetOrAddRequest(static_cast<DWORD>(m_dwDataID), MSG_RADAR);
    if (!pData) return;
    pData->m_header.wType = MSG_RADAR;
    pData->m_pBody[0] = static_cast<BYTE>(static_cast<WORD>(m_nCategory) >> 8);
    pData->m_pBody[1] = static_cast<BYTE>(m_nCategory);
    pData->m_nBodyLen = 2;
    pSocket->SendSockData(static_cast<DWORD>(m_dwDataID));
}

void CRadarView::CancelData()
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (pSocket && pSocket->GetSockData(static_cast<DWORD>(m_dwDataID))) WithdrawRequest(static_cast<DWORD>(m_dwDataID));
}

int CRadarView::FindItem(int nFullCode) const
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (static_cast<int>(m_list.GetItemData(i)) == nFullCode) return i;
    return -1;
}

void CRadarView::ProcessData(BOOL)
{
    CSockData* pData = TakeReply(static_cast<DWORD>(m_dwDataID));
    if (!pData) return;
    RadarReplyHeader h;
    std::vector<RadarRow> rows;
    // A late reply of another category is dropped whole.
    if (!DecodeRadarReply(pData->m_pReply, pData->m_nReplyLen, m_nCategory, h, rows)) return;
    if (h.byUpdate == 0 && h.nFirstIndex == 0) m_list.DeleteAllItems();
    for (const RadarRow& row : rows) {
        int nItem = m_nCategory == RADAR_HISTORY ? -1 : FindItem(row.nFullCode);
        if (nItem < 0) {
            nItem = m_list.InsertItem(m_list.GetItemCount(), "");
            if (nItem < 0) continue;
            m_list.SetItemData(nItem, static_cast<DWORD_PTR>(static_cast<unsigned>(row.nFullCode)));
        }
        for (size_t k = 0; k < row.texts.size(); ++k) m_list.SetItemText(nItem, static_cast<int>(k), row.texts[k]);
        m_list.SetItemColor(nItem, 0x00FFFF);
    }
    m_strSummary = RadarSummaryLine(h, GetDataTables().GetTradeDateInt());
    RestoreSelection();
}

void CRadarView::RestoreSelection()
{
    if (m_nSelectedCode != -1) {
        const int i = FindItem(m_nSelectedCode);
        if (i >= 0) m_nSelected = static_cast<short>(i);
    }
    if (m_nSelected != -1 && m_nSelected < m_list.GetItemCount())
        m_list.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int CRadarView::Compare(LPARAM a, LPARAM b, LPARAM pView)
{
    const CRadarView* self = reinterpret_cast<const CRadarView*>(pView);
    const int i = self->FindItem(static_cast<int>(a)), j = self->FindItem(static_cast<int>(b));
    if (i < 0 || j < 0) return 0;
    return CompareRadarTexts(self->m_nCategory, self->m_nSortColumn, self->m_nSortDirection,
                             self->m_list.GetItemText(i, self->m_nSortColumn),
                             self->m_list.GetItemText(j, self->m_nSortColumn));
}

void CRadarView::SortByColumn(int nColumn)
{
    if (nColumn == m_nSortColumn) m_nSortDirection = static_cast<short>(4 - m_nSortDirection);
    else m_nSortColumn = static_cast<short>(nColumn);
    m_list.SortItems(&CRadarView::Compare, reinterpret_cast<DWORD_PTR>(this));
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
    if (pHdr->code == LVN_ITEMCHANGED && pNm->uChanged && pNm->uNewState && pNm->iItem != -1) {
        const int nCode = static_cast<int>(m_list.GetItemData(pNm->iItem));
        if (nCode != m_nSelectedCode) {
            if (m_pChartPane) {
                m_pChartPane->RemoveData();
                m_pChartPane->SetStockId(nCode);
                m_pChartPane->AddData();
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
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        if (CBlockHost* pHost = GetBlockHost()) pHost->ViewKeyDown(VK_ESCAPE);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// -- CRadarNewView

CRect CRadarNewView::ButtonRect(int n) const
{
    CRect rc;
    GetClientRect(&rc);
    const int top = 40 + n * 36;
    return CRect(rc.left + 10, top, rc.right - 10, top + 28);
}

void CRadarNewView::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, g_colorTable[COLORIDX_BACKGROUND]);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0x00FFFF);
    CRect rcTitle(rc.left, rc.top + 6, rc.right, rc.top + 32);
    pDC->DrawText("金股扫描", &rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const char* const captions[2] = {"今日扫描", "历史追踪"};
    for (int n = 0; n < 2; ++n) {
        CRect rcButton = ButtonRect(n);
        pDC->FillSolidRect(&rcButton, g_colorTable[47]);
        pDC->SetTextColor(g_colorTable[48]);
        pDC->DrawText(captions[n], &rcButton, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CRadarNewView::OnLButtonDown(UINT, CPoint point)
{
    if (!m_pFrame || !m_pFrame->m_pListView) return;
    for (int n = 0; n < 2; ++n) {
        if (!ButtonRect(n).PtInRect(point)) continue;
        m_pFrame->m_pListView->SetCategory(n == 0 ? RADAR_TODAY_SCAN : RADAR_TRACKING);
        m_pFrame->m_bFocusPending = 1;
    }
}

// -- RadarPicView

RadarPicView::RadarPicView() = default;

RadarPicView::~RadarPicView() { RemoveData(); }

void RadarPicView::CreateBlocks()
{
    if (CChartFactory* pFactory = GetChartFactory()) m_pChart.reset(pFactory->CreateStockChart(m_nStock, FALSE));
    if (!m_pChart) return;
    m_pChart->Init();
    CRect rc;
    GetClientRect(&rc);
    m_pChart->SetRect(rc.left, rc.top, rc.right, rc.bottom);
}

void RadarPicView::AddData()
{
    if (m_pChart) m_pChart->AddData();
}

void RadarPicView::RemoveData()
{
    if (m_pChart) m_pChart->RemoveData();
}

void RadarPicView::Data(BOOL bFlag)
{
    if (!m_pChart) return;
    m_pChart->m_bDataArrived = FALSE;
    m_pChart->Data(bFlag);
    if (m_pChart->m_bDataArrived) Invalidate(FALSE);
}

void RadarPicView::SetStockId(long nFullCode)
{
    m_nStock = nFullCode;
    if (m_pChart) m_pChart->SetStockId(nFullCode);
    Invalidate(FALSE);
}

void RadarPicView::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, g_colorTable[COLORIDX_BACKGROUND]);
    if (m_pChart) m_pChart->Draw(pDC, TRUE);
}

void RadarPicView::OnSize(UINT, int cx, int cy)
{
    if (m_pChart) m_pChart->SetRect(0, 0, cx, cy);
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
    m_pListView = m_listView.get();
    m_pChartView = m_chartView.get();
    m_pListView->m_pChartPane = m_pChartView;
    m_pListView->SetCategory(RADAR_TODAY_SCAN);
    m_pChartView->CreateBlocks();
    return 0;
}

void CRadarWnd::OnSize(UINT, int cx, int cy)
{
    m_buttons.MoveWindow(0, 0, RADAR_LEFT_WIDTH, cy);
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
    if (m_pChartView) m_pChartView->AddData();
}

void CRadarWnd::ProcessData()
{
    if (m_pListView) m_pListView->ProcessData(FALSE);
    if (m_pChartView) m_pChartView->Data(FALSE);
    if (m_bFocusPending && m_pListView) {
        m_bFocusPending = 0;
        m_pListView->m_list.SetFocus();
    }
}

void CRadarWnd::CancelData()
{
    if (m_pListView) m_pListView->CancelData();
    if (m_pChartView) m_pChartView->RemoveData();
}
