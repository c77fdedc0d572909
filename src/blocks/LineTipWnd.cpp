/*
 * Shows a small popup of text lines near the cursor after a short delay. Show starts a timer,
 * whose tick places the window and reveals it without taking the focus; if the tip is already
 * visible, Show moves and repaints it at once. Placing and painting share one measured character
 * size, so the window's height and the line spacing must be changed together.
 */
#include "blocks/LineTipWnd.h"

#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/WindowRoles.h"
#include "platform/SystemMetrics.h"

namespace {

constexpr UINT kShowTimer = 1;
// A COLORREF holds blue in its high byte, so this is red F4, green FA, blue AB.
constexpr COLORREF kTitleBand = 0xABFAF4;
// Non-client button presses relayed to the tip.
constexpr UINT kNcLButtonDown = 0x00A1;
constexpr UINT kNcRButtonDown = 0x00A4;

}  // namespace

BOOL CLineTipWnd::Create(CWnd* pOwner)
{
    if (!CWnd::CreateEx(0, "", WS_POPUP, CRect(0, 0, 100, 100), pOwner, 0)) return FALSE;
    // A tip tells of the pointer over its owner; it goes when the pointer
    // does, or a dialog comes over the owner.
    MakeLabelOf(this, pOwner, [this] { Show(FALSE); });
    return TRUE;
}

// Returning -1 makes the window's creation fail. The font made here must exist before anything is
// measured or painted.
int CLineTipWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    m_font.CreateFont(-14, 0, 0, 0, 0, 0, 0, 0, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH, "ARIAL");
    return 0;
}

// Rounds the average up so that text is not cut: a width of 28 gives 7, 29 gives 8. If no device
// context is available the size stays 0 and the next call tries again.
void CLineTipWnd::MeasureChar()
{
    // Measured when a tip first shows, not while the program starts.
    if (m_sizeChar.cx > 0 || !IsWindow()) return;
    CDC* pDC = GetDC();
    if (!pDC) return;
    CFont* pOld = pDC->SelectObject(&m_font);
    const CSize size = pDC->GetTextExtent("天亿", 4);
    m_sizeChar = CSize((size.cx + 3) / 4, size.cy);
    pDC->SelectObject(pOld);
    ReleaseDC(pDC);
}

void CLineTipWnd::OnDestroy()
{
    CWnd::OnDestroy();
    m_font.DeleteObject();
    StopTimer();
}

// A call during the wait starts the 100 ms over, so repeated calls put the tip off until they
// pause.
void CLineTipWnd::StartTimer()
{
    if (m_bTimer) {
        KillTimer(kShowTimer);
        m_bTimer = FALSE;
    }
    m_bTimer = SetTimer(kShowTimer, 100) != 0;
}

void CLineTipWnd::StopTimer()
{
    if (!m_bTimer) return;
    KillTimer(kShowTimer);
    m_bTimer = FALSE;
}

void CLineTipWnd::Show(BOOL bShow)
{
    if (!IsWindow()) return;
    if (!bShow) {
        ShowWindow(SW_HIDE);
        // Also ends a pending wait, or the tip would appear after it was told to hide.
        StopTimer();
        return;
    }
    if (IsWindowVisible()) {
        Place();
        Invalidate(TRUE);
    } else {
        StartTimer();
    }
}

// Only watches the message; handling it remains with the caller.
void CLineTipWnd::RelayMessage(const MSG* pMsg)
{
    if (!pMsg) return;
    switch (pMsg->message) {
    case kNcLButtonDown:
    case kNcRButtonDown:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        Show(FALSE);
        break;
    default:
        break;
    }
}

void CLineTipWnd::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kShowTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Placed before it is shown, so it does not flash at its old position. A window timer repeats,
    // so it is stopped after this first tick.
    Place();
    ShowWindow(SW_SHOWNOACTIVATE);
    KillTimer(kShowTimer);
    m_bTimer = FALSE;
}

// Changes m_lines itself, so the owner must refill them before each placing or the blanks add up.
CRect CLineTipWnd::ComputePlace(CPoint pt, int nScreenWidth, int nScreenHeight)
{
    MeasureChar();
    int n = 0;
    for (CString& strLine : m_lines) {
        strLine = " " + strLine;
        n = std::max(n, strLine.GetLength());
    }
    const int w = n * m_sizeChar.cx + 8;
    const int h = (m_sizeChar.cy + 1) * static_cast<int>(m_lines.size());
    // Flips to the cursor's other side near the right or bottom limit. With a width of 148 and a
    // limit of 1920, a cursor at 100 gives x 102, but one at 1800 gives 1650.
    const int x = pt.x + w + 20 < nScreenWidth ? pt.x + 2 : pt.x - w - 2;
    const int y = pt.y + h + 20 < nScreenHeight ? pt.y + 20 : pt.y - h - 2;
    return CRect(x, y, x + w, y + h);
}

void CLineTipWnd::Place()
{
    POINT pt;
    if (!GetCursorPos(&pt)) return;
    const CRect rc = ComputePlace(CPoint(pt.x, pt.y), GetSystemMetrics(SM_CXMAXIMIZED),
                                  GetSystemMetrics(SM_CYMAXIMIZED));
    SetWindowPos(&wndTop, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOACTIVATE);
}

// With a character height of 14 the title band covers 0 to 16 and the next line starts at 15, each
// further one 15 lower. The frame comes last so that no fill covers it.
void CLineTipWnd::OnPaint(CDC* pDC)
{
    MeasureChar();
    CRect rcClient;
    GetClientRect(&rcClient);
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&rcClient, GetSysColor(COLOR_INFOBK));
    CFont* pOld = pDC->SelectObject(&m_font);
    CRect rc = rcClient;
    rc.bottom = rc.top + m_sizeChar.cy + 2;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i == 0) {
            pDC->FillSolidRect(&rc, kTitleBand);
            pDC->SetTextColor(RGB(0, 0, 0));
            pDC->DrawText(m_lines[i], &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            rc.OffsetRect(0, m_sizeChar.cy + 1);
            pDC->SetTextColor(GetSysColor(COLOR_INFOTEXT));
            pDC->DrawText(m_lines[i], &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    pDC->SelectObject(pOld);
    CBrush frame(g_colorTable[COLORIDX_BACKGROUND]);
    pDC->FrameRect(&rcClient, &frame);
}
