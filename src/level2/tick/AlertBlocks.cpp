/*
 * Shows two lists of market alerts, the anomaly popup (a dialog around its block) and the
 * big-order list or strip. Both blocks ask through one shared request, keyed by a serial taken at
 * construction, and decode the replies found under it into rows. Drawing records in each row the
 * rectangle it was given, and clicks, double clicks and RowRect rely on those rectangles, so a row
 * can be hit only after it has been drawn. A double click on a row opens that stock's chart page.
 * During a replay the big-order block gathers the day's events and rebuilds its list up to the
 * replayed moment.
 */
#include "level2/tick/AlertBlocks.h"

#include <algorithm>
#include <climits>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/TickTrades.h"
#include "level2/tick/ViewKeys.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/TextRecord.h"
#include "platform/Wnd.h"

namespace {

// A COLORREF holds blue, green, red from the high byte down, so 0x00FFFF is yellow, 0x0000FF red
// and 0x00FF00 green: rises are red here and falls green.
constexpr COLORREF ANOMALY_TIME = 0xFFFFFF;
constexpr COLORREF ANOMALY_CODE = 0x00FFFF;
constexpr COLORREF ALERT_UP = 0x0000FF;
constexpr COLORREF ALERT_DOWN = 0x00FF00;
constexpr COLORREF ANOMALY_BAND = 0x7A7A7A;
constexpr COLORREF ANOMALY_ROW = 0x494949;
constexpr COLORREF BIG_TEXT = 0xB6B6B6;
constexpr COLORREF BIG_DARK = 0x111111;
constexpr COLORREF BIG_SELECTED = 0x3E3E3E;
constexpr COLORREF BIG_STRIP = 0x1E1E1E;
constexpr COLORREF BIG_STRIP_FRAME = 0x494949;

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a name
// from being taken as an underline mark.
constexpr UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

const char* const kAnomalyCaptions[5] = {"发布时间", "股票代码", "股票名称", "符号", "盘中状态"};
// Offsets from the block's left edge. CAnomalyBlock::Draw repeats the same numbers for the cells
// below the captions, so a column has to be moved in both places.
const int kAnomalyColumns[5] = {10, 90, 160, 233, 275};

// Falls back to 16 while there is no host and never returns less than 1, so heights built on it
// stay positive where SetRect divides by them.
int ViewLineHeight()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? std::max<int>(pHost->GetCharSize(FALSE).cy, 1) : 16;
}

void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

}  // namespace

// Puts the number of rows wanted into a two-byte body, high byte first: 300 goes out as 0x01,
// 0x2C. The request is kept under the serial, so calling this again rewrites its body before
// sending. Without a socket the body is still filled in, but nothing is sent from here.
void SendAlertRequest(DWORD dwSerial, short nVisibleRows)
{
    CSockData* pData = GetOrAddRequest(dwSerial, MSG_ALERT_EVENTS);
    if (!pData) return;
    pData->m_pBody[0] = static_cast<BYTE>(static_cast<WORD>(nVisibleRows) >> 8);
    pData->m_pBody[1] = static_cast<BYTE>(nVisibleRows);
    pData->m_nBodyLen = 2;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(dwSerial);
}

// The page gets its stock and its sector before ShowScreen puts it up, so it is not shown without
// a stock. Without a host nothing is created.
void OpenStockChartPage(int nFullCode)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    auto* pPage = NewStockPage();
    pPage->SetStockId(nFullCode);
    SetPageSector(*pPage, nullptr);
    pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
    pHost->Invalidate(nullptr);
}

// -- CAnomalyBlock

CAnomalyBlock::CAnomalyBlock()
{
    // The serial is taken once and kept for the block's lifetime: AddData sends under it and
    // ProcessData looks for replies under it.
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    m_upIcon.Load(PIC_ARROW_UP_RED);
    m_downIcon.Load(PIC_ARROW_DOWN_GREEN);
}

CAnomalyBlock::~CAnomalyBlock() = default;

// Has to run before SetRect, which derives the row height from m_nStripHeight and places the
// scroll bar created here. It also empties the list, so calling it again starts afresh.
void CAnomalyBlock::Init()
{
    CBlockBase::Init();
    m_closeImage.Load(PIC_CLOSE_BOX);
    // Releases the font of an earlier Init, since a font object must hold no handle when it
    // creates a new one.
    m_font.DeleteObject();
    m_font.CreateFont(14, 0, 0, 0, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    m_nStripHeight = 25;
    m_rows.clear();
    m_nRowCount = 0;
    m_scrollBar.Create(SKIN_BAR_VERTICAL, m_rect.right - 16, m_rect.top + ViewLineHeight() + 2, m_rect.right,
                       m_rect.bottom);
    m_scrollBar.SetRange(10, 10);
    m_scrollBar.SetPos(10);
    m_bScrollHeld = 0;
}

// Divides the block into a title strip, a caption strip and rows, all of one height. With the
// strip at 25, a block 230 high has (230 - 50) / 25 = 7 rows. Draw places its rows with the
// literals 25 and 50, so m_nStripHeight and those numbers have to change together.
void CAnomalyBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcClose.SetRect(right - 23, top + 2, right, top + 25);
    // At least 1, because the next line divides by it.
    m_nRowHeight = static_cast<short>(std::max(m_nStripHeight, 1));
    m_nVisibleRows = static_cast<short>(std::max((bottom - top - 2 * m_nRowHeight) / m_nRowHeight, 1));
    m_scrollBar.SetRect(right - 21, top + 50, right, bottom);
    m_scrollBar.SetRange(m_nReceived, m_nVisibleRows);
    m_scrollBar.SetPos(m_nReceived);
}

