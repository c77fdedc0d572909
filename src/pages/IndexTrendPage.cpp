/*
 * Builds and runs a page of index charts whose arrangement follows the page kind. Init settles
 * which index is shown and CreateChildren builds the panes in an order that LayOut and
 * GetMainChart rely on by position. A change of kind or index goes through SwitchTo, which
 * withdraws the requests, replaces the panes, lays them out and asks for data again. Most input
 * goes to the main chart, an intraday or a K-line one, and the page acts on what the chart leaves.
 * Grid kinds hold small charts only and have no main chart.
 */
#include "pages/IndexTrendPage.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "blocks/BlockHost.h"
#include "blocks/BodyReader.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockPages.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/tick/InOutVolBlock.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "pages/ButtonBarBlock.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

constexpr WORD MSG_INDEX_BASICS = 11121;
constexpr UINT CMD_INDEX_F5 = 34000;
constexpr UINT CMD_INDEX_F7 = 34001;

// The K-line cycle of PageUp and PageDown; it wraps after 93.
constexpr std::array<int, 23> kKLineCycle = {60, 51, 52, 53, 54, 55, 56, 57, 58, 61, 90, 81,
                                             82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 93};

// Cell order is row by row: LayOut puts the first three codes in the top row and the rest below.
constexpr long kGrid8[6] = {4, 5, 6, 7, 8, 10};
constexpr long kGrid18[6] = {1399180, 1399190, 1399200, 1399210, 1399220, 1399230};
// The third cell is the growth-board index setting, the sixth empty.
constexpr long kGrid22[6] = {10, 1, 0, 1399106, 1399001, -1};

int CyIndexCode()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCyIndexCode() : 1399300;
}

CSize ViewCharSize()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

// Kinds 1 and 11 always, 2 and 12 outside the market overview: the
// five-child arrangement whose main chart is the last child.
BOOL IsFivePanelKind(int nKind, BOOL bMini)
{
    return nKind == 1 || nKind == 11 || ((nKind == 2 || nKind == 12) && !bMini);
}

// Takes kinds 2 and 12 exactly when IsFivePanelKind refuses them: kind 2 has two panes in the
// market overview and five elsewhere.
BOOL IsTwoIndexKind(int nKind, BOOL bMini) { return nKind == 21 || ((nKind == 2 || nKind == 12) && bMini); }

std::unique_ptr<CBlockBase> MakeQuote(short nLayout, BOOL bNoHeading = FALSE)
{
    auto p = std::make_unique<CIndexQuoteBlock>();
    p->m_nLayout = nLayout;
    if (bNoHeading) p->m_nListMode = 3;
    return p;
}

std::unique_ptr<CBlockBase> MakeVolume()
{
    auto p = std::make_unique<CInOutVolBlock>();
    p->m_bRawVolume = 1;
    return p;
}

void AddQuoteCells(CMinuteChartBlock& chart, std::initializer_list<short> fields)
{
    for (short f : fields) {
        auto cell = std::make_unique<CQuoteCell>();
        cell->m_nFieldId = f;
        chart.m_quoteCells.push_back(std::move(cell));
    }
}

// A grid cell or the small chart of a sector index: no frame, no axes.
std::unique_ptr<CMinuteChartBlock> MakeBareChart(short nLayout, std::initializer_list<short> fields)
{
    auto p = std::make_unique<CMinuteChartBlock>();
    p->m_nLayoutMode = nLayout;
    p->m_bFrame = 0;
    p->m_bRightAxis = 0;
    p->m_bTimeAxis = 0;
    AddQuoteCells(*p, fields);
    return p;
}

}  // namespace

CIndexTrendBlock::CIndexTrendBlock()
{
    m_indexGroup.SetSystemGroup(11);
    m_indexGroup.LoadGroup();
    // One serial serves the page for its whole life: AddData refills the same request record, Data
    // finds the reply by it and RemoveData withdraws it.
    m_dwBasicsID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
}

CIndexTrendBlock::~CIndexTrendBlock() { ClearChildren(); }

BOOL CIndexTrendBlock::IsMiniIndex()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost && pHost->IsViewOverview();
}

// Gives the index code a page kind stands for, or -1 for kinds without one of their own, such as
// the grids and kinds -1 and -2. K-line kinds are computed: 52 gives 52 - 50 = 2, 81 gives 81 +
// 1398920 = 1399001 and 385 gives 1399305.
long CIndexTrendBlock::IndexOfKind(int nKind)
{
    switch (nKind) {
    case 0: return 10;
    case 1: case 2: case 5: case 6: case 7: return 1;
    case 3: return 2;
    case 4: return 3;
    case 9: return 11;
    case 10: return 1399106;
    case 11: case 12: case 15: case 16: case 17: return 1399001;
    case 13: return 1399002;
    case 14: return 1399003;
    case 19: return 1399305;
    case 20: case 21: return CyIndexCode();
    default: break;
    }
    if (nKind >= 50 && nKind < 80) return nKind - 50;
    // Has to come before the next test, which would turn 90 into 1399010.
    if (nKind == 90) return 1399106;
    if (nKind >= 80) return nKind + 1398920;
    return -1;
}

