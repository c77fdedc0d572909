// The ranking panel's four market-wide tabs: the industries with the picked
// industry's stocks, the order ranking and the two cancellation rankings:
// their columns, the stores their replies fill, their rows and headers, and
// the stock key a row hands to the view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/L2RankBlock.h"
#include "level2/L2RankDraw.h"
#include "platform/GdiObjects.h"
#include "platform/TextRecord.h"

using namespace l2rank;

namespace {

// The lowest header face the captions are drawn in.
constexpr int kLeastCaptionHeight = 9;

// The name of a stock as the rankings show it (at most 8 bytes), empty for
// a stock the table does not know.
CString StockName(const std::string& strCode)
{
    CGoods* pGoods = GetDataTables().FindStock(std::atoi(strCode.c_str()));
    return pGoods ? pGoods->GetName().Left(8) : CString();
}

CString Lots(const CString& str, int nAdd, int nDiv)
{
    CString s;
    s.Format("%.0f", std::floor((std::atof(str) + nAdd) / nDiv));
    return s;
}

BOOL IsNameColumn(const CString& strCaption)
{
    return strCaption == "股票名称" || strCaption == "行业名称";
}

// Places the shown columns so that every caption fits whole (five pixels
// in, two after it) in the face the device context holds and none reaches
// under the table's scroll bar: the blank room after them (the columns left
// out and the caption-less last column) needs the bar's width. A column
// narrower than it needs takes the room a wider one does not need, in
// proportion to what each can spare; the table's ends stay. FALSE, with the
// columns as they were, when the shown columns and the bar need more room
// than the table has.
// pFloors, where given, holds for each shown column the least room its rows'
// texts need besides its caption (a four-character name, the widest figure).
// What each shown column of the table needs for its caption (and its rows'
// floor, where given), and last the blank room after them for the bar.
// bCutCaptions: a caption needs its first two characters only (the header
// cuts it to whole characters).
std::vector<int> ColumnNeeds(const RankTableLayout& t, CDC& dc, const std::vector<int>* pFloors,
                             BOOL bCutCaptions = FALSE)
{
    const size_t nShown = std::min(t.nShown, t.rights.size());
    const size_t n = nShown + (nShown < t.rights.size() ? 1 : 0);
    std::vector<int> needs(n);
    for (size_t c = 0; c < n; ++c) {
        const CString strCaption = bCutCaptions ? CString(t.captions[c]).Left(4) : CString(t.captions[c]);
        needs[c] = c < nShown ? static_cast<int>(dc.GetTextExtent(strCaption).cx) + 7
                              : std::max(t.rights.back() - t.nBarLeft, 0);
        if (pFloors && c < nShown && c < pFloors->size() && (*pFloors)[c] > 0)
            needs[c] = std::max(needs[c], (*pFloors)[c] + 7);
    }
    return needs;
}

BOOL FitCaptions(RankTableLayout& t, CDC& dc, const std::vector<int>* pFloors = nullptr, BOOL bCutCaptions = FALSE)
{
    const size_t nShown = std::min(t.nShown, t.rights.size());
    const std::vector<int> needs = ColumnNeeds(t, dc, pFloors, bCutCaptions);
    const size_t n = needs.size();
    std::vector<int> widths(n);
    int x = t.nLeft, nDeficit = 0, nSlack = 0, nNeeded = 0;
    for (size_t c = 0; c < n; ++c) {
        const int nRight = c < nShown ? t.rights[c] : t.rights.back();
        widths[c] = nRight - x;
        x = nRight;
        nNeeded += needs[c];
        nDeficit += std::max(needs[c] - widths[c], 0);
        nSlack += std::max(widths[c] - needs[c], 0);
    }
    if (nNeeded > x - t.nLeft) return FALSE;
    if (nDeficit == 0) return TRUE;
    int nTaken = 0;
    for (size_t c = 0; c < n; ++c) {
        if (widths[c] < needs[c]) {
            widths[c] = needs[c];
        } else if (widths[c] > needs[c]) {
            const int nTake = (widths[c] - needs[c]) * nDeficit / nSlack;
            widths[c] -= nTake;
            nTaken += nTake;
        }
    }
    // What the shares left by rounding down, a pixel from each column that can spare it.
    for (size_t c = 0; c < n && nTaken < nDeficit; ++c)
        if (widths[c] > needs[c]) --widths[c], ++nTaken;
    x = t.nLeft;
    for (size_t c = 0; c < nShown; ++c) t.rights[c] = x += widths[c];
    return TRUE;
}

// Moves the table's columns into [nLeft, nEnd), each keeping its share.
void Rescale(RankTableLayout& t, int nLeft, int nEnd)
{
    const int nOldLeft = t.nLeft, nOldEnd = t.rights.back(), nOldWidth = std::max(nOldEnd - nOldLeft, 1);
    for (int& r : t.rights) r = nLeft + (r - nOldLeft) * (nEnd - nLeft) / nOldWidth;
    t.rights.back() = nEnd;
    t.nBarLeft = nEnd - (nOldEnd - t.nBarLeft);
    t.nLeft = nLeft;
}

// Two tables side by side, the second beginning where the first ends: the
// one too narrow for its captions takes the room the other can spare,
// where the two together have room for both; else they stay.
// pFloors (two, where given): the tables' rows' floors, the captions cut.
void ShareRoom(RankTableLayout& a, RankTableLayout& b, CDC& dc, const std::vector<int>* pFloors = nullptr)
{
    if (a.rights.empty() || b.rights.empty() || a.rights.back() != b.nLeft) return;
    const BOOL bCut = pFloors != nullptr;
    const std::vector<int> needsA = ColumnNeeds(a, dc, bCut ? &pFloors[0] : nullptr, bCut);
    const std::vector<int> needsB = ColumnNeeds(b, dc, bCut ? &pFloors[1] : nullptr, bCut);
    const int nNeedA = std::accumulate(needsA.begin(), needsA.end(), 0);
    const int nNeedB = std::accumulate(needsB.begin(), needsB.end(), 0);
    const int nLeft = a.nLeft, nSplit = b.nLeft, nEnd = b.rights.back();
    if (nNeedA + nNeedB > nEnd - nLeft) return;
    int nNew = nSplit;
    if (nSplit - nLeft < nNeedA) nNew = nLeft + nNeedA;
    else if (nEnd - nSplit < nNeedB) nNew = nEnd - nNeedB;
    if (nNew == nSplit) return;
    Rescale(a, nLeft, nNew);
    Rescale(b, nNew, nEnd);
}

// A name cut to the width with a mark that text is missing: at the last
// word's end ("、") when the cut falls inside a word and that keeps two
// thirds of what fits, else between characters; without room for the mark,
// whole characters alone.
CString FitNameWithMark(CDC* pDC, const CString& str, int nWidth)
{
    static const CString kMark = "…";
    static const CString kWordEnd = "、";
    CString strCut = FitBlockText(pDC, str, nWidth - static_cast<int>(pDC->GetTextExtent(kMark).cx));
    if (strCut.IsEmpty()) return FitBlockText(pDC, str, nWidth);
    if (str.Mid(strCut.GetLength(), kWordEnd.GetLength()) != kWordEnd) {
        int nWordEnd = -1;
        for (int i = 0; i < strCut.GetLength(); i += static_cast<BYTE>(strCut[i]) >= 0x81 ? 2 : 1)
            if (strCut.Mid(i, kWordEnd.GetLength()) == kWordEnd) nWordEnd = i;
        // Only where the word's end keeps most of the room ("电力…" would
        // leave the column empty for a long second word).
        if (nWordEnd > 0 && 3 * pDC->GetTextExtent(strCut.Left(nWordEnd)).cx >= 2 * pDC->GetTextExtent(strCut).cx)
            strCut = strCut.Left(nWordEnd);
    }
    return strCut + kMark;
}

// One cell of a ranking row, placed as its column's caption is: a text
// aligned left starts five pixels in, and every text stays two pixels clear
// of the next column. A name too long for its column in the rows' face is
// drawn whole in the header's face (pHeaderFace), which the column's
// four-character caption fits, so that names alike stay apart ("华北…" stood
// for four stocks); only a name longer still is cut to whole characters and
// ends in a mark that text is missing. A figure that does not fit is left
// out, never cut.
void DrawColumnCell(CDC* pDC, const CString& str, int l, int t, int r, int b, COLORREF cr, UINT nAlign,
                    CFont* pHeaderFace)
{
    const int nLeft = nAlign == DT_LEFT ? l + 5 : l + 1;
    const int nRight = r - 2;
    if (nRight <= nLeft) return;
    CString strShown = str;
    if (pDC->GetTextExtent(str).cx > nRight - nLeft) {
        if (cr != kNameText) {
            text_record::NoteLeftOut(pDC, str, CRect(nLeft, t, nRight, b));
            return;
        }
        CFont* pOld = pHeaderFace ? pDC->SelectObject(pHeaderFace) : nullptr;
        const BOOL bWhole = pOld && pDC->GetTextExtent(str).cx <= nRight - nLeft;
        if (bWhole) DrawCell(pDC, str, nLeft, t, nRight, b, cr, nAlign);
        if (pOld) pDC->SelectObject(pOld);
        if (bWhole) return;
        strShown = FitNameWithMark(pDC, str, nRight - nLeft);
        text_record::NoteShortened(pDC, str, strShown, CRect(nLeft, t, nRight, b));
    }
    DrawCell(pDC, strShown, nLeft, t, nRight, b, cr, nAlign);
}

}  // namespace

