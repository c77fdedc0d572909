#include "level2/QuotePanelBlocks.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/IndexDayData.h"
#include "data/MinuteDataSet.h"
#include "level2/L2Common.h"
#include "level2/L2Records.h"
#include "level2/PriceTableBlock.h"
#include "net/SockData.h"
#include "platform/PlantedFault.h"
#include "platform/TextRecord.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kDark = RGB(0x11, 0x11, 0x11);
constexpr int kUpPicture = 319;
constexpr int kDownPicture = 392;
// The clear pixels a figure that reaches into a label box keeps from the label.
constexpr int kLabelGap = 4;

float g_fArrowChange = 0;

struct BoardRow
{
    const char* left;
    const char* right;
};

// Labels of the ten-level board, row by row.
const BoardRow kRows10[32] = {
    {"最新", nullptr}, {"涨跌", nullptr}, {"总手", nullptr}, {"委比", "委差"}, {"均卖", "总卖"},
    {"卖十", nullptr}, {"卖九", nullptr}, {"卖八", nullptr}, {"卖七", nullptr}, {"卖六", nullptr},
    {"卖五", nullptr}, {"卖四", nullptr}, {"卖三", nullptr}, {"卖二", nullptr}, {"卖一", nullptr},
    {"买一", nullptr}, {"买二", nullptr}, {"买三", nullptr}, {"买四", nullptr}, {"买五", nullptr},
    {"买六", nullptr}, {"买七", nullptr}, {"买八", nullptr}, {"买九", nullptr}, {"买十", nullptr},
    {"均买", "总买"}, {"总笔", "均笔"}, {"均价", "最高"}, {"开盘", "最低"}, {"昨收", "量比"},
    {"市盈", "换手"}, {"外盘", "内盘"},
};

const BoardRow kRows5[21] = {
    {"最新", nullptr}, {"涨跌", nullptr}, {"总手", nullptr}, {"委比", "委差"}, {"卖五", nullptr},
    {"卖四", nullptr}, {"卖三", nullptr}, {"卖二", nullptr}, {"卖一", nullptr}, {"买入", "卖出"},
    {"买一", nullptr}, {"买二", nullptr}, {"买三", nullptr}, {"买四", nullptr}, {"买五", nullptr},
    {"成交", "均价"}, {"涨跌", "开盘"}, {"涨幅", "最高"}, {"总手", "最低"}, {"现手", "量比"},
    {"市盈", "换手"},
};

// Rows of the ten-level board that are 4 pixels taller and end in a line.
bool IsTallRow(int r)
{
    return r == 2 || r == 3 || r == 4 || r == 14 || r == 24 || r == 25 || r == 26;
}

// Rows of the five-level board with a line a pixel above them.
bool IsLineAbove5(int r)
{
    return r == 3 || r == 4 || r == 9 || r == 10 || r == 15;
}

COLORREF Colour(int nIndex)
{
    return g_colorTable[nIndex];
}

CFont* SelectFont(CDC* pDC, int nIndex)
{
    CFont* pFont = GetViewFont(nIndex);
    return pFont ? pDC->SelectObject(pFont) : nullptr;
}

float ReviewValue(const ReviewRecord& r, int nOffset)
{
    float f = 0;
    std::memcpy(&f, reinterpret_cast<const BYTE*>(&r) + nOffset, 4);
    return f;
}

}  // namespace

float GetQuote10ArrowChange()
{
    return g_fArrowChange;
}

// -- CQuoteBoardBlock

CQuoteBoardBlock::CQuoteBoardBlock(const short* pFields, int nCount)
    : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())),
      m_cells(static_cast<size_t>(nCount)),
      m_pFields(pFields)
{
}

CQuoteBoardBlock::~CQuoteBoardBlock() = default;

int CQuoteBoardBlock::CharWidth()
{
    return L2ListCellWidth();
}

int CQuoteBoardBlock::TextHeight()
{
    return L2ListCellHeight();
}