void CAnomalyBlock::AddData() { SendAlertRequest(m_dwDataID, m_nVisibleRows); }

// Two rows are the same event when time and value both agree. The value holds the stock code and
// the event code together, so two stocks, or two events of one stock, in the same second stay
// separate rows.
BOOL CAnomalyBlock::IsNewRow(const AnomalyRow& row) const
{
    return IsNewAlertRow(m_rows, m_nVisibleRows, [&](const std::unique_ptr<AnomalyRow>& r) {
        return r->m_dwTime == row.m_dwTime && r->m_dwValue == row.m_dwValue;
    });
}

// Turns a reply into rows: the events are decoded, given a name and a text, and appended unless
// already listed. The list then moves to its newest page and is painted straight away if the block
// is shown.
void CAnomalyBlock::ProcessData()
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // Adds up the counts the replies state, with a negative one taken as 0. It can exceed the
    // number of rows, since repeated events are not added again; Draw uses it to decide whether
    // the captions appear.
    m_nReceived += std::max(GetAlertReplyCount(pData->m_pReply, pData->m_nReplyLen), 0);
    for (const AlertEvent& e : DecodeAlertReply(pData->m_pReply, pData->m_nReplyLen)) {
        auto row = std::make_unique<AnomalyRow>();
        row->m_dwTime = e.m_dwTime;
        row->m_dwValue = e.m_dwValue;
        row->m_strCode.Format("%d", e.GetFullCode());
        // A stock missing from the table still gets a row with its time and code, but without name
        // or event. An event code without a text leaves the name alone.
        if (const CGoods* pGoods = GetDataTables().FindStock(e.GetFullCode())) {
            row->m_strName = pGoods->GetName();
            int nSide = ALERT_SIDE_NONE;
            if (const char* pszText = GetAnomalyEventText(e.GetEventCode(), &nSide)) {
                row->m_strEvent = pszText;
                row->m_nEventCode = static_cast<short>(e.GetEventCode());
                row->m_bUp = nSide == ALERT_SIDE_UP;
            }
        }
        if (IsNewRow(*row)) m_rows.push_back(std::move(row));
    }
    m_nRowCount = static_cast<int>(m_rows.size());
    // While the user holds the scroll bar, new rows are stored but neither the range, the position
    // nor the picture changes, so the list does not jump under the mouse.
    if (m_bScrollHeld) return;
    m_scrollBar.SetRange(m_nRowCount, m_nVisibleRows);
    // Puts the newest row at the bottom of the page: with 20 rows and 7 visible the position is 13
    // and rows 13 to 19 are drawn. A list shorter than the page starts at 0.
    m_scrollBar.SetPos(std::max(m_nRowCount - m_nVisibleRows, 0));
    if (m_bShown && !m_bHide) Redraw();
}

// Paints at once on the owner window's DC instead of waiting for a paint message. m_pOwner has to
// be set first, and the DC taken here is given back after drawing.
void CAnomalyBlock::Redraw()
{
    if (!m_pOwner) return;
    CDC* pDC = m_pOwner->GetDC();
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    Draw(pDC, TRUE);
    m_pOwner->ReleaseDC(pDC);
}

