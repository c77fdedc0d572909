/*
 * Draws a lamp and two traffic bars for the connection, answers tip requests and starts the
 * connect command. SetStatusText turns a status text into the lamp flag and the session's online
 * and account fields, and the next Draw shows the lamp. Draw also sets m_rcLamp, which the tip and
 * the double click then use as their hit area, so both depend on a block that has been painted.
 * The bar values are fetched from the block host at each paint and are not kept here.
 */
#include "blocks/ConnStateBlock.h"

#include "blocks/BlockHost.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kBack = RGB(30, 30, 30);
constexpr COLORREF kFrame = RGB(73, 73, 73);
constexpr COLORREF kSent = RGB(255, 0, 0);
constexpr COLORREF kReceived = RGB(0, 255, 0);

}  // namespace

// Half a pixel per byte below 100, the whole bar from 100 up: 60 ends at x0 + 30, 99 at x0 + 49,
// 100 at x1.
int CConnStateBlock::MeterEnd(int x0, int x1, int nValue)
{
    return nValue >= 100 ? x1 : x0 + nValue / 2;
}

void CConnStateBlock::DrawBar(CDC* pDC, int x0, int x1, int top, int bottom, int nValue, COLORREF crBar)
{
    const int e = MeterEnd(x0, x1, nValue);
    // One block is counted per 5 pixels of fill, but each block steps 6 pixels because of the gap
    // after it. A value of 60 gives 6 blocks, the last one ending at x0 + 35.
    const int n = (e - x0) / 5;
    int x = x0;
    for (int i = 0; i < n; ++i) {
        int right = x + 5;
        // A block that would cross the bar's end is cut one pixel short of it, where the frame's
        // right edge runs.
        if (right > x1) right = x1 - 1;
        pDC->FillSolidRect(x, top, right - x, bottom - top, crBar);
        x = right + 1;
    }
    // The frame goes on after the blocks so that they cannot cover it. A value of 0 leaves just
    // the frame.
    CBrush frame(kFrame);
    const CRect rc(x0, top, x1, bottom);
    pDC->FrameRect(&rc, &frame);
}

void CConnStateBlock::Draw(CDC* pDC, BOOL)
{
    if (m_bHide || !pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&m_rect, kBack);
    // The picture is chosen at each paint, since SetStatusText changes only the flag and does not
    // repaint.
    m_imgLamp.LoadResource(m_bLampOn ? PNG_LAMP_ON : PNG_LAMP_OFF);
    m_rcLamp = m_rect;
    m_rcLamp.left += 1;
    m_rcLamp.right = m_rcLamp.left + 20;
    m_imgLamp.Draw(pDC, m_rcLamp.left, m_rcLamp.top);

    CBlockHost* pHost = GetBlockHost();
    const int nSent = pHost ? pHost->TakeTrafficBytes(TRUE) : 0;
    const int nReceived = pHost ? pHost->TakeTrafficBytes(FALSE) : 0;
    const int x0 = m_rect.left + 34, x1 = m_rect.right - 2;
    DrawBar(pDC, x0, x1, m_rect.top + 3, m_rect.top + 11, nSent, kSent);
    DrawBar(pDC, x0, x1, m_rect.top + 14, m_rect.bottom - 3, nReceived, kReceived);
    CPen pen(PS_SOLID, 1, kFrame);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x0 - 3, m_rect.top);
    pDC->LineTo(x0 - 3, m_rect.bottom);
    // The pen must be out of the DC before it is destroyed at the end of the scope.
    pDC->SelectObject(pOld);
}

int CConnStateBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    if (!pLines) return TRUE;
    if (!m_rcLamp.PtInRect(CPoint(x, y))) {
        pLines->push_back("通信流量监控！");
        return TRUE;
    }
    CAppSession& app = GetAppSession();
    pLines->push_back("用户名：" + app.m_strUser);
    for (const CString& strHost : app.m_hosts) {
        if (strHost.Find(app.m_strServer) < 0) continue;
        // The host's name: the text before the character that precedes the
        // address (its opening parenthesis).
        const int nAt = app.m_strServer.IsEmpty() ? -1 : strHost.Find(app.m_strServer);
        const int nOpen = strHost.Find('(');
        // For "Host(addr)" with the server "addr", nAt is 5 and the name is the first 4
        // characters. Without a server address the name ends at the parenthesis, or is the whole
        // entry if there is none.
        const int nEnd = nAt > 0 ? nAt - 1 : (nOpen >= 0 ? nOpen : strHost.GetLength());
        pLines->push_back("服务器：" + strHost.Left(nEnd));
        break;
    }
    CBlockHost* pHost = GetBlockHost();
    // The cast gives null for a missing socket or one of another type, and both are then reported
    // as not connected.
    auto* pSocket = pHost ? dynamic_cast<CQuoteServerSocket*>(pHost->GetDataSocket()) : nullptr;
    if (pSocket && !pSocket->m_strLoginReply.IsEmpty()) pLines->push_back(pSocket->m_strLoginReply);
    if (!pSocket || !pSocket->m_bConnected)
        pLines->push_back("服务器未连接,请双击连接 ...");
    else if (pSocket->m_nIdleTicks < 10)
        pLines->push_back("行情服务器连接正常");
    else
        pLines->push_back("行情服务器连接超时");
    return TRUE;
}

void CConnStateBlock::LButtonDblClk(CPoint pt)
{
    // The test goes by the session's online flag, not by the lamp.
    if (GetAppSession().m_bOnline || !m_rcLamp.PtInRect(pt)) return;
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideLineTip();
        pHost->RunFrameCommand(CMD_CONNECT_HOST);
    }
}

void CConnStateBlock::SetStatusText(const CString& strText)
{
    // Either word is enough. Any other text puts out the lamp and leaves the session's fields as
    // they are.
    if (strText.Find("成功") < 0 && strText.Find("恢复") < 0) {
        m_bLampOn = FALSE;
        return;
    }
    CAppSession& app = GetAppSession();
    // If neither word occurs, both are -1 and m_bFree keeps its value. With the first at 4 and the
    // second at 12, m_bFree becomes TRUE.
    const int nTen = strText.Find("十档用户");
    const int nFive = strText.Find("五档用户");
    // The later of the two in the text decides.
    if (nTen > 0 && (nFive <= 0 || nTen > nFive)) app.m_bFree = FALSE;
    if (nFive > 0 && (nTen <= 0 || nFive > nTen)) app.m_bFree = TRUE;
    app.m_bOnline = TRUE;
    m_bLampOn = TRUE;
}