void CQuoteBoardBlock::FitFacesToRows(int nRowHeight)
{
    int nNeed = 0;
    for (int nFont : {VIEW_FONT_NAME, VIEW_FONT_VALUE, VIEW_FONT_PRICE, VIEW_FONT_BOLD_VALUE})
        nNeed = std::max(nNeed, L2FontHeight(GetViewFont(nFont)));
    const int nSmall = nRowHeight > 0 && nNeed > nRowHeight ? nRowHeight : 0;
    if (nSmall > 0 && nSmall != m_nSmallHeight) {
        // The labels' ink fills their em: a pixel short of the row above and
        // below keeps the price levels' labels apart.
        L2MakeFaceWithin(m_fontSmallLabel, std::max(nSmall - 2, 1), FW_NORMAL, "宋体");
        L2MakeFaceWithin(m_fontSmallValue, nSmall, FW_NORMAL, "Arial");
        L2MakeFaceWithin(m_fontSmallBold, nSmall, FW_BOLD, "Arial");
    }
    m_nSmallHeight = nSmall;
    for (size_t i = 0; i < m_cells.size(); ++i) m_cells[i].m_pFace = RowFace(i);
}

CFont* CQuoteBoardBlock::RowFace(size_t nCell) const
{
    if (m_nSmallHeight == 0) return nullptr;
    return const_cast<CFont*>(nCell < 3 ? &m_fontSmallBold : &m_fontSmallValue);
}

void CQuoteBoardBlock::WidenIntoLabelBox(CDC* pLabels, size_t nCell, int nLabelLeft, const CString& strLabel)
{
    if (!pLabels) return;
    const int nLabel = strLabel.IsEmpty() ? 0 : static_cast<int>(pLabels->GetTextExtent(strLabel).cx);
    CRect& rc = m_cells[nCell].m_rect;
    rc.left = std::min<int>(rc.left, nLabelLeft + nLabel + kLabelGap);
}

CFont* CQuoteBoardBlock::LowerFaceOf(const LOGFONT& lf)
{
    for (const LowerFace& f : m_lowerFaces)
        if (std::memcmp(&f.lf, &lf, sizeof(LOGFONT)) == 0) return f.font.get();
    LowerFace f{lf, std::make_unique<CFont>()};
    if (!f.font->CreateFontIndirect(&lf)) return nullptr;
    m_lowerFaces.push_back(std::move(f));
    return m_lowerFaces.back().font.get();
}

void CQuoteBoardBlock::FitFigureToCell(CDC* pMeasure, CQuoteCell& cell, CFont* pRowFace)
{
    cell.m_pFace = pRowFace;
    const int nRoom = cell.m_rect.Width();
    if (cell.MeasureWidth(pMeasure) <= nRoom) return;
    CFont* pFace = pRowFace ? pRowFace : GetViewFont(cell.m_bBold ? VIEW_FONT_BOLD_VALUE : VIEW_FONT_VALUE);
    LOGFONT lf{};
    if (!pFace || !pFace->GetLogFont(&lf) || lf.lfHeight == 0) return;
    // Lower a pixel at a time, down to two thirds of the face: a figure that
    // fits in none is drawn in the lowest.
    const LONG nSign = lf.lfHeight < 0 ? -1 : 1;
    const LONG nHeight = lf.lfHeight * nSign;
    for (LONG h = nHeight - 1; h >= std::max<LONG>(1, nHeight * 2 / 3); --h) {
        lf.lfHeight = h * nSign;
        CFont* pLower = LowerFaceOf(lf);
        if (!pLower) return;
        cell.m_pFace = pLower;
        if (cell.MeasureWidth(pMeasure) <= nRoom) return;
    }
}

CFont* CQuoteBoardBlock::SelectLabelFont(CDC* pDC)
{
    return m_nSmallHeight > 0 ? pDC->SelectObject(&m_fontSmallLabel) : SelectFont(pDC, VIEW_FONT_NAME);
}