void CL2RankBlock::PlaceColumns()
{
    const int L = m_rect.left, R = m_rect.right, W = m_rect.Width();
    // A table's columns, every captioned one shown, and where its bar begins.
    auto table = [](int nLeft, std::initializer_list<int> rights, std::initializer_list<const char*> caps, int nBarLeft) {
        RankTableLayout t;
        t.nLeft = nLeft;
        t.rights = rights;
        t.captions = caps;
        t.nBarLeft = nBarLeft;
        t.nShown = static_cast<size_t>(std::find_if(t.captions.begin(), t.captions.end(),
                                                    [](const char* psz) { return !*psz; }) - t.captions.begin());
        return t;
    };
    // Tab 0: industries and the picked industry's stocks.
    int a = R / 16 + 20, b = R / 4 + 5 * W / 32 - 50, c = b + W / 5, split = c + 16;
    m_layouts[0][0] = table(L, {a, b, c, split}, {"分类排名", "行业名称", "成交金额(万)", ""}, split - 20);
    int d = split + W / 16 + 30, e = d + W / 8 + 49;
    m_layouts[0][1] = table(split, {d, e, R}, {"个股排名", "股票名称", "成交金额(万)"}, R);
    // Tab 1: sell and buy order rankings.
    const int step = 19 * W / 180;
    a = R / 20 + 20;
    int s1 = a + step - 4, s2 = s1 + step - 6, s3 = s2 + step - 4, s4 = s3 + step + 16;
    split = s4 + 16;
    m_layouts[1][0] = table(L, {a, s1, s2, s3, s4, split}, {"委卖排名", "股票名称", "委托总量", "成交总量", "成交金额(万)", ""},
                            split - 21);
    a = split + W / 20 + 20;
    s1 = a + step - 5, s2 = s1 + step - 7, s3 = s2 + step - 5, s4 = s3 + step + 15;
    m_layouts[1][1] = table(split, {a, s1, s2, s3, s4, R + 1}, {"委买排名", "股票名称", "委托总量", "成交总量", "成交金额(万)", ""},
                            R - 21);
    // Tab 2: cumulative cancellations.
    m_layouts[2][0] = table(L, {R / 16 + 20, R / 4, R / 2 - 16, R / 2}, {"委卖撤单", "股票名称", "累计撤单数量", ""}, R / 2 - 21);
    m_layouts[2][1] = table(R / 2, {9 * R / 16 + 20, 3 * R / 4, R, R + 1}, {"委买撤单", "股票名称", "累计撤单数量", ""}, R - 21);
    // Tab 3: current cancellations.
    a = R / 20 + 20;
    m_layouts[3][0] = table(L, {a, a + step, a + 2 * step, a + 3 * step, a + 4 * step, R / 2},
                            {"委卖撤单", "股票名称", "撤单数量", "委托时间", "委托价格", ""}, R / 2 - 21);
    a = R / 2 + W / 20 + 20;
    m_layouts[3][1] = table(R / 2, {a, a + step - 1, a + 2 * step - 2, a + 3 * step - 3, a + 4 * step - 4, R + 1},
                            {"委买撤单", "股票名称", "撤单数量", "委托时间", "委托价格", ""}, R - 21);
}