// Pairs an intraday kind with the K-line kind of the same index, in both directions: 3 gives 52
// and 52 gives 3. The pairing is not one to one, since 1, 2, 5, 6 and 7 all give 51 while 51 gives
// 1, so going there and back can change the layout. Grid kinds return themselves, which OnKeyCode
// takes as handled with nothing to rebuild. A K-line kind without a partner leads to a grid: 54 to
// 8, 91 to 18.
int CIndexTrendBlock::F5Kind(int nKind)
{
    switch (nKind) {
    case -1: return -2;
    case -2: return -1;
    case 8: case 18: case 22: return nKind;
    case 0: return 60;
    case 1: case 2: case 5: case 6: case 7: return 51;
    case 3: return 52;
    case 4: return 53;
    case 9: return 61;
    case 10: return 90;
    case 11: case 12: case 15: case 16: case 17: return 81;
    case 13: return 82;
    case 14: return 83;
    case 19: return 385;
    case 20: case 21: return 94;
    case 60: return 0;
    case 51: return 1;
    case 52: return 3;
    case 53: return 4;
    case 61: return 9;
    case 90: return 10;
    case 81: return 11;
    case 82: return 13;
    case 83: return 14;
    case 385: return 19;
    case 94: return 20;
    default: return nKind < 80 ? 8 : 18;
    }
}

int CIndexTrendBlock::StepKLineCycle(int nKind, BOOL bNext)
{
    const auto it = std::find(kKLineCycle.begin(), kKLineCycle.end(), nKind);
    if (it == kKLineCycle.end()) return nKind;
    const int n = static_cast<int>(kKLineCycle.size());
    const int i = static_cast<int>(it - kKLineCycle.begin());
    // Adding n - 1 steps back without a negative remainder: from 60 at position 0, (0 + 22) % 23
    // is 22, which is kind 93. A kind outside the cycle was returned unchanged above, so KeyDown
    // sees no switch.
    return kKLineCycle[static_cast<size_t>((i + (bNext ? 1 : n - 1)) % n)];
}

// Walks kinds 0 to 22 as a ring: 22 forward gives 0 and 0 backward gives 22. It also leads in from
// kind -1, forward to 0 and backward to 22.
int CIndexTrendBlock::StepIntradayCycle(int nKind, BOOL bNext)
{
    const short nNew = static_cast<short>(nKind + (bNext ? 1 : -1));
    if (nNew < 0 && !bNext) return 22;
    if (nNew > 22) return 0;
    return nNew;
}

// Null means the kind is not a grid; CreateChildren uses that as its test. A non-null result has
// six entries.
const long* CIndexTrendBlock::GridIndexes(int nKind)
{
    return nKind == 8 ? kGrid8 : nKind == 18 ? kGrid18 : nKind == 22 ? kGrid22 : nullptr;
}

void CIndexTrendBlock::ClearChildren()
{
    // A kind switch runs from a child's own click or key: the children go
    // once the handlers have returned.
    for (std::unique_ptr<CBlockBase>& p : m_children) RetireChild(p);
    m_children.clear();
    RetireChild(m_pButtonBar);
}

// Finds the chart by its position in CreateChildren's order: fifth in the five-panel kinds, second
// in the others, including 51 and 81, which have five panes too. The result is null on a grid and
// while the panes are not built yet, so callers test it.
CBlockBase* CIndexTrendBlock::GetMainChart() const
{
    if (IsGrid()) return nullptr;
    const size_t i = IsFivePanelKind(m_nPageKind, IsMiniIndex()) ? 4 : 1;
    return i < m_children.size() ? m_children[i].get() : nullptr;
}

