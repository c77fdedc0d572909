/*
 * Lays out a grid of stocks in columns and draws its captions, frame lines and scroll bars through
 * a memory bitmap; the rows' values are left to a subclass. LayoutColumns gives each field its
 * edges and shown flag, RecordColumnSlots keeps those edges as slots, and SyncColumns puts other
 * fields into the slots when the column bar scrolls. Fields therefore have to be set and laid out
 * before Init, which builds the rows and records the slots. The grid holds its field copies and
 * row objects as raw pointers and frees them itself.
 */
#include "blocks/StockGridBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

// The serial taken here identifies this grid's request record for its whole life; AddData
// registers the record under it.
CStockGridBlock::CStockGridBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial()))
{
    m_hScroll.Create(SKIN_BAR_HORIZONTAL, 0, 0, 0, 0);
    m_vScroll.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
}

CStockGridBlock::~CStockGridBlock()
{
    for (CStockGridRow* p : m_rows) delete p;
    DeleteFields();
}

// Makes deep copies, so the caller keeps its own fields. Null entries are dropped, which lets the
// other loops use each field untested. The argument must not be m_fields itself, as that is
// emptied first.
void CStockGridBlock::SetFields(const CGridFieldArray& fields)
{
    DeleteFields();
    for (const CGridField* p : fields)
        if (p) m_fields.push_back(new CGridField(*p));
}

void CStockGridBlock::DeleteFields()
{
    for (CGridField*& p : m_fields) {
        delete p;
        p = nullptr;
    }
    m_fields.clear();
}

// Reuses the row objects that exist and adds the lacking ones, so a reload does not load the row
// pictures again. Rows beyond the group's size are not removed here; AddData trims them.
void CStockGridBlock::BuildRows()
{
    m_group.LoadGroup();
    m_vScroll.SetPos(0);
    for (size_t i = 0; i < m_group.m_arStocks.size(); ++i) {
        if (i >= m_rows.size()) {
            auto* pRow = new CStockGridRow;
            pRow->m_img1.Load(PIC_GRID_ROW_A);
            pRow->m_img2.Load(PIC_GRID_ROW_B);
            m_rows.push_back(pRow);
        }
        CStockGridRow* pRow = m_rows[i];
        CGoods* pGoods = m_group.m_arStocks[i];
        pRow->m_pOwner = this;
        // A null stock still gets a row, with code -1 and an empty name, so row i stays in step
        // with stock i of the group.
        pRow->m_nFullCode = pGoods ? pGoods->GetFullCode() : -1;
        pRow->m_nIndex = static_cast<int>(i);
        pRow->m_nFlag = 0;
        std::memset(pRow->m_szName, 0, sizeof(pRow->m_szName));
        if (pGoods) {
            const CString strName = pGoods->GetName();
            // At most 8 bytes are copied, and a name that fills them leaves no terminating zero;
            // readers have to stop at the size of the array.
            std::memcpy(pRow->m_szName, static_cast<const char*>(strName),
                        std::min<size_t>(strName.GetLength(), sizeof(pRow->m_szName)));
        }
    }
    RecordColumnSlots();
}

// Copies the edges as they stand, so a layout must have run before. LayoutColumns does not renew
// the slots itself.
void CStockGridBlock::RecordColumnSlots()
{
    m_slotLeft.clear();
    m_slotRight.clear();
    m_nSlotCount = 0;
    for (const CGridField* p : m_fields) {
        m_slotLeft.push_back(p->m_nLeft);
        m_slotRight.push_back(p->m_nRight);
        if (p->m_bShown == 1) ++m_nSlotCount;
    }
    m_hScroll.m_bVisible = TRUE;
    // The total is all fields and the page the shown ones: 10 fields with 4 shown let the bar run
    // from 0 to 6, and with all shown it cannot move.
    m_hScroll.SetRange(static_cast<int>(m_fields.size()), m_nSlotCount);
    m_hScroll.SetPos(0);
}

void CStockGridBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CStockGridBlock::Init()
{
    BuildRows();
}

void CStockGridBlock::SetRect(int left, int top, int right, int bottom)
{
    LayoutColumns(left, top, right, bottom);
}