void CL2RankBlock::LayoutTables()
{
    // The view's header face, or one a pixel lower at a time until every
    // caption of every tab fits its table whole, left of the table's bar,
    // and every table has room for its rows (a four-character name, the
    // widest figure); failing that, the largest face the captions fit in,
    // the tables without room for their rows laid out for the captions (a
    // name cut with a mark). In the least face a table still too narrow for
    // its captions leaves out its last columns, one at a time, keeping the
    // rank and the name.
    m_captionFace.DeleteObject();
    CFont* pCaption = GetViewFont(VIEW_FONT_CAPTION);
    CDC dc;
    LOGFONT lf = {};
    m_bCaptionsFit = FALSE;
    if (!pCaption || !dc.CreateCompatibleDC(nullptr) || !pCaption->GetLogFont(&lf)) {
        PlaceColumns();
        return;
    }
    CFont* pOld = dc.SelectObject(pCaption);
    const int nHeight = std::abs(static_cast<int>(lf.lfHeight));
    auto useFace = [&](int h) {
        m_captionFace.DeleteObject();
        if (h >= nHeight) {
            dc.SelectObject(pCaption);
            return;
        }
        lf.lfHeight = -h;
        m_captionFace.CreateFontIndirect(&lf);
        dc.SelectObject(&m_captionFace);
    };
    // The captions of every table in the selected face; bDrop leaves columns
    // out of a table too narrow for them.
    auto fitCaptions = [&](BOOL bDrop) {
        PlaceColumns();
        BOOL bFits = TRUE;
        for (auto& tab : m_layouts) {
            // Columns are left out only where the tab's two tables together
            // lack the room.
            const int nTab = static_cast<int>(&tab - m_layouts.data());
            if (bDrop) {
                // For the whole captions where the two have room for them,
                // else for the rows with the captions cut.
                RankTableLayout a = tab[0], b = tab[1];
                ShareRoom(a, b, dc);
                RankTableLayout aFit = a, bFit = b;
                if (!FitCaptions(aFit, dc) || !FitCaptions(bFit, dc)) {
                    a = tab[0], b = tab[1];
                    const std::vector<int> floors[2] = {RowFloors(a, nTab, 0, dc, TRUE), RowFloors(b, nTab, 1, dc, TRUE)};
                    ShareRoom(a, b, dc, floors);
                }
                tab[0] = a, tab[1] = b;
            }
            for (RankTableLayout& t : tab) {
                BOOL bTable = FitCaptions(t, dc);
                // In the least face a table keeps its columns where its rows
                // (a four-character name in the header's face, the widest
                // figure) fit with the captions cut to whole characters.
                if (!bTable && bDrop) {
                    const int k = static_cast<int>(&t - tab.data());
                    const std::vector<int> floors = RowFloors(t, nTab, k, dc, TRUE);
                    if (FitCaptions(t, dc, &floors, TRUE)) {
                        bFits = FALSE;  // not every caption whole
                        continue;
                    }
                }
                while (!bTable && bDrop && t.nShown > 2) {
                    --t.nShown;
                    bTable = FitCaptions(t, dc);
                }
                bFits = bTable && bFits;
            }
        }
        m_captionLayouts = m_layouts;
        return bFits;
    };
    auto fitRows = [&] {
        BOOL bFits = TRUE;
        for (int nTab = 0; nTab < L2_TAB_QUEUE; ++nTab) bFits = FitRowsOfTab(nTab) && bFits;
        return bFits;
    };
    int nCaptionsFace = 0;
    for (int h = nHeight; h >= kLeastCaptionHeight; --h) {
        useFace(h);
        if (!fitCaptions(FALSE)) continue;
        if (nCaptionsFace == 0) nCaptionsFace = h;
        if (fitRows()) {
            m_bCaptionsFit = TRUE;
            dc.SelectObject(pOld);
            return;
        }
    }
    useFace(nCaptionsFace > 0 ? nCaptionsFace : kLeastCaptionHeight);
    m_bCaptionsFit = fitCaptions(nCaptionsFace == 0);
    fitRows();
    dc.SelectObject(pOld);
}