// Builds the whole picture off screen, so the black fill and the rows over it do not flicker.
// Besides painting, it stores each visible row's rectangle for the mouse methods.
void CAnomalyBlock::Draw(CDC* pTarget, BOOL)
{
    if (!pTarget) return;
    DrawOffScreen(pTarget, m_rect, [this](CDC* pDC) {
        const CRect& rc = m_rect;
        pDC->FillSolidRect(&rc, 0);
        CFont* pOldFont = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(0xFFFFFF);
        CPen white(PS_SOLID, 1, 0xFFFFFF);
        CPen* pOldPen = pDC->SelectObject(&white);
        Line(pDC, rc.left, rc.top, rc.right, rc.top);
        CRect rcBand(rc.left, rc.top + 1, rc.right, rc.top + 24);
        pDC->FillSolidRect(&rcBand, ANOMALY_BAND);
        DrawBlockText(pDC, " 异动精灵", rcBand, kLeft);
        Line(pDC, rc.left, rc.top + 24, rc.right, rc.top + 24);
        Line(pDC, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1);
        Line(pDC, rc.left, rc.top, rc.left, rc.bottom);
        Line(pDC, rc.right - 1, rc.top, rc.right - 1, rc.bottom);
        // The old pen goes back before the local one is destroyed, because a GDI pen must not be
        // deleted while it is selected in a DC.
        pDC->SelectObject(pOldPen);
        m_closeImage.Draw(pDC, rc.right - 23, rc.top + 2);
        if (!m_bScrollHeld) m_scrollBar.SetRange(m_nRowCount, m_nVisibleRows);
        if (m_nReceived > 0) {
            CRect rcCaption(rc.left + 2, rc.top + 25, rc.right - 2, rc.top + 50);
            pDC->FillSolidRect(&rcCaption, ANOMALY_ROW);
            for (int k = 0; k < 5; ++k) {
                CRect rcText(rc.left + kAnomalyColumns[k], rcCaption.top, rc.right - 2, rcCaption.bottom);
                DrawBlockText(pDC, kAnomalyCaptions[k], rcText, kLeft);
            }
        }
        const int nPos = m_scrollBar.GetPos();
        for (int i = nPos; i < m_nRowCount && i - nPos <= m_nVisibleRows - 1; ++i) {
            AnomalyRow& row = *m_rows[i];
            const int y = rc.top + 50 + (i - nPos) * 25;
            // Set before the time is checked, so a row left blank by that check keeps its place
            // and can still be selected. The right edge stops 30 pixels short, clear of the scroll
            // bar.
            row.m_rect.SetRect(rc.left + 4, y + 1, rc.right - 30, y + 24);
            if (row.m_bSelected) pDC->FillSolidRect(&row.m_rect, ANOMALY_ROW);
            // The time is a decimal number of hours, minutes and seconds: 93015 gives 9, 30 and 15
            // and is shown as 09:30:15.
            const int hh = static_cast<int>(row.m_dwTime / 10000), mm = static_cast<int>(row.m_dwTime / 100 % 100),
                      ss = static_cast<int>(row.m_dwTime % 100);
            if (hh > 59 || mm > 59 || ss > 59) continue;
            auto text = [&](int x, const CString& s, COLORREF cr) {
                pDC->SetTextColor(cr);
                CRect rcText(rc.left + x, y, rc.right - 30, y + 25);
                DrawBlockText(pDC, s, rcText, kLeft);
            };
            CString strTime;
            strTime.Format("%02d:%02d:%02d", hh, mm, ss);
            text(10, strTime, ANOMALY_TIME);
            // A code of seven or more digits is shown without its first one, so 1600000 reads
            // 600000. m_strCode itself keeps the full code, which LButtonDblClk needs to open the
            // page.
            text(90, row.m_strCode.GetLength() >= 7 ? row.m_strCode.Mid(1) : row.m_strCode, ANOMALY_CODE);
            text(160, row.m_strName, ANOMALY_CODE);
            // An event code of 0 marks a row whose event text was not found; it gets no arrow and
            // its text cell stays empty.
            if (row.m_nEventCode) (row.m_bUp ? m_upIcon : m_downIcon).Draw(pDC, rc.left + 233, y);
            text(275, row.m_strEvent, row.m_bUp ? ALERT_UP : ALERT_DOWN);
        }
        m_scrollBar.Draw(pDC);
        if (pOldFont) pDC->SelectObject(pOldFont);
    });
}

// The scroll bar sees the press first. A press inside its rectangle starts a hold and leaves the
// selection as it was; any other press clears the selection and selects the row under the point,
// if there is one.
void CAnomalyBlock::LButtonDown(CPoint pt)
{
    m_scrollBar.LButtonDown(pt);
    if (m_scrollBar.GetRect().PtInRect(pt)) {
        m_bScrollHeld = 1;
        Redraw();
        return;
    }
    // Emptied before the search, so a press beside the rows leaves no code behind for a later
    // double click to open.
    m_strSelectedCode.Empty();
    for (auto& r : m_rows) r->m_bSelected = 0;
    // Starts at the scroll position because rows above it still carry the rectangle of an earlier
    // draw and would match the same point.
    for (int i = std::max(m_scrollBar.GetPos(), 0); i < m_nRowCount; ++i) {
        if (m_rows[i]->m_rect.PtInRect(pt)) {
            m_rows[i]->m_bSelected = 1;
            m_strSelectedCode = m_rows[i]->m_strCode;
            break;
        }
    }
    Redraw();
}

// A release on the close box hides the owner and clears m_bShown, which stops ProcessData from
// painting into the hidden window. The hold that LButtonDown began ends with a release inside the
// scroll bar's rectangle.
void CAnomalyBlock::LButtonUp(CPoint pt)
{
    if (m_rcClose.PtInRect(pt)) {
        m_bCloseRequested = TRUE;
        if (m_pOwner) m_pOwner->ShowWindow(SW_HIDE);
        m_bShown = 0;
    }
    if (m_scrollBar.LButtonUp(pt)) Redraw();
    if (m_scrollBar.GetRect().PtInRect(pt)) m_bScrollHeld = 0;
    else CBlockBase::LButtonUp(pt);
}

void CAnomalyBlock::MouseMove(CPoint pt)
{
    if (m_scrollBar.MouseMove(pt) != 0) Redraw();
    CBlockBase::MouseMove(pt);
}

int CAnomalyBlock::MouseWheel(UINT, short zDelta, CPoint)
{
    int nPos = m_scrollBar.GetPos();
    nPos = zDelta > 0 ? std::max(nPos - 3, 0) : std::min(nPos + 3, m_nRowCount) + 1;
    m_scrollBar.SetPos(nPos);
    Redraw();
    return TRUE;
}

// Row 0 is the first one on the page: at scroll position 13, row 2 is m_rows[15]. The rectangle is
// the one stored by the last Draw; a row off the page or past the end gives an empty one.
CRect CAnomalyBlock::RowRect(int nRow) const
{
    const int i = m_scrollBar.GetPos() + nRow;
    if (nRow < 0 || nRow >= m_nVisibleRows || i >= m_nRowCount || i >= static_cast<int>(m_rows.size())) return CRect();
    return m_rows[static_cast<size_t>(i)]->m_rect;
}

void CAnomalyBlock::LButtonDblClk(CPoint pt)
{
    // Windows delivers the first click of a double click as an ordinary press, so LButtonDown has
    // already chosen the row by now.
    if (!m_strSelectedCode.IsEmpty()) {
        // The code of the row as the keyboard would type it: the chart page
        // of that stock.
        OpenStockChartPage(std::atoi(m_strSelectedCode.GetString()));
    }
    CBlockBase::LButtonDblClk(pt);
}