void CQuoteBoardBlock::Init()
{
    CBlockBase::Init();
    for (int i = 0; i < CellCount(); ++i) m_cells[static_cast<size_t>(i)].m_nFieldId = m_pFields[i];
    // The header rows: the last price, the change and the bracketed percent
    // in the large style, then the day's volume on the dark header.
    for (int i = 0; i < 3; ++i) m_cells[static_cast<size_t>(i)].m_bBold = TRUE;
    m_cells[2].m_bPercentInParens = TRUE;
    m_cells[3].m_bVolumeHighlight = TRUE;
    m_picUp.LoadResource(kUpPicture);
    m_picDown.LoadResource(kDownPicture);
}

void CQuoteBoardBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(nFullCode));
    if (!pGoods) return;
    const BOOL bThree = L2ThreeDecimals(pGoods);
    const BOOL bRaw = L2RawVolume(pGoods);
    for (CQuoteCell& c : m_cells) {
        c.m_bThreeDecimals = bThree;
        c.m_bIndex = bRaw;
    }
}

void CQuoteBoardBlock::FillCellsFromStock(CGoods* pGoods)
{
    for (CQuoteCell& c : m_cells) {
        c.m_fBase = pGoods ? pGoods->m_fValues[FIELD_PRECLOSE] : 1.0f;
        c.m_fValue = pGoods ? pGoods->GetFieldValue(c.m_nFieldId) : 0.0f;
    }
}

void CQuoteBoardBlock::AddData()
{
    if (m_bReplay) return;
    CBlockBase::AddData();
    FillCellsFromStock(GetDataTables().FindStock(m_nStockId));
    BYTE body[6 + 2 * QUOTE10_FIELD_COUNT];
    const int n = BuildQuoteFieldsRequest(body, m_nStockId, m_pFields, CellCount());
    L2SendRequest(m_dwDataID, MSG_QUOTE_FIELDS, body, n);
}

void CQuoteBoardBlock::RemoveData()
{
    if (m_bReplay) return;
    WithdrawRequest(m_dwDataID);
}

BOOL CQuoteBoardBlock::ApplyReply(const BYTE* pBody, int nLength)
{
    const QuoteFieldsReply r = DecodeQuoteFieldsReply(pBody, nLength, CellCount());
    if (!r.bHead || r.nFullCode != m_nStockId) return FALSE;
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    const float fPreClose = ScaleFieldValue(FIELD_PRECLOSE, r.nPreClose);
    if (pGoods) pGoods->m_fValues[FIELD_PRECLOSE] = fPreClose;
    if (!r.values.empty()) {
        for (int i = 0; i < CellCount(); ++i) {
            CQuoteCell& c = m_cells[static_cast<size_t>(i)];
            c.m_fValue = ScaleFieldValue(c.m_nFieldId, r.values[static_cast<size_t>(i)]);
            c.m_fBase = fPreClose;
            if (pGoods && c.m_nFieldId >= 0 && c.m_nFieldId < GOODS_VALUE_COUNT)
                pGoods->m_fValues[c.m_nFieldId] = c.m_fValue;
        }
    }
    // The two market indexes keep today's day bar from their quote.
    CDataTables& t = GetDataTables();
    if (m_nStockId == FULLCODE_SH_INDEX && t.m_indexBarsSH.m_nFullCode == m_nStockId) t.m_indexBarsSH.UpdateToday();
    if (m_nStockId == FULLCODE_SZ_INDEX && t.m_indexBarsSZ.m_nFullCode == m_nStockId) t.m_indexBarsSZ.UpdateToday();
    return TRUE;
}

void CQuoteBoardBlock::Data(BOOL bDraw)
{
    if (m_bReplay) return;
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    if (!ApplyReply(pData->m_pReply, pData->m_nReplyLen)) return;
    if (bDraw && !m_bHide) RefreshCells(m_bTitleWithReply);
}

