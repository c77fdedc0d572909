#include "blocks/StockPages.h"

#include "blocks/BlockHost.h"
#include "blocks/ChartFactory.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

CChartFactory* g_pChartFactory = nullptr;

}  // namespace

CChartFactory* GetChartFactory() { return g_pChartFactory; }
void SetChartFactory(CChartFactory* pFactory) { g_pChartFactory = pFactory; }

void CopySectorContext(CStockGroup& dst, const CStockGroup& src)
{
    dst.m_nTypeMask = src.m_nTypeMask;
    dst.m_strClass = src.m_strClass;
    dst.m_strName = src.m_strName;
    dst.m_nSortField = src.m_nSortField;
    dst.m_nSortDir = src.m_nSortDir;
}

CChartPage::~CChartPage() = default;

void CChartPage::MakeChart()
{
    CChartFactory* pFactory = GetChartFactory();
    m_pChart.reset(pFactory && m_nStockId >= 0 ? pFactory->CreateStockChart(m_nStockId, m_bKLine) : nullptr);
}

void CChartPage::Init()
{
    if (!m_pChart) MakeChart();
    m_bInitDone = TRUE;
    if (m_pChart) m_pChart->Init();
}

void CChartPage::ShowKLine(BOOL bKLine)
{
    if (bKLine == m_bKLine && m_pChart) return;
    if (m_pChart) m_pChart->RemoveData();
    m_bKLine = bKLine;
    MakeChart();
    if (!m_pChart) return;
    if (m_bInitDone) m_pChart->Init();
    m_pChart->SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    m_pChart->AddData();
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CChartPage::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide) return;
    if (!m_pChart) {
        CBlockBase::Draw(pDC, bErase);
        return;
    }
    m_pChart->Draw(pDC, bErase);
}

void CChartPage::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    if (m_pChart) m_pChart->SetRect(left, top, right, bottom);
}

int CChartPage::KeyDown(UINT nChar)
{
    if (m_pChart && m_pChart->KeyDown(nChar)) return TRUE;
    if (nChar == VK_RETURN || nChar == VK_F5) {
        ShowKLine(!m_bKLine);
        return TRUE;
    }
    return FALSE;
}

int CChartPage::OnKeyCode(CString strCode)
{
    if (m_pChart && m_pChart->OnKeyCode(strCode)) return TRUE;
    if (strCode == "05") {
        ShowKLine(!m_bKLine);
        return TRUE;
    }
    return FALSE;
}

void CChartPage::LButtonDown(CPoint pt) { if (m_pChart) m_pChart->LButtonDown(pt); }
void CChartPage::LButtonUp(CPoint pt) { if (m_pChart) m_pChart->LButtonUp(pt); }
void CChartPage::RButtonDown(CPoint pt) { if (m_pChart) m_pChart->RButtonDown(pt); }
void CChartPage::RButtonUp(CPoint pt) { if (m_pChart) m_pChart->RButtonUp(pt); }
void CChartPage::MouseMove(CPoint pt) { if (m_pChart) m_pChart->MouseMove(pt); }
int CChartPage::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    return m_pChart ? m_pChart->MouseWheel(nFlags, zDelta, pt) : FALSE;
}
void CChartPage::LButtonDblClk(CPoint pt)
{
    // A double click switches between the intraday and the K-line chart.
    if (m_pChart) m_pChart->LButtonDblClk(pt);
    ShowKLine(!m_bKLine);
}
void CChartPage::AddData() { if (m_pChart) m_pChart->AddData(); }
void CChartPage::RemoveData() { if (m_pChart) m_pChart->RemoveData(); }
void CChartPage::Data(BOOL bDraw) { if (m_pChart) m_pChart->Data(bDraw); }
void CChartPage::OnTimer() { if (m_pChart) m_pChart->OnTimer(); }

void CChartPage::SetStockId(long nFullCode)
{
    CBlockBase::SetStockId(nFullCode);
    if (m_pChart) m_pChart->SetStockId(nFullCode);
}

int CChartPage::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    return m_pChart ? m_pChart->GetTipLines(x, y, pLines) : 0;
}
CString CChartPage::GetHintText() { return m_pChart ? m_pChart->GetHintText() : CBlockBase::GetHintText(); }
void CChartPage::AppendContextMenu(CMenuEx* pMenu, CPoint pt) { if (m_pChart) m_pChart->AppendContextMenu(pMenu, pt); }
int CChartPage::OnContextCommand(UINT nID) { return m_pChart ? m_pChart->OnContextCommand(nID) : FALSE; }
void CChartPage::Char(UINT nChar) { if (m_pChart) m_pChart->Char(nChar); }
int CChartPage::OnCommand(UINT nID) { return m_pChart ? m_pChart->OnCommand(nID) : FALSE; }
int CChartPage::OnUpdateCommand(CCmdUI* pCmdUI) { return m_pChart ? m_pChart->OnUpdateCommand(pCmdUI) : FALSE; }
void CChartPage::OnFormulasChanged() { if (m_pChart) m_pChart->OnFormulasChanged(); }
void CChartPage::ReplayTo(long nTime) { if (m_pChart) m_pChart->ReplayTo(nTime); }
void CChartPage::BeginReplay() { if (m_pChart) m_pChart->BeginReplay(); }
void CChartPage::EndReplay() { if (m_pChart) m_pChart->EndReplay(); }
void CChartPage::ShowControlBars() { if (m_pChart) m_pChart->ShowControlBars(); }
bool CChartPage::CanAddToGroup() { return false; }

void CIndexTrendBlock::Init()
{
    m_bKLine = m_nPageKind == -2;
    CChartPage::Init();
}
