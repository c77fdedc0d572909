#include "blocks/RankTableBlock.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "blocks/QuoteCell.h"
#include "data/GoodsFields.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/GdiObjects.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

constexpr UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

COLORREF Slot(int nIndex)
{
    return g_colorTable[nIndex];
}

template <typename T>
void Append(std::string& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

template <typename T>
T Take(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof(v));
    p += sizeof(v);
    return v;
}

}  // namespace

// -- CRankTable

void CRankTable::Clear()
{
    for (RankRow& r : m_rows) r = RankRow();
    m_nRowsReceived = 0;
}

void CRankTable::SetRect(const CRect& rc, int nTitleHeight, int nRowHeight)
{
    m_rect = rc;
    m_nTitleHeight = nTitleHeight;
    m_nRowHeight = std::max(nRowHeight, 1);
    const int nFit = (rc.Height() - 2 * nTitleHeight) / m_nRowHeight;
    m_nRowsVisible = static_cast<short>(std::clamp(nFit, 0, RANK_TABLE_ROWS));
}

CRect CRankTable::RowRect(int nRow) const
{
    const int y = m_rect.top + 2 * m_nTitleHeight + nRow * m_nRowHeight;
    return CRect(m_rect.left + 1, y, m_rect.right - 1, y + m_nRowHeight);
}

int CRankTable::HitRow(CPoint pt) const
{
    for (int i = 0; i < m_nRowsVisible; ++i)
        if (RowRect(i).PtInRect(pt)) return i;
    return -1;
}

CString CRankTable::FormatValue(int nRow) const
{
    CString str;
    if (nRow < 0 || nRow >= RANK_TABLE_ROWS) return str;
    const float v = m_rows[nRow].fValue;
    if (m_nFieldId == -107) str.Format("%ld", static_cast<long>(v));
    else str.Format("%0.2f", v);
    return str;
}

void CRankTable::DrawRow(CDC* pDC, int nRow, BOOL bSelected)
{
    if (!pDC || nRow < 0 || nRow >= m_nRowsVisible) return;
    const CRect rc = RowRect(nRow);
    pDC->FillSolidRect(&rc, bSelected ? Slot(COLORIDX_HIGHLIGHT_BK) : Slot(COLORIDX_BACKGROUND));
    const RankRow& r = m_rows[nRow];
    if (r.nFullCode < 0 || nRow >= m_nRowsReceived) return;
    pDC->SetBkMode(TRANSPARENT);
    const int w = rc.Width() / 3;
    CRect rcName(rc.left + 2, rc.top, rc.left + w, rc.bottom);
    CRect rcLast(rc.left + w, rc.top, rc.left + 2 * w, rc.bottom);
    CRect rcValue(rc.left + 2 * w, rc.top, rc.right - 2, rc.bottom);
    CFont* pOld = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    char szName[9] = {};
    std::memcpy(szName, r.szName, 8);
    pDC->SetTextColor(Slot(COLORIDX_STOCK_NAME));
    DrawBlockText(pDC, szName, rcName, kLeft);
    CFont* pValueFont = GetViewFont(VIEW_FONT_VALUE);
    DrawPriceWithMark(pDC, r.fLast, rcLast, BaseColor(r.fPreClose, r.fLast), pValueFont, pValueFont, FALSE, FALSE,
                      FALSE, CString());
    if (pValueFont) pDC->SelectObject(pValueFont);
    pDC->SetTextColor(Slot(COLORIDX_EMPHASIS));
    DrawBlockText(pDC, FormatValue(nRow), rcValue, kRight);
    if (pOld) pDC->SelectObject(pOld);
}

void CRankTable::Draw(CDC* pDC, BOOL bSelectedTable, int nSelectedRow)
{
    if (!pDC || m_rect.IsRectEmpty()) return;
    CPen pen(PS_SOLID, 1, Slot(COLORIDX_LIST_FRAME));
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left, m_rect.top);
    pDC->LineTo(m_rect.right - 1, m_rect.top);
    pDC->LineTo(m_rect.right - 1, m_rect.bottom - 1);
    pDC->LineTo(m_rect.left, m_rect.bottom - 1);
    pDC->LineTo(m_rect.left, m_rect.top);
    const int yCaption = m_rect.top + m_nTitleHeight;
    pDC->MoveTo(m_rect.left, yCaption);
    pDC->LineTo(m_rect.right - 1, yCaption);
    pDC->SelectObject(pOldPen);

    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    pDC->SetTextColor(Slot(COLORIDX_SYSTEM_TEXT));
    DrawBlockText(pDC, m_strTitle, CRect(m_rect.left, m_rect.top, m_rect.right, yCaption), kCentre);
    const int w = (m_rect.Width() - 2) / 3;
    const CRect rcCap(m_rect.left + 1, yCaption + 1, m_rect.right - 1, yCaption + m_nTitleHeight);
    pDC->SetTextColor(CELL_CAPTION_TEXT);
    DrawBlockText(pDC, "名称", CRect(rcCap.left + 2, rcCap.top, rcCap.left + w, rcCap.bottom), kLeft);
    DrawBlockText(pDC, "现价", CRect(rcCap.left + w, rcCap.top, rcCap.left + 2 * w, rcCap.bottom), kRight);
    DrawBlockText(pDC, GetFieldCaption(m_nFieldId), CRect(rcCap.left + 2 * w, rcCap.top, rcCap.right - 2, rcCap.bottom),
                  kRight);
    if (pOld) pDC->SelectObject(pOld);
    for (int i = 0; i < m_nRowsVisible; ++i) DrawRow(pDC, i, bSelectedTable && i == nSelectedRow);
}