// -- CAnomalyDlg

CAnomalyDlg::CAnomalyDlg(CWnd* pParent) : CDialog(409, pParent) {}

BOOL CAnomalyDlg::CreateControls()
{
    SetDialogSize(322, 230);
    SetDialogStyle(WS_POPUP | WS_BORDER);
    return TRUE;
}

BOOL CAnomalyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The order matters: the block needs its owner before it can redraw, and Init has to set the
    // strip height and create the scroll bar before SetRect lays them out.
    m_block.m_pOwner = this;
    m_block.Init();
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    return TRUE;
}

void CAnomalyDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Set again here so that the layout does not depend on Init having run before the first size
    // message.
    m_block.m_nStripHeight = 25;
    m_block.SetRect(0, 0, cx, cy);
}

void CAnomalyDlg::OnPaint(CDC* pDC) { m_block.Draw(pDC, TRUE); }

// A press in the top 35 pixels, outside the close box, begins a drag and still goes on to the
// block. A press on the close box is handed to LButtonUp, which does the closing, so the window
// hides on the press and not on the release.
void CAnomalyDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (point.y < 35 && !m_block.m_rcClose.PtInRect(point)) {
        // Dragged by its title strip.
        m_bDragging = TRUE;
        // The drag point is kept in screen coordinates, since client coordinates shift along with
        // the window being moved. The capture keeps mouse moves coming when the pointer runs ahead
        // of the window.
        GetCursorPos(&m_ptDrag);
        SetCapture();
    }
    if (m_block.m_rcClose.PtInRect(point)) m_block.LButtonUp(point);
    else m_block.LButtonDown(point);
    CDialog::OnLButtonDown(nFlags, point);
}

void CAnomalyDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
    }
    m_block.LButtonUp(point);
    CDialog::OnLButtonUp(nFlags, point);
}

void CAnomalyDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        CPoint pt;
        GetCursorPos(&pt);
        CRect rc;
        GetWindowRect(&rc);
        // Moves the window by the distance since the last mouse move: with the left edge at 100
        // and the pointer going from 400 to 410, the new left edge is 110. m_ptDrag then takes the
        // new point, so each step is counted once.
        MoveWindow(rc.left + pt.x - m_ptDrag.x, rc.top + pt.y - m_ptDrag.y, rc.Width(), rc.Height());
        m_ptDrag = pt;
    }
    m_block.MouseMove(point);
    CDialog::OnMouseMove(nFlags, point);
}

void CAnomalyDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    m_block.LButtonDblClk(point);
    CDialog::OnLButtonDblClk(nFlags, point);
}

BOOL CAnomalyDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    m_block.MouseWheel(nFlags, zDelta, pt);
    return CDialog::OnMouseWheel(nFlags, zDelta, pt);
}

// Key presses go to the view first, so the keyboard still works the main window while this popup
// has the focus. Escape is held back for the dialog, where it arrives at OnCancel; keys the view
// does not take continue to the base class.
BOOL CAnomalyDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_ESCAPE &&
        HandKeyToView(static_cast<UINT>(pMsg->wParam)))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Hides the window without calling the base class, which would end the dialog; the block and its
// rows live on. Clearing m_bShown keeps ProcessData from painting until it is set again.
void CAnomalyDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
    m_block.m_bShown = 0;
}

// -- CBigOrderAlertBlock

CBigOrderAlertBlock::CBigOrderAlertBlock()
{
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    m_nLineHeight = ViewLineHeight();
}

CBigOrderAlertBlock::~CBigOrderAlertBlock() = default;

// m_nMode has to be set before this call, because the scroll bar and the narrow font are created
// for the list mode alone.
void CBigOrderAlertBlock::Init()
{
    CBlockBase::Init();
    // m_shown holds plain pointers to entries that m_events owns, so whatever empties m_events has
    // to empty m_shown as well.
    m_shown.clear();
    m_events.clear();
    m_nEventCount = 0;
    // Both forms draw the side's arrow beside the event text.
    m_upIcon.Load(PIC_SMALL_ARROW_UP);
    m_downIcon.Load(PIC_SMALL_ARROW_DOWN);
    if (m_nMode == BIG_ORDER_LIST_MODE) {
        m_scrollBar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
        m_scrollBar.SetRange(10, 10);
        m_scrollBar.SetPos(0);
        if (!m_fontNarrow.GetSafeHandle())
            m_fontNarrow.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    }
}

// Besides returning the text it passes m_nSide to be set to the event's side. DrawEntry reads
// m_nSide right afterwards for the arrow and the colour, so the call has to come before those.
const char* CBigOrderAlertBlock::GetEventText(int nCode) { return GetBigOrderEventText(nCode, &m_nSide); }

void CBigOrderAlertBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    if (m_nMode == BIG_ORDER_COMPACT_MODE) {
        m_nLineHeight = ViewLineHeight();
        // The compact strip works from a fixed 108 pixels and not from its rectangle: a line
        // height of 16 gives 108 / 18 = 6. AddData sends this number as the rows wanted.
        m_nVisibleRows = static_cast<short>(108 / (m_nLineHeight + 2));
        return;
    }
    CRect rc(left + 1, top + 2, right - 1, bottom - 2);
    m_scrollBar.SetRect(rc.right - 21, rc.top, rc.right, rc.bottom);
    // One row's height is taken off for the caption: 200 pixels at a line height of 16 give 200 /
    // 20 - 1 = 9 rows. The 23 pixels left free on the right hold the scroll bar.
    m_nVisibleRows = static_cast<short>((bottom - top) / (m_nLineHeight + 4) - 1);
    m_rcCaption.SetRect(left + 1, top, right - 23, top + m_nLineHeight + 6);
}

