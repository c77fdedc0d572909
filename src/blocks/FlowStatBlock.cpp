/*
 * Collects one stock's trades from the replies, groups them by time slot and price bin and shows
 * the sums in four panes. AddData sends the request, Data passes each reply to DecodeReply, and
 * once the announced number of trades is in, Recompute rebuilds everything derived from m_ticks.
 * Slots come first, then the sums per slot and per bin, then the panes' maxima. A new rectangle or
 * slot length regroups the stored trades without a new request. Drawing, the tips and the keyboard
 * share the window from m_nFirstSlot up to, but not including, m_nEndSlot.
 */
#include "blocks/FlowStatBlock.h"

#include <climits>

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/FlowStatPanes.h"
#include "blocks/QuoteCell.h"
#include "blocks/BodyReader.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

// Volumes of a day fit an int; a broken reply's are held at its limits
// rather than wrapped.
int SaturatedSum(double a, double b)
{
    // The sum is formed in double, so it cannot wrap before it is compared: 2147483000 + 1000
    // gives INT_MAX.
    const double d = a + b;
    // The negated comparison also catches NaN. In that case the running sum a is returned, so a
    // NaN volume adds nothing.
    if (!(d > -2147483648.0)) return d != d ? static_cast<int>(a) : INT_MIN;
    return d < 2147483647.0 ? static_cast<int>(d) : INT_MAX;
}

// Turns HHMMSS into seconds of the day, so that differences are right across minutes and hours:
// 93015 gives 32400 + 1800 + 15 = 34215.
int Seconds(int nTime)
{
    return nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100;
}

// Without a host a cell of 8 by 16 stands in, so that the layout can still be computed.
CSize CharCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

CSize FixedCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetFixedCharSize() : CSize(8, 16);
}

BOOL IsCtrlDown()
{
    // The high bit of the key state means the key is down; the low bit is only the toggle state.
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

}  // namespace

CFlowStatBlock::CFlowStatBlock()
    : m_pGridPane(new CFlowGridPane), m_pPriceBarPane(new CFlowPriceBarPane), m_pNetBarPane(new CFlowNetBarPane),
      m_pTablePane(new CFlowTablePane)
{
    // Each pane gets a pointer back to this block, where the trades, slots and sums are kept.
    m_pGridPane->m_pOwner = this;
    m_pPriceBarPane->m_pOwner = this;
    m_pNetBarPane->m_pOwner = this;
    m_pTablePane->m_pOwner = this;
    AdoptBlocks(this, {m_pGridPane, m_pPriceBarPane, m_pNetBarPane, m_pTablePane});
    if (CBlockHost* pHost = GetBlockHost()) pHost->HideChartBars();
}

CFlowStatBlock::~CFlowStatBlock()
{
    // The panes were created with new in the constructor, and this block releases them.
    delete m_pGridPane;
    delete m_pPriceBarPane;
    delete m_pNetBarPane;
    delete m_pTablePane;
}

// Clears the counters and the slot window, but not m_ticks, m_slots or the cursor. DecodeReply
// empties the trades itself and BuildSlots the slots.
void CFlowStatBlock::Reset()
{
    m_nSlotCount = 0;
    m_nTotal = 0;
    m_nFirstSlot = 0;
    m_nEndSlot = 0;
    m_nReceived = 0;
    if (CBlockHost* pHost = GetBlockHost()) pHost->HideChartBars();
}

void CFlowStatBlock::SetStockId(long nFullCode)
{
    // Setting the same code again keeps the data and the window.
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    // Read after the base call, because the lookup goes by m_nStockId. A code missing from the
    // tables gives FALSE, so Unit() is 100.
    m_bThousandUnit = pGoods && (pGoods->IsIndex() || pGoods->m_cKind == 5 || pGoods->m_cKind == 6);
    Reset();
}

void CFlowStatBlock::AddData()
{
    CBlockBase::AddData();
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_DAY_TRADES);
    if (!pData) return;
    DWORD dwCode = static_cast<DWORD>(m_nStockId);
    // The request body is just the 4-byte stock code.
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwCode, 4));
    pData->m_header.dwBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwDataID);
    // Old trades stay in place until the first reply to the new request arrives, and DecodeReply
    // then drops them.
    m_bNewRequest = TRUE;
}

void CFlowStatBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

// The day may come in several replies, so trades are appended across calls. FALSE means that
// nothing was recomputed, either because more is to come or because the body was unusable.
BOOL CFlowStatBlock::DecodeReply(const BYTE* pBody, int nLength)
{
    if (m_bNewRequest) {
        m_ticks.clear();
        Reset();
        m_bNewRequest = FALSE;
    }
    CBodyReader in(pBody, nLength);
    // The head is 10 bytes: a 4-byte field that is skipped, the 4-byte total and the 2-byte record
    // count.
    if (!in.Has(10)) return FALSE;
    in.Long();
    m_nTotal = in.Long();
    // Taken as unsigned, so that a count above 32767 does not turn negative and skip the loop.
    const int nRecords = static_cast<WORD>(in.Short());
    int nRead = 0;
    // The count comes from the peer: only whole records the body holds.
    for (; nRead < nRecords && in.Has(FLOW_RECORD_SIZE); ++nRead) {
        const int nCode = in.Long();
        // A record of another stock ends the decoding without a recompute.
        if (nCode != m_nStockId) return FALSE;
        FlowTick t;
        t.nTime = in.Long();
        // Prices arrive in thousandths: 12340 becomes 12.34.
        t.fPrice = static_cast<float>(in.Long() / 1000.0);
        t.fVolume = static_cast<float>(in.Long());
        t.nSide = in.Long();
        // The sixth field is unused but must be read to reach the next 24-byte record.
        in.Long();
        m_ticks.push_back(t);
    }
    m_nReceived += nRead;
    // With a total of 5000 and replies of 2000, 2000 and 1000 records, the first two return FALSE
    // and the third recomputes. A total of 0 recomputes at once and gives an empty view.
    if (m_nReceived < m_nTotal) return FALSE;
    Recompute();
    return TRUE;
}

// The order matters: BuildSlots asks the grid pane for each price's bin, so the range comes first,
// and each ComputeMax follows the sums made for its pane.
void CFlowStatBlock::Recompute()
{
    m_pGridPane->ComputeRange();
    BuildSlots();
    SumSlots();
    m_pNetBarPane->ComputeMax();
    SumBins();
    m_pPriceBarPane->ComputeMax();
}

void CFlowStatBlock::Data(BOOL)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // Partial replies are stored without drawing; only a finished recompute repaints.
    if (DecodeReply(pData->m_pReply, GetReplyLength(pData))) Redraw();
}

int CFlowStatBlock::SlotNet(size_t i) const
{
    if (i >= m_slotBuy.size() || i >= m_slotSell.size()) return 0;
    // The difference of two ints can exceed an int, hence the double. The symmetric limits also
    // let the result be negated without overflow. An index outside the sums gives 0.
    const double d = static_cast<double>(m_slotBuy[i]) - m_slotSell[i];
    return static_cast<int>(std::clamp(d, -2147483647.0, 2147483647.0));
}

BOOL CFlowStatBlock::IsNewSlot(const FlowSlot& slot, int nTime) const
{
    // The slot is measured from the full minute of its first trade, and the limit itself still
    // belongs to it. With 1-minute slots, one opened at 93015 counts from 93000, takes a trade at
    // 93100 and leaves 93101 to a new slot.
    const int nStart = Seconds(slot.nStartTime / 100 * 100);
    return Seconds(nTime) - nStart > m_nSlotMinutes * 60;
}