// Builds the panes for the current kind and index. The order of the push_back calls is a contract:
// LayOut places panes by number and GetMainChart looks for the chart at a fixed one, so a pane
// inserted or moved here needs the same change there. The panes are prepared in a local list; Init
// has emptied m_children, so GetMainChart returns null until the list is moved in.
void CIndexTrendBlock::CreateChildren()
{
    CBlockHost* pHost = GetBlockHost();
    const BOOL bMini = IsMiniIndex();
    const int k = m_nPageKind;
    const BOOL bSector = IsSectorIndex(m_nStockId);
    std::vector<std::unique_ptr<CBlockBase>> list;
    auto mainMinute = [&](short nLayout) {
        auto p = std::make_unique<CMinuteChartBlock>();
        p->m_nLayoutMode = nLayout;
        p->SetShowNewsIcons(TRUE);
        // A switch replaces the chart, so a new one has to pick up the selection tool if the
        // drawing bar is already up.
        if (pHost && pHost->IsDrawToolBarVisible()) p->m_nToolCmd = ID_TOOL_SELECT;
        return p;
    };
    auto mainKLine = [&]() {
        auto p = std::make_unique<CHisPic>();
        p->m_pHostPage = this;
        if (pHost && pHost->IsDrawToolBarVisible()) p->m_nToolCmd = ID_TOOL_SELECT;
        return p;
    };
    auto smallChart = [&]() {
        auto p = MakeBareChart(0, {FIELD_NAME});
        p->m_bFrame = 1;
        p->m_bHide = m_bMaximized;
        return p;
    };

    if (const long* pGrid = GridIndexes(k)) {
        const short nLayout = k == 22 ? 0 : 4;
        for (int i = 0; i < 6; ++i) {
            long nCode = pGrid[i];
            // Puts the configured code in place of the table's 0. This must precede the sign test,
            // which ends the loop at the -1 of the sixth cell, so kind 22 has five cells.
            if (k == 22 && i == 2) nCode = CyIndexCode();
            if (nCode < 0) break;  // the sixth cell of kind 22 stays empty
            auto p = k == 22 ? MakeBareChart(nLayout, {FIELD_NAME, FIELD_LAST, FIELD_CHANGE, FIELD_AMOUNT})
                             : MakeBareChart(nLayout, {FIELD_NAME, FIELD_LAST, FIELD_CHANGE});
            p->Init();
            p->SetStockId(nCode);
            list.push_back(std::move(p));
        }
        m_children = std::move(list);
        AdoptChildren();
        return;
    }

    // Kinds -1 and -2 show whatever index m_nStockId holds, -1 as an intraday chart and -2 as a
    // K-line chart. A sector index adds a fifth pane, which LayOut expects as number 4.
    if (k == -1 || k == -2) {
        list.push_back(MakeQuote(INDEX_LAYOUT_SIDE_LIST));
        if (k == -1) list.push_back(mainMinute(7));
        else list.push_back(mainKLine());
        list.push_back(MakeQuote(INDEX_LAYOUT_MARKET_STATS));
        list.push_back(MakeVolume());
        if (bSector) list.push_back(smallChart());
    } else if (IsFivePanelKind(k, bMini)) {
        list.push_back(MakeQuote(INDEX_LAYOUT_COMPACT));
        list.push_back(MakeQuote(INDEX_LAYOUT_SIDE_LIST, TRUE));
        list.push_back(MakeQuote(INDEX_LAYOUT_MARKET_STATS));
        list.push_back(MakeVolume());
        list.push_back(mainMinute(3));
    } else if (IsTwoIndexKind(k, bMini)) {
        list.push_back(MakeQuote(INDEX_LAYOUT_HEADLINE));
        list.push_back(mainMinute(3));
    } else if (k < 50) {
        // Kinds 5, 6 and 7 show the same index as kind 1, and 15, 16 and 17 the same as 11; what
        // sets them apart is this layout mode: 5, 6 or 8. The other kinds reaching this branch get
        // 7.
        const short n = (k == 5 || k == 15) ? 5 : (k == 6 || k == 16) ? 6 : (k == 7 || k == 17) ? 8 : 7;
        list.push_back(MakeQuote(INDEX_LAYOUT_SIDE_LIST));
        list.push_back(mainMinute(n));
        list.push_back(MakeQuote(INDEX_LAYOUT_MARKET_STATS));
        list.push_back(MakeVolume());
    } else if (k == 51 || k == 81) {
        // The chart stays second although this arrangement has five panes, because GetMainChart
        // looks for it there.
        list.push_back(MakeQuote(INDEX_LAYOUT_SIDE_LIST, TRUE));
        list.push_back(mainKLine());
        list.push_back(MakeQuote(INDEX_LAYOUT_COMPACT));
        list.push_back(MakeQuote(INDEX_LAYOUT_MARKET_STATS));
        list.push_back(MakeVolume());
    } else {
        list.push_back(MakeQuote(INDEX_LAYOUT_SIDE_LIST, TRUE));
        list.push_back(mainKLine());
        list.push_back(MakeQuote(INDEX_LAYOUT_MARKET_STATS));
        list.push_back(MakeVolume());
    }
    // Position of the small chart. Without one it is list.size(), which the loop index never
    // reaches, so no pane is given code 1 in place of the page's index.
    const size_t nSmall = (k == -1 || k == -2) && bSector ? 4 : list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->Init();
        // The small chart of a sector index shows the Shanghai composite.
        list[i]->SetStockId(i == nSmall ? 1 : m_nStockId);
    }
    m_children = std::move(list);
    // The K-line page's chart-button bar: its codes come back to the page as
    // the frame's message 0xd95.
    if (k == -2) {
        auto pBar = std::make_unique<CButtonBarBlock>(BAR_KIND_CHART_PERIOD);
        pBar->SetKind(BAR_KIND_CHART_PERIOD);
        pBar->m_bOnIndexPage = TRUE;
        m_pButtonBar = std::move(pBar);
    }
    // Comes after both the list and the button bar are in their members, since it sets the parent
    // through those.
    AdoptChildren();
}