BOOL CL2RankBlock::FitRowsOfTab(int nTab)
{
    if (nTab < 0 || nTab >= L2_TAB_QUEUE) return FALSE;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return FALSE;
    CFont* pOld = dc.GetCurrentFont();
    BOOL bFits = TRUE;
    for (int k = 0; k < 2; ++k) {
        const RankTableLayout& t = m_captionLayouts[static_cast<size_t>(nTab)][static_cast<size_t>(k)];
        const std::vector<int> floors = RowFloors(t, nTab, k, dc, FALSE);
        // The captions whole in the header face as well; a table without
        // room for both keeps the layout the captions alone gave it.
        if (CFont* pFace = CaptionFace()) dc.SelectObject(pFace);
        RankTableLayout fitted = t;
        const BOOL bTable = FitCaptions(fitted, dc, &floors);
        m_layouts[static_cast<size_t>(nTab)][static_cast<size_t>(k)] = bTable ? fitted : t;
        bFits = bTable && bFits;
    }
    dc.SelectObject(pOld);
    return bFits;
}

std::vector<int> CL2RankBlock::RowFloors(const RankTableLayout& t, int nTab, int nTable, CDC& dc, BOOL bNameInDC) const
{
    // The rows' room: a four-character name, the widest figure each column
    // holds, in the rows' face (the name in the face dc holds, where
    // bNameInDC); the rank's the widest rank's.
    std::vector<int> floors(t.nShown, 0);
    CFont* pOld = dc.GetCurrentFont();
    CFont* pName = GetViewFont(VIEW_FONT_NAME);
    if (pName && !bNameInDC) dc.SelectObject(pName);
    for (size_t c = 1; c < t.nShown; ++c)
        if (IsNameColumn(t.captions[c])) floors[c] = dc.GetTextExtent("股票名称").cx;
    if (pName) dc.SelectObject(pName);
    const std::vector<std::vector<CString>> rows = FigureRows(nTab, nTable);
    CString strRank;
    strRank.Format("%d", std::max(static_cast<int>(rows.size()), 1));
    if (!floors.empty()) floors[0] = dc.GetTextExtent(strRank).cx;
    for (const std::vector<CString>& row : rows)
        for (size_t j = 0; j < row.size() && 2 + j < t.nShown; ++j)
            floors[2 + j] = std::max(floors[2 + j], static_cast<int>(dc.GetTextExtent(row[j]).cx));
    if (pOld) dc.SelectObject(pOld);
    return floors;
}

