// Layout and painting of the quote list: the row-number column, the header
// of column captions, the rows, the scroll bars and the tab strip. The list
// is painted into a memory bitmap and copied to the view in one transfer;
// pushes repaint single rows in place.
#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/NewsTitle.h"
#include "blocks/QuoteCell.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/TabScrollButton.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "controls/ColorTable.h"
#include "platform/PlantedFault.h"
#include "platform/TextRecord.h"
#include "platform/Dc.h"

// Computes the geometry of the list and then draws from it. SetRect must run first: it fixes the
// row height, the page size, the column edges and the bars, and then asks for the rows now on
// screen. Each paint takes the top row from the vertical bar, may widen the name column, draws the
// captions and replaces the visible rows by fresh copies from m_rowList before drawing them. Hit
// testing and row rectangles use the same row height and the same visible copies, so they answer
// for what was last laid out and painted. The column scroll works on edges saved from the
// unscrolled layout.
const char* const QUOTE_LIST_EMPTY_TEXT = "无自选之股票";

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr int kBadgeSize = 11;

// The news badge: a small framed box with a dot.
void DrawBadge(CDC* pDC, int x, int y)
{
    const CRect rc(x, y, x + kBadgeSize, y + kBadgeSize);
    pDC->FillSolidRect(&rc, RGB(200, 0, 0));
    pDC->Draw3dRect(&rc, RGB(255, 160, 160), RGB(120, 0, 0));
    pDC->FillSolidRect(x + 4, y + 3, 3, 5, RGB(255, 255, 255));
}

// How wide a caption draws in the header's face, with the sort mark it may
// carry.
int CaptionExtent(const CString& strCaption, BOOL bAltFonts)
{
    // SetRect has no device context at hand, so the text is measured on a memory one. When that
    // cannot be made the result is 0, and the caller's std::max then keeps the width the column's
    // units give.
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return 0;
    CFont* pOld = nullptr;
    if (CFont* pFont = GetViewFont(bAltFonts ? VIEW_FONT_ALT_NAME : VIEW_FONT_CAPTION)) pOld = dc.SelectObject(pFont);
    // The arrow is measured whether or not the column is sorted, so a header click does not change
    // the width the caption needs.
    const int cx = static_cast<int>(dc.GetTextExtent(strCaption + "↓").cx);
    if (pOld) dc.SelectObject(pOld);
    return cx;
}

}  // namespace

// -- CQuoteRow

CQuoteRow::CQuoteRow(CQuoteListBlock* pOwner, int nIndex) : m_pOwner(pOwner), m_nIndex(static_cast<short>(nIndex)) {}

CString CQuoteRow::GetName() const
{
    // A name of a full 8 bytes has no terminating NUL, so the length is bounded by the array's
    // size.
    return CString(m_szName, static_cast<int>(strnlen(m_szName, sizeof(m_szName))));
}

void CQuoteRow::SetName(const char* pName)
{
    // Clearing first pads a short name with NULs and leaves the name empty for a null pointer.
    // Longer names are cut at 8 bytes, whatever character that falls in.
    std::memset(m_szName, 0, sizeof(m_szName));
    if (pName) std::memcpy(m_szName, pName, strnlen(pName, sizeof(m_szName)));
}

void CQuoteRow::ShiftValue(int nColumn, float fValue)
{
    if (nColumn < 0 || nColumn >= QUOTE_ROW_VALUES) return;
    m_fPrevValues[nColumn] = m_fValues[nColumn];
    m_fValues[nColumn] = fValue;
}