void CIndexTrendBlock::AdoptChildren()
{
    for (std::unique_ptr<CBlockBase>& p : m_children)
        if (p) p->m_pParentBlock = this;
    if (m_pButtonBar) m_pButtonBar->m_pParentBlock = this;
}

void CIndexTrendBlock::Init()
{
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideTip(0);
        pHost->HideTip(1);
        pHost->SetHisMode(IsKLinePage());
    }
    // Lets Init run again on a page that already has panes.
    ClearChildren();
    const int k = m_nPageKind;
    // Kinds 0 to 49 other than grids impose their own index: kind 3 sets m_nStockId to 2 whatever
    // it was. Kinds -1 and -2 fall through both branches and keep the index they were given.
    if (k >= 0 && k < 50 && !IsGrid()) {
        const long nIndex = IndexOfKind(k);
        if (nIndex >= 0) m_nStockId = static_cast<int>(nIndex);
    } else if (k >= 50 && m_nStockId < 0) {
        // A K-line kind opened without an index shows the kind's own.
        m_nStockId = static_cast<int>(IndexOfKind(k));
    }
    CreateChildren();
}

int CIndexTrendBlock::MinHeightOf(size_t nChild) const
{
    const auto* p = nChild < m_children.size() ? dynamic_cast<const CIndexQuoteBlock*>(m_children[nChild].get()) : nullptr;
    // Zero for a missing pane or one that is not a quote table, so LayOut's minimum then has no
    // effect.
    return p ? p->MinHeight() : 0;
}

void CIndexTrendBlock::SetRect(int left, int top, int right, int bottom)
{
    // LayOut goes first because it computes m_rcToolStrip, where the drawing bar is then placed.
    LayOut(left, top, right, bottom);
    PlaceDrawToolBar();
}

void CIndexTrendBlock::PlaceDrawToolBar()
{
    PlaceDrawToolBarInStrip(m_rcToolStrip, {m_rcBarArea, m_pButtonBar ? m_pButtonBar->m_rect : CRect(0, 0, 0, 0)});
}