// Regroups all stored trades. It needs them in time order, since each trade is compared with the
// last slot only. A period without trades gets no slot, so neighbouring slots may lie far apart in
// time.
void CFlowStatBlock::BuildSlots()
{
    m_slots.clear();
    const int nBins = std::max(m_nBins, 0);
    for (const FlowTick& t : m_ticks) {
        if (m_slots.empty() || IsNewSlot(m_slots.back(), t.nTime)) {
            m_slots.emplace_back(nBins);
            m_slots.back().nStartTime = t.nTime;
        }
        // With a grid too low for one bin the slots are still made, so the time axis keeps its
        // labels.
        if (nBins == 0) continue;
        FlowSlot& s = m_slots.back();
        // A price at the top of the range may give an index one past the end; it goes into the
        // last bin.
        const int b = std::min(m_pGridPane->PriceToBin(t.fPrice), nBins - 1);
        // Set for every trade, so the last one in the bin wins. A side other than 1 or 2 leaves
        // its price here but adds to no volume or count.
        s.fPrice[b] = t.fPrice;
        if (t.nSide == 2) {
            s.nBuyVolume[b] = SaturatedSum(s.nBuyVolume[b], t.fVolume);
            ++s.nBuyCount[b];
        } else if (t.nSide == 1) {
            s.nSellVolume[b] = SaturatedSum(s.nSellVolume[b], t.fVolume);
            ++s.nSellCount[b];
        }
    }
    m_nSlotCount = static_cast<int>(m_slots.size());
    // The window goes to the latest slots after each rebuild, unless a cursor is set, in which
    // case ClampWindow places it around the cursor.
    m_nEndSlot = static_cast<short>(m_nSlotCount);
    ClampWindow();
}

void CFlowStatBlock::SumSlots()
{
    const size_t n = m_slots.size();
    // The four arrays are resized along with m_slots, so one index serves them all.
    m_slotBuy.assign(n, 0);
    m_slotSell.assign(n, 0);
    m_slotBuyCount.assign(n, 0);
    m_slotSellCount.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const FlowSlot& s = m_slots[i];
        for (size_t b = 0; b < s.nBuyVolume.size(); ++b) {
            m_slotBuy[i] = SaturatedSum(m_slotBuy[i], s.nBuyVolume[b]);
            m_slotSell[i] = SaturatedSum(m_slotSell[i], s.nSellVolume[b]);
            m_slotBuyCount[i] += s.nBuyCount[b];
            m_slotSellCount[i] += s.nSellCount[b];
        }
    }
}

// Adds up each price bin over all slots of the day, not just those in the window.
void CFlowStatBlock::SumBins()
{
    const size_t nBins = static_cast<size_t>(std::max(m_nBins, 0));
    m_binBuy.assign(nBins, 0);
    m_binSell.assign(nBins, 0);
    for (const FlowSlot& s : m_slots)
        for (size_t b = 0; b < nBins && b < s.nBuyVolume.size(); ++b) {
            m_binBuy[b] = SaturatedSum(m_binBuy[b], s.nBuyVolume[b]);
            m_binSell[b] = SaturatedSum(m_binSell[b], s.nSellVolume[b]);
        }
}

// Makes the window fit the capacity and the slot count. A set cursor takes precedence over
// m_nEndSlot and is put in the middle: with capacity 20, 100 slots and cursor 50 the window is 40
// to 60. Callers that scroll by m_nEndSlot therefore set m_nCursor to -1 during the call.
void CFlowStatBlock::ClampWindow()
{
    const int nCap = m_nSlotCapacity;
    int nEnd = m_nEndSlot;
    if (m_nCursor >= 0) nEnd = m_nCursor + nCap / 2;
    nEnd = std::min(nEnd, m_nSlotCount);
    int nFirst = nEnd - nCap;
    // Near the start the window is pushed right instead of shrinking: cursor 5 with capacity 20
    // gives an end of 15 and a first slot of -5, which becomes 0 to 20.
    if (nFirst < 0) {
        nFirst = 0;
        nEnd = std::min(nCap, m_nSlotCount);
    }
    m_nFirstSlot = static_cast<short>(nFirst);
    m_nEndSlot = static_cast<short>(nEnd);
    // The inner max keeps the upper limit from falling below the lower one when the window is
    // empty, as std::clamp requires.
    if (m_nCursor >= 0) m_nCursor = static_cast<short>(std::clamp<int>(m_nCursor, nFirst, std::max(nFirst, nEnd - 1)));
}

