#include "level2/ChipBlocks.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "level2/L2Common.h"
#include "platform/PlantedFault.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kPanel = RGB(18, 18, 18);
constexpr COLORREF kCyan = RGB(2, 226, 244);

}  // namespace

// -- CChipStatBlock

CChipStatBlock::CChipStatBlock() = default;

CChipStatBlock::~CChipStatBlock() = default;

void CChipStatBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
}

void CChipStatBlock::SetChipData(const ChipBucket* pLevels)
{
    m_nLevels = std::clamp(m_nLevels, 0, CHIP_BUCKETS);
    if (!pLevels) m_nLevels = 0;
    if (m_nLevels > 0) std::memcpy(m_levels.data(), pLevels, sizeof(ChipBucket) * static_cast<size_t>(m_nLevels));
}

int CChipStatBlock::PriceToY(float fPrice) const
{
    const int top = m_rect.top + L2DigitCell().cy + 5;
    const float fSpan = m_fMaxPrice - m_fMinPrice;
    if (fSpan >= -0.01f && fSpan <= 0.01f) return (m_rect.bottom + top) / 2;
    return static_cast<int>((m_fMaxPrice - fPrice) / fSpan * static_cast<float>(m_rect.bottom - top)) + top;
}

void CChipStatBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawInto(pMem, bErase); });
}

void CChipStatBlock::DrawInto(CDC* pDC, BOOL bErase)
{
    CBlockBase::Draw(pDC, bErase);
    const int left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    pDC->FillSolidRect(&m_rect, kPanel);
    CBrush frame(RGB(213, 0, 0));
    pDC->FrameRect(&m_rect, &frame);
    CPen upPen(PS_SOLID, 1, g_colorTable[COLORIDX_QUOTE_RISE]);
    CPen linePen(PS_SOLID, 1, g_colorTable[COLORIDX_DATE_TIME]);
    CPen cyanPen(PS_SOLID, 1, kCyan);
    CPen* pOld = pDC->SelectObject(&upPen);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    pDC->SetBkMode(TRANSPARENT);
    const int ch = L2ListCellHeight();
    const CRect rcTitle(left + 1, top + 1, right - 1, top + 1 + ch);
    L2Line(pDC, left + 1, rcTitle.bottom, right - 1, rcTitle.bottom);
    DrawBlockText(pDC, "筹码统计", rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const int n = std::clamp(m_nLevels, 0, CHIP_BUCKETS);
    if (n == 0) {
        pDC->SelectObject(pOld);
        return;
    }
    auto total = [](const ChipBucket& l) { return static_cast<long long>(l.m_nAbove) + l.m_nBelow; };
    m_fMaxPrice = m_fMinPrice = static_cast<float>(m_levels[0].price) / 1000;
    long long nMax = total(m_levels[0]);
    for (int i = 0; i < n; ++i) {
        const ChipBucket& l = m_levels[static_cast<size_t>(i)];
        const float p = static_cast<float>(l.price) / 1000;
        m_fMaxPrice = std::max(m_fMaxPrice, p);
        m_fMinPrice = std::min(m_fMinPrice, p);
        nMax = std::max(nMax, total(l));
    }
    m_nMaxVolume = static_cast<int>(std::min<long long>(nMax, 0x7FFFFFFF));
    // A distribution without chips draws no bars rather than dividing by 0.
    const double dScale = m_nMaxVolume > 0 ? static_cast<double>(right - left) / m_nMaxVolume : 0.0;
    CPoint ptJoin(left + 1, PriceToY(static_cast<float>(m_levels[0].price) / 1000));
    for (int i = 0; i < n; ++i) {
        const ChipBucket& l = m_levels[static_cast<size_t>(i)];
        const int y = PriceToY(static_cast<float>(l.price) / 1000);
        if (y >= bottom) continue;
        int x = left + 1;
        if (l.m_nAbove > 0) {
            const int x1 = static_cast<int>(l.m_nAbove * dScale) + x;
            pDC->SelectObject(&upPen);
            L2Line(pDC, x, y, x1, y);
            x = x1;
        }
        pDC->SelectObject(&linePen);
        L2Line(pDC, ptJoin.x, ptJoin.y, x, y);
        ptJoin = CPoint(x, y);
        if (l.m_nBelow > 0) {
            pDC->SelectObject(&cyanPen);
            L2Line(pDC, x, y, static_cast<int>(l.m_nBelow * dScale) + x, y);
        }
    }
    pDC->SelectObject(pOld);
}

// -- CCostDistBlock

CCostDistBlock::CCostDistBlock(long nFullCode)
{
    m_nStockId = static_cast<int>(nFullCode);
}

CCostDistBlock::~CCostDistBlock() = default;

void CCostDistBlock::Init()
{
    CBlockBase::Init();
}

void CCostDistBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
}