void CQuoteRow::Redraw(CDC* pDC, BOOL bSelected)
{
    // Relies on an earlier Draw having stored the rectangle; before that it is empty.
    Draw(pDC, bSelected, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

void CQuoteRow::Draw(CDC* pDC, BOOL bSelected, int left, int top, int right, int bottom)
{
    if (!pDC || !m_pOwner) return;
    // Stored before the test for a held row, so a row drawn empty can still be redrawn in place
    // later.
    m_rect.SetRect(left, top, right, bottom);
    const CQuoteListBlock& list = *m_pOwner;
    const auto& selfCodes = list.m_selfGroup.m_arCodes;
    // The test for a negative code matters: -1, the code of a row without a stock, would otherwise
    // be cast to a large DWORD and searched for.
    const BOOL bSelf = m_nFullCode >= 0 &&
                       std::find(selfCodes.begin(), selfCodes.end(), static_cast<DWORD>(m_nFullCode)) != selfCodes.end();
    const COLORREF crBack = g_colorTable[COLORIDX_BACKGROUND];
    pDC->FillSolidRect(&m_rect, crBack);
    // The selection mark is a one-pixel line along the row's bottom that also runs under the
    // number band. An unselected row draws it in the background colour, which wipes the mark of a
    // row that has just lost the selection.
    pDC->FillSolidRect(left - QUOTE_NUMBERS_WIDTH, bottom - 1, right - left + QUOTE_NUMBERS_WIDTH, 1,
                       bSelected ? kGrey : crBack);
    // Until a page of this list's request has filled the row it is left empty.
    if (!list.IsRowHeld(m_nIndex)) return;

    CQuoteCell cell;
    cell.m_fBase = m_fPreClose;
    cell.SetName(m_szName, sizeof(m_szName));
    cell.m_nFullCode = m_nFullCode;
    cell.m_bBold = TRUE;
    cell.m_bAltFonts = list.m_bAltFonts;
    // May be null for a code without a local record, so each later use of pGoods tests it.
    CGoods* pGoods = m_nFullCode >= 0 ? GetDataTables().FindStock(m_nFullCode) : nullptr;
    cell.m_bThreeDecimals = IsShanghaiBCode(m_nFullCode) || IsFundCode(m_nFullCode) || (pGoods && pGoods->IsWarrant());
    cell.m_bIndex = pGoods && (pGoods->IsIndex() || pGoods->m_cKind == 5 || pGoods->m_cKind == 6);
    // Starts as the whole row; a name column other than the first moves the left edge below.
    // DrawBadge uses only that left edge.
    m_rcBadge = m_rect;
    const int nState = bSelected ? CELL_STATE_SELECTED : (bSelf ? CELL_STATE_SELF : CELL_STATE_NORMAL);
    // A row whose last price (or else volume) column is empty has not traded today.
    for (short nField : {FIELD_LAST, FIELD_VOLUME}) {
        // A field's position in m_fields is also its slot in m_fValues, so finding the column
        // finds the value. Indicator columns are passed over because the row stores no figure for
        // them.
        const auto it = std::find_if(list.m_fields.begin(), list.m_fields.end(),
                                     [nField](const CGridField* f) { return f->m_nFieldId == nField && !f->m_bIndicator; });
        const size_t j = static_cast<size_t>(it - list.m_fields.begin());
        // Without a usable last price column the loop goes on to volume; with neither, the cell
        // keeps the no-trade flag it was constructed with.
        if (it == list.m_fields.end() || j >= static_cast<size_t>(QUOTE_ROW_VALUES)) continue;
        cell.m_bNoTrade = HasNoTradeToday(m_fValues[j]);
        break;
    }

    for (size_t j = 0; j < list.m_fields.size(); ++j) {
        const CGridField* pField = list.m_fields[j];
        if (!pField->m_bShown) continue;
        int nCellRight = pField->m_nRight;
        if (j == 0) nCellRight -= 11;
        else if (pField->m_nFieldId == FIELD_NAME) m_rcBadge.left = pField->m_nRight + 11;
        // A column that would pass the row's right edge is left out whole, while one ending
        // exactly on it is drawn. This is what drops the last columns when LayoutColumns has
        // widened the name column and pushed the others right.
        if (right < pField->m_nRight) continue;
        cell.SetRect(pField->m_nLeft, top, nCellRight, bottom);
        cell.m_nFieldId = pField->m_nFieldId;
        cell.m_bComputed = FALSE;
        if (pField->m_bIndicator) {
            // The figure of the day the header names, as it stands now: the
            // row keeps none of its own.
            double dValue = 0;
            // Stays FALSE without a stock record, and the value passed on is then the 0 set above.
            cell.m_bComputed = pGoods && pGoods->GetDayIndicatorValue(pField->GetCaption(), dValue);
            cell.m_fValue = static_cast<float>(dValue);
            cell.m_fPrevValue = 0;
        } else if (j < static_cast<size_t>(QUOTE_ROW_VALUES)) {
            cell.m_fValue = m_fValues[j];
            cell.m_fPrevValue = m_fPrevValues[j];
        } else {
            // Columns from the 50th index on have no slot; reading m_fValues there would run past
            // the array.
            cell.m_fValue = cell.m_fPrevValue = 0;
        }
        if (planted_fault::Planted(planted_fault::Fault::ColumnTooNarrow) && j == 2) {
            // The planted fault: the column 8 px narrower than its figure.
            CDC measure;
            if (measure.CreateCompatibleDC(nullptr)) {
                const int nInk = cell.MeasureWidth(&measure);
                if (nInk > 8) cell.m_rect.left = cell.m_rect.right - (nInk - 8);
            }
        }
        cell.Draw(pDC, FALSE, nState, m_nBadges, 0, CString());
    }
    CBlockHost* pHost = GetBlockHost();
    // Drawn after the cells so that no cell's painting covers it.
    if (pHost && pHost->IsNewsBadgeOn() && m_nBadges >= 1) DrawBadge(pDC, m_rcBadge.left, top + 7);
}

// -- layout

int CQuoteListBlock::LineHeight() const
{
    // Without a host both metrics are 0. SetRect then works with rows 11 pixels high and with
    // columns that get only their fixed margins.
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(m_bAltFonts).cy : 0;
}

int CQuoteListBlock::UnitWidth() const
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(m_bAltFonts).cx : 0;
}

void CQuoteListBlock::SetRect(int left, int top, int right, int bottom)
{
    m_abTabShown.assign(QUOTE_CATEGORY_COUNT, 0);
    // Must be saved before left is moved past the number band. Relayout passes this rectangle back
    // in, so saving the moved edge would shift the list right by another 40 pixels at each
    // relayout.
    m_rcGiven.SetRect(left, top, right, bottom);
    // A list given left = 0 keeps its numbers in 0..40 and starts its columns at 40. A list
    // starting at 40 or more, without m_bSideBand, keeps its left edge, and its numbers are
    // painted to the left of it.
    if (m_bSideBand || left < QUOTE_NUMBERS_WIDTH) {
        m_rcNumbers.SetRect(left, top, left + QUOTE_NUMBERS_WIDTH, bottom);
        left += QUOTE_NUMBERS_WIDTH;
    }
    CBlockHost* pHost = GetBlockHost();
    const int h = pHost ? pHost->GetCharSize(FALSE).cy : 0;
    m_rcVScroll.SetRect(right - QUOTE_VSCROLL_WIDTH, top + h + 11, right, bottom - h - 9);
    m_vScroll.SetRect(m_rcVScroll.left, m_rcVScroll.top, m_rcVScroll.right, m_rcVScroll.bottom);
    // The lines below read m_rect, so the base takes the rectangle first; its left edge already
    // excludes an inner number band.
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcPopupBase = m_rect;
    // Set again by the column loop when a column is scrolled away or does not fit.
    m_bHScroll = FALSE;

    m_nRowHeight = static_cast<short>(LineHeight() + 11);
    const int w = UnitWidth();
    // One row height goes to the header and one to the tab strip. With a line height of 16 a row
    // is 27 high, and a list 600 high holds (600 - 27) / 27 - 1 = 20 rows.
    int nRows = m_nRowHeight > 0 ? (m_rect.Height() - m_nRowHeight) / m_nRowHeight - 1 : 1;
    if (m_bFixedPage) nRows = 30;
    // At least one row even in a rectangle too low for any, so later ranges and page steps are
    // never zero.
    m_nRowsPerPage = static_cast<short>(std::clamp(nRows, 1, QUOTE_MAX_ROWS_PER_PAGE));
    // The end row is exclusive. It is provisional here: RowsFromScrollBar below sets both ends
    // from the bar.
    m_nEndRow = static_cast<short>(m_nFirstRow + m_nRowsPerPage);
    m_rcTabs.SetRect(m_rect.left, bottom - m_nRowHeight + 7, m_rect.right - w, m_rect.bottom);

    // Column edges.
    int avail = right - QUOTE_VSCROLL_WIDTH;
    // With two halves the columns are laid out in the left half only; DrawList repeats the
    // captions at an offset for the right one.
    if (m_bTwoColumns) avail = (m_rect.left + m_rect.right) / 2;
    int x = left;
    const int nColumns = static_cast<int>(m_fields.size());
    for (int j = 0; j < nColumns; ++j) {
        CGridField* pField = m_fields[static_cast<size_t>(j)];
        // A width of 0 in the field means the default of its field id. Both are counted in
        // character units, not pixels.
        const int nUnits = pField->m_nWidth ? pField->m_nWidth : GetFieldWidth(pField->m_nFieldId);
        int nWidth = nUnits * w;
        // An indicator line's caption ("VOL-MAVOL1", in a session with the
        // day its values are of) may need more than its units: it ran left
        // into the column before it.
        if (pField->m_bIndicator) nWidth = std::max(nWidth, CaptionExtent(pField->GetHeaderTitle(), m_bAltFonts));
        pField->m_nLeft = static_cast<int16_t>(x);
        if (m_bFitColumns) {
            // The name keeps its own width and the rest is shared out. A name that is the only
            // column fails the nColumns > 1 test and takes the whole width instead.
            if (j == 0 && pField->m_nFieldId == FIELD_NAME && nColumns > 1) {
                x += nWidth + 10;
            } else if (j == nColumns - 1) {
                // Ending exactly at the limit leaves no gap from rounding.
                x = avail;
            } else {
                // Dividing what is left by the columns still to come spreads the remainder. With x
                // = 159, avail = 781 and four columns left, the steps are 622 / 4 = 155, 467 / 3 =
                // 155, 312 / 2 = 156, and the last column takes the final 156.
                x += (avail - x) / (nColumns - j);
            }
            pField->m_bShown = 1;
        } else if (j >= 1 && j <= m_nFirstCol) {
            // Columns scrolled off to the left take no width: x does not move, so their left and
            // right edges are equal. Column 0 is exempt and stays in place while the others
            // scroll.
            pField->m_bShown = 0;
            m_bHScroll = TRUE;
        } else {
            int nEnd = x + nWidth + 10;
            if (m_nListSource == 4 && pField->m_nFieldId >= 1 && pField->m_nFieldId <= 4) nEnd = x + nWidth + 17;
            pField->m_bShown = 1;
            if (nEnd > avail) {
                // Moving x to the limit makes every later column overflow as well, so no narrow
                // column slips in after a wide one that did not fit.
                nEnd = avail > x ? avail : x;
                pField->m_bShown = 0;
                m_bHScroll = TRUE;
            }
            x = nEnd;
        }
        pField->m_nRight = static_cast<int16_t>(x);
        if (j == 0) {
            // LayoutColumns starts from this width at each paint, so it must be the laid-out one
            // and not a widened one.
            m_nFirstColWidth = x - left;
            m_rcNameArea.SetRect(left, top, x, m_rcTabs.top);
            m_rcColLeft.SetRect(x, m_rect.top, x + 10, top + m_nRowHeight - 1);
        }
    }
    m_rcColRight.SetRect(m_rect.right - 11, top, right - 1, top + m_nRowHeight - 1);
    // The column bar scrolls over the edges of the unscrolled layout: keep
    // them from the first layout on, not only from the next Init.
    if (m_nFirstCol == 0 && !m_bFitColumns) {
        StoreColumnEdges();
        m_hScroll.SetRange(nColumns, m_nShownCols);
    }

    m_fTabUnit = static_cast<float>(m_rect.Width() / 12);
    // Ten twelfths of the width go to the tabs and the rest to the column bar. The division above
    // is between integers: a width of 760 gives a unit of 63, and the bar starts 630 pixels from
    // the left edge.
    const int nBarLeft = m_rect.left + static_cast<int>(10 * m_fTabUnit);
    m_hScroll.SetRect(nBarLeft, bottom - 20, right, bottom + 1);
    m_nTabsRight = nBarLeft;
    if (m_tabArrows) m_tabArrows->SetRect(m_rect.left - QUOTE_NUMBERS_WIDTH, bottom - 20, m_rect.left, bottom + 1);

    m_nSectorSize = m_nRowCount = static_cast<short>(m_group.m_arStocks.size());
    const int nRows2 = static_cast<int>(m_rowList.size());
    // A list that fits on one page gets a range equal to the page, which leaves nothing to scroll.
    if (nRows2 > m_nRowsPerPage) m_vScroll.SetRange(nRows2, m_nRowsPerPage);
    else m_vScroll.SetRange(m_nRowsPerPage, m_nRowsPerPage);
    // The bar shows the rows on screen, so the next request asks for the
    // rows under it: a relayout keeps the page (within the new range), and a
    // live list asks for it at once when it holds more or fewer rows.
    RowsFromScrollBar();
    AskForShownRows();
    // The popup was placed beside a row of the former layout, so it cannot stay.
    DeleteNewsPopup();
}

void CQuoteListBlock::StoreColumnEdges()
{
    m_arColLeft.clear();
    m_arColRight.clear();
    m_nShownCols = 0;
    for (const CGridField* pField : m_fields) {
        // Hidden columns are stored too, which keeps the indexes equal to those of m_fields; only
        // the count is limited to shown ones, column 0 included.
        m_arColLeft.push_back(pField->m_nLeft);
        m_arColRight.push_back(pField->m_nRight);
        if (pField->m_bShown) ++m_nShownCols;
    }
}

void CQuoteListBlock::LayoutColumns(CDC* pDC)
{
    // Does nothing until SetRect has measured the first column.
    if (m_nFirstColWidth <= 0 || m_fields.size() < 2) return;
    int nNameWidth = m_nFirstColWidth;
    // The index sectors' names are longer than the stored names: in their
    // own list and in any other that shows one (a user's sector may hold
    // them), the column takes the longest of the page.
    if (CBlockHost* pHost = GetBlockHost(); pHost && pDC) {
        const int nFirst = m_nListSource == 6 ? 0 : std::max<int>(0, m_nTopRow);
        const int nEnd = std::min<int>(nFirst + m_nRowsPerPage, static_cast<int>(m_rowList.size()));
        for (int e = nFirst; e < nEnd; ++e) {
            const int nFullCode = m_rowList[static_cast<size_t>(e)]->m_nFullCode;
            CString strName;
            // The two extra characters leave room after the name. The extent depends on the font
            // selected in pDC, which DrawList sets before the call.
            if ((m_nListSource == 6 || IsSectorIndexCode(nFullCode)) && pHost->GetSectorIndexName(nFullCode, strName))
                nNameWidth = std::max<int>(nNameWidth, pDC->GetTextExtent(strName + "多二").cx);
        }
    }
    int x = m_fields[0]->m_nLeft;
    for (CGridField* pField : m_fields) {
        // The width must be read before m_nLeft is overwritten. The name column starts again from
        // its laid-out width at each call, so it shrinks back once a long name has left the page;
        // widening it from 120 to 150 moves each shown column after it 30 pixels right.
        const int nWidth = pField->m_nFieldId == FIELD_NAME ? nNameWidth : pField->m_nRight - pField->m_nLeft;
        pField->m_nLeft = static_cast<int16_t>(x);
        // A hidden column collapses to nothing, and its former width is lost until SetRect runs
        // again.
        if (pField->m_bShown) x += nWidth;
        pField->m_nRight = static_cast<int16_t>(x);
    }
}

void CQuoteListBlock::ApplyColumnScroll()
{
    const int nPos = m_hScroll.GetPos();
    const int nColumns = static_cast<int>(m_fields.size());
    for (int i = 1; i < nColumns; ++i) m_fields[static_cast<size_t>(i)]->m_bShown = 0;
    // Shown columns take over the stored places of the unscrolled layout. At position 2 with 5
    // shown columns, fields 3 to 6 get the edges of fields 1 to 4, and field 0 stays. Near the end
    // fewer fields remain and the last places stay empty.
    for (int i = 1; i < m_nShownCols && nPos + i < nColumns; ++i) {
        CGridField* pField = m_fields[static_cast<size_t>(nPos + i)];
        pField->m_bShown = 1;
        if (i < static_cast<int>(m_arColLeft.size())) {
            pField->m_nLeft = m_arColLeft[static_cast<size_t>(i)];
            pField->m_nRight = m_arColRight[static_cast<size_t>(i)];
        }
    }
}

void CQuoteListBlock::Relayout()
{
    SetRect(m_rcGiven.left, m_rcGiven.top, m_rcGiven.right, m_rcGiven.bottom);
}

void CQuoteListBlock::OnHScroll(int nPos)
{
    // Set before Relayout, which hides columns 1 to m_nFirstCol.
    m_nFirstCol = static_cast<short>(nPos);
    Relayout();
    Redraw(TRUE);
}

// -- rows on screen

void CQuoteListBlock::RebuildVisibleRows()
{
    // The visible rows are copies owned by this vector, so a pointer from FindVisibleRow or
    // m_visibleRows is dead after this call. DrawList makes the call on each paint unless rows are
    // being dragged.
    for (CQuoteRow* p : m_visibleRows) delete p;
    m_visibleRows.clear();
    const int nMax = std::min<int>(m_nSectorSize, m_nRowsPerPage);
    for (size_t i = static_cast<size_t>(std::max(0, m_nTopRow)); i < m_rowList.size(); ++i) {
        if (static_cast<int>(m_visibleRows.size()) >= nMax) break;
        m_visibleRows.push_back(new CQuoteRow(*m_rowList[i]));
    }
    m_nRowCount = static_cast<short>(m_group.m_arStocks.size());
    m_vScroll.m_bVisible = TRUE;
    m_vScroll.SetRange(m_nSectorSize, m_nRowsPerPage);
}

CRect CQuoteListBlock::GetRowRect(int nIndex) const
{
    // An index out of range gives an empty rectangle, which contains no point, so callers can test
    // a hit without checking the index.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_visibleRows.size())) return CRect();
    // The header takes the first band. With the list's top at 100 and rows of 27, row 0 covers 128
    // to 153 and row 1 starts at 155, which leaves two pixels between rows.
    const int top = m_rect.top + m_nRowHeight * (nIndex + 1) + 1;
    return CRect(m_rect.left + 1, top, m_rect.right - QUOTE_VSCROLL_WIDTH, top + m_nRowHeight - 2);
}

short CQuoteListBlock::HitTestRow(int x, int y) const
{
    if (m_nRowHeight <= 0 || x < m_rect.left + 1 || x >= m_rect.right - QUOTE_VSCROLL_WIDTH) return -1;
    const int nBand = y - m_rect.top - m_nRowHeight;
    // Must come before the division: integer division rounds towards zero, so a point 5 pixels up
    // in the header would give -5 / 27 = 0 and hit the first row.
    if (nBand < 0) return -1;
    // Uses whole bands, so the gaps between row rectangles count as hits too. With top 100 and
    // rows of 27, y = 182 gives 55 / 27 = 2, the third visible row.
    const int v = nBand / m_nRowHeight;
    // Only the left half answers in the two-halves layout.
    if (m_bTwoColumns && x >= (m_rect.left + m_rect.right) / 2) return -1;
    return v < static_cast<int>(m_visibleRows.size()) ? static_cast<short>(v) : -1;
}

CQuoteRow* CQuoteListBlock::FindVisibleRow(int nFullCode) const
{
    // The result belongs to m_visibleRows and lives only until the next rebuild; the first match
    // wins if a stock is listed twice.
    for (CQuoteRow* p : m_visibleRows)
        if (p->m_nFullCode == nFullCode) return p;
    return nullptr;
}

void CQuoteListBlock::DrawRowAt(CDC* pDC, int nFirst, int nRow)
{
    if (!pDC) return;
    // nRow counts in the whole list. The row object is found from the bar's position but its place
    // on screen from nFirst, so the two must agree, as they do when DrawList passes the top row it
    // read from the bar.
    const int v = nRow - m_vScroll.GetPos();
    if (v < 0 || v >= static_cast<int>(m_visibleRows.size())) return;
    CQuoteRow* pRow = m_visibleRows[static_cast<size_t>(v)];
    const int top = m_rect.top + m_nRowHeight * (nRow - nFirst + 1) + 1;
    CRect rc(m_rect.left + 1, top, m_rect.right - QUOTE_VSCROLL_WIDTH, top + m_nRowHeight - 2);
    pDC->FillSolidRect(&rc, kBlack);

    CRect rcNumber(m_rect.left - QUOTE_NUMBERS_WIDTH, rc.top, m_rect.left, rc.bottom);
    pDC->FillSolidRect(&rcNumber, kBlack);
    CString strNumber;
    strNumber.Format("%d", nRow + 1);
    {
        // The loop below may select two faces in turn, so the caller's font is kept here and put
        // back after it.
        CFont* pOld = pDC->GetCurrentFont();
        pDC->SetTextColor(kGrey);
        // A gap before the row's name, narrowed for a long number (1000 and
        // up); a number still too wide takes the thinner face, and one
        // without room even so is left out rather than cut.
        // Two pixels clear of the column's left edge, the window's edge.
        const int nRoom = rcNumber.Width() - 2;
        bool bDrawn = false;
        for (const int nFace : {VIEW_FONT_VALUE, VIEW_FONT_THIN}) {
            if (CFont* pFont = GetViewFont(nFace)) pDC->SelectObject(pFont);
            const int w = pDC->GetTextExtent(strNumber).cx;
            // The band of 40 leaves room for 38. A number 30 wide gets the full gap of 5, and one
            // 34 wide a gap of 4; at 36 the least gap no longer fits and the thinner face is
            // tried.
            if (w + QUOTE_NUMBER_LEAST_GAP > nRoom) continue;
            const int nGap = std::min(QUOTE_NUMBER_GAP, nRoom - w);
            const CRect rcText(rcNumber.left + 2, rcNumber.top, rcNumber.right - nGap, rcNumber.bottom);
            DrawBlockText(pDC, strNumber, rcText, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            bDrawn = true;
            break;
        }
        if (!bDrawn)
            text_record::NoteLeftOut(pDC, strNumber,
                                     CRect(rcNumber.left + 2, rcNumber.top, rcNumber.right - QUOTE_NUMBER_LEAST_GAP,
                                           rcNumber.bottom));
        if (pOld) pDC->SelectObject(pOld);
    }

    CBlockHost* pHost = GetBlockHost();
    if (pHost && pHost->IsNewsBadgeOn()) {
        int nBadges = 0;
        const int nNews = pHost->GetNewsCount();
        // Counting stops at three, so a stock with much news does not cost a walk through the
        // whole list.
        for (int i = 0; i < nNews && nBadges < 3; ++i) {
            const NewsTitleRecord* pNews = pHost->GetNewsAt(i);
            if (pNews && NewsRecordFullCode(*pNews) == pRow->m_nFullCode) ++nBadges;
        }
        pRow->m_nBadges = nBadges;
    }
    // The selection is compared with the row's index in the whole list, not its place on screen,
    // so it stays with its row while the list scrolls.
    pRow->Draw(pDC, pRow->m_nIndex == m_nSel, rc.left, rc.top, rc.right, rc.bottom);
}

// -- painting

void CQuoteListBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC || m_bHide) return;
    const int nLeft = m_rect.left - QUOTE_NUMBERS_WIDTH;
    const int nRight = m_rect.right;
    const int nBottom = m_rect.bottom + 1;
    // DrawList overwrites the counter, so its former value is kept for a paint that turns out to
    // be partial.
    const unsigned nPaintedBefore = m_nPaintedInputs;
    CDC memDC;
    CBitmap bitmap;
    if (nRight > 0 && nBottom > 0 && memDC.CreateCompatibleDC(pDC) && bitmap.CreateCompatibleBitmap(pDC, nRight, nBottom)) {
        // The bitmap reaches to the block's right and bottom edges, so the
        // list draws in view coordinates.
        CBitmap* pOld = memDC.SelectObject(&bitmap);
        memDC.SetBkMode(TRANSPARENT);
        memDC.FillSolidRect(nLeft, m_rect.top, nRight - nLeft, nBottom - m_rect.top, kBlack);
        DrawList(&memDC, bErase);
        pDC->BitBlt(nLeft, m_rect.top, nRight - nLeft, nBottom - m_rect.top, &memDC, nLeft, m_rect.top, SRCCOPY);
        // The bitmap is destroyed before memDC, and GDI does not delete a bitmap that is still
        // selected, so it is taken out first.
        memDC.SelectObject(pOld);
    } else {
        DrawList(pDC, bErase);
    }
    // The tabs go straight to the view and must follow the transfer, which would cover them.
    DrawTabs(pDC);
    // A paint of the view that reaches only a part of the list (another
    // block's area was dirty) leaves the rest of the screen as it was: the
    // figures count as shown only when the whole list was painted.
    CBlockHost* pHost = GetBlockHost();
    CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr;
    CRect rcPainting, rcClient;
    // A draw outside a paint message skips this and counts as whole. Otherwise, restoring the
    // older counter makes the next OnTimer see a difference and draw the list again.
    if (pView && pView->GetPaintingRect(&rcPainting)) {
        pView->GetClientRect(&rcClient);
        const CRect rcShown = CRect(nLeft, m_rect.top, nRight, nBottom) & rcClient;
        if (!rcShown.IsRectEmpty() && (rcShown & rcPainting) != rcShown)
            m_nPaintedInputs = nPaintedBefore;
    }
}

