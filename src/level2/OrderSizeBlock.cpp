/*
 * Shows a stock's filled orders as a pie of eight buy and sell size classes above a legend.
 * AddData sends the request under the pane's serial, Data picks up the reply for that serial and
 * decodes it into m_data, and Compute derives the totals, class values and shares that the pie and
 * the legend read. SetRect has to run before Draw, because it fixes the pie area and the legend
 * rows.
 */
#include "level2/OrderSizeBlock.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/L2Common.h"
#include "level2/L2Records.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// Counted in hundredths of a percent: 55 hides slices below a share of 0.55%. The constructor
// copies it, so a change reaches panes created afterwards.
short g_nPieNoShow = 55;
constexpr COLORREF kDark = RGB(17, 17, 17);
// The index is shared with m_dClass, m_fShare, m_colors and m_rcLegend: 0 to 3 buy, 4 to 7 sell.
const char* const kLabels[8] = {"散买", "中买", "大买", "庄买", "散卖", "中卖", "大卖", "庄卖"};
constexpr double kPi = 3.14159265358979323846;

}  // namespace

void SetPieNoShowPercent(short nValue)
{
    g_nPieNoShow = nValue;
}

COrderSizeBlock::COrderSizeBlock(long nFullCode)
    : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())), m_nPieNoShow(g_nPieNoShow),
      m_colors{RGB(100, 0, 0), RGB(140, 0, 0), RGB(180, 0, 0), RGB(255, 0, 0),
               RGB(0, 100, 0), RGB(0, 140, 0), RGB(0, 180, 0), RGB(0, 255, 0)}
{
    m_nStockId = static_cast<int>(nFullCode);
    ResetData();
}

COrderSizeBlock::~COrderSizeBlock() = default;

void COrderSizeBlock::ResetData()
{
    m_data = OrderSizeValues();
    m_data.nFullCode = m_nStockId;
}

void COrderSizeBlock::Init()
{
    CBlockBase::Init();
    ResetData();
}

void COrderSizeBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    ResetData();
    m_dBuyTotal = m_dSellTotal = 0;
}

void COrderSizeBlock::AddData()
{
    CBlockBase::AddData();
    BYTE body[4];
    const int n = BuildCodeRequest(body, m_nStockId);
    // The old figures go before the request is sent, so the pane counts as empty until a reply is
    // decoded.
    ResetData();
    L2SendRequest(m_dwDataID, MSG_ORDER_SIZE, body, n);
}

void COrderSizeBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

void COrderSizeBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // Decoding works on a copy, so a reply that fails to decode leaves the figures on display
    // untouched.
    OrderSizeValues v = m_data;
    if (!DecodeOrderSizeReply(pData->m_pReply, pData->m_nReplyLen, v)) return;
    m_data = v;
    Compute();
    if (!bDraw || m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// Folds the five values of a side into four classes by adding the first to the fourth. Buy values
// 10, 20, 30, 40, 50 give the classes 20, 30, 50 and 50 with a total of 150.
void COrderSizeBlock::Compute()
{
    const float* b = m_data.fBuy;
    const float* s = m_data.fSell;
    m_dBuyTotal = static_cast<double>(b[0]) + b[1] + b[2] + b[3] + b[4];
    m_dSellTotal = static_cast<double>(s[0]) + s[1] + s[2] + s[3] + s[4];
    const double values[8] = {b[1], b[2], b[4], static_cast<double>(b[0]) + b[3],
                              s[1], s[2], s[4], static_cast<double>(s[0]) + s[3]};
    std::copy(values, values + 8, m_dClass);
    const double dTotal = Total();
    // A total this small counts as no data; leaving here also avoids the division by zero below.
    if (dTotal <= 0.0001) {
        std::fill(m_fShare, m_fShare + 8, 0.0f);
        return;
    }
    // Seven shares are divided and the eighth is the remainder, so that together they make 1.
    // Rounding can leave a remainder such as -0.0000001, which would print as "-0.00%"; it is set
    // to 0.
    float fSum = 0;
    for (int i = 0; i < 7; ++i) fSum += m_fShare[i] = static_cast<float>(m_dClass[i] / dTotal);
    m_fShare[7] = 1 - fSum;
    if (m_fShare[7] > -0.00001f && m_fShare[7] < 0.00001f) m_fShare[7] = 0;
}

void COrderSizeBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top + 1, right, bottom);
    const int t = top + 1;
    const int ch = L2ListCellHeight();
    // The pie area is square, measured from the pane's own top.
    m_rcPie.SetRect(left + 1, t + ch + 2, right - 1, 0);
    // The height follows from the width and is cut at the pane's bottom edge.
    m_nPieBottom = std::min(m_rcPie.top + (right - left - 2) + 1, bottom);
    // The legend's thirteen rows are each a line of its text high: a pane too
    // low for that and the square pie (a restored window's) gives the pie
    // less room, so the rows do not print over each other.
    CBlockHost* pHost = GetBlockHost();
    const int nLine = std::max({ch, pHost ? static_cast<int>(pHost->GetCharSize(FALSE).cy) : 0,
                                L2FontHeight(GetViewFont(VIEW_FONT_NAME))});
    // With bottom 400 and 14-pixel lines the pie ends at 218 or higher, as 13 * 14 = 182 pixels go
    // to the legend. In a very low pane the area shrinks to no height and DrawPie returns at once.
    m_nPieBottom = std::min(m_nPieBottom, std::max(m_rcPie.top, bottom - 13 * nLine));
    m_rcPie.bottom = m_nPieBottom;
    // Counted from 0, rows 2 to 5 take the buy classes and rows 8 to 11 the sell classes; the two
    // rows between them hold the dividing line. With o = 14 and the pie ending at 218, class 4
    // starts at 218 + 8 * 14 = 330.
    const int o = (bottom - m_nPieBottom) / 13;
    for (int i = 0; i < 8; ++i) {
        const int y = m_nPieBottom + 2 * o + o * (i < 4 ? i : i + 2);
        m_rcLegend[i].SetRect(left + ch + 2, y, right - 1, y + o);
    }
}