// Divides the page between a chart on the left and a column of tables on the right, except for the
// grids and the two-pane kinds. Pane numbers are positions in m_children as CreateChildren filled
// it. Heights are shares of the page or multiples of the character height, with quote tables
// raised to the minimum they report.
void CIndexTrendBlock::LayOut(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // Both strips start empty because not every arrangement sets them. OnCommand and
    // OnUpdateCommand read a non-empty replay strip as a replay bar beside the K-line chart, so
    // one left from an earlier layout would mislead them.
    m_rcReplayStrip.SetRectEmpty();
    m_rcToolStrip.SetRectEmpty();
    const int L = left, T = top, R = right, B = bottom, H = B - T;
    const CSize cs = ViewCharSize();
    const int cw = cs.cx, lh = cs.cy, slh = cs.cy;
    // The side column is 25 characters wide: 200 pixels at the fallback character width of 8.
    int x0 = R - 25 * cw;
    const int k = m_nPageKind;
    const BOOL bMini = IsMiniIndex();
    const CBlockBase* pMain = GetMainChart();
    auto place = [&](size_t i, int l, int t, int r, int b) {
        if (i >= m_children.size()) return;
        CRect rc(l, t, r, b);
        // The main chart leaves the drawing-tool bar its strip while it shows.
        if (m_children[i].get() == pMain) m_rcToolStrip = TakeDrawToolStrip(pMain, rc);
        m_children[i]->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    };
    const size_t n = m_children.size();

    if (IsGrid()) {
        // Whole-pixel division: a page 1000 wide gets cells of 333 and leaves one pixel free at
        // the right.
        const int w = (R - L) / 3, h = H / 2;
        for (size_t i = 0; i < n; ++i) {
            const int c = static_cast<int>(i % 3), r = static_cast<int>(i / 3);
            place(i, L + c * w, T + r * h, L + (c + 1) * w, T + (r + 1) * h);
        }
        return;
    }
    // On a low screen the side tables take the height their rows need in the
    // view's font; the trade list below keeps what is left.
    auto atLeast = [&](int y, int yAbove, size_t nChild) { return std::min(std::max(y, yAbove + MinHeightOf(nChild)), B); };
    if (IsFivePanelKind(k, bMini)) {
        // On a page 800 high the boundaries lie 100, 260 and 510 below the top. If pane 1 needs
        // 200, the second moves to 300; the third stays at 510 unless pane 2 needs more than 210.
        // Each boundary is settled before the next because the next minimum counts from it, and
        // none passes the bottom edge.
        const int y1 = T + H * 100 / 800;
        const int y2 = atLeast(T + H * 260 / 800, y1, 1);
        const int y3 = atLeast(T + H * 510 / 800, y2, 2);
        place(0, x0, T, R, y1);
        place(1, x0, y1, R, y2);
        place(2, x0, y2, R, y3);
        place(3, x0, y3, R, B);
        place(4, L, T + 8 + lh, x0, B);
        return;
    }
    if (IsTwoIndexKind(k, bMini)) {
        // With a character height of 16 the headline takes 26 pixels in the market overview and 34
        // elsewhere.
        const int y = bMini ? T + 10 + lh : T + 2 + 2 * lh;
        place(0, L, T, R, y);
        place(1, L, y, R, B);
        return;
    }
    // The K-line chart, which stays live through a replay, short of the
    // replay bar's strip while the bar shows.
    auto placeKLine = [&](int l, int t, int r, int b) {
        if (CBlockHost* pHost = GetBlockHost(); pHost && pHost->IsReplayBarVisible()) {
            // If no strip comes back, the chart keeps its full width and the strip stays empty.
            m_rcReplayStrip = FloatingBarStripIn(CRect(l, t, r, b), pHost->GetReplayBarSize());
            if (!m_rcReplayStrip.IsRectEmpty()) r = m_rcReplayStrip.left;
        }
        place(1, l, t, r, b);
    };
    if (k < 50) {
        // Kinds -1 and -2 also pass the test for k below 50. Their tables are sized by text rows:
        // with 16-pixel characters the boundaries lie 130 and 327 below the top. The other kinds
        // use shares of the height, 200 and 512 on a page 800 high.
        const BOOL bSingle = k == -1 || k == -2;
        int y1 = bSingle ? T + 7 * lh + 2 + slh : T + H * 100 / 400;
        int y2 = bSingle ? y1 + 12 * lh + 5 : T + H * 32 / 50;
        y1 = atLeast(y1, T, 0);
        y2 = atLeast(y2, y1, 2);
        place(0, x0, T, R, y1);
        place(2, x0, y1, R, y2);
        if (bSingle && IsSectorIndex(m_nStockId)) {
            // With a sector index the volume pane shrinks to one row and the small chart, pane 4,
            // gets the rest of the column.
            place(3, x0, y2, R, y2 + 3 + lh);
            place(4, x0, y2 + 3 + lh, R, B);
        } else {
            place(3, x0, y2, R, B);
        }
        // Both floating bars are given this area along with their strip, and OnChartButton hangs
        // the minute list from its lower left corner.
        m_rcBarArea = CRect(x0 - 275, 0, x0 - 95, 22);
        if (m_pButtonBar) m_pButtonBar->SetRect(x0 - 252, 36, x0 - 72, 58);
        if (IsKLinePage()) placeKLine(L, T + 21, x0, B);
        else place(1, L, T + 21, x0, B);
        return;
    }
    auto* pK = n > 1 ? dynamic_cast<CHisPic*>(m_children[1].get()) : nullptr;
    if (k == 51 || k == 81) {
        const int y1 = T + H * 100 / 800;
        // The minimum belongs to the pane that ends at the boundary: pane 0, the side list, lies
        // second from the top here, below pane 2, and pane 3 follows it.
        const int y2 = atLeast(T + H * 260 / 800, y1, 0);
        const int y3 = atLeast(T + H * 510 / 800, y2, 3);
        place(2, x0, T, R, y1);
        place(0, x0, y1, R, y2);
        place(3, x0, y2, R, y3);
        place(4, x0, y3, R, B);
        placeKLine(L, T, x0, B);
        return;
    }
    // Maximizing the page, or the chart's chip distribution or signal
    // panel, takes the side column's width for the chart.
    const BOOL bSide = !m_bMaximized && !(pK && (pK->m_bSignalPanel || pK->m_bChipDist));
    // Gives the chart the whole width. The side panes are then placed with no width and are also
    // marked hidden below, so Draw skips them.
    if (!bSide) x0 = R;
    const int y1 = T + 2 * H / 7, y2 = T + 3 * H / 5;
    place(0, x0, T, R, y1);
    place(2, x0, y1, R, y2);
    place(3, x0, y2, R, B);
    // Written in both cases, so the panes come back when the side column returns.
    for (size_t i : {size_t(0), size_t(2), size_t(3)})
        if (i < n) m_children[i]->m_bHide = !bSide;
    placeKLine(L, T, x0, B);
}