void CQuoteBoardBlock::DrawCells(CDC* pDC, BOOL bFill)
{
    // The board's first cell is the last price.
    const BOOL bNoTrade = HasNoTrade();
    CDC measure;
    const BOOL bMeasure = measure.CreateCompatibleDC(nullptr);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CQuoteCell& c = m_cells[i];
        c.m_bNoTrade = bNoTrade;
        if (bMeasure) FitFigureToCell(&measure, c, RowFace(i));
        // The cell the board gives the figure: it stays inside.
        text_record::CellBox cell(pDC, c.m_rect);
        const CRect rcCell = c.m_rect;
        // The planted fault: an inner cell's figure 3 px past its cell.
        if (planted_fault::Planted(planted_fault::Fault::FigurePastCell) && c.m_rect.right < m_rect.right - 20)
            c.m_rect.OffsetRect(3, 0);
        c.Draw(pDC, bFill, CELL_STATE_NORMAL, 0, 0, CString());
        c.m_rect = rcCell;
    }
}

BOOL CQuoteBoardBlock::HasNoTrade() const
{
    return m_cells.empty() || HasNoTradeToday(m_cells.front().m_fValue);
}

int CQuoteBoardBlock::ArrowShown() const
{
    return HasNoTrade() ? 2 : ArrowDown() ? 1 : 0;
}

void CQuoteBoardBlock::DrawArrow(CDC* pDC)
{
    pDC->FillSolidRect(&m_rcArrow, kDark);
    m_nArrowShown = ArrowShown();
    const CPoint pt = ArrowPlace();
    if (m_nArrowShown == 2) return;
    const CPicture& pic = m_nArrowShown == 1 ? m_picDown : m_picUp;
    // On rows lower than the picture it is drawn as high as its box: at its
    // own size it reached into the figures of the row below.
    const int nSide = std::min(pic.GetHeight(), m_rcArrow.bottom - pt.y);
    if (nSide >= pic.GetHeight()) pic.Draw(pDC, pt.x, pt.y);
    else if (nSide > 0) pic.Draw(pDC, CRect(pt.x, pt.y, pt.x + nSide * pic.GetWidth() / std::max(pic.GetHeight(), 1), pt.y + nSide));
}

void CQuoteBoardBlock::RefreshArrow(CDC* pDC)
{
    if (m_nArrowShown >= 0 && m_nArrowShown != ArrowShown()) DrawArrow(pDC);
}

void CQuoteBoardBlock::RefreshCells(BOOL bTitle)
{
    CBlockDC dc;
    if (!dc) return;
    dc.Get()->SetBkMode(TRANSPARENT);
    if (bTitle) DrawTitle(dc);
    DrawCells(dc, TRUE);
    RefreshArrow(dc);
}

void CQuoteBoardBlock::ClearCells()
{
    // Without a quote every figure goes but the previous close, which is
    // known before the first trade.
    const CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    const float fPreClose = pGoods ? pGoods->m_fValues[FIELD_PRECLOSE] : 0.0f;
    for (CQuoteCell& c : m_cells) {
        c.m_fBase = fPreClose;
        c.m_fValue = c.m_nFieldId == FIELD_PRECLOSE ? fPreClose : 0.0f;
    }
}

void CQuoteBoardBlock::BeginReplay()
{
    ClearCells();
    CBlockBase::BeginReplay();
}

void CQuoteBoardBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    if (!pSet || m_bHide) return;
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (!pGoods) return;
    const std::span<const ReviewRecord> records = pSet->ReplayRecords(nTime);
    if (records.empty()) return;
    m_nReplayTime = static_cast<int>(nTime);
    // The quote of the replay's moment (a later entry would show what had
    // not traded yet, up to the wall clock's quote). Before the first entry
    // the board has no quote.
    const int k = ReplayedMomentAt(records, nTime).nRecord;
    m_nReplayIndex = std::max(k, 0);
    if (k < 0) {
        const float fPreClose = ReviewValue(records[0], 20 + 4 * FIELD_PRECLOSE);
        if (fPreClose > 0) pGoods->m_fValues[FIELD_PRECLOSE] = fPreClose;
        ClearCells();
        RefreshCells(TRUE);
        return;
    }
    const ReviewRecord& r = records[static_cast<size_t>(k)];
    pGoods->m_nQuoteTime = r.m_nTime;
    pGoods->m_fFloatShares = ReviewValue(r, 8);
    pGoods->m_fEps = ReviewValue(r, 12);
    // The entry's figures as the server worked them, as the live board
    // showed them: the derived ones too. Worked again here, the ten-level
    // board's 委比 and 委差 would be those of levels 1-3, its 量比 and 均价
    // the client's rounding, none of which was ever live.
    for (int i = 0; i < GOODS_VALUE_COUNT; ++i) pGoods->m_fValues[i] = ReviewValue(r, 20 + 4 * i);
    FillCellsFromStock(pGoods);
    RefreshCells(TRUE);
}

void CQuoteBoardBlock::DrawStockTitle(CDC* pDC, const CRect& rcTitle, int nRowsTop, int nNameX, BOOL bCodeRight,
                                      COLORREF crCode)
{
    // Drawn over itself with a transparent background its letters' soft
    // edges thickened at every reply until the next whole paint.
    const CRect rcGround(rcTitle.left, rcTitle.top, rcTitle.right, std::min<int>(rcTitle.bottom, nRowsTop));
    if (rcGround.IsRectEmpty()) return;
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rcGround);
    pDC->FillSolidRect(&rcGround, kDark);
    DrawStockTitleText(pDC, rcTitle, nNameX, bCodeRight, crCode);
    pDC->RestoreDC(nSaved);
}

void CQuoteBoardBlock::DrawStockTitleText(CDC* pDC, const CRect& rcTitle, int nNameX, BOOL bCodeRight, COLORREF crCode)
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    CString strCode;
    strCode.Format(bCodeRight ? " %06ld" : "%06ld", static_cast<long>(m_nStockId % 1000000));
    const UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    CFont* pOld = SelectFont(pDC, pGoods ? VIEW_FONT_BOLD_VALUE : VIEW_FONT_ALT_NAME);
    CRect rc(nNameX, rcTitle.top, rcTitle.right, rcTitle.bottom);
    // A code on the right keeps 4 pixels from the name: a narrow title
    // moves the name left, and leaves the code out when both do not fit.
    const int nCodeLeft = rcTitle.right - 6 - static_cast<int>(pDC->GetTextExtent(strCode).cx);
    BOOL bCode = TRUE;
    if (pGoods) {
        const CString strName = pGoods->GetName();
        const int nNameWidth = pDC->GetTextExtent(strName).cx;
        if (bCodeRight && rc.left + nNameWidth + 4 > nCodeLeft) {
            rc.left = std::max<int>(rcTitle.left + 2, nCodeLeft - 4 - nNameWidth);
            bCode = rc.left + nNameWidth + 4 <= nCodeLeft;
            if (!bCode) rc.left = std::max<int>(rcTitle.left + 2, std::min<int>(nNameX, rcTitle.right - nNameWidth));
        }
        pDC->SetTextColor(Colour(COLORIDX_STOCK_CODE));
        DrawBlockText(pDC, strName, rc, kLeft);
        rc.left += nNameWidth + 4;
    }
    pDC->SetTextColor(crCode);
    if (bCodeRight) {
        CRect rcCode(rcTitle.left, rcTitle.top, rcTitle.right - 6, rcTitle.bottom);
        if (bCode) DrawBlockText(pDC, strCode, rcCode, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        DrawBlockText(pDC, strCode, rc, kLeft);
    }
    if (pOld) pDC->SelectObject(pOld);
}

// -- CQuote10Block