void CBigOrderAlertBlock::AddData() { SendAlertRequest(m_dwDataID, m_nVisibleRows); }

void CBigOrderAlertBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    m_events.clear();
    m_shown.clear();
    m_nEventCount = 0;
}

// Asks for the day's events under the same serial as the live list, replacing its row count. The
// moment starts at 0, so events later than that stay out of the list until ReplayTo moves it on.
void CBigOrderAlertBlock::BeginReplay()
{
    CBlockBase::BeginReplay();
    // The whole day so far (the live list asks for a page of the newest).
    m_dayEvents.clear();
    m_nReplayMoment = 0;
    SendAlertRequest(m_dwDataID, ALERT_DAY_ROWS);
    ShowReplayEvents(TRUE);
}

// Finds the moment the replayed minute data has reached and rebuilds the list for it. Without a
// minute data set the moment is 0. A step that stays at the same moment returns early, since the
// list would come out the same.
void CBigOrderAlertBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    const long nMoment = pSet ? ReplayedMomentAt(pSet->ReplayRecords(nTime), nTime).nTime : 0;
    if (nMoment == m_nReplayMoment) return;
    m_nReplayMoment = nMoment;
    ShowReplayEvents(TRUE);
}

void CBigOrderAlertBlock::EndReplay()
{
    m_dayEvents.clear();
    // Withdraws the request that asked for the whole day together with the rows it filled, before
    // the base class leaves the replay.
    RemoveData();
    CBlockBase::EndReplay();
    Redraw(TRUE);
}

// Appends the events up to and including nUpTo: with 93500, an event at 93500 is taken and one at
// 93501 is not. Live replies pass LONG_MAX to take what they bring. Unless the bar is held, the
// list then moves to its newest page.
void CBigOrderAlertBlock::TakeEvents(const std::vector<AlertEvent>& events, long nUpTo)
{
    for (const AlertEvent& e : events) {
        if (static_cast<long>(e.m_dwTime) > nUpTo) continue;
        auto entry = std::make_unique<BigOrderAlertEntry>();
        entry->m_dwTime = e.m_dwTime;
        entry->m_dwValue = e.m_dwValue;
        m_events.push_back(std::move(entry));
    }
    m_nEventCount = static_cast<int>(m_events.size());
    if (!m_bScrollHeld) {
        m_scrollBar.SetRange(m_nEventCount, m_nVisibleRows);
        // With 12 events and 9 rows this is 3. With fewer events than rows it is negative, and
        // DrawList raises what it reads back to at least 0.
        m_scrollBar.SetPos(m_nEventCount - m_nVisibleRows);
    }
}

// Rebuilds the list from the stored day instead of adding to it, so a replay that jumps backwards
// loses the later events again. The pointers in m_shown are dropped before the entries they point
// to.
void CBigOrderAlertBlock::ShowReplayEvents(BOOL bDraw)
{
    m_shown.clear();
    m_events.clear();
    TakeEvents(m_dayEvents, m_nReplayMoment);
    if (bDraw && !m_bHide) Redraw(TRUE);
}

void CBigOrderAlertBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    const std::vector<AlertEvent> events = DecodeAlertReply(pData->m_pReply, pData->m_nReplyLen);
    if (m_bReplay) {
        // The whole reply is kept, including events after the current moment, because ReplayTo
        // filters them again at each new moment.
        m_dayEvents.insert(m_dayEvents.end(), events.begin(), events.end());
        ShowReplayEvents(bDraw);
        return;
    }
    TakeEvents(events, LONG_MAX);
    Redraw(bDraw);
}

void CBigOrderAlertBlock::Redraw(BOOL bErase)
{
    CBlockDC dc;
    if (dc) Draw(dc, bErase);
}

void CBigOrderAlertBlock::Draw(CDC* pTarget, BOOL bErase)
{
    if (!pTarget || m_bHide) return;
    CBlockBase::Draw(pTarget, bErase);
    DrawOffScreen(pTarget, m_rect, [&](CDC* pDC) {
        pDC->FillSolidRect(&m_rect, 0);
        if (m_nMode == BIG_ORDER_COMPACT_MODE) DrawCompact(pDC);
        else DrawList(pDC);
    });
}

namespace {

CString EventTime(DWORD dwTime, int nTimeForm)
{
    return nTimeForm > 0 ? TradeTimeText(static_cast<int>(dwTime), nTimeForm == 2) : CString();
}

}  // namespace

// Gives the width a row needs for its name to read whole, mirroring the distances in DrawEntry, so
// the two have to change together. With inset 2, name 48, event 48, time 30 and no icon it is 2 +
// 48 + 48 + 2 + 30 + 6 + 2 + 2 = 140. A stock missing from the table needs 0, as the list draws
// neither its name nor its event.
int CBigOrderAlertBlock::RowNeed(CDC* pDC, const BigOrderAlertEntry& e, int nInset, int nTimeForm, int nIconFrom,
                                 BOOL bIcon)
{
    const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(e.m_dwValue / 1000));
    if (!pGoods) return 0;
    // Measuring leaves the side the drawing carries from row to row.
    const int nSide = m_nSide;
    const CString strEvent = GetEventText(static_cast<int>(e.m_dwValue % 1000));
    m_nSide = nSide;
    int n = nInset + pDC->GetTextExtent(pGoods->GetName()).cx + pDC->GetTextExtent(strEvent).cx + 2;
    if (nTimeForm > 0) n += pDC->GetTextExtent(EventTime(e.m_dwTime, nTimeForm)).cx + 6;
    return n + (bIcon ? nIconFrom : 2) + 2;
}