// Writes the title line above an intraday chart, only for codes 0 to 999 and 1399001.
void CIndexTrendBlock::DrawHeading(CDC* pDC)
{
    if (IsKLinePage() || IsMiniIndex()) return;
    if (!(m_nStockId >= 0 && m_nStockId < 1000) && m_nStockId != 1399001) return;
    CString strName;
    {
        CDataTables& tables = GetDataTables();
        // The name is copied under the data lock and drawn after its release, so the table is not
        // held while painting and pStock is not used outside the lock.
        CSingleLock lock(&tables.m_dataLock, TRUE);
        CGoods* pStock = tables.FindStock(m_nStockId);
        if (!pStock) return;
        strName = pStock->GetName();
    }
    const int lh = ViewCharSize().cy;
    const COLORREF crWhite = RGB(255, 255, 255), crAmount = RGB(240, 248, 136);
    // The width of a four-character sample spaces the labels, so they stay put whatever the length
    // of the index name. With w = 64 they start 70, 144 and 186 pixels from the left edge, and the
    // extra pair at 276 and 350.
    const int w = pDC->GetTextExtent(CString("深证成指")).cx;
    auto text = [&](int x, const CString& str, COLORREF cr) {
        pDC->SetTextColor(cr);
        DrawBlockText(pDC, str, CRect(x, m_rect.top + 2, m_rect.right, m_rect.top + 4 + lh),
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    };
    const int x = m_rect.left + 70;
    text(x, strName, crWhite);
    const int x1 = x + w + 10;
    text(x1, "分时", crWhite);
    const int x2 = x1 + w / 2 + 10;
    text(x2, "成交额(万)", crAmount);
    if (m_children.size() == 5 && m_nStockId == 1) {
        const int x3 = static_cast<int>(x2 + 1.25 * w + 10);
        text(x3, "上证领先", crAmount);
        text(x3 + w + 10, "分时", crAmount);
    }
}

void CIndexTrendBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockHost* pHost = GetBlockHost();
    CFont* pOld = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    DrawHeading(pDC);
    for (auto& p : m_children)
        if (!p->m_bHide) p->Draw(pDC, FALSE);
    if (m_pButtonBar) m_pButtonBar->Draw(pDC, FALSE);
    // Puts the caller's font back, so the DC does not leave here with the host's font selected.
    if (pOld) pDC->SelectObject(pOld);
}