CQuote10Block::CQuote10Block() : CQuoteBoardBlock(kQuote10Fields, QUOTE10_FIELD_COUNT)
{
    m_bTitleWithReply = TRUE;
}

void CQuote10Block::Init()
{
    CQuoteBoardBlock::Init();
    // The average bid and ask prices arrive * 1000 and show three decimals.
    for (CQuoteCell& c : m_cells)
        if (c.m_nFieldId == 63 || c.m_nFieldId == 65) c.m_nPriceStyle = 1;
}

void CQuote10Block::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int cw = CharWidth();
    const int th = L2TitleCellHeight();
    const int H = bottom - top;
    const int mid = (left + right) / 2;
    // The 32 rows (seven of them 4 pixels taller) fill the board under its
    // title, whatever the board's top.
    int nTall = 0;
    for (int r = 0; r < 32; ++r) nTall += IsTallRow(r);
    const int R = (H - th + 3 - 4 * nTall) / 32;
    m_nRowHeight = R;
    int y = top + th - 3;
    for (int r = 0; r < 32; ++r) {
        m_rowTop[static_cast<size_t>(r)] = y;
        m_rowHeight[static_cast<size_t>(r)] = IsTallRow(r) ? R + 4 : R;
        y += m_rowHeight[static_cast<size_t>(r)];
    }
    FitFacesToRows(R);
    auto row = [&](int r) { return m_rowTop[static_cast<size_t>(r)]; };
    auto rowEnd = [&](int r) { return row(r) + m_rowHeight[static_cast<size_t>(r)]; };
    // A cell of a taller row ends above the row's line: a reply's cells
    // fill their backgrounds and would wipe it out under the figures.
    auto cellEnd = [&](int r) { return IsTallRow(r) ? rowEnd(r) - 1 : rowEnd(r); };
    m_cells[0].SetRect(left + 5 * cw - 4, row(0), mid + 6, rowEnd(0));
    m_rcArrow.SetRect(mid + 6, row(0), right - 1, rowEnd(0));
    m_cells[1].SetRect(mid - 6 * cw - 5, row(1), mid + 5, rowEnd(1));
    // The change ends where the values below end: a pixel clear of the
    // frame line, which may be the window's edge.
    m_cells[2].SetRect(mid + 6, row(1), right - 2, rowEnd(1));
    m_cells[3].SetRect(left + 5 * cw - 4, row(2), mid + 5, row(2) + R + 3);
    m_rcHeader.SetRect(left, top, right, rowEnd(2));
    // Values end clear of the right column's label (which starts at mid + 3)
    // and inside the frame line at right - 1.
    for (int i = 4; i < CellCount(); ++i) {
        const int r = i / 2 + 1;
        if (i % 2 == 0) m_cells[static_cast<size_t>(i)].SetRect(left + 1 + 5 * cw - 8, row(r), mid - 2, cellEnd(r));
        else m_cells[static_cast<size_t>(i)].SetRect(mid + 1 + 5 * cw - 8, row(r), right - 2, cellEnd(r));
    }
    CDC measure;
    CDC* pLabels = measure.CreateCompatibleDC(nullptr) ? &measure : nullptr;
    CFont* pOldFace = pLabels ? SelectLabelFont(pLabels) : nullptr;
    // The labels start 3 pixels into their half.
    for (size_t i : {0, 1, 3}) WidenIntoLabelBox(pLabels, i, left + 3, kRows10[i == 3 ? 2 : i].left);
    for (int i = 4; i < CellCount(); ++i) {
        const BoardRow& row = kRows10[i / 2 + 1];
        if (i % 2 == 0) WidenIntoLabelBox(pLabels, static_cast<size_t>(i), left + 3, row.left);
        else WidenIntoLabelBox(pLabels, static_cast<size_t>(i), mid + 3, row.right ? row.right : "");
    }
    if (pOldFace) measure.SelectObject(pOldFace);
}