void CQuoteListBlock::OnTimer()
{
    if (m_bHide || !IsBlockShown(this) || m_nPaintedInputs == GetDataTables().GetIndicatorInputs()) return;
    // With no indicator column in view nothing on screen is out of date. The counter is then only
    // brought up to date, so later ticks end at the first test.
    const bool bIndicatorShown = std::any_of(m_fields.begin(), m_fields.end(),
                                             [](const CGridField* f) { return f->m_bIndicator && f->m_bShown; });
    if (bIndicatorShown) Redraw(FALSE);
    else m_nPaintedInputs = GetDataTables().GetIndicatorInputs();
}

void CQuoteListBlock::Redraw(BOOL bErase)
{
    CBlockDC dc;
    if (dc) Draw(dc, bErase);
}

void CQuoteListBlock::DrawList(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    // Read before the rows take their figures: a change while they paint
    // brings another paint.
    m_nPaintedInputs = GetDataTables().GetIndicatorInputs();
    // Read once for the whole paint: the name width, the row copies and the row loop below all
    // start from this row.
    m_nTopRow = m_vScroll.GetPos();
    CBlockBase::Draw(pDC, bErase);
    const int top = m_rect.top;
    const int nHalf = (m_rect.left + m_rect.right) / 2 + 1;

    {
        CFont* pOld = nullptr;
        if (CFont* pFont = GetViewFont(m_bAltFonts ? VIEW_FONT_ALT_NAME : VIEW_FONT_NAME)) pOld = pDC->SelectObject(pFont);
        // Comes before the captions and rows, which both read the edges it may move.
        LayoutColumns(pDC);
        if (pOld) pDC->SelectObject(pOld);
    }
    // The arrow names the order the rows come in, whatever changed it.
    SyncSortColumn();
    for (size_t j = 0; j < m_fields.size(); ++j) {
        const CGridField* pField = m_fields[j];
        if (!pField->m_bShown) continue;
        CQuoteCell cell;
        cell.m_nFieldId = pField->m_nFieldId;
        cell.m_bAltFonts = m_bAltFonts;
        cell.SetRect(pField->m_nLeft, top, pField->m_nRight, top + m_nRowHeight - 1);
        const CString strCaption = pField->GetHeaderTitle();
        // A sort column of -1 matches no index, so no caption gets an arrow.
        const char cSort = static_cast<int>(j) == m_nSortCol ? static_cast<char>(m_cSortSign) : 0;
        cell.DrawCaption(pDC, strCaption, FALSE, cSort);
        if (m_bTwoColumns) {
            cell.SetRect(pField->m_nLeft + nHalf, top, pField->m_nRight + nHalf, top + m_nRowHeight - 1);
            cell.DrawCaption(pDC, strCaption, FALSE, cSort);
        }
    }
    MeasureTabs(pDC);

    // While rows are dragged the existing copies stay, in the order they have on screen.
    if (!m_bDragRows) RebuildVisibleRows();
    // Counts the sector's stocks rather than the rows held, so a list whose page is still on its
    // way does not show the empty text.
    if (m_nRowCount == 0) {
        CFont* pOld = nullptr;
        if (CFont* pFont = GetViewFont(VIEW_FONT_ALT_NAME)) pOld = pDC->SelectObject(pFont);
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
        DrawBlockText(pDC, QUOTE_LIST_EMPTY_TEXT, m_rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        if (pOld) pDC->SelectObject(pOld);
    } else {
        CFont* pOld = nullptr;
        if (CFont* pFont = GetViewFont(VIEW_FONT_BOLD_VALUE)) pOld = pDC->SelectObject(pFont);
        for (int e = m_nTopRow; e < static_cast<int>(m_rowList.size()) && e - m_nTopRow < m_nRowsPerPage; ++e)
            DrawRowAt(pDC, m_nTopRow, e);
        if (pOld) pDC->SelectObject(pOld);
    }

    {
        CFont* pOld = nullptr;
        if (CFont* pFont = GetViewFont(VIEW_FONT_CAPTION)) pOld = pDC->SelectObject(pFont);
        pDC->SetTextColor(kGrey);
        DrawBlockText(pDC, NumbersCaption(pDC, QUOTE_NUMBERS_WIDTH),
                      CRect(m_rect.left - QUOTE_NUMBERS_WIDTH, top, m_rect.left, top + m_nRowHeight - 1),
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (pOld) pDC->SelectObject(pOld);
    }

    m_hScroll.Draw(pDC);
    m_vScroll.Draw(pDC);
    if (m_tabArrows) m_tabArrows->Draw(pDC);

    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left - QUOTE_NUMBERS_WIDTH, top + m_nRowHeight - 1);
    pDC->LineTo(m_rect.right, top + m_nRowHeight - 1);
    if (m_bTwoColumns) {
        pDC->MoveTo(nHalf - 1, top);
        pDC->LineTo(nHalf - 1, m_rect.bottom);
    }
    pDC->MoveTo(m_rect.left - QUOTE_NUMBERS_WIDTH, m_rect.bottom - m_nRowHeight + 6);
    pDC->LineTo(m_rect.right, m_rect.bottom - m_nRowHeight + 6);
    if (pDC->IsPrinting()) {
        // Without a brush the rectangle is only an outline; a filled one would cover the list just
        // drawn.
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(0, 0, m_rcTabs.right, m_rcTabs.bottom);
        pDC->SelectObject(pOldBrush);
    }
    // The local pen must be out of the context before it is destroyed at the end of the function.
    pDC->SelectObject(pOldPen);
}