std::vector<std::vector<CString>> CL2RankBlock::FigureRows(int nTab, int nTable) const
{
    std::vector<std::vector<CString>> rows;
    CString s;
    if (nTab == 0 && nTable == 0) {
        for (int i = 0; i < L2_MAX_INDUSTRIES && !g_strIndustryRank[static_cast<size_t>(2 * i)].IsEmpty(); ++i) {
            s.Format("%.0f", std::atof(g_strIndustryRank[static_cast<size_t>(2 * i + 1)]) / 10000);
            rows.push_back({s});
        }
    } else if (nTab == 1) {
        for (const OrderRow& row : nTable == 0 ? m_orderSell : m_orderBuy)
            rows.push_back({Lots(row.strOrder, 50, 100), Lots(row.strTraded, 50, 100), Lots(row.strTurnover, 5000, 10000)});
    } else if (nTab == 2 || nTab == 3) {
        for (const CancelGridRow& row : (nTab == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(nTable)]) {
            if (nTab == 2) rows.push_back({row.strVolume});
            else rows.push_back({Lots(row.strVolume, 0, 100), row.strTime, row.strPrice});
        }
    }
    return rows;
}

CFont* CL2RankBlock::CaptionFace()
{
    return m_captionFace.GetSafeHandle() ? &m_captionFace : GetViewFont(VIEW_FONT_CAPTION);
}

