/*
 * Runs a status strip that shows three index quotes, a logo, a clock and a connection pane, and
 * lets the user change each index by a right click. Layout turns the client size into one
 * rectangle per pane, and drawing, mouse routing and menu hits work from those rectangles. The
 * chosen codes are kept in the ini file that the strips share: a choice is shown, written and then
 * announced, and the other strips read the file again. m_nMenuBlock carries the block of the last
 * menu over to SetIndexCode.
 */
#include "blocks/StatusStripWnd.h"

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/TabBarBlock.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"

const char* const PROVIDER_SITE_URL = "http://www.tvork.example/";

namespace {

constexpr UINT kStripTimer = 1;

struct IndexMenuItem
{
    UINT nID;
    const char* pszText;
    int nCode;
};

// For an index entry the code is the number in the label, with 1000000 added for the 399xxx ones:
// 000010 is 10, 399004 is 1399004. No entry may use code 0, which MenuCodeOf returns for an
// unknown command.
const IndexMenuItem kIndexMenu[] = {
    {61215, "上证指数（000001）", 1},       {61214, "深证成指（399001）", 1399001},
    {61216, "上证A股（000002）", 2},        {61217, "深圳A股（399002）", 1399002},
    {61218, "上证180（000010）", 10},       {61219, "深圳100R（399004）", 1399004},
    {61220, "沪深300（000300）", 300},      {61221, "其他股票", INDEX_CODE_PICKER},
};

// A full path is needed, as the profile calls look for a bare file name in the Windows folder. No
// separator is added here, so GetAppFolder has to end with one.
CString IniPath()
{
    return GetAppFolder() + "TVORK.ini";
}

// The keys of index blocks 1-3 and the codes they show without one.
const char* const kIndexKeys[3] = {"SH_Index", "SZ_Index", "HS_300"};
const int kIndexDefaults[3] = {1, 1399001, 300};

// n must be 1 to 3; it is not checked and picks key and default at n - 1. With no HS_300 key,
// StoredIndex(3) gives 300.
int StoredIndex(int n)
{
    return static_cast<int>(GetPrivateProfileInt("System", kIndexKeys[n - 1], kIndexDefaults[n - 1], IniPath()));
}

BOOL WriteIndex(int n, int nCode)
{
    CString strValue;
    strValue.Format("%ld", static_cast<long>(nCode));
    return WritePrivateProfileString("System", kIndexKeys[n - 1], strValue, IniPath());
}

}  // namespace

// -- CLogoBlock

CLogoBlock::~CLogoBlock() = default;

void CLogoBlock::Draw(CDC* pDC, BOOL)
{
    if (m_bHide || !pDC) return;
    CDrawnPicture logo;
    logo.Load(PIC_LOGO);
    logo.Draw(pDC, m_rect.left, m_rect.top);
}

void CLogoBlock::LButtonUp(CPoint)
{
    // The site opens through the desktop's URL handler, not a command line.
    ShellExecute(nullptr, "open", PROVIDER_SITE_URL, nullptr, nullptr, SW_SHOWNORMAL);
}

void CLogoBlock::LButtonDblClk(CPoint)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    if (CBlockBase* pList = pHost->CreatePane(PANE_NEWS_TITLES)) {
        pList->SetStockId(-1);
        pHost->ShowScreen(pList, SCREEN_NEWS_TITLES);
    }
}

int CLogoBlock::GetTipLines(int, int, std::vector<CString>* pLines)
{
    if (!pLines) return FALSE;
    pLines->push_back(PRODUCT_TITLE_TEXT);
    return TRUE;
}

void CLogoBlock::AppendContextMenu(CMenuEx*, CPoint) {}

int CLogoBlock::OnContextCommand(UINT)
{
    return 0;
}

// -- CMyStateWnd

CMyStateWnd::CMyStateWnd()
{
    // The codes go in before Init, so each block starts on its stored index.
    for (int n = 1; n <= 3; ++n) IndexBlock(n)->SetStockId(StoredIndex(n));
    m_index1.Init();
    m_index2.Init();
    m_index3.Init();
    m_clock.Init();
    m_logo.Init();
    // The host makes this pane, so the pointer stays null without a host; every use of it tests
    // for that.
    if (CBlockHost* pHost = GetBlockHost()) m_pConnState.reset(pHost->CreatePane(PANE_CONN_STATE));
    if (m_pConnState) m_pConnState->Init();
}

CMyStateWnd::~CMyStateWnd()
{
    // Each choice was kept when made and every strip followed it: these are
    // the stored codes, or the defaults of a first run.
    for (int n = 1; n <= 3; ++n) WriteIndex(n, static_cast<int>(IndexBlock(n)->m_nStockId));
}