void CCostDistBlock::AddData() {}
void CCostDistBlock::RemoveData() {}
void CCostDistBlock::Data(BOOL) {}
void CCostDistBlock::SetStockId(long) {}

void CCostDistBlock::MouseMove(CPoint pt)
{
    {
        CBlockDC dc;
        if (dc) Draw(dc, FALSE);
    }
    CBlockBase::MouseMove(pt);
}

void CCostDistBlock::Draw(CDC* pDC, BOOL)
{
    // Drawing before the chart's record is known shows nothing.
    if (m_bHide || !pDC || !m_pStat) return;
    CBlockBase::Draw(pDC, FALSE);  // names the panel to the record of drawn texts
    const ChipStats& s = *m_pStat;
    const int left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    const BOOL bFund = IsFundCode(m_nStockId);
    pDC->SetBkMode(TRANSPARENT);
    CBrush frame(g_colorTable[COLORIDX_LIST_FRAME]);
    pDC->FrameRect(&m_rect, &frame);
    const CRect rcFill(left + 1, top + 1, right - 2, bottom - 1);
    pDC->FillSolidRect(&rcFill, kPanel);
    CFont* pFont = GetViewFont(VIEW_FONT_TAB);
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    // The rows take the height of the face they are drawn in (the labels'
    // face is the tab's, higher than the digit cell) with a pixel above and
    // below for the glyphs' ink, and no row is drawn past the panel's bottom.
    const int dh = std::max<int>(L2DigitCell().cy, pDC->GetTextExtent("获利率").cy + 2);
    const UINT kFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const int nGap = std::max<int>(pDC->GetTextExtent("0", 1).cx, 4);
    int nBottom = bottom - 1;
    int y = top + 1;
    // A label and its figure on one row when both fit with a gap between
    // them, else the figure on a row of its own under its label.
    auto row = [&](const CString& label, const CString& value) {
        // Inside the frame by the profit bar's margins: a label starting
        // with a figure ("90%成本区间：") stood against the frame's line.
        const CRect rc(left + 3, y, right - 4, y + dh);
        const int nNeed = pDC->GetTextExtent(label).cx + (value.IsEmpty() ? 0 : nGap + pDC->GetTextExtent(value).cx);
        const BOOL bTwoRows = nNeed > rc.Width();
        if (rc.bottom > nBottom || (bTwoRows && rc.bottom + dh > nBottom)) {
            y = nBottom;
            return;
        }
        pDC->SetTextColor(g_colorTable[COLORIDX_VALUE_LABEL]);
        DrawBlockText(pDC, label, rc, DT_LEFT | kFormat);
        const CRect rcValue = bTwoRows ? CRect(rc.left, rc.bottom, rc.right, rc.bottom + dh) : rc;
        pDC->SetTextColor(g_colorTable[COLORIDX_QUOTE_TITLE]);
        if (!value.IsEmpty()) DrawBlockText(pDC, value, rcValue, DT_RIGHT | kFormat);
        y = rcValue.bottom;
    };
    ChipTextRow rows[CHIP_TEXT_ROWS];
    FormatChipRows(s, bFund, rows);
    for (int i = 0; i < CHIP_TEXT_ROWS; ++i) {
        if (i != CHIP_BAR_ROW) {
            row(rows[i].label, rows[i].value);
            continue;
        }
        // The profit bar: the profit share in the rise colour, the rest cyan.
        const CRect box(left + 3, y, right - 4, y + dh);
        if (box.bottom > nBottom) break;
        const int split = static_cast<int>(static_cast<float>(box.Width()) * s.fGainRatio + static_cast<float>(left + 3));
        const int nSplit = std::clamp(split, box.left, box.right);
        pDC->FillSolidRect(box.left, box.top, nSplit - box.left, box.Height(), g_colorTable[COLORIDX_QUOTE_RISE]);
        pDC->FillSolidRect(nSplit, box.top, box.right - nSplit, box.Height(), RGB(2, 224, 244));
        y += dh;
    }
    // The planted fault: the last row half below the panel.
    if (planted_fault::Planted(planted_fault::Fault::ChipsRowBelowPanel)) {
        y = bottom - dh / 2;
        nBottom = bottom + 3 * dh;
        row(rows[CHIP_TEXT_ROWS - 1].label, rows[CHIP_TEXT_ROWS - 1].value);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}