void CL2RankBlock::ApplyIndustryRank(const IndustryRankReply& r)
{
    m_bArrived[0] = TRUE;
    m_nIndustries = r.nCount;
    for (size_t i = 0; i < r.industries.size(); ++i) {
        const IndustryEntry& e = r.industries[i];
        g_strIndustryRank[2 * i] = IndustryNameOf(e.strCode);
        g_strIndustryRank[2 * i + 1] = e.strTurnover.c_str();
        if (!e.bStocks) continue;
        for (size_t j = 0; j < L2_INDUSTRY_STOCKS; ++j) {
            const IndustryStock& s = e.stocks[j];
            const size_t at = 15 * i + 3 * j;
            g_strIndustryStocks[at] = StockName(s.strCode);
            g_strIndustryStocks[at + 1] = s.strTurnover.c_str();
            CString strKey = CString("0") + s.strCode.c_str();
            if (GetDataTables().FindStock(std::atoi(s.strCode.c_str()))) strKey.Format("%d", std::atoi(s.strCode.c_str()));
            g_strIndustryStocks[at + 2] = strKey;
        }
    }
    m_industryBar.m_bVisible = TRUE;
    m_industryBar.SetRange(m_nIndustries, m_nRowsPerPage);
    m_industryBar.SetPos(m_industryBar.GetPos());
    LayoutTables();
}

void CL2RankBlock::ApplyOrderRank(const OrderRankReply& r)
{
    m_bArrived[1] = TRUE;
    auto fill = [&](const std::vector<OrderRankRow>& rows, std::vector<OrderRow>& list, CSkinScrollBar& bar) {
        list.clear();
        for (const OrderRankRow& row : rows)
            list.push_back({StockName(row.strCode), row.strOrder.c_str(), row.strTraded.c_str(), row.strTurnover.c_str(),
                            CString("0") + row.strCode.c_str()});
        const int n = static_cast<int>(list.size());
        bar.m_bVisible = n >= m_nRowsPerPage;
        bar.SetRange(n, m_nRowsPerPage);
        bar.SetPos(bar.GetPos());
    };
    if (r.bBuy) fill(r.buy, m_orderBuy, Bar(1, 1));
    if (r.bSell) fill(r.sell, m_orderSell, Bar(1, 0));
    LayoutTables();
}

void CL2RankBlock::ApplyCancelRank(int nTab, const CancelRankReply& r)
{
    m_bArrived[nTab] = TRUE;
    auto& grids = nTab == 2 ? m_cancelTotal : m_cancelNow;
    if (r.nCount >= 0) m_nCancelCount[nTab - 2] = std::clamp(r.nCount, 0, L2_CANCEL_ROWS);
    for (int k = 0; k < 2; ++k) {
        if (!r.bFilled[k]) continue;
        grids[static_cast<size_t>(k)].clear();
        for (const CancelRow& row : r.grid[k])
            grids[static_cast<size_t>(k)].push_back({StockName(row.strCode), row.strTime.c_str(), row.strVolume.c_str(),
                                                    row.strPrice.c_str(), CString("0") + row.strCode.c_str()});
        CSkinScrollBar& bar = Bar(nTab, k);
        bar.m_bVisible = TRUE;
        bar.SetRange(static_cast<int>(r.grid[k].size()), m_nRowsPerPage);
        bar.SetPos(bar.GetPos());
    }
    LayoutTables();
}

int CL2RankBlock::RowAt(int y) const
{
    const int y0 = m_rect.top + 2 * LineHeight();
    if (y < y0 || m_nRowHeight <= 0) return -1;
    const int r = (y - y0) / m_nRowHeight;
    return r < m_nRowsPerPage ? r : -1;
}

CRect CL2RankBlock::RowRect(int nRow) const
{
    if (m_bHide || m_bPanorama || m_nCurTab >= L2_TAB_QUEUE || nRow < 0 || m_nRowHeight <= 0) return CRect();
    const int y0 = m_rect.top + 2 * LineHeight();
    for (int k = 0; k < 2; ++k) {
        const RankTableLayout& lay = m_layouts[static_cast<size_t>(m_nCurTab)][static_cast<size_t>(k)];
        if (lay.rights.empty()) continue;
        for (int r = 0; r < m_nRowsPerPage; ++r) {
            if (RowKey(k, r).IsEmpty()) continue;
            if (nRow-- == 0) return CRect(lay.nLeft, y0 + r * m_nRowHeight, lay.rights.back(), y0 + (r + 1) * m_nRowHeight);
        }
    }
    return CRect();
}