int CFlowStatBlock::XToSlot(int x) const
{
    // With the left edge at 0 and the window starting at slot 10, x = 120 gives 119 / 50 = 2, so
    // slot 12.
    const int i = (x - m_rect.left - 1) / FLOW_SLOT_WIDTH + m_nFirstSlot;
    // The result stays in the window, but an empty window gives 0, so callers must still check it
    // against the slot count.
    return std::max(0, std::min(i, m_nEndSlot - 1));
}

int CFlowStatBlock::SlotToX(int i) const
{
    // The left edge of the slot, the inverse of XToSlot: slot 12 in a window from 10 lies at left
    // + 101.
    return m_rect.left + (i - m_nFirstSlot) * FLOW_SLOT_WIDTH + 1;
}

void CFlowStatBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int L = left, T = top, R = right, B = bottom, H = B - T;
    const int cw = CharCell().cx, sh = FixedCell().cy;
    // The time axis takes one text line at the bottom. Of a height of 800, the grid gets 600 and
    // the net bars 100, and the table takes what is left above the axis.
    m_rcTime.SetRect(L, B - sh - 1, R, B);
    m_rcGrid.SetRect(L, T, R - 21 * cw, T + 3 * H / 4);
    m_rcNetBar.SetRect(L, m_rcGrid.bottom, m_rcGrid.right, m_rcGrid.bottom + H / 8);
    m_rcTable.SetRect(L, m_rcNetBar.bottom, m_rcGrid.right, m_rcTime.top);
    // The grid leaves 21 character widths free on its right; the price bars begin 8 widths into
    // that strip and share the grid's height, so their rows line up.
    m_rcPriceBar.SetRect(m_rcGrid.right + 8 * cw - 1, T, R, T + 3 * H / 4);
    m_pGridPane->SetRect(m_rcGrid.left, m_rcGrid.top, m_rcGrid.right, m_rcGrid.bottom);
    m_pNetBarPane->SetRect(m_rcNetBar.left, m_rcNetBar.top, m_rcNetBar.right, m_rcNetBar.bottom);
    m_pTablePane->SetRect(m_rcTable.left, m_rcTable.top, m_rcTable.right, m_rcTable.bottom);
    m_pPriceBarPane->SetRect(m_rcPriceBar.left, m_rcPriceBar.top, m_rcPriceBar.right, m_rcPriceBar.bottom);
    // A grid 600 high has 40 bins. The bin count depends on the height, so the trades must be
    // grouped again below.
    m_nBins = std::max(m_rcGrid.Height() / FLOW_BIN_HEIGHT, 0);
    m_nSlotCapacity = static_cast<short>(std::max(m_rcGrid.Width() / FLOW_SLOT_WIDTH, 0));
    BuildSlots();
    SumSlots();
    SumBins();
}

void CFlowStatBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CFlowStatBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    m_pGridPane->Draw(pDC, bErase);
    m_pNetBarPane->Draw(pDC, bErase);
    m_pPriceBarPane->Draw(pDC, bErase);
    m_pTablePane->Draw(pDC, bErase);
    DrawTimeAxis(pDC, bErase);
    // The cross comes after the panes and the axis, which would otherwise paint over it.
    DrawCursor(pDC);
    DrawNameAndLegend(pDC);
}