void CIndexTrendBlock::DrawNow()
{
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// Rebuilds the page for a new kind, and for a new index if nIndex is above 0; with 0 the choice is
// left to Init. The order matters: RemoveData needs the old panes to withdraw their requests, Init
// needs the new kind and index, SetRect needs the new panes, and AddData asks for the index that
// Init settled on. The page's own rectangle is reused.
void CIndexTrendBlock::SwitchTo(int nKind, long nIndex, BOOL bDrawNow)
{
    RemoveData();
    ClearChildren();
    m_nPageKind = nKind;
    if (nIndex > 0) CBlockBase::SetStockId(nIndex);
    Init();
    CBlockHost* pHost = GetBlockHost();
    auto* pMinutes = dynamic_cast<CMinuteChartBlock*>(GetMainChart());
    // Set ahead of SetRect, so the flag is in place when the new chart gets its rectangle.
    if (pMinutes && pHost && pHost->IsReplayBarVisible()) pMinutes->m_bReplayBarRoom = TRUE;
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    // The chart just built knows nothing of a replay in progress and has to be brought to its
    // moment.
    if (m_bReplay) KeepReplay();
    if (pHost && pHost->IsReplayBarVisible()) ShowControlBars();
    // OnKeyCode passes FALSE because it invalidates the host itself afterwards.
    if (bDrawNow) DrawNow();
}

// Acts only on an intraday main chart: with a K-line chart or a grid the cast gives null. A replay
// time of 0 means no moment has been set yet, so the chart is begun but not moved.
void CIndexTrendBlock::KeepReplay()
{
    auto* pMinutes = dynamic_cast<CMinuteChartBlock*>(GetMainChart());
    if (!pMinutes) return;
    pMinutes->BeginReplay();
    if (m_nReplayTime > 0) pMinutes->ReplayTo(m_nReplayTime);
}

// Tries the key in a fixed order: PageUp and PageDown without Ctrl step to the neighbouring index,
// then the main chart gets the key, then Tab, Home, End and the kind cycles are tried, and last
// the base class. A grid has no main chart, so its keys go straight to the kind steps.
int CIndexTrendBlock::KeyDown(UINT nChar)
{
    const BOOL bPage = nChar == VK_PRIOR || nChar == VK_NEXT;
    if (!IsGrid() && bPage && (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
        // PageUp stops at code 1, and the key does not go on to the chart.
        if (nChar == VK_PRIOR && m_nStockId == 1) return FALSE;
        long nCand = nChar == VK_PRIOR ? m_indexGroup.GetPrevCode(m_nStockId) : m_indexGroup.GetNextCode(m_nStockId);
        // A sector index without a neighbour in the group steps by code instead, one up or down.
        // The new code counts only if it is still a sector index and the host has a name for it;
        // otherwise -1 lets the key go on.
        if (nCand == -1 && IsSectorIndex(m_nStockId)) {
            nCand = m_nStockId + (nChar == VK_PRIOR ? -1 : 1);
            CString strName;
            CBlockHost* pHost = GetBlockHost();
            if (!IsSectorIndex(nCand) || !pHost || !pHost->GetSectorIndexName(static_cast<int>(nCand), strName))
                nCand = -1;
        }
        if (nCand > 0 && nCand != m_nStockId) {
            // Goes to the free kinds -1 and -2 because a fixed intraday kind would put its own
            // index back in Init. PageDown on kind 3, for example, leaves that kind for -1 with
            // the next index.
            SwitchTo(IsKLinePage() ? -2 : -1, nCand, TRUE);
            return TRUE;
        }
    }
    if (CBlockBase* pChart = GetMainChart())
        if (pChart->KeyDown(nChar)) return TRUE;
    int nKind = m_nPageKind;
    if (nChar == VK_TAB) {
        if (m_nPageKind <= 50) return CBlockBase::KeyDown(nChar);
        // Only K-line kinds above 50 get here. SetRect has to run again because LayOut reads the
        // flag to decide on the side column.
        m_bMaximized = !m_bMaximized;
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        DrawNow();
        return TRUE;
    }
    if (m_nPageKind < 50) {
        if (nChar == VK_HOME) nKind = StepIntradayCycle(m_nPageKind, FALSE);
        else if (nChar == VK_END) nKind = StepIntradayCycle(m_nPageKind, TRUE);
    } else if (bPage) {
        // Reached when Ctrl was held or no neighbouring index was found, and the chart did not
        // take the key.
        nKind = StepKLineCycle(m_nPageKind, nChar == VK_NEXT);
    }
    if (nKind != m_nPageKind) {
        SwitchTo(nKind, 0, TRUE);
        return TRUE;
    }
    return CBlockBase::KeyDown(nChar);
}

// Offers the code to the main chart first. If it declines, "05" switches between intraday and
// K-line, and other codes are looked up in the host's list of index kinds.
int CIndexTrendBlock::OnKeyCode(CString strCode)
{
    BOOL bHandled = FALSE;
    if (CBlockBase* pChart = GetMainChart()) bHandled = pChart->OnKeyCode(strCode);
    if (!bHandled) {
        int nKind = -1;
        if (strCode == "05") {
            nKind = F5Kind(m_nPageKind);
        } else if (CBlockHost* pHost = GetBlockHost()) {
            nKind = pHost->GetIndexListType(strCode);
        }
        // A negative kind normally means not found, but "05" on kind -2 rightly gives -1, and on
        // -1 gives -2, hence the second test.
        bHandled = nKind >= 0 || strCode == "05";
        if (bHandled && nKind != m_nPageKind) SwitchTo(nKind, 0, FALSE);
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    return bHandled ? TRUE : CBlockBase::OnKeyCode(strCode);
}

void CIndexTrendBlock::LButtonDown(CPoint pt)
{
    if (CBlockBase* pChart = GetMainChart()) pChart->LButtonDown(pt);
}

void CIndexTrendBlock::LButtonUp(CPoint pt)
{
    if (CBlockBase* pChart = GetMainChart()) pChart->LButtonUp(pt);
    // The bar is read from its member after the chart's handler has run, since a click there can
    // rebuild the page and replace the bar.
    if (m_pButtonBar) m_pButtonBar->LButtonUp(pt);
}

void CIndexTrendBlock::MouseMove(CPoint pt)
{
    if (CBlockBase* pChart = GetMainChart()) pChart->MouseMove(pt);
}

int CIndexTrendBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    CBlockBase* pChart = GetMainChart();
    return pChart ? pChart->GetTipLines(x, y, pLines) : CBlockBase::GetTipLines(x, y, pLines);
}

CString CIndexTrendBlock::GetHintText()
{
    CString str = "Home/End切换";
    if (IsGrid()) return str;
    return str + (m_nPageKind < 50 ? ",F5技术分析." : ",F5即时分析.");
}

void CIndexTrendBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    CBlockBase* pChart = GetMainChart();
    if (!pChart || !pMenu) return;
    pChart->AppendContextMenu(pMenu, pt);
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_INDEX_F5, m_nPageKind < 50 ? "技术分析\tF5" : "即时分析\tF5");
}

int CIndexTrendBlock::OnContextCommand(UINT nID)
{
    // Menu commands take the same path as the typed codes, so both give the same result.
    if (nID == CMD_INDEX_F5) return OnKeyCode("05");
    if (nID == CMD_INDEX_F7) return OnKeyCode("07");
    CBlockBase* pChart = GetMainChart();
    return pChart ? pChart->OnContextCommand(nID) : 0;
}

int CIndexTrendBlock::OnCommand(UINT nID)
{
    // A non-empty strip means the last layout made room for the replay bar beside the K-line
    // chart. Otherwise the command goes on to the main chart.
    if (nID == 32815 && !m_rcReplayStrip.IsRectEmpty()) {
        // Pellan重现 again beside the K-line: the bar goes and the replay
        // ends with it; the chart takes the strip back.
        if (CBlockHost* pHost = GetBlockHost()) pHost->ShowReplayBar(FALSE, CRect());
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        DrawNow();
        return TRUE;
    }
    CBlockBase* pChart = GetMainChart();
    return pChart ? pChart->OnCommand(nID) : CBlockBase::OnCommand(nID);
}

int CIndexTrendBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    // The same strip test as in OnCommand, so the item is checked exactly when the page itself
    // would handle the command.
    if (pCmdUI && pCmdUI->m_nID == 32815 && !m_rcReplayStrip.IsRectEmpty()) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(TRUE);
        return TRUE;
    }
    CBlockBase* pChart = GetMainChart();
    return pChart ? pChart->OnUpdateCommand(pCmdUI) : CBlockBase::OnUpdateCommand(pCmdUI);
}