void CL2RankBlock::DrawRankTab(CDC* pDC)
{
    // The market-wide rankings are not among a stock's replay records: during
    // a replay they show their headers alone, no figure of the live market.
    if (m_bReplayMode) return;
    const int t = m_nCurTab;
    const int y0 = m_rect.top + 2 * LineHeight();
    auto rowTop = [&](int r) { return y0 + r * m_nRowHeight; };
    const UINT kLeft = DT_LEFT, kCentre = DT_CENTER;
    for (int k = 0; k < (t == 0 ? 2 : 2); ++k) {
        const RankTableLayout& lay = m_layouts[t][k];
        const auto& rt = lay.rights;
        auto col = [&](int c) { return c == 0 ? lay.nLeft : rt[static_cast<size_t>(c - 1)]; };
        // A cell of column c (from the row's top to the next row's), none in a column left out.
        auto cell = [&](int c, const CString& str, int nRow, COLORREF cr, UINT nAlign, int nLeftIn = 0, int nRightIn = 0) {
            if (static_cast<size_t>(c) >= lay.nShown) return;
            DrawColumnCell(pDC, str, col(c) + nLeftIn, rowTop(nRow), col(c + 1) - nRightIn, rowTop(nRow + 1), cr, nAlign,
                           CaptionFace());
        };
        // Highlight of the selected row.
        if (m_bArrived[t] && m_nSelRow[k] >= 0 && m_nSelRow[k] < m_nRowsPerPage && !(t == 0 && k == 1)) {
            const int nFirst = Bar(t, k).GetPos();
            const int r = m_bPressed ? m_nSelRow[k] : m_nSelRow[k] + m_nSelPos[k] - nFirst;
            if (r >= 0 && r < m_nRowsPerPage) {
                CRect rc(lay.nLeft, rowTop(r), rt.back() - 21, rowTop(r) + m_nRowHeight);
                pDC->FillSolidRect(&rc, kHighlight);
            }
        }
        CString s;
        const std::vector<std::vector<CString>> figures = FigureRows(t, k);
        // Figure column c of row i, as the rows show it.
        auto figure = [&](int i, int c) {
            return i >= 0 && static_cast<size_t>(i) < figures.size() && static_cast<size_t>(c - 2) < figures[static_cast<size_t>(i)].size()
                       ? figures[static_cast<size_t>(i)][static_cast<size_t>(c - 2)]
                       : CString();
        };
        if (t == 0 && k == 0 && !g_strIndustryRank[0].IsEmpty()) {
            const int nFirst = std::clamp(m_industryBar.GetPos(), 0, 15);
            for (int r = 0; r < m_nRowsPerPage && nFirst + r < L2_MAX_INDUSTRIES; ++r) {
                const int i = nFirst + r;
                s.Format("%d", i + 1);
                cell(0, s, r, kRankText, kCentre);
                cell(1, g_strIndustryRank[static_cast<size_t>(2 * i)], r, kNameText, kLeft);
                cell(2, figure(i, 2), r, kValueText, kLeft);
            }
        } else if (t == 0 && k == 1 && !g_strIndustryRank[0].IsEmpty()) {
            const int nIndustry = std::clamp(m_nSelRow[0] + m_nSelPos[0], 0, L2_MAX_INDUSTRIES - 1);
            const int nRows = std::min(5, (m_rect.bottom - 20 - y0) / std::max(m_nRowHeight, 1));
            for (int w = 0; w < nRows; ++w) {
                const size_t at = static_cast<size_t>(15 * nIndustry + 3 * w);
                s.Format("%d", w + 1);
                cell(0, s, w, kRankText, kCentre);
                cell(1, g_strIndustryStocks[at], w, kNameText, kCentre, 1);
                s.Format("%.0f", std::atof(g_strIndustryStocks[at + 1]) / 10000);
                cell(2, s, w, kValueText, kCentre);
            }
        } else if (t == 1) {
            const std::vector<OrderRow>& list = k == 0 ? m_orderSell : m_orderBuy;
            const int n = static_cast<int>(list.size());
            const int nFirst = n > 8 ? std::clamp(Bar(1, k).GetPos(), 0, std::max(n - m_nRowsPerPage, 0)) : 0;
            const int nEnd = n > 8 ? std::min(nFirst + m_nRowsPerPage, n) : n;
            for (int i = nFirst; i < nEnd; ++i) {
                const int r = i - nFirst;
                const OrderRow& row = list[static_cast<size_t>(i)];
                s.Format("%d", i + 1);
                cell(0, s, r, kRankText, kCentre);
                cell(1, row.strName, r, kNameText, kLeft);
                for (int c = 2; c <= 4; ++c) cell(c, figure(i, c), r, kValueText, kLeft);
            }
        } else if (t == 2 || t == 3) {
            const auto& grid = (t == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(k)];
            if (grid.empty() || grid[0].strName.IsEmpty()) continue;
            const int nFirst = Bar(t, k).GetPos();
            for (int r = 0; r < m_nRowsPerPage && nFirst + r < static_cast<int>(grid.size()); ++r) {
                const CancelGridRow& row = grid[static_cast<size_t>(nFirst + r)];
                s.Format("%d", nFirst + r + 1);
                cell(0, s, r, kRankText, kCentre);
                cell(1, row.strName, r, kNameText, kLeft);
                if (t == 2) {
                    cell(2, figure(nFirst + r, 2), r, kValueText, kLeft, 0, LineHeight());
                } else {
                    for (int c = 2; c <= 4; ++c) cell(c, figure(nFirst + r, c), r, kValueText, kLeft);
                }
            }
        }
    }
}