void CStockGridBlock::LayoutColumns(int left, int top, int right, int bottom)
{
    // Near the left edge the number column is cut from the grid's own rectangle: a left of 0 puts
    // the numbers at 0 to 40 and the first field at 40. From then on m_rect excludes the numbers.
    if (left < GRID_NUMBER_WIDTH) {
        m_rcNumber.SetRect(left, top, left + GRID_NUMBER_WIDTH, bottom);
        left += GRID_NUMBER_WIDTH;
    }
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    const CSize cell = pHost ? pHost->GetCharSize(m_bAltFonts) : CSize(8, 16);
    const int lh = pHost ? pHost->GetCharSize(FALSE).cy : 16;
    m_rcVScroll.SetRect(right - 21, top + lh + 11, right, bottom - lh - 9);
    m_vScroll.SetRect(m_rcVScroll.left, m_rcVScroll.top, m_rcVScroll.right, m_rcVScroll.bottom);
    m_bColumnsCut = FALSE;
    m_nRowHeight = static_cast<short>(cell.cy + 11);
    const int c = cell.cx;
    // The title row is taken off first, then one more row. With a row height of 27 and a grid 600
    // high, (600 - 27) / 27 is 21, which gives 20 rows; the result stays within 1 to 41.
    m_nPageRows = m_nRowHeight ? static_cast<short>(std::clamp((bottom - top - m_nRowHeight) / m_nRowHeight - 1, 1, 41))
                               : 1;
    if (!m_fields.empty()) {
        const int mid = (left + right) / 2;
        int avail = right - 21, end = right;
        if (m_bTwoHalves) {
            avail /= 2;
            end = mid;
        }
        int k = static_cast<int>(m_fields.size());
        int x = left;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            CGridField* f = m_fields[i];
            f->m_nLeft = static_cast<int16_t>(x);
            // Widths are in characters; a field with none of its own takes the standard width of
            // its id.
            const int w = f->m_nWidth ? f->m_nWidth : GetFieldWidth(f->m_nFieldId);
            if (m_bFitColumns) {
                // A leading name column keeps its natural width and the others share the rest.
                // With left 40, right 600, c = 8, a name width of 8 and three fields, the name
                // ends at 114, avail drops from 579 to 513, the second field takes 513 / 2 = 256
                // and ends at 370.
                if (i == 0 && f->m_nFieldId == FIELD_NAME && m_fields.size() >= 2) {
                    x += w * c + 10;
                    avail -= w * c + 2;
                    k -= 1;
                } else if (i + 1 == m_fields.size()) {
                    // The last field runs to the end, so the remainders of the divisions leave no
                    // gap.
                    x = end;
                } else if (k != 0) {
                    x += avail / k;
                }
                f->m_bShown = 1;
            } else {
                x += w * c + 10;
                // A field that does not fit is hidden and x stops at the limit, so with positive
                // widths all later fields are hidden too.
                if (x > avail) {
                    x = avail;
                    f->m_bShown = 0;
                    m_bColumnsCut = TRUE;
                } else {
                    f->m_bShown = 1;
                }
            }
            f->m_nRight = static_cast<int16_t>(x);
            if (i == 0) m_nFirstColWidth = f->m_nRight - f->m_nLeft;
        }
    }
    m_hScroll.SetRect(left - GRID_NUMBER_WIDTH, bottom - 20, right, bottom + 1);
    m_nStockCount = static_cast<short>(m_group.m_arStocks.size());
    // The total is raised to at least one page, because SetRange would set both to 0 for a page
    // larger than the total. A short list thus keeps its bar, with 0 as the only position.
    m_vScroll.SetRange(std::max<int>(static_cast<int>(m_rows.size()), m_nPageRows), m_nPageRows);
}

void CStockGridBlock::AddData()
{
    CBlockBase::AddData();
    m_hScroll.m_bVisible = m_bColumnsCut;
    const short nCount = static_cast<short>(m_group.m_arStocks.size());
    // The position goes back to the top only when the number of stocks has changed, so a plain
    // refresh keeps the user's place.
    if (nCount != m_nLastCount) {
        m_nLastCount = nCount;
        m_vScroll.SetPos(0);
        m_vScroll.SetRange(std::max<int>(nCount, m_nPageRows), m_nPageRows);
    }
    m_nStockCount = nCount;
    while (static_cast<int>(m_rows.size()) > nCount) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    // Rows added here carry only owner and index; code and name stay at their defaults until
    // BuildRows fills them.
    while (static_cast<int>(m_rows.size()) < nCount) {
        auto* pRow = new CStockGridRow;
        pRow->m_pOwner = this;
        pRow->m_nIndex = static_cast<int>(m_rows.size());
        m_rows.push_back(pRow);
    }
    // The grid registers its record only; the subclass asks for its values.
    CQuoteSocket* pSocket = GetBlockSocket();
    if (pSocket && !pSocket->GetSockData(m_dwDataID)) GetOrAddRequest(m_dwDataID, MSG_STOCK_GRID);
}

void CStockGridBlock::RemoveData() {}
void CStockGridBlock::Data(BOOL) {}

// Field 0 never moves. Field p + j takes the recorded edges of slot j: with 10 fields, 4 slots and
// position 2, fields 3, 4 and 5 are shown in slots 1, 2 and 3, and fields 1 and 2 are hidden.
void CStockGridBlock::SyncColumns()
{
    const int p = m_hScroll.GetPos();
    for (size_t i = 1; i < m_fields.size(); ++i) m_fields[i]->m_bShown = 0;
    for (int j = 1; j < m_nSlotCount && p + j != static_cast<int>(m_fields.size()); ++j) {
        if (p + j >= static_cast<int>(m_fields.size()) || j >= static_cast<int>(m_slotLeft.size())) break;
        CGridField* f = m_fields[p + j];
        f->m_bShown = 1;
        f->m_nLeft = m_slotLeft[j];
        f->m_nRight = m_slotRight[j];
    }
}