void CFlowStatBlock::DrawTimeAxis(CDC* pDC, BOOL bErase)
{
    if (bErase) pDC->FillSolidRect(&m_rcTime, g_colorTable[COLORIDX_BACKGROUND]);
    CBrush frame(g_colorTable[COLORIDX_SMALL_FRAME]);
    pDC->FrameRect(&m_rcTime, &frame);
    CFont* pOld = pDC->SelectObject(GetViewFont(21));
    pDC->SetTextColor(g_colorTable[COLORIDX_DATE_TIME]);
    // Bounded by the slot vector too, as the window is kept separately from it.
    for (int i = m_nFirstSlot; i < m_nEndSlot && i < static_cast<int>(m_slots.size()); ++i) {
        CString str;
        // The label is the time of the slot's first trade without its seconds: 93015 shows as
        // 09:30.
        const int t = m_slots[i].nStartTime;
        str.Format("%02ld:%02ld", static_cast<long>(t / 10000), static_cast<long>(t / 100 % 100));
        const int x = SlotToX(i);
        DrawBlockText(pDC, str, CRect(x + 1, m_rcTime.top, x + 51, m_rcTime.bottom),
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (pOld) pDC->SelectObject(pOld);
}

void CFlowStatBlock::DrawCursor(CDC* pDC)
{
    m_pGridPane->DrawCursor(pDC);
    m_pNetBarPane->DrawCursor(pDC);
    m_pPriceBarPane->DrawCursor(pDC);
}

void CFlowStatBlock::DrawNameAndLegend(CDC* pDC)
{
    const int cw = CharCell().cx;
    const int xL = m_rcGrid.right + 8 * cw, xR = m_rect.right;
    const UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    {
        CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_ALT_NAME));
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        const int nTop = m_rcNetBar.top, nBottom = nTop + m_rcNetBar.Height() / 2 + 30;
        pDC->SetTextColor(g_colorTable[COLORIDX_STOCK_NAME]);
        DrawBlockText(pDC, pGoods ? pGoods->GetName() : CString(), CRect(xL, nTop, xR, nBottom), kLeft);
        CString strCode;
        // A leading market digit is removed and the rest padded to six places: 1600000 shows as
        // 600000, and 1 as 000001.
        strCode.Format("%06ld", static_cast<long>(m_nStockId >= 1000000 ? m_nStockId - 1000000 : m_nStockId));
        pDC->SetTextColor(g_colorTable[COLORIDX_STOCK_CODE]);
        DrawBlockText(pDC, strCode, CRect(xL, nBottom - 20, xR, m_rcTable.top), kLeft);
        if (pOld) pDC->SelectObject(pOld);
    }
    const CRect rcLegend(xL, m_rcTable.top, xR, m_rcTime.top);
    // Four rows with 2 pixels between them: a height of 105 gives rows of 25, starting at 0, 27,
    // 54 and 81.
    const int h = (rcLegend.Height() - 5) / 4, w = (rcLegend.Width() - 8) / 2;
    // A legend area too small for its cells is left out; the name and code are already drawn by
    // then.
    if (h <= 0 || w <= 0) return;
    // The limits and colours are taken from the grid pane, so the legend follows its values.
    // Buying is on the left, and selling on the right shows the same ranges negated.
    const int t1 = m_pGridPane->m_t1, t2 = m_pGridPane->m_t2, t3 = m_pGridPane->m_t3;
    CString left[4], right[4];
    left[0].Format("0~%d", t1);
    left[1].Format("%d~%d", t1, t2);
    left[2].Format("%d~%d", t2, t3);
    left[3].Format("%d~", t3);
    right[0].Format("-%d~0", t1);
    right[1].Format("-%d~-%d", t2, t1);
    right[2].Format("-%d~-%d", t3, t2);
    right[3].Format("~-%d", t3);
    CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_THIN));
    // The text is in the background colour because it stands on filled cells.
    pDC->SetTextColor(g_colorTable[COLORIDX_BACKGROUND]);
    for (int i = 0; i < 4; ++i) {
        const int top = rcLegend.top + i * (h + 2);
        const CRect rcBuy(rcLegend.left + 2, top, rcLegend.left + 2 + w, top + h);
        const CRect rcSell(rcBuy.right + 2, top, rcBuy.right + 2 + w, top + h);
        pDC->FillSolidRect(&rcBuy, m_pGridPane->m_crBuy[i]);
        pDC->FillSolidRect(&rcSell, m_pGridPane->m_crSell[i]);
        DrawBlockText(pDC, left[i], rcBuy, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        DrawBlockText(pDC, right[i], rcSell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (pOld) pDC->SelectObject(pOld);
}

// Keeps two tips: number 1 on the time axis below the pointer, number 2 at the grid's right edge
// beside it. Over the price bars, tip 1 shows a volume instead of a time.
void CFlowStatBlock::ShowTips(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    const int sw = FixedCell().cx, hTip = m_rcTime.Height(), u = Unit();
    auto tip = [&](int nTip, int x, int y, const CString& str) {
        const int w = (str.GetLength() + 2) * sw;
        pHost->ShowTip(nTip, CRect(x, y, x + w, y + hTip), str);
    };
    auto slotTime = [&](int x, CString& str) {
        const int i = XToSlot(x);
        // Catches the 0 that XToSlot gives when there are no slots.
        if (i < 0 || i >= static_cast<int>(m_slots.size())) return FALSE;
        const int t = m_slots[i].nStartTime;
        str.Format("%02ld:%02ld", static_cast<long>(t / 10000), static_cast<long>(t / 100 % 100));
        return TRUE;
    };
    CString strTime, strValue;
    BOOL bTime = FALSE, bValue = FALSE;
    if (m_rcGrid.PtInRect(pt)) {
        bTime = slotTime(pt.x, strTime);
        strValue.Format("%.3f", m_pGridPane->YToPrice(pt.y));
        bValue = TRUE;
    } else if (m_rcPriceBar.PtInRect(pt)) {
        // Volumes are shown in the block's unit: 25000 with a unit of 100 reads 250.
        strTime.Format("%d", m_pPriceBarPane->XToValue(pt.x) / u);
        bTime = TRUE;
        strValue.Format("%.3f", m_pGridPane->YToPrice(pt.y));
        bValue = TRUE;
    } else if (m_rcNetBar.PtInRect(pt)) {
        bTime = slotTime(pt.x, strTime);
        strValue.Format("%d", m_pNetBarPane->YToValue(pt.y) / u);
        bValue = TRUE;
    }
    if (bTime) {
        const int w = (strTime.GetLength() + 2) * sw;
        tip(1, pt.x - w / 2, m_rcTime.top, strTime);
    } else {
        // A tip with nothing to show is hidden, so none stays behind once the pointer leaves the
        // panes.
        pHost->HideTip(1);
    }
    if (bValue) tip(2, m_rcGrid.right, pt.y - hTip / 2, strValue);
    else pHost->HideTip(2);
}

void CFlowStatBlock::MouseMove(CPoint pt)
{
    // Tips follow the pointer in either mode; the cross moves only in cursor mode.
    ShowTips(pt);
    if (!m_bCursorMode) return;
    short nCursor = m_nCursor;
    if (m_rcGrid.PtInRect(pt)) nCursor = static_cast<short>(XToSlot(pt.x));
    else if (m_rcPriceBar.PtInRect(pt)) nCursor = static_cast<short>(pt.x);
    else return;
    if (nCursor == m_nCursor && pt.y == m_nCursorY) return;
    CBlockDC dc;
    // DrawCursor takes no position of its own, so it must run once while the fields hold the old
    // place and again after they hold the new one.
    if (dc) DrawCursor(dc);
    m_nCursor = nCursor;
    m_nCursorY = static_cast<short>(pt.y);
    if (dc) DrawCursor(dc);
}

void CFlowStatBlock::PointAtCursor()
{
    CBlockHost* pHost = GetBlockHost();
    CPoint pt(SlotToX(m_nCursor), m_nCursorY);
    if (pHost) pHost->SetCursorPos(pt);
    // Read back from pt after the host call, so the cursor's y follows the point as that call
    // leaves it.
    m_nCursorY = static_cast<short>(pt.y);
}

int CFlowStatBlock::KeyDown(UINT nChar)
{
    const BOOL bCtrl = IsCtrlDown();
    const int nCap = m_nSlotCapacity;
    if (bCtrl && (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_HOME ||
                  nChar == VK_END)) {
        if (m_nSlotCount == 0) return TRUE;
        const int nOldEnd = m_nEndSlot;
        int nEnd = m_nEndSlot;
        switch (nChar) {
        case VK_LEFT: nEnd -= 1; break;
        case VK_PRIOR: nEnd -= nCap; break;
        case VK_HOME: m_nFirstSlot = 0; nEnd = nCap; break;
        case VK_RIGHT: nEnd += 1; break;
        case VK_NEXT: nEnd += nCap; break;
        default: nEnd = m_nSlotCount; break;
        }
        // The cursor is set aside so that ClampWindow goes by the new end instead of centring on
        // the cursor. With capacity 20 and a window of 40 to 60, Page Up gives 20 to 40.
        const short nCursor = m_nCursor;
        m_nCursor = -1;
        m_nEndSlot = static_cast<short>(nEnd);
        ClampWindow();
        m_nCursor = nCursor;
        // At either end of the day the clamp gives back the old window, and nothing needs drawing.
        if (m_nEndSlot == nOldEnd) return TRUE;
        if (m_nCursor >= 0) {
            // A cursor that the scroll left outside is moved to the nearest slot in the window.
            if (m_nCursor >= m_nEndSlot) m_nCursor = static_cast<short>(m_nEndSlot - 1);
            else if (m_nCursor < m_nFirstSlot) m_nCursor = m_nFirstSlot;
        }
        Redraw();
        return TRUE;
    }
    if (!bCtrl && (nChar == VK_UP || nChar == VK_DOWN)) {
        // Up goes from 1 to 5 to 30 and back to 1, Down the other way round.
        if (nChar == VK_UP) m_nSlotMinutes = m_nSlotMinutes == 1 ? 5 : m_nSlotMinutes == 5 ? 30 : 1;
        else m_nSlotMinutes = m_nSlotMinutes == 30 ? 5 : m_nSlotMinutes == 5 ? 1 : 30;
        // The same steps as in Recompute, without the price range, because the trades themselves
        // have not changed.
        BuildSlots();
        SumSlots();
        m_pNetBarPane->ComputeMax();
        SumBins();
        m_pPriceBarPane->ComputeMax();
        Redraw();
        return TRUE;
    }
    if (!m_bCursorMode && (nChar == VK_SPACE || (nChar == VK_LEFT && !bCtrl))) {
        m_bCursorMode = TRUE;
        // The cursor starts at the newest slot in the window.
        m_nCursor = static_cast<short>(m_nEndSlot - 1);
        PointAtCursor();
        CBlockDC dc;
        if (dc) DrawCursor(dc);
        return TRUE;
    }
    if (!bCtrl && m_bCursorMode && (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_HOME || nChar == VK_END)) {
        int c = m_nCursor;
        BOOL bMoved = FALSE;
        const int nOldEnd = m_nEndSlot;
        switch (nChar) {
        case VK_LEFT:
            // Inside the window only the cursor moves. At its left edge the window moves along by
            // one slot, as long as earlier slots exist.
            if (c > m_nFirstSlot) c -= 1;
            else if (m_nFirstSlot > 0) {
                m_nEndSlot = static_cast<short>(m_nEndSlot - 1);
                bMoved = TRUE;
                c -= 1;
            }
            break;
        case VK_RIGHT:
            // The mirror case: with capacity 20, a window of 40 to 60 and the cursor at 59, the
            // window becomes 41 to 61 and the cursor 60.
            if (c >= 0 && c < m_nEndSlot - 1) c += 1;
            else if (m_nEndSlot < m_nSlotCount) {
                m_nEndSlot = static_cast<short>(m_nEndSlot + 1);
                bMoved = TRUE;
                c += 1;
            } else if (c < m_nSlotCount - 1) c += 1;
            break;
        case VK_HOME: c = m_nFirstSlot; break;
        default: c = m_nEndSlot - 1; break;
        }
        if (bMoved) {
            const short nCursor = m_nCursor;
            // Set aside as for the Ctrl keys; otherwise the window would be centred on the old
            // cursor and the one-slot step lost.
            m_nCursor = -1;
            ClampWindow();
            m_nCursor = nCursor;
            if (m_nEndSlot != nOldEnd) {
                m_nCursor = static_cast<short>(c);
                PointAtCursor();
                Redraw();
            }
        } else if (c != m_nCursor) {
            // The window stays, so only the cross is redrawn, at the old place first and then at
            // the new one.
            CBlockDC dc;
            if (dc) DrawCursor(dc);
            m_nCursor = static_cast<short>(c);
            PointAtCursor();
            if (dc) DrawCursor(dc);
        }
        // Unlike the branches above, the key is also passed on to the base class.
        return CBlockBase::KeyDown(nChar);
    }
    return CBlockBase::KeyDown(nChar);
}