void CL2RankBlock::DrawHeaders(CDC* pDC)
{
    const int H = LineHeight();
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_SMALL_FRAME]);
    CPen* pOld = pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = CaptionFace()) pDC->SelectObject(pFont);
    for (const RankTableLayout& lay : m_layouts[m_nCurTab]) {
        int x = lay.nLeft;
        // The shown columns, then one blank cell to the table's end.
        const size_t nCells = std::min(lay.nShown + 1, lay.rights.size());
        for (size_t c = 0; c < nCells; ++c) {
            const bool bBlank = c >= lay.nShown;
            const int nRight = bBlank ? lay.rights.back() : lay.rights[c];
            CRect rc(x, m_rect.top, nRight, m_rect.top + H * 3 / 2);
            pDC->FillSolidRect(&rc, RGB(0, 0, 0));
            L2Line(pDC, rc.left, rc.top, rc.right, rc.top);
            L2Line(pDC, rc.right, rc.top, rc.right, rc.bottom);
            L2Line(pDC, rc.right, rc.bottom, rc.left, rc.bottom);
            L2Line(pDC, rc.left, rc.bottom, rc.left, rc.top);
            CRect rcText = rc;
            rcText.left += 5;
            // A panel too narrow for the captions in the least face cuts them
            // to whole characters.
            if (!bBlank)
                DrawCell(pDC, FitBlockText(pDC, lay.captions[c], rcText.Width()), rcText.left, rcText.top, rcText.right,
                         rcText.bottom, RGB(255, 255, 255), DT_LEFT);
            x = nRight;
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOld);
}

CString CL2RankBlock::RowKey(int nTable, int nRow) const
{
    const int t = m_nCurTab;
    if (m_bReplayMode && t < L2_TAB_QUEUE) return CString();
    if (t == 0) {
        if (nTable != 1 || nRow < 0 || nRow >= 5) return CString();
        const int nIndustry = std::clamp(m_nSelRow[0] + m_nSelPos[0], 0, L2_MAX_INDUSTRIES - 1);
        return g_strIndustryStocks[static_cast<size_t>(15 * nIndustry + 3 * nRow + 2)];
    }
    const int i = nRow + const_cast<CL2RankBlock*>(this)->Bar(t, nTable).GetPos();
    if (t == 1) {
        const std::vector<OrderRow>& list = nTable == 0 ? m_orderSell : m_orderBuy;
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].strKey : CString();
    }
    if (t == 2 || t == 3) {
        const auto& grid = (t == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(nTable)];
        return i >= 0 && i < static_cast<int>(grid.size()) ? grid[static_cast<size_t>(i)].strKey : CString();
    }
    return CString();
}