// Lays a row out from both ends: time and name from the left, event text and icon from the right.
// The name has priority, and the event is clipped where they would meet. It also stores the
// rectangle and stock code that the mouse methods use later.
void CBigOrderAlertBlock::DrawEntry(CDC* pDC, BigOrderAlertEntry& e, const CRect& rc, int nInset, int nTimeForm,
                                    int nIconFrom, int nIconTo, BOOL bIcon)
{
    e.m_rect = rc;
    // The value packs both codes in decimal: 1600000012 is stock 1600000 with event 12.
    e.m_nFullCode = static_cast<int>(e.m_dwValue / 1000);
    pDC->SetTextColor(BIG_TEXT);
    const CString strTime = EventTime(e.m_dwTime, nTimeForm);
    CRect rcTime(rc.left + nInset, rc.top, rc.right, rc.bottom);
    if (nTimeForm > 0) DrawBlockText(pDC, strTime, rcTime, kLeft);
    const CString strEvent = GetEventText(static_cast<int>(e.m_dwValue % 1000));
    const int w = pDC->GetTextExtent(strEvent).cx;
    const int R = rc.right;
    // Where the event text may begin: right of the name, so that a row too
    // narrow for both cuts the event rather than write over the name.
    int nEventFrom = R - w - 6;
    const CGoods* pGoods = GetDataTables().FindStock(e.m_nFullCode);
    if (pGoods) {
        // The name ends 2 pixels before the icon's box, or, when there is no
        // icon, 4 pixels (the gap below) before the event text, drawn
        // right-aligned 2 pixels inside the row; the list picks a form in
        // which it reads whole.
        const int nNameRight = ((bIcon && m_nSide != ALERT_SIDE_NONE) ? R - w - nIconFrom : R - w - 4) - 2;
        const int nNameLeft = nTimeForm > 0 ? rcTime.left + pDC->GetTextExtent(strTime).cx + 6 : rcTime.left;
        const CString strName = pGoods->GetName();
        const int nNameEnd = std::max<int>(nNameRight, nNameLeft + pDC->GetTextExtent(strName).cx);
        CRect rcName(nNameLeft, rc.top, std::min<int>(nNameEnd, R - 2), rc.bottom);
        if (rcName.right > rcName.left) {
            // The clip is undone with the saved DC state; left in place, it would cut off whatever
            // is drawn next.
            pDC->SaveDC();
            pDC->IntersectClipRect(&rcName);
            DrawBlockText(pDC, strName, rcName, kLeft);
            pDC->RestoreDC(-1);
        }
        // With the right edge at 100, an event 48 wide and no icon, a name from 2 to 62 moves this
        // from 46 to 66. The event's text starts at 50, so its first 16 pixels are cut.
        nEventFrom = std::max(nEventFrom, rcName.right + 4);
    } else if (m_nMode == BIG_ORDER_LIST_MODE) {
        // The list leaves such a row with its time alone; the compact strip goes on and draws the
        // event without a name.
        return;
    }
    if (m_nSide == ALERT_SIDE_UP) pDC->SetTextColor(ALERT_UP);
    else if (m_nSide == ALERT_SIDE_DOWN) pDC->SetTextColor(ALERT_DOWN);
    if (bIcon && m_nSide != ALERT_SIDE_NONE) {
        const CDrawnPicture& icon = m_nSide == ALERT_SIDE_UP ? m_upIcon : m_downIcon;
        // The icon's box lies left of the event text, from nIconFrom to nIconTo pixels before it.
        // With 23 and 10 the box is 13 wide, and the icon is centred in it.
        const int x = R - w - nIconFrom;
        const int nBox = nIconFrom - nIconTo;
        icon.Draw(pDC, x + (nBox - icon.GetWidth()) / 2, rc.top + (rc.Height() - icon.GetHeight()) / 2);
    }
    CRect rcEvent(nEventFrom, rc.top, R - 2, rc.bottom);
    if (rcEvent.right <= rcEvent.left) return;
    pDC->SaveDC();
    pDC->IntersectClipRect(&rcEvent);
    DrawBlockText(pDC, strEvent, CRect(R - w - 6, rc.top, R - 2, rc.bottom), kRight);
    pDC->RestoreDC(-1);
}