// -- CRankTableBlock

CRankTableBlock::CRankTableBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CRankTableBlock::~CRankTableBlock() = default;

void CRankTableBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    const int nChar = pHost ? pHost->GetCharSize(m_bAltFonts).cy : 14;
    const int w = m_rect.Width() / 3;
    const int h = m_rect.Height() / 3;
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
        const int col = i % 3, row = i / 3;
        CRect rc(m_rect.left + col * w, m_rect.top + row * h, m_rect.left + (col + 1) * w, m_rect.top + (row + 1) * h);
        m_tables[i].SetRect(rc, nChar + 4, nChar + 4);
    }
}

void CRankTableBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) m_tables[i].Draw(pDC, i == m_nSelTable, m_nSelRow);
}

void CRankTableBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CRankTableBlock::Select(int nTable, int nRow)
{
    nTable = std::clamp(nTable, 0, RANK_TABLE_COUNT - 1);
    nRow = std::clamp(nRow, 0, RANK_TABLE_ROWS - 1);
    if (nTable == m_nSelTable && nRow == m_nSelRow) return;
    const int nOldTable = m_nSelTable, nOldRow = m_nSelRow;
    m_nSelTable = nTable;
    m_nSelRow = nRow;
    if (m_bHide) return;
    CBlockDC dc;
    if (!dc) return;
    m_tables[nOldTable].DrawRow(dc, nOldRow, FALSE);
    m_tables[nTable].DrawRow(dc, nRow, TRUE);
}

int CRankTableBlock::KeyDown(UINT nChar)
{
    const int nVisible = std::max<int>(m_tables[m_nSelTable].m_nRowsVisible, 1);
    switch (nChar) {
    case VK_UP:
        if (m_nSelRow > 0) Select(m_nSelTable, m_nSelRow - 1);
        else if (m_nSelTable >= 3) Select(m_nSelTable - 3, m_tables[m_nSelTable - 3].m_nRowsVisible - 1);
        return 1;
    case VK_DOWN:
        if (m_nSelRow + 1 < nVisible) Select(m_nSelTable, m_nSelRow + 1);
        else if (m_nSelTable + 3 < RANK_TABLE_COUNT) Select(m_nSelTable + 3, 0);
        return 1;
    case VK_LEFT:
        if (m_nSelTable % 3 > 0) Select(m_nSelTable - 1, m_nSelRow);
        return 1;
    case VK_RIGHT:
        if (m_nSelTable % 3 < 2) Select(m_nSelTable + 1, m_nSelRow);
        return 1;
    default: return CBlockBase::KeyDown(nChar);
    }
}

void CRankTableBlock::LButtonDown(CPoint pt)
{
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
        const int nRow = m_tables[i].HitRow(pt);
        if (nRow >= 0) {
            Select(i, nRow);
            return;
        }
    }
}

void CRankTableBlock::AddData()
{
    CBlockBase::AddData();
    ReadCache();
    Redraw();
}

void CRankTableBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

CString CRankTableBlock::GetCacheFileName()
{
    CString str;
    str.Format("Temp\\RANK%d.dat", m_nCacheNo);
    return GetAppFolder() + str;
}

BOOL CRankTableBlock::ReadCache()
{
    std::string bytes;
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        if (!ReadWholeFile(GetCacheFileName(), bytes)) bytes.clear();
    }
    if (bytes.size() != static_cast<size_t>(RANK_CACHE_SIZE)) {
        for (CRankTable& t : m_tables) t.Clear();
        return FALSE;
    }
    const char* p = bytes.data();
    for (CRankTable& t : m_tables) {
        const int nReceived = Take<int>(p);
        t.m_nRowsReceived = static_cast<short>(std::clamp(nReceived, 0, RANK_TABLE_ROWS));
        for (RankRow& r : t.m_rows) {
            r.nFullCode = Take<int>(p);
            r.fPreClose = Take<float>(p);
            r.fLast = Take<float>(p);
            r.fValue = Take<float>(p);
            std::memcpy(r.szName, p, sizeof(r.szName));
            p += sizeof(r.szName);
        }
    }
    return TRUE;
}

BOOL CRankTableBlock::WriteCache()
{
    std::string out;
    out.reserve(RANK_CACHE_SIZE);
    for (const CRankTable& t : m_tables) {
        Append<int>(out, t.m_nRowsReceived);
        for (const RankRow& r : t.m_rows) {
            Append<int>(out, r.nFullCode);
            Append<float>(out, r.fPreClose);
            Append<float>(out, r.fLast);
            Append<float>(out, r.fValue);
            out.append(r.szName, sizeof(r.szName));
        }
    }
    const CString strPath = GetCacheFileName();
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, out);
}