int CStockGridBlock::KeyDown(UINT nChar)
{
    // The grid takes every key but Esc, which leaves the screen as on any
    // other (swallowed, it kept the user on the page, 返回 too).
    return nChar != VK_ESCAPE;
}

void CStockGridBlock::LButtonDown(CPoint pt)
{
    if (!m_hScroll.LButtonDown(pt)) return;
    SyncColumns();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
}

void CStockGridBlock::LButtonUp(CPoint pt)
{
    if (!m_hScroll.LButtonUp(pt)) return;
    SyncColumns();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
}

void CStockGridBlock::MouseMove(CPoint pt)
{
    SetCursor(LoadStandardCursor(IDC_ARROW));
    // The result is a signed step count, so a drag either way counts as movement. The grid is
    // drawn at once instead of being invalidated, so the columns follow the thumb.
    if (!m_hScroll.MouseMove(pt)) return;
    SyncColumns();
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

void CStockGridBlock::LButtonDblClk(CPoint) {}
void CStockGridBlock::AppendContextMenu(CMenuEx*, CPoint) {}

int CStockGridBlock::OnCommand(UINT)
{
    return TRUE;
}

int CStockGridBlock::OnUpdateCommand(CCmdUI*)
{
    return TRUE;
}

void CStockGridBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    // Widened to the left because m_rect leaves out the number column, which is drawn in the same
    // pass.
    const CRect rcArea(m_rect.left - GRID_NUMBER_WIDTH, m_rect.top, m_rect.right, m_rect.bottom);
    DrawOffScreen(pDC, rcArea, [&](CDC* pMem) { DrawGrid(pMem, bErase); });
}

// Packs the shown columns from the left again, with the first at its laid-out width. Hidden ones
// shrink to zero width at the current x, which is why SyncColumns takes edges from the slots and
// not from the fields.
void CStockGridBlock::FitNameColumn()
{
    if (m_nFirstColWidth <= 0 || m_fields.size() < 2) return;
    int x = m_fields[0]->m_nLeft;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        CGridField* f = m_fields[i];
        const int w = i == 0 ? m_nFirstColWidth : f->m_nRight - f->m_nLeft;
        f->m_nLeft = static_cast<int16_t>(x);
        if (f->m_bShown) x += w;
        f->m_nRight = static_cast<int16_t>(x);
    }
}

void CStockGridBlock::DrawGrid(CDC* pDC, BOOL bErase)
{
    if (m_bHide) return;
    CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_TAB));
    CBlockBase::Draw(pDC, bErase);
    // Has to run before the captions, which are placed by the edges it sets.
    FitNameColumn();
    const int mid = (m_rect.left + m_rect.right) / 2;
    const int h = m_nRowHeight;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const CGridField* f = m_fields[i];
        if (!f->m_bShown) continue;
        CQuoteCell cell;
        cell.m_nFieldId = f->m_nFieldId;
        cell.m_bAltFonts = m_bAltFonts;
        const CString strTitle = f->m_bIndicator == 1 ? f->GetCaption() : GetFieldCaption(f->m_nFieldId);
        // 0 means no sort mark; only the sort column passes its direction.
        const char cSort = static_cast<int>(i) == m_nSortColumn ? static_cast<char>(m_nSortDir) : 0;
        cell.SetRect(f->m_nLeft, m_rect.top, f->m_nRight, m_rect.top + h - 1);
        cell.DrawCaption(pDC, strTitle, FALSE, cSort);
        if (m_bTwoHalves) {
            cell.SetRect(f->m_nLeft + mid + 1, m_rect.top, f->m_nRight + mid + 1, m_rect.top + h - 1);
            cell.DrawCaption(pDC, strTitle, FALSE, cSort);
        }
    }
    if (m_nStockCount == 0) {
        pDC->SelectObject(GetViewFont(VIEW_FONT_ALT_NAME));
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
        DrawBlockText(pDC, "无设定之股票", m_rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SelectObject(GetViewFont(VIEW_FONT_CAPTION));
    pDC->SetTextColor(RGB(0xC0, 0xC0, 0xC0));
    DrawBlockText(pDC, NumbersCaption(pDC, m_rcNumber.Width()), CRect(m_rcNumber.left, m_rect.top, m_rcNumber.right, m_rect.top + h - 1),
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    m_vScroll.m_bVisible = TRUE;
    m_hScroll.m_bVisible = TRUE;
    m_vScroll.Draw(pDC);
    m_hScroll.Draw(pDC);
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left - GRID_NUMBER_WIDTH, m_rect.top + h - 1);
    pDC->LineTo(m_rect.right, m_rect.top + h - 1);
    if (m_bTwoHalves) {
        pDC->MoveTo(mid, m_rect.top);
        pDC->LineTo(mid, m_rect.bottom);
    }
    pDC->MoveTo(m_rect.left - GRID_NUMBER_WIDTH, m_rect.bottom - h + 6);
    pDC->LineTo(m_rect.right, m_rect.bottom - h + 6);
    pDC->SelectObject(pOldPen);
    if (pOld) pDC->SelectObject(pOld);
}