void COrderSizeBlock::SliceValues(double dValues[8]) const
{
    int nShown = 0;
    double dHidden = 0;
    bool bHidden[8];
    for (int i = 0; i < 8; ++i) {
        // A share of 0.004 becomes 40, which is below 55, so the slice is hidden. The legend still
        // lists the class.
        bHidden[i] = m_nPieNoShow > m_fShare[i] * 10000;
        if (bHidden[i]) dHidden += m_dClass[i];
        else ++nShown;
    }
    // The hidden amount is split evenly over the shown slices so that the circle still closes:
    // hidden values 4 and 2 with six slices shown add 1 to each. With none shown the division is
    // skipped.
    const double dExtra = nShown > 0 && nShown < 8 ? dHidden / nShown : 0;
    for (int i = 0; i < 8; ++i) dValues[i] = bHidden[i] ? -1 : m_dClass[i] + dExtra;
}

CString COrderSizeBlock::LegendText(int i) const
{
    CString str = kLabels[i];
    if (Total() > 0.0001) {
        CString strShare;
        strShare.Format("%02.2f%%", m_fShare[i] * 100);
        // "5.25%" is padded to the six characters of "12.50%", which keeps the right-aligned
        // legend labels in line.
        if (strShare.GetLength() < 6) strShare = " " + strShare;
        str += " " + strShare;
    }
    return str;
}

void COrderSizeBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const CRect& rc = m_rect;
    pDC->FillSolidRect(&rc, kDark);
    pDC->SetBkMode(TRANSPARENT);
    CBrush frame(g_colorTable[COLORIDX_LIST_FRAME]);
    pDC->FrameRect(&rc, &frame);
    CPen darkPen(PS_SOLID, 1, kDark);
    CPen* pOldPen = pDC->SelectObject(&darkPen);
    // These dark lines paint over the top and bottom edges of the frame, leaving its two sides.
    L2Line(pDC, rc.left + 1, rc.bottom - 1, rc.right - 1, rc.bottom - 1);
    L2Line(pDC, rc.left, rc.top, rc.right, rc.top);
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->GetCurrentFont();
    CFont* pLabelFont = GetViewFont(VIEW_FONT_NAME);
    if (pLabelFont) pDC->SelectObject(pLabelFont);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    const int ch = L2ListCellHeight();
    CRect rcTitle(rc.left + 1, rc.top + 1, rc.right - 1, rc.top + 1 + ch);
    DrawBlockText(pDC, "龙虎看盘(逐单量)", rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Computed again because AddData may have reset m_data since the last reply.
    Compute();
    DrawPie(pDC, m_rcPie);
    if (pLabelFont) pDC->SelectObject(pLabelFont);
    // DrawPie changes the text colour when it prints its note, so the colour is set again.
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    const int B = m_nPieBottom;
    // Has to match the row height in SetRect, or the side captions drift away from the legend
    // rows.
    const int o = (rc.bottom - B) / 13;
    const int cw = pDC->GetTextExtent("单").cx;
    CRect rcBuy(rc.left + 2, B + 3 * o, rc.left + 2 + cw, B + 7 * o);
    // A box one character wide with DT_WORDBREAK sets the caption vertically, one character a
    // line. DT_NOCLIP matters for the sell caption, whose box is just two rows high for three
    // characters.
    DrawBlockText(pDC, "委买单", rcBuy, DT_RIGHT | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    CRect rcSell(rc.left + 2, B + 9 * o, rc.left + 2 + cw, B + 11 * o);
    DrawBlockText(pDC, "委卖单", rcSell, DT_RIGHT | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    CRect rcHead(rc.left, B + 2, rc.right, B + 2 + ch);
    DrawBlockText(pDC, "已成交委托单统计", rcHead, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    L2Line(pDC, rc.left, B + 2 + ch, rc.right, B + 2 + ch);
    L2Line(pDC, rc.left + cw + 2, B + 2 + ch, rc.left + cw + 2, rc.bottom);
    L2Line(pDC, rc.left, m_rcLegend[4].top - 8, rc.right, m_rcLegend[4].top - 8);
    for (int i = 0; i < 8; ++i) DrawLegendRow(pDC, i);
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void COrderSizeBlock::DrawPie(CDC* pDC, const CRect& rcArea)
{
    // A pane too low for a pie area draws none.
    if (rcArea.Height() <= 0 || rcArea.Width() <= 0) return;
    const double dTotal = Total();
    if (dTotal <= 0.0001) {
        // The empty pie under the note, not behind it: its outline and its
        // edge ran through the note's characters.
        CRect rcText(m_rect.left, rcArea.top + 1, m_rect.right, rcArea.top + 1 + L2ListCellHeight());
        CBrush brush(kDark);
        CBrush* pOld = pDC->SelectObject(&brush);
        CRect rcEllipse = rcArea;
        rcEllipse.DeflateRect(5, 5);
        // If little height remains below the note, the ellipse is left out.
        rcEllipse.top = std::max<int>(rcEllipse.top, rcText.bottom + 1);
        if (rcEllipse.Height() > 2) pDC->Ellipse(&rcEllipse);
        pDC->SelectObject(pOld);
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        pDC->SetTextColor(g_colorTable[COLORIDX_RISE]);
        DrawBlockText(pDC, pGoods && pGoods->m_cMarket == 1 ? "暂不提供" : "暂无信息", rcText,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    pDC->FillSolidRect(&rcArea, kDark);
    const int g = std::min(rcArea.Width() / 2, rcArea.Height() / 2);
    const int r = g * 7 / 8;
    const CPoint c = rcArea.CenterPoint();
    double dValues[8];
    SliceValues(dValues);
    double dAngle = 0;
    for (int i = 0; i < 8; ++i) {
        if (dValues[i] < 0) continue;
        const double dFrom = dAngle;
        // Angles start at three o'clock and run counterclockwise, since screen y is reduced by the
        // sine. A quarter of the total adds pi / 2.
        dAngle += dValues[i] / dTotal * 2 * kPi;
        std::vector<POINT> pts{{c.x, c.y}};
        // The arc is cut into chords of about 3 pixels: a quarter circle of radius 70 gives 36
        // steps. The minimum of 2 keeps a thin slice a polygon.
        const int nSteps = std::max(2, static_cast<int>((dAngle - dFrom) * r / 3));
        for (int k = 0; k <= nSteps; ++k) {
            const double a = dFrom + (dAngle - dFrom) * k / nSteps;
            pts.push_back({static_cast<LONG>(c.x + std::cos(a) * r), static_cast<LONG>(c.y - std::sin(a) * r)});
        }
        CBrush brush(m_colors[i]);
        CPen pen(PS_SOLID, 1, m_colors[i]);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->Polygon(pts.data(), static_cast<int>(pts.size()));
        // Pen and brush are deselected before they are destroyed at the end of the pass.
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
    }
}

void COrderSizeBlock::DrawLegendRow(CDC* pDC, int i)
{
    const CRect& row = m_rcLegend[i];
    CBlockHost* pHost = GetBlockHost();
    const int M = pHost ? pHost->GetCharSize(FALSE).cy : 12;
    const int lw = L2ListCellWidth();
    CRect rcSquare(row.left + M, row.top, row.left + 2 * M, row.top + M);
    pDC->FillSolidRect(&rcSquare, m_colors[i]);
    // The font stays selected on return; Draw restores the caller's font after the last row.
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    CRect rcText(row.left + 2 * M + 2, row.top, row.right - 2 * lw, row.top + M);
    DrawBlockText(pDC, LegendText(i), rcText, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