void CQuote10Block::DrawTitle(CDC* pDC)
{
    const int th = L2TitleCellHeight();
    CRect rcTitle(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.top + 1 + th);
    DrawStockTitle(pDC, rcTitle, m_rowTop[0], m_rect.left + 40, TRUE, RGB(0x02, 0xE2, 0xF4));
}

void CQuote10Block::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    const int left = m_rect.left, right = m_rect.right, bottom = m_rect.bottom;
    const int mid = (left + right) / 2;
    CBrush frame(Colour(COLORIDX_SMALL_FRAME));
    CRect rcFrame(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom + 1);
    pDC->FrameRect(&rcFrame, &frame);
    pDC->FillSolidRect(&m_rcHeader, kDark);
    DrawTitle(pDC);
    // Labels, and the lines under the taller rows.
    CFont* pOld = SelectLabelFont(pDC);
    pDC->SetTextColor(Colour(COLORIDX_VALUE_LABEL));
    CPen pen(PS_SOLID, 1, Colour(COLORIDX_SMALL_FRAME));
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int cw = CharWidth();
    const UINT kLabel = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    for (int r = 0; r < 32; ++r) {
        const int y = m_rowTop[static_cast<size_t>(r)];
        if (y > bottom - 1) break;
        const int h = m_rowHeight[static_cast<size_t>(r)];
        CRect rcLeft(left + 3, y, left + 3 + 5 * cw, y + h);
        DrawBlockText(pDC, kRows10[r].left, rcLeft, kLabel);
        if (kRows10[r].right) {
            CRect rcRight(mid + 3, y, mid + 3 + 5 * cw, y + h);
            DrawBlockText(pDC, kRows10[r].right, rcRight, kLabel);
        }
        if (IsTallRow(r)) L2Line(pDC, left, y + h - 1, right, y + h - 1);
    }
    pDC->SelectObject(pOldPen);
    if (pOld) pDC->SelectObject(pOld);
    // The arrow: up only for a rise.
    const float fChange = m_cells[1].m_fValue;
    DrawArrow(pDC);
    if (fChange != g_fArrowChange) {
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcArrow);
        g_fArrowChange = fChange;
    }
    DrawCells(pDC, FALSE);
    SetL2LastPrice(m_cells[0].m_fValue, m_nStockId);
}

// -- CQuote5Block

CQuote5Block::CQuote5Block() : CQuoteBoardBlock(kQuote5Fields, QUOTE5_FIELD_COUNT) {}