// Null outside 1 to 3. SetIndexCode relies on that, since m_nMenuBlock is 0 until the first menu
// opens.
CIndexQuoteBlock* CMyStateWnd::IndexBlock(int n)
{
    return n == 1 ? &m_index1 : n == 2 ? &m_index2 : n == 3 ? &m_index3 : nullptr;
}

int CMyStateWnd::OnCreate()
{
    const int nResult = CWnd::OnCreate();
    SetTimer(kStripTimer, 2000);
    return nResult;
}

void CMyStateWnd::OnDestroy()
{
    KillTimer(kStripTimer);
    CWnd::OnDestroy();
}

void CMyStateWnd::MoveTo(const CRect& rc)
{
    MoveWindow(&rc);
    Layout(rc.Width(), rc.Height());
}

void CMyStateWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Layout(cx, cy);
}

void CMyStateWnd::Layout(int cx, int cy)
{
    m_rcClient.SetRect(0, 0, cx, cy);
    const CRect& C = m_rcClient;
    int nUnit = 16;
    if (CDC* pDC = IsWindow() ? GetDC() : nullptr) {
        nUnit = pDC->GetTextExtent("天亿").cx;
        ReleaseDC(pDC);
    }
    // One and a half times the text width plus 3: the fallback of 16 gives 19 * 1.5 = 28.
    // PaintStrip repeats this formula for the clock's background, so the two must change together.
    const int u = static_cast<int>((nUnit + 3) * 1.5);
    const CSize B = CLogoBlock::GetLogoSize();
    m_logo.SetRect(C.left + 2, C.top + 25, C.left + 2 + B.cx, C.top + 25 + B.cy);
    m_clock.SetRect(C.right - 2 * u - 12, C.top + 25, C.right - 12, C.bottom);
    // At a width of 900 and u = 28 this pane spans 820 to 835 and the clock 832 to 888, so they
    // share 3 pixels.
    if (m_pConnState) m_pConnState->SetRect(C.right - 2 * u - 24, C.top + 25, C.right - 2 * u - 9, C.bottom);
    // Each index block gets a third, and its menu rectangle covers only the left end. At 900 wide
    // and u = 28, block 3 spans 600 to 897 but its menu only 600 to 670.
    const int w3 = C.right / 3;
    m_index1.SetRect(C.left + 2, C.top, w3, C.top + 25);
    m_rcMenu1.SetRect(C.left + 2, C.top, C.left + 2 + u, C.top + 25);
    m_index2.SetRect(w3, C.top, 2 * w3, C.top + 25);
    m_rcMenu2.SetRect(w3, C.top, w3 + u, C.top + 25);
    m_index3.SetRect(2 * w3, C.top, C.right - 3, C.top + 25);
    m_rcMenu3.SetRect(2 * w3, C.top, 2 * w3 + static_cast<int>(2.5 * u), C.top + 25);
    m_nBlock3Right = m_rcMenu3.right;
}

void CMyStateWnd::OnPaint(CDC* pDC)
{
    PaintStrip(pDC);
}

void CMyStateWnd::PaintStrip(CDC* pDC)
{
    if (!pDC) return;
    const CRect& C = m_rcClient;
    const int mid = (C.top + C.bottom) / 2;
    pDC->SetBkMode(TRANSPARENT);
    // The two backgrounds of the lower half: the strip and the clock's end.
    pDC->FillSolidRect(CRect(C.left, mid, C.right, C.bottom), RGB(0x20, 0x20, 0x38));
    int nUnit = 16;
    nUnit = pDC->GetTextExtent("天亿").cx;
    const int u = static_cast<int>((nUnit + 3) * 1.5);
    pDC->FillSolidRect(CRect(C.right - 2 * u - 40, mid, C.right, C.bottom), RGB(0x30, 0x30, 0x30));
    // The panes are drawn over the backgrounds, and the frame lines come last so that no pane
    // covers them.
    m_logo.Draw(pDC, TRUE);
    m_clock.Draw(pDC, TRUE);
    if (m_pConnState) m_pConnState->Draw(pDC, TRUE);
    m_index1.Draw(pDC, TRUE);
    m_index2.Draw(pDC, TRUE);
    m_index3.Draw(pDC, TRUE);
    CPen pen(PS_SOLID, 3, g_colorTable[COLORIDX_FRAME]);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(C.left, C.top);
    pDC->LineTo(C.left, C.bottom);
    pDC->MoveTo(C.right - 1, C.top);
    pDC->LineTo(C.right - 1, C.bottom);
    pDC->MoveTo(m_index1.m_rect.right, C.top);
    pDC->LineTo(m_index1.m_rect.right, m_index1.m_rect.bottom);
    pDC->MoveTo(m_index2.m_rect.right, C.top);
    pDC->LineTo(m_index2.m_rect.right, m_index2.m_rect.bottom);
    // The old pen goes back before the local one is destroyed, as GDI does not delete a pen that
    // is still selected.
    pDC->SelectObject(pOld);
}

void CMyStateWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    // The connection pane is tested first and so wins the pixels it shares with the clock.
    if (m_pConnState && m_pConnState->m_rect.PtInRect(point)) m_pConnState->MouseMove(point);
    else if (m_clock.m_rect.PtInRect(point)) m_clock.MouseMove(point);
    CWnd::OnMouseMove(nFlags, point);
}

void CMyStateWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    for (int n = 1; n <= 3; ++n)
        if (IndexBlock(n)->m_rect.PtInRect(point)) {
            IndexBlock(n)->LButtonDown(point);
            break;
        }
    CWnd::OnLButtonDown(nFlags, point);
}

void CMyStateWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pConnState && m_pConnState->m_rect.PtInRect(point)) m_pConnState->LButtonDblClk(point);
    else if (m_logo.m_rect.PtInRect(point)) m_logo.LButtonDblClk(point);
    CWnd::OnLButtonDblClk(nFlags, point);
}

int CMyStateWnd::HitMenu(CPoint pt) const
{
    if (m_rcMenu1.PtInRect(pt)) return 1;
    if (m_rcMenu2.PtInRect(pt)) return 2;
    if (m_rcMenu3.PtInRect(pt)) return 3;
    return 0;
}

int CMyStateWnd::MenuCodeOf(UINT nID)
{
    for (const IndexMenuItem& item : kIndexMenu)
        if (item.nID == nID) return item.nCode;
    return 0;
}

void CMyStateWnd::OnRButtonUp(UINT nFlags, CPoint point)
{
    const int n = HitMenu(point);
    if (!n) {
        CWnd::OnRButtonUp(nFlags, point);
        return;
    }
    // Set before the menu opens, because SetIndexCode gets only the code and takes the block from
    // here.
    m_nMenuBlock = n;
    CMenuEx menu;
    menu.CreatePopupMenu();
    for (const IndexMenuItem& item : kIndexMenu) menu.AppendOwnerDrawItem(MF_STRING, item.nID, item.pszText);
    CPoint ptScreen = point;
    if (IsWindow()) ClientToScreen(&ptScreen);
    // TPM_RETURNCMD returns the chosen command instead of posting it, and 0 when the menu is
    // dismissed. MenuCodeOf turns that 0 into code 0, so nothing changes. Choosing 61218 over
    // block 2 gives it code 10.
    const UINT nID = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, ptScreen.x, ptScreen.y);
    menu.DestroyOwnerDrawMenu();
    if (const int nCode = MenuCodeOf(nID)) SetIndexCode(nCode);
    if (IsWindow()) Invalidate();
}

void CMyStateWnd::SetIndexCode(int nCode)
{
    if (nCode == INDEX_CODE_PICKER) {
        // The picker is a dialog of the frame's.
        ++m_nPickerRequests;
        // m_nMenuBlock is left alone, so a real code passed in later goes to the block the menu
        // was opened on.
        if (CBlockHost* pHost = GetBlockHost()) pHost->ShowStockPicker();
        return;
    }
    if (!IndexBlock(m_nMenuBlock)) return;
    ShowIndex(m_nMenuBlock, nCode);
    // Kept at once (a run that ends without its destructor keeps it too), and
    // every other strip shows it.
    if (!WriteIndex(m_nMenuBlock, nCode)) ReportSaveFailure("设置");
    // This must follow the write: the other strips take the codes from the file, not from the
    // message. Passing this lets the strip's own watcher skip the change.
    AnnounceStoreChange(STORED_STRIP_INDEXES, this);
}

void CMyStateWnd::ShowIndex(int n, int nCode)
{
    CIndexQuoteBlock* pBlock = IndexBlock(n);
    if (!pBlock) return;
    // The rectangle is taken first and set again at the end, so the block keeps its place whatever
    // the reload does to it.
    const CRect rc = pBlock->m_rect;
    pBlock->SetStockId(nCode);
    pBlock->Init();
    pBlock->AddData();
    pBlock->Data(TRUE);
    pBlock->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    if (IsWindow()) InvalidateRect(&rc);
}

void CMyStateWnd::FollowIndexes()
{
    for (int n = 1; n <= 3; ++n) {
        const int nCode = StoredIndex(n);
        // Only a block whose code differs is reloaded, which spares the others a new quote
        // request.
        if (IndexBlock(n)->m_nStockId != nCode) ShowIndex(n, nCode);
    }
}