void CIndexTrendBlock::ReplayTo(long nTime)
{
    // Kept even when there is no main chart, so that a chart built by a later switch can be moved
    // to this moment.
    m_nReplayTime = static_cast<int>(nTime);
    if (CBlockBase* pChart = GetMainChart()) pChart->ReplayTo(nTime);
}

void CIndexTrendBlock::BeginReplay()
{
    // The page keeps the replay's clock: a chart the page builds during the
    // replay joins it at its moment.
    m_bReplay = TRUE;
    // Clears the moment of an earlier replay, which KeepReplay would otherwise jump to at once.
    m_nReplayTime = 0;
    // Only the intraday chart is of the replayed moment: the K-line chart
    // stays live, as a stock page's does (begun, it gave up its request and
    // its last bar stood still until the replay ended).
    KeepReplay();
}

void CIndexTrendBlock::EndReplay()
{
    m_bReplay = FALSE;
    // The K-line chart stayed live.
    if (CBlockBase* pChart = GetMainChart(); pChart && pChart->m_bReplay) pChart->EndReplay();
}

// The chart shows its bars first and the page places them afterwards, since only the page knows
// the strips from its layout and the button area.
void CIndexTrendBlock::ShowControlBars()
{
    CBlockBase* pChart = GetMainChart();
    if (pChart) pChart->ShowControlBars();
    else CBlockBase::ShowControlBars();
    PlaceReplayBarInStrip(m_rcReplayStrip, {m_rcBarArea, m_pButtonBar ? m_pButtonBar->m_rect : CRect(0, 0, 0, 0)});
    PlaceDrawToolBar();
}

// Handles a code from the chart-button bar, and only while a K-line chart is the main chart. Code
// 10 opens the chart's minute list; codes 11 to 15 choose a period.
void CIndexTrendBlock::OnChartButton(WORD nCode)
{
    auto* pK = dynamic_cast<CHisPic*>(GetMainChart());
    if (!pK) return;
    if (nCode == 10) {
        pK->m_bMinuteListOpen = TRUE;
        pK->m_nHotItem = 7;
        // Moves the list's anchor to the page's bar area.
        pK->m_rcMinuteButton.left = m_rcBarArea.left;
        pK->m_rcMinuteButton.top = m_rcBarArea.bottom;
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcBarArea);
        return;
    }
    // Each entry is the period before the wanted one, because the "08" sent below moves one
    // further: code 12 stores 1 and the chart ends on 2.
    static constexpr short kPeriods[5] = {9, 1, 2, 3, 4};
    // Keeps the table index within 0 to 4.
    if (nCode < 11 || nCode > 15) return;
    pK->m_nPeriod = kPeriods[nCode - 11];
    pK->m_nHotItem = -1;
    pK->m_bMinuteListOpen = FALSE;
    // "08" advances the period by one: daily, weekly ... yearly bars.
    pK->OnKeyCode("08");
}

void CIndexTrendBlock::AddData()
{
    for (auto& p : m_children) p->AddData();
    // The panes have asked for their data by now; only the page's own request needs a valid index.
    if (m_nStockId < 0) return;
    CSockData* pData = GetOrAddRequest(m_dwBasicsID, MSG_INDEX_BASICS);
    if (!pData) return;
    // A record withdrawn when the page left carries type 0.
    pData->m_header.wType = MSG_INDEX_BASICS;
    // The request body is just the four-byte index code. Without a socket the record is filled but
    // not sent.
    DWORD dwCode = static_cast<DWORD>(m_nStockId);
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwCode, 4));
    pData->m_header.dwBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwBasicsID);
}

void CIndexTrendBlock::RemoveData()
{
    for (auto& p : m_children) p->RemoveData();
    // Each page has a serial of its own: a page that leaves withdraws its
    // 11121 rather than leaving it standing for a page that may never come.
    WithdrawRequest(m_dwBasicsID);
}

void CIndexTrendBlock::OnTimer()
{
    for (auto& p : m_children)
        if (auto* pKLine = dynamic_cast<CHisPic*>(p.get())) pKLine->OnTimer();
}

void CIndexTrendBlock::Data(BOOL bDraw)
{
    // The panes handle their data first. The page then looks for the reply under its own serial,
    // and finding none is normal.
    for (auto& p : m_children) p->Data(bDraw);
    CSockData* pData = TakeReply(m_dwBasicsID);
    if (!pData) return;
    StockBasicsReply reply;
    // A reply for another index (the page moved on) changes nothing; the
    // reply to 11121 ends with the advice text (no ratios).
    if (DecodeStockBasicsReply(pData->m_pReply, GetReplyLength(pData), reply) && reply.nFullCode == m_nStockId) {
        reply.bRatios = FALSE;
        StoreStockBasics(reply);
    }
}