void CQuote5Block::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int cw = CharWidth();
    const int ch = TextHeight();
    const int th = L2TitleCellHeight();
    const int H = bottom - top;
    const int mid = (left + right) / 2;
    m_nRowHeight = (H - top - th - 4) / 20;
    m_nFirstRowTop = top + th + 4;
    // A short board (a window not maximised) draws in faces as high as its
    // rows, its cells no higher than a row.
    FitFacesToRows(m_nRowHeight);
    const int h = m_nSmallHeight > 0 ? m_nRowHeight : ch - 2;
    m_cells[0].SetRect(left + 1 + 5 * cw, RowTop(0), mid, RowTop(0) + h);
    m_rcArrow.SetRect(mid, RowTop(0), right - 1, RowTop(0) + h);
    m_cells[1].SetRect(left + 1 + 5 * cw, RowTop(1), mid, RowTop(1) + h);
    // The figures of the right column end a pixel clear of the frame line,
    // which may be the window's edge.
    m_cells[2].SetRect(mid + 1, RowTop(1), right - 2, RowTop(1) + h);
    m_cells[3].SetRect(left + 1 + 5 * cw, RowTop(2), mid, std::min(RowTop(2) + h, RowTop(3) - 1));
    m_rcHeader.SetRect(left, top, right, RowTop(2) + m_nRowHeight);
    m_rcHeader.DeflateRect(1, 1);
    // A cell ends above the line under its row (as the volume's above row
    // 3): a reply's cells fill their backgrounds and would wipe it out.
    for (int i = 4; i < CellCount(); ++i) {
        const int r = i / 2 + 1;
        const int y = RowTop(r);
        const int yEnd = IsLineAbove5(r + 1) ? std::min(y + h, RowTop(r + 1) - 1) : y + h;
        if (i % 2 == 0) m_cells[static_cast<size_t>(i)].SetRect(left + 1 + 5 * cw, y, mid, yEnd);
        else m_cells[static_cast<size_t>(i)].SetRect(mid + 1 + 5 * cw, y, right - 2, yEnd);
    }
    CDC measure;
    CDC* pLabels = measure.CreateCompatibleDC(nullptr) ? &measure : nullptr;
    CFont* pOldFace = pLabels ? SelectLabelFont(pLabels) : nullptr;
    // The labels are drawn after a blank, at the start of their half.
    for (size_t i : {0, 1, 3}) WidenIntoLabelBox(pLabels, i, left + 1, CString(" ") + kRows5[i == 3 ? 2 : i].left);
    for (int i = 4; i < CellCount(); ++i) {
        const BoardRow& row = kRows5[i / 2 + 1];
        if (i % 2 == 0) WidenIntoLabelBox(pLabels, static_cast<size_t>(i), left + 1, CString(" ") + row.left);
        else WidenIntoLabelBox(pLabels, static_cast<size_t>(i), mid + 1, row.right ? CString(" ") + row.right : CString());
    }
    if (pOldFace) measure.SelectObject(pOldFace);
}

void CQuote5Block::DrawTitle(CDC* pDC)
{
    const int th = L2TitleCellHeight();
    CRect rcTitle(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.top + 1 + th);
    const int nIndent = pDC->GetTextExtent("招商").cx;
    DrawStockTitle(pDC, rcTitle, RowTop(0), rcTitle.left + nIndent, FALSE, RGB(0x45, 0xB4, 0xD8));
}

void CQuote5Block::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    const int left = m_rect.left, right = m_rect.right, bottom = m_rect.bottom;
    const int mid = (left + right) / 2;
    CBrush frame(Colour(COLORIDX_LIST_FRAME));
    pDC->FrameRect(&m_rect, &frame);
    {
        CPen dark(PS_SOLID, 1, kDark);
        CPen* pOldPen = pDC->SelectObject(&dark);
        L2Line(pDC, left, m_rect.top, right, m_rect.top);
        pDC->SelectObject(pOldPen);
    }
    pDC->FillSolidRect(&m_rcHeader, kDark);
    DrawTitle(pDC);
    CFont* pOld = SelectLabelFont(pDC);
    pDC->SetTextColor(Colour(51));
    const int cw = CharWidth();
    const int h = m_nSmallHeight > 0 ? m_nRowHeight : TextHeight() - 2;
    const UINT kLabel = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    for (int r = 0; r < 21; ++r) {
        const int y = RowTop(r);
        if (y + h > bottom - 1) break;
        CRect rcLeft(left + 1, y, left + 1 + 5 * cw, y + h);
        DrawBlockText(pDC, CString(" ") + kRows5[r].left, rcLeft, kLabel);
        if (kRows5[r].right) {
            CRect rcRight(mid + 1, y, mid + 1 + 5 * cw, y + h);
            DrawBlockText(pDC, CString(" ") + kRows5[r].right, rcRight, kLabel);
        }
    }
    if (pOld) pDC->SelectObject(pOld);
    CPen pen(PS_SOLID, 1, Colour(COLORIDX_LIST_FRAME));
    CPen* pOldPen = pDC->SelectObject(&pen);
    for (int r = 0; r < 21; ++r)
        if (IsLineAbove5(r)) L2Line(pDC, left, RowTop(r) - 1, right, RowTop(r) - 1);
    pDC->SelectObject(pOldPen);
    DrawArrow(pDC);
    DrawCells(pDC, FALSE);
}