// First picks a form in which the visible rows fit, then draws the captions from that form's
// measures, then the rows. The font has to be settled before the captions, because their columns
// are measured in it.
void CBigOrderAlertBlock::DrawList(CDC* pDC)
{
    const CRect& rc = m_rect;
    pDC->FillSolidRect(&rc, BIG_DARK);
    CPen frame(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&frame);
    Line(pDC, rc.left, rc.top, rc.left, rc.bottom);
    Line(pDC, rc.right - 1, rc.top, rc.right - 1, rc.bottom);
    pDC->FillSolidRect(&m_rcCaption, 0);
    Line(pDC, m_rcCaption.left, m_rcCaption.bottom - 1, m_rcCaption.right, m_rcCaption.bottom - 1);
    pDC->SelectObject(pOldPen);
    CFont* pOldFont = pDC->GetCurrentFont();
    const BOOL bWide = rc.Width() > m_nNarrowWidth;
    CFont* pListFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pNarrowFont = m_fontNarrow.GetSafeHandle() ? &m_fontNarrow : nullptr;
    // The fullest form whose rows show every name on the page whole: a
    // block wider than 200 pixels starts with hours and the icon, a
    // narrower one with minutes and seconds; the icon, the hours and the
    // larger face give way before the time does, so every row keeps a time
    // wherever some face fits it beside the name.
    struct Form
    {
        int nTime;
        BOOL bIcon;
        CFont* pFont;
    };
    CFont* pSmallFont = pNarrowFont ? pNarrowFont : pListFont;
    std::vector<Form> forms;
    if (bWide) forms = {{2, TRUE, pListFont}, {2, FALSE, pListFont}};
    forms.insert(forms.end(), {{1, FALSE, pListFont}, {1, FALSE, pSmallFont}, {0, FALSE, pListFont}, {0, FALSE, pSmallFont}});
    // The same width the rows are given further down; the two have to agree or the chosen form
    // would not fit.
    const int nRowWidth = (rc.right - 23) - (rc.left + 1);
    const int nPos = std::max(m_scrollBar.GetPos(), 0);
    // The last form, without time or icon and in the smallest face available, stands when none of
    // them fits.
    Form form = forms.back();
    for (const Form& f : forms) {
        if (f.pFont) pDC->SelectObject(f.pFont);
        int nNeed = 0;
        for (int i = nPos; i < static_cast<int>(m_events.size()) && i < nPos + m_nVisibleRows; ++i)
            nNeed = std::max(nNeed, RowNeed(pDC, *m_events[static_cast<size_t>(i)], 2, f.nTime, 23, f.bIcon));
        if (nNeed <= nRowWidth) {
            form = f;
            break;
        }
    }
    if (form.pFont) pDC->SelectObject(form.pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(BIG_TEXT);
    // Four characters measured in the chosen face serve as the common width of the caption
    // columns.
    const int w = pDC->GetTextExtent("醋味十足").cx;
    const CRect& c = m_rcCaption;
    // The name's caption stands where the names begin.
    const int nNameCaption = form.nTime > 0 ? c.left + w + 6 : c.left + 2;
    if (form.nTime > 0) DrawBlockText(pDC, "时间", CRect(c.left + 2, c.top, c.left + w + 4, c.bottom), kCentre);
    // A list narrow enough for its times and names gives the name's caption
    // what the status caption leaves; without room for it, it is left out.
    const CRect rcName(nNameCaption, c.top, std::min(nNameCaption + w + 2, c.right - w - 8), c.bottom);
    if (pDC->GetTextExtent("名 称").cx <= rcName.Width())
        DrawBlockText(pDC, "名 称", rcName, kCentre);
    else
        text_record::NoteLeftOut(pDC, "名 称", rcName);
    DrawBlockText(pDC, "状 态", CRect(c.right - w - 6, c.top, c.right - 2, c.bottom), kCentre);
    // The symbol's caption only over the icons, where it leaves the name's
    // caption clear.
    const CRect rcSymbol(c.right - w - 6 - w / 2, c.top, c.right - w - 6, c.bottom);
    if (form.bIcon && rcSymbol.left >= nNameCaption + w + 2) DrawBlockText(pDC, "符号", rcSymbol, kCentre);

    m_nEventCount = static_cast<int>(m_events.size());
    m_nFirst = std::max(m_scrollBar.GetPos(), 0);
    // While the bar is held m_shown keeps its page, so arriving events do not move the rows.
    // Otherwise it is refilled from the scroll position.
    if (!m_bScrollHeld) {
        m_shown.clear();
        for (int i = m_nFirst; i < m_nEventCount && i < m_nFirst + m_nVisibleRows; ++i)
            m_shown.push_back(m_events[i].get());
        m_scrollBar.SetRange(m_nEventCount, m_nVisibleRows);
    }
    for (int i = m_nFirst; i < m_nEventCount && i - m_nFirst <= m_nVisibleRows - 1; ++i) {
        const int k = i - m_nFirst;
        // m_shown can be shorter than the page while the bar is held, for instance after a replay
        // step has emptied it.
        if (k >= static_cast<int>(m_shown.size())) break;
        // At a line height of 16 the first row starts 22 pixels below the top, just under the
        // caption, and the following ones 20 pixels apart.
        const int t = rc.top + m_nLineHeight + 6 + k * (m_nLineHeight + 4);
        CRect rcRow(rc.left + 1, t, rc.right - 23, t + m_nLineHeight + 2);
        BigOrderAlertEntry& e = *m_shown[k];
        pDC->FillSolidRect(&rcRow, e.m_bSelected ? BIG_SELECTED : BIG_DARK);
        DrawEntry(pDC, e, rcRow, 2, form.nTime, 23, 10, form.bIcon);
    }
    m_scrollBar.Draw(pDC);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Draws the newest events upwards from the bottom edge, and trims the list to the last ten on the
// way. Erasing entries here is possible because m_shown, which would point to them, is filled by
// DrawList alone.
void CBigOrderAlertBlock::DrawCompact(CDC* pDC)
{
    const CRect& rc = m_rect;
    const int nRows = std::max(rc.Height() / (m_nLineHeight + 2), 0);
    const int nBand = m_nLineHeight + 3;
    pDC->FillSolidRect(&rc, BIG_STRIP);
    CBrush frame(BIG_STRIP_FRAME);
    CRect rcFrame(rc.left, rc.top - 1, rc.right, rc.bottom + 1);
    pDC->FrameRect(&rcFrame, &frame);
    while (m_events.size() > 10) m_events.erase(m_events.begin());
    m_nEventCount = static_cast<int>(m_events.size());
    CFont* pOldFont = pDC->GetCurrentFont();
    // The ticker gives the strip the width of its texts in the ticker's own
    // font: drawn in a larger one, the names would be cut to a character or
    // two before the event texts.
    if (CFont* pFont = GetViewFont(VIEW_FONT_THIN)) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    const BOOL bWide = rc.Width() > m_nNarrowWidth;
    // The strip is filled only when there are enough events for all its rows. With 10 events and 3
    // rows, entries 9, 8 and 7 are drawn from the bottom up; with fewer than 3, the newest stands
    // alone on the bottom band.
    if (nRows > 0 && m_nEventCount >= nRows) {
        for (int i = 0; i < nRows; ++i) {
            const int nBottom = rc.bottom - i * nBand;
            CRect rcBand(rc.left, nBottom - nBand, rc.right, nBottom);
            BigOrderAlertEntry& e = *m_events[m_nEventCount - 1 - i];
            pDC->FillSolidRect(&rcBand, e.m_bSelected ? BIG_SELECTED : BIG_STRIP);
            DrawEntry(pDC, e, rcBand, 4, 2, 15, 2, bWide);
        }
    } else if (m_nEventCount > 0) {
        CRect rcBand(rc.left, rc.bottom - nBand, rc.right, rc.bottom);
        DrawEntry(pDC, *m_events.back(), rcBand, 4, 2, 23, 10, TRUE);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CBigOrderAlertBlock::LButtonDown(CPoint pt)
{
    if (m_nMode == BIG_ORDER_LIST_MODE && (m_scrollBar.LButtonDown(pt) || m_scrollBar.GetRect().PtInRect(pt))) {
        m_bScrollHeld = 1;
        Redraw(FALSE);
        return;
    }
    CBlockHost* pHost = GetBlockHost();
    // Selects the entry under the point and deselects the others. Only entries that changed or
    // were hit are invalidated, so the rest of the view is not repainted.
    auto select = [&](BigOrderAlertEntry* e) {
        const BOOL bIn = e->m_rect.PtInRect(pt);
        if (bIn != static_cast<BOOL>(e->m_bSelected) || bIn) {
            e->m_bSelected = bIn;
            if (pHost) pHost->Invalidate(&e->m_rect);
        }
    };
    for (BigOrderAlertEntry* e : m_shown) select(e);
    if (m_nMode == BIG_ORDER_COMPACT_MODE)
        for (auto& e : m_events) select(e.get());
}

void CBigOrderAlertBlock::LButtonUp(CPoint pt)
{
    if (m_nMode != BIG_ORDER_LIST_MODE) return;
    if (m_scrollBar.LButtonUp(pt)) Redraw(TRUE);
    else if (m_scrollBar.GetRect().PtInRect(pt)) {
        m_bScrollHeld = 0;
        Redraw(TRUE);
    }
}

void CBigOrderAlertBlock::MouseMove(CPoint pt)
{
    if (m_nMode != BIG_ORDER_LIST_MODE) return;
    if (m_scrollBar.MouseMove(pt) != 0) {
        // Once the bar reports a move the hold ends, so the redraw refills m_shown for the new
        // position.
        m_bScrollHeld = 0;
        Redraw(FALSE);
    }
}

int CBigOrderAlertBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    m_scrollBar.MouseWheel(nFlags, zDelta, pt);
    Redraw(FALSE);
    return FALSE;
}

// Gives the rectangles stored by the last draw. In the strip row 0 is the topmost, so the oldest
// drawn: with 10 events and 3 rows drawn it is entry 7.
CRect CBigOrderAlertBlock::RowRect(int nRow) const
{
    if (nRow < 0) return CRect();
    if (m_nMode == BIG_ORDER_COMPACT_MODE) {
        // The strip draws the newest events from its bottom up, or the
        // newest alone when they do not fill it.
        const int nRows = std::max(m_rect.Height() / (m_nLineHeight + 2), 0);
        const int nCount = static_cast<int>(m_events.size());
        const int nDrawn = nRows > 0 && nCount >= nRows ? nRows : std::min(nCount, 1);
        if (nRow >= nDrawn) return CRect();
        return m_events[static_cast<size_t>(nCount - nDrawn + nRow)]->m_rect;
    }
    if (nRow >= static_cast<int>(m_shown.size()) || nRow >= m_nVisibleRows) return CRect();
    return m_shown[static_cast<size_t>(nRow)]->m_rect;
}

void CBigOrderAlertBlock::LButtonDblClk(CPoint pt)
{
    if (m_nMode == BIG_ORDER_COMPACT_MODE) {
        // Searches from the newest entry, because older ones no longer drawn keep the rectangle of
        // an earlier draw and could match the same point.
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if ((*it)->m_rect.PtInRect(pt)) {
                OpenStockChartPage((*it)->m_nFullCode);
                return;
            }
        return;
    }
    for (BigOrderAlertEntry* e : m_shown)
        if (e->m_rect.PtInRect(pt)) {
            OpenStockChartPage(e->m_nFullCode);
            return;
        }
}
