/*
 * Draws and runs the news broadcast pane: a one-line ticker that fades in each headline in layout
 * 0, a tabbed news list in layout 1, plus an enlarged variant and a popup that hosts a block. The
 * tabs mirror the column list held by the news host, and the caption in m_strCurTab decides which
 * web list fills m_items. Drawing stores the rectangles of tabs and rows, and the mouse handlers
 * test against them, so what was not drawn cannot be hit. OnTimer moves the ticker on and retries
 * a list that is still empty. Clicks end in layout or column calls to the news host, or in
 * OpenNewsViewer.
 */
#include "news/BroadcastBlock.h"

#include <algorithm>
#include <optional>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsHost.h"
#include "news/NewsTextBlock.h"
#include "news/NewsViewDlg.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF BC_FILL = RGB(30, 30, 30);
constexpr COLORREF BC_LINE = RGB(73, 73, 73);
constexpr COLORREF BC_SILVER = RGB(192, 192, 192);
constexpr COLORREF BC_YELLOW = RGB(255, 255, 65);
// Height of the tab row and of each list row; DrawList, Data, the tab-row repaints and the hover
// test in MouseMove all count in this unit.
constexpr int BC_ROW = 25;
constexpr int BC_TAB_HEIGHT = 23;

// Gives the button its four state images in state order and puts it back in state 0, so the image
// loaded as current must be the first one too.
void SetButton(CImageButton& button, UINT a, UINT b, UINT c, UINT d)
{
    button.SetImage(a, 0);
    button.SetImage(b, 1);
    button.SetImage(c, 2);
    button.SetImage(d, 3);
    button.m_nState = 0;
    button.m_image.LoadResource(a);
}

// Takes a time packed as HHMMSS and drops the seconds: 93015 / 10000 is 9 and 93015 / 100 % 100 is
// 30, giving "09:30".
CString TimeText(int nTime)
{
    CString s;
    s.Format("%02d:%02d", nTime / 10000, nTime / 100 % 100);
    return s;
}

CString Number(long n)
{
    CString s;
    s.Format("%ld", n);
    return s;
}

// The record's numeric id and date become text because the viewer takes its fields as strings.
// strColumn is not set: only rows from LoadColumnItems carry a column.
std::unique_ptr<BroadcastItem> ItemOf(const NewsTitleRecord& r)
{
    auto p = std::make_unique<BroadcastItem>();
    p->strTitle = FieldText(r.szTitle);
    p->strNewsId = Number(r.nNewsId);
    p->strDate = Number(r.nDate);
    p->strTime = TimeText(r.nTime);
    p->strAuthor = FieldText(r.szAuthor);
    p->strSource = FieldText(r.szSource);
    return p;
}

// A device context of the window the pane draws in outside a paint: its
// owner window (the popup) or the main view.
class CPaneDC
{
public:
    // An owner without a window handle counts as no owner, and drawing then goes to the main view.
    // The result can still be null, so callers test the object before they draw through it.
    explicit CPaneDC(CWnd* pOwner) : m_pOwner(pOwner && pOwner->GetSafeHwnd() ? pOwner : nullptr)
    {
        if (m_pOwner) {
            m_pDC = m_pOwner->GetDC();
            if (m_pDC) m_pDC->SetBkMode(TRANSPARENT);
        } else {
            m_view.emplace();
            m_pDC = m_view->Get();
        }
    }
    ~CPaneDC() { Release(); }
    CPaneDC(const CPaneDC&) = delete;
    CPaneDC& operator=(const CPaneDC&) = delete;
    // Callers may release early, before they hand control to the host; the destructor then runs
    // this again. Clearing m_pDC is what keeps the owner's context from being given back twice.
    void Release()
    {
        if (m_pOwner && m_pDC) m_pOwner->ReleaseDC(m_pDC);
        if (m_view) m_view->Release();
        m_pDC = nullptr;
    }
    CDC* Get() const { return m_pDC; }
    operator CDC*() const { return m_pDC; }
    explicit operator bool() const { return m_pDC != nullptr; }

private:
    // Null when the main view's context is used instead.
    CWnd* m_pOwner;
    CDC* m_pDC = nullptr;
    // Holds a value only when there is no owner window.
    std::optional<CBlockDC> m_view;
};

BOOL Hit(CImageButton& button, CPoint pt)
{
    return button.GetRect().PtInRect(pt);
}

}  // namespace

// The size given here is a placeholder; SetRect places the bar at the right edge.
CLBtInfoBlock::CLBtInfoBlock()
{
    m_scroll.Create(SKIN_BAR_VERTICAL, 0, 0, 100, 100);
}

CLBtInfoBlock::~CLBtInfoBlock() = default;

void CLBtInfoBlock::LoadImages()
{
    SetButton(m_btnSize, 337, 338, 337, 339);
    SetButton(m_btnSizeLine, 412, 413, 412, 414);
    SetButton(m_btnPrev, 346, 347, 346, 348);
    SetButton(m_btnNext, 349, 350, 349, 351);
    SetButton(m_btnCustom, 334, 333, 334, 335);
    // The image set depends on m_bEnlarged, so that flag has to be set before Init runs.
    if (m_bEnlarged) SetButton(m_btnFull, 393, 395, 395, 394);
    else SetButton(m_btnFull, 396, 398, 398, 397);
    m_imgTitle.LoadResource(341);
    m_imgSide.LoadResource(340);
}

void CLBtInfoBlock::Init()
{
    LoadImages();
    // A one-line pane starts without tabs or rows. It gets them when its size button is clicked or
    // when SetRect finds it in layout 1 with none.
    if (m_nLayout == 1) LoadTabsAndItems();
}

// The old tabs go even when the host has no column list, which leaves the pane without tabs.
// Selection is not restored here; FollowColumns does that for itself by caption.
void CLBtInfoBlock::RebuildTabs()
{
    m_tabs.clear();
    CNewsHost* pHost = GetNewsHost();
    std::vector<CString>* pColumns = pHost ? pHost->GetNewsColumns() : nullptr;
    if (!pColumns) return;
    for (const CString& strColumn : *pColumns) {
        auto pTab = std::make_unique<CImageTabItem>();
        pTab->m_image.LoadResource(352);
        pTab->m_strCaption = strColumn;
        m_tabs.push_back(std::move(pTab));
    }
}

// Brings this pane in line after the shared column list was changed elsewhere. The selection
// survives by caption, since the tab objects are all new; if its column is gone, the first tab
// takes over and the rows are loaded again. With no columns left the current caption and rows stay
// as they were.
void CLBtInfoBlock::FollowColumns()
{
    // A one-line pane that never showed its tabs builds them when it does; a
    // tabbed pane follows also when it has none (no column was chosen).
    if (m_nLayout != 1 && m_tabs.empty()) return;
    RebuildTabs();
    BOOL bCurrent = FALSE;
    for (auto& p : m_tabs) {
        p->m_bSelected = p->m_strCaption == m_strCurTab;
        bCurrent |= p->m_bSelected;
    }
    if (!bCurrent && !m_tabs.empty()) {
        // The column shown was closed: the first one shows.
        m_tabs.front()->m_bSelected = 1;
        m_strCurTab = m_tabs.front()->m_strCaption;
        LoadItems();
    }
    // Tabs and rows are up to date by now even for a hidden pane; only the repaint is skipped.
    if (m_bHide || !IsBlockShown(this)) return;
    // A floating window (the broadcast popup) paints its own block.
    if (m_pOwnerWnd) {
        if (m_pOwnerWnd->GetSafeHwnd()) m_pOwnerWnd->Invalidate(FALSE);
    } else if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
}

// Appends to both m_tabs and the host's column list without looking for duplicates, so both have
// to be empty on entry. LoadTabsAndItems sees to that.
void CLBtInfoBlock::LoadDefaultTabs()
{
    CNewsHost* pHost = GetNewsHost();
    std::vector<CString>* pColumns = pHost ? pHost->GetNewsColumns() : nullptr;
    for (const char* pszCaption : DEFAULT_BROADCAST_TABS) {
        auto pTab = std::make_unique<CImageTabItem>();
        pTab->m_image.LoadResource(352);
        pTab->m_strCaption = pszCaption;
        pTab->m_bSelected = pTab->m_strCaption == BROADCAST_TAB;
        m_tabs.push_back(std::move(pTab));
        if (pColumns) pColumns->emplace_back(pszCaption);
    }
}

// An empty column list is treated like a missing one: the default captions fill it. Otherwise the
// tabs are built from the list as it stands. The rows follow from m_strCurTab in both cases.
void CLBtInfoBlock::LoadTabsAndItems()
{
    CNewsHost* pHost = GetNewsHost();
    std::vector<CString>* pColumns = pHost ? pHost->GetNewsColumns() : nullptr;
    if (!pColumns || pColumns->empty()) {
        m_tabs.clear();
        LoadDefaultTabs();
        // The default columns are the list now: kept, and every other pane
        // (one left without columns by an empty choice) shows them too.
        if (pColumns) pHost->StoreNewsColumns(this);
    } else {
        RebuildTabs();
    }
    LoadItems();
}

// Two captions have web lists of their own; every other caption is looked up as a column name
// among the column news.
void CLBtInfoBlock::LoadItems()
{
    if (m_strCurTab == MARKET_NEWS_TAB) LoadIndexItems(2);
    else if (m_strCurTab == BROADCAST_TAB) LoadIndexItems(4);
    else LoadColumnItems();
}

// Kind 2 takes the category 2 records of today's news up to BROADCAST_MARKET_ROWS, kind 4 the
// whole marquee list. The rows are cleared before the idle test, so a call during a web pass
// leaves the list empty, and OnTimer tries again for as long as it stays so.
void CLBtInfoBlock::LoadIndexItems(int nKind)
{
    m_items.clear();
    // While a pass of the web-content thread runs the lists stay unread.
    CWebLists& lists = GetWebLists();
    if (lists.m_bWebIdle != 1) return;
    if (nKind == 2) {
        const auto today = lists.m_todayNews.Get();
        for (const NewsTitleRecord& r : *today) {
            if (r.nCategory != 2) continue;
            m_items.push_back(ItemOf(r));
            // Tested after the row is added, so the limit itself is reached but not passed.
            if (static_cast<int>(m_items.size()) == BROADCAST_MARKET_ROWS) break;
        }
    } else {
        const auto marquee = lists.m_marqueeNews.Get();
        for (const NewsTitleRecord& r : *marquee) m_items.push_back(ItemOf(r));
    }
}

// Like LoadIndexItems, this leaves the list empty while the web thread is busy. The match is on
// the exact column caption, and the news id is already text in these records.
void CLBtInfoBlock::LoadColumnItems()
{
    m_items.clear();
    CWebLists& lists = GetWebLists();
    if (lists.m_bWebIdle != 1) return;
    const auto columns = lists.m_f9News.Get();
    for (const F9NewsItem& it : *columns) {
        if (FieldText(it.szColumn) != m_strCurTab) continue;
        auto p = std::make_unique<BroadcastItem>();
        p->strTitle = FieldText(it.szTitle);
        p->strTime = TimeText(it.nTime);
        p->strNewsId = FieldText(it.szNewsId);
        p->strAuthor = FieldText(it.szAuthor);
        p->strSource = FieldText(it.szSource);
        p->strDate = Number(it.nDate);
        p->strColumn = FieldText(it.szColumn);
        m_items.push_back(std::move(p));
    }
}

// Places every button, the scroll bar and the ticker line from the pane's edges. Rows and tabs are
// not placed here but when they are drawn.
void CLBtInfoBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rect.SetRect(left, top, right, bottom);
    // The ticker's strip height decides the layout of its pane; a strip
    // made tall by other means than the size button gets its tabs here.
    if (m_pParentBlock) {
        m_nLayout = m_nLayoutFlag;
        if (m_nLayout == 1 && m_tabs.empty()) LoadTabsAndItems();
    }
    const int L = left, T = top, R = right, B = bottom;
    // Both size buttons share one place, and the layout decides which of them DrawButtons shows.
    m_btnSize.SetRect(L, T + 1, L + 20, T + 21);
    m_btnSizeLine.SetRect(L, T + 1, L + 20, T + 21);
    m_btnPrev.SetRect(L + 114, T + 1, L + 130, T + 21);
    m_btnNext.SetRect(L + 130, T + 1, L + 146, T + 21);
    m_btnFull.SetRect(R - 38, T + 1, R - 22, T + 21);
    m_btnCustom.SetRect(R - 55, T + 1, R - 39, T + 21);
    m_scroll.SetRect(R - 20, T, R, B);
    const int nPage = std::max((B - T) / 30, 0);
    m_scroll.SetRange(std::max(static_cast<int>(m_items.size()), nPage), nPage);
    // Each new layout starts the list at its top again.
    m_scroll.SetPos(0);
    m_rcLine.SetRect(L + m_nLineLeft, T + 2, R, B - 2);
}

// Fits the scroll range to the rows now loaded without moving the position. The range never falls
// below one page: 5 rows in a pane 200 high give a page of 200 / 25 = 8 and a range of 8.
void CLBtInfoBlock::Data(BOOL)
{
    const int nPage = std::max(m_rect.Height() / BC_ROW, 0);
    m_scroll.SetRange(std::max(static_cast<int>(m_items.size()), nPage), nPage);
}

void CLBtInfoBlock::AddData() {}

void CLBtInfoBlock::LButtonDblClk(CPoint) {}

void CLBtInfoBlock::AppendContextMenu(CMenuEx*, CPoint) {}

int CLBtInfoBlock::OnContextCommand(UINT)
{
    return TRUE;
}

// Number of tabs that fit, with nLess tab widths kept free for the buttons, and never below 0 or
// above the tabs there are. At a width of 650, DrawTabs asks with (100, 3) and gets 6 - 3 = 3,
// while MouseMove asks with (80, 2) and gets 8 - 2 = 6, each limited by the tab count.
int CLBtInfoBlock::ShownTabs(int nPerTab, int nLess) const
{
    const int n = m_rect.Width() / nPerTab - nLess;
    return std::max(0, std::min(static_cast<int>(m_tabs.size()), n));
}

void CLBtInfoBlock::DrawButtons(CDC* pDC)
{
    if (m_nLayout == 0) {
        m_btnSizeLine.Draw(pDC);
    } else {
        m_btnSize.Draw(pDC);
        m_btnCustom.Draw(pDC);
        m_btnFull.Draw(pDC);
    }
    m_btnPrev.Draw(pDC);
    m_btnNext.Draw(pDC);
}

// Draws the grid down to the bottom edge even where there are no rows, and fills in the rows from
// the scroll position on. It also records each row's rectangle for the mouse handlers.
void CLBtInfoBlock::DrawList(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    pDC->FillSolidRect(CRect(L + 20, T + 25, R - 20, B), BC_FILL);
    CPen pen(PS_SOLID, 1, BC_LINE);
    CPen* pOldPen = pDC->SelectObject(&pen);
    for (int x : {R, R - 21, m_imgSide.GetWidth()}) {
        pDC->MoveTo(x, B);
        pDC->LineTo(x, T - 1);
    }
    CBlockHost* pHost = GetBlockHost();
    CFont* pOldFont = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    CPicture icon;
    icon.LoadResource(399);
    // Rows scrolled out of view keep an empty rectangle, so neither a click nor a hover can reach
    // them.
    for (auto& p : m_items) p->rc.SetRectEmpty();
    // A tab without rows while the web lists have not come says why.
    m_strShownEmpty = m_items.empty() ? WebListsWaitText() : CString();
    if (!m_strShownEmpty.IsEmpty()) {
        pDC->SetTextColor(BC_SILVER);
        DrawBlockText(pDC, m_strShownEmpty, CRect(L + 25, T + 25, R - 21, B), DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    const int nPos = m_scroll.GetPos();
    const int nRows = static_cast<int>(m_items.size());
    const int nGap = pDC->GetTextExtent("0", 1).cx;
    // A title keeps room for a few characters of its own before the source
    // and the time are given theirs.
    const int nTitleMin = pDC->GetTextExtent("  资讯标题", 10).cx;
    for (int k = 0;; ++k) {
        const int y = T + BC_ROW * (k + 1);
        if (y > B - 1) break;
        pDC->MoveTo(L + 25, y);
        pDC->LineTo(R - 21, y);
        if (k < 1 || nPos + k > nRows) continue;
        BroadcastItem& item = *m_items[static_cast<size_t>(nPos + k - 1)];
        item.rc.SetRect(L + 65, y - 20, R - 21, y);
        if (item.bIcon) icon.Draw(pDC, L + 25, y - 25);
        // The source and the time stand right of the title, each left out
        // whole where it would leave the title too little room or print over
        // the other; the title ends a gap before the first one shown.
        const CString strSource = "[" + item.strSource + "] ";
        // The time ends at R - 61 and the source starts at R - 271. Take L = 0, a gap of 8, a
        // title minimum of 80 and a time 40 wide. At R = 600 the time starts at 499 and the source
        // at 329, so both fit and the title ends at 321. At R = 400 the source would start at 129,
        // which is too close, so it is dropped and the title ends at 299 - 8 = 291.
        const int nTimeLeft = R - 61 - pDC->GetTextExtent(item.strTime, item.strTime.GetLength()).cx;
        const BOOL bTime = nTimeLeft - nGap >= L + 65 + nTitleMin;
        const int nSourceEnd = R - 271 + pDC->GetTextExtent(strSource, strSource.GetLength()).cx;
        const BOOL bSource = R - 271 - nGap >= L + 65 + nTitleMin && nSourceEnd <= (bTime ? nTimeLeft : R - 21);
        const int nTitleRight = (bSource ? R - 271 : bTime ? nTimeLeft : R - 21) - nGap;
        pDC->SetTextColor(item.bHighlight ? BC_YELLOW : BC_SILVER);
        DrawBlockText(pDC, "  " + item.strTitle, CRect(L + 65, y - 20, nTitleRight, y),
                      DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
        pDC->SetTextColor(BC_SILVER);
        if (bSource) DrawBlockText(pDC, strSource, CRect(R - 271, y - 20, R - 21, y), DT_LEFT | DT_SINGLELINE);
        if (bTime) DrawBlockText(pDC, item.strTime, CRect(R - 271, y - 20, R - 61, y), DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    // The pen is a local object and must be out of the context before it is destroyed.
    pDC->SelectObject(pOldPen);
    m_scroll.Draw(pDC);
}

void CLBtInfoBlock::DrawTabs(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top;
    m_imgSide.Draw(pDC, L, T + 25);
    CBlockHost* pHost = GetBlockHost();
    CFont* pOldFont = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    const int n = ShownTabs(100, 3);
    // A tab that no longer fits keeps an empty rectangle and so cannot be clicked.
    for (auto& p : m_tabs) p->m_rcTab.SetRectEmpty();
    for (int i = 0; i < n; ++i) {
        CImageTabItem& tab = *m_tabs[static_cast<size_t>(i)];
        // Loaded on each draw because the selection may have changed, and before the rectangle is
        // set, which takes its width from the image.
        tab.m_image.LoadResource(tab.m_bSelected ? 353 : 352);
        // The first tab starts at L + 151, just past the next button that ends at L + 146; later
        // ones follow every 101 pixels.
        const int left = L + 50 + 101 * (i + 1);
        tab.m_rcTab.SetRect(left, T + 4, left + tab.m_image.GetWidth(), T + 4 + BC_TAB_HEIGHT);
        // The close box is a 7 by 7 square inside the tab, so a point in it also lies in the tab.
        tab.m_rcClose.SetRect(tab.m_rcTab.right - 14, tab.m_rcTab.top + 7, tab.m_rcTab.right - 7, tab.m_rcTab.top + 14);
        tab.m_image.Draw(pDC, left, T + 4);
        pDC->SetTextColor(tab.m_bSelected ? BC_YELLOW : BC_SILVER);
        CRect rc = tab.m_rcTab;
        pDC->DrawText(tab.m_strCaption, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Everything is composed off screen, in an order that matters: the background fill comes first,
// and the tabs come after the list because their side image goes over the list area.
void CLBtInfoBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        dc->SetBkMode(TRANSPARENT);
        dc->FillSolidRect(&m_rect, BC_FILL);
        DrawButtons(dc);
        if (m_nLayout == 1) DrawList(dc);
        const CRect rcSize = SizeButton().GetRect();
        m_imgTitle.Draw(dc, rcSize.right + 2, m_rect.top - 1);
        if (m_nLayout == 1) DrawTabs(dc);
        else DrawLine(dc);
    });
}

// Fills its own background, so OnTimer can draw the line alone without a full Draw.
void CLBtInfoBlock::DrawLine(CDC* pDC)
{
    pDC->FillSolidRect(&m_rcLine, BC_FILL);
    if (m_strLine.IsEmpty()) return;
    CBlockHost* pHost = GetBlockHost();
    CFont* pOldFont = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    // Only the low byte counts, which lets m_nFade run past 255 and start again dark.
    const int g = m_nFade & 0xFF;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(g, g, g));
    // Whole characters only, a gap short of the panes at its right.
    const int nGap = pDC->GetTextExtent("0", 1).cx;
    DrawBlockText(pDC, FitBlockText(pDC, m_strLine, m_rcLine.Width() - nGap), m_rcLine,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// In layout 0 this is the ticker's clock: it advances the fade, changes the headline when its time
// is up or a step was asked for, and draws only the line. In layout 1 it only retries an empty
// list.
void CLBtInfoBlock::OnTimer()
{
    if (m_nLayout != 0) {
        // The tabbed list of a tab left empty by the web server shows its
        // rows once they come, and what became of them meanwhile.
        if (m_nLayout != 1 || !m_items.empty()) return;
        LoadItems();
        if (!m_items.empty()) Data(FALSE);
        if (!m_items.empty() || WebListsWaitText() != m_strShownEmpty) Redraw();
        return;
    }
    ++m_nTick;
    // m_nFade is not reset when the headline changes; it wraps in DrawLine. With 5 fade ticks the
    // step is 51, so from 255 it goes to 306, drawn as 50, then 101, 152, 203 and 254. After that
    // the next line pins it at 255, since the division may not come out even.
    m_nFade += 255 / BROADCAST_FADE_TICKS;
    if (m_nTick > BROADCAST_FADE_TICKS) m_nFade = 255;
    // Steps collected from the previous and next buttons since the last tick; they change the
    // headline at once instead of waiting for its time to run out.
    const BOOL bJump = m_nLineJump != 0;
    if (bJump) m_nLineIndex += m_nLineJump;
    BOOL bDraw = TRUE;
    if (m_nTick > BROADCAST_LINE_TICKS || bJump) {
        if (!bJump) ++m_nLineIndex;
        m_nTick = 0;
        m_nLineJump = 0;
        const auto marquee = GetWebLists().m_marqueeNews.Get();
        if (marquee->empty()) {
            // No record yet: the line says the news is on its way or that the
            // web server did not answer, and takes the first record at the
            // change after it came.
            const CString strWait = WebListsWaitText();
            if (!strWait.IsEmpty()) m_strLine.Format("[实时播报] %s", strWait.GetString());
            bDraw = !strWait.IsEmpty();
        } else {
            // An index off either end goes to the first record: with 10 records, 9 + 1 starts over
            // at 0, and stepping back from 0 also stays at 0 rather than going to the last.
            if (m_nLineIndex < 0 || m_nLineIndex >= static_cast<int>(marquee->size())) m_nLineIndex = 0;
            const NewsTitleRecord& r = (*marquee)[static_cast<size_t>(m_nLineIndex)];
            m_strLine.Format("[实时播报] %s", (TimeText(r.nTime) + "   " + FieldText(r.szTitle)).GetString());
        }
    }
    CPaneDC dc(m_pOwnerWnd);
    if (!dc) return;
    if (bDraw) {
        DrawLine(dc);
    } else {
        dc.Get()->FillSolidRect(&m_rcLine, BC_FILL);
    }
}

void CLBtInfoBlock::Redraw()
{
    CPaneDC dc(m_pOwnerWnd);
    if (dc) Draw(dc, FALSE);
}

// The scroll bar is asked first and keeps the click if it takes it. The custom and full buttons
// have rectangles in both layouts but are drawn only in the tabbed one, so they are tested only
// there.
void CLBtInfoBlock::LButtonDown(CPoint pt)
{
    if (m_scroll.LButtonDown(pt)) {
        Redraw();
        return;
    }
    CPaneDC dc(m_pOwnerWnd);
    std::vector<CImageButton*> buttons = {&m_btnPrev, &m_btnNext, &SizeButton()};
    if (m_nLayout == 1) buttons.insert(buttons.end(), {&m_btnCustom, &m_btnFull});
    for (CImageButton* p : buttons)
        if (Hit(*p, pt)) p->DrawDown(pt, dc);
}

BOOL CLBtInfoBlock::ScrollBarRelease(CPoint pt)
{
    if (!m_scroll.LButtonUp(pt)) return FALSE;
    Redraw();
    return TRUE;
}

// Switches the rows to the clicked tab's column; marking the tab as selected is left to the
// callers' later steps. The context for the buttons is opened only after Redraw has finished with
// its own.
BOOL CLBtInfoBlock::TabOrStepButtons(CPoint pt)
{
    BOOL bHit = FALSE;
    for (auto& p : m_tabs) {
        if (!p->m_rcTab.PtInRect(pt)) continue;
        m_strCurTab = p->m_strCaption;
        LoadItems();
        Redraw();
        bHit = TRUE;
        break;
    }
    CPaneDC dc(m_pOwnerWnd);
    if (Hit(m_btnPrev, pt)) {
        m_btnPrev.DrawUp(pt, dc);
        // Only counted here; the next OnTimer applies it, so several quick clicks add up.
        if (m_nLayout == 0) m_nLineJump -= 1;
        bHit = TRUE;
    }
    if (Hit(m_btnNext, pt)) {
        m_btnNext.DrawUp(pt, dc);
        if (m_nLayout == 0) m_nLineJump += 1;
        bHit = TRUE;
    }
    return bHit;
}

// Handles the tab row first, then the list. A click level with the tabs clears every mark, so that
// at most the tab hit ends up selected.
void CLBtInfoBlock::TabRowAndRowClick(CPoint pt)
{
    const int L = m_rect.left, R = m_rect.right;
    for (auto& p : m_tabs)
        if (pt.y >= p->m_rcTab.top && pt.y < p->m_rcTab.bottom && pt.x >= L && pt.x < R) p->m_bSelected = 0;
    CBlockHost* pHost = GetBlockHost();
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        CImageTabItem& tab = *m_tabs[i];
        // Tested before the tab itself, because the close box lies inside the tab.
        if (tab.m_rcClose.PtInRect(pt) && !tab.m_rcClose.IsRectEmpty()) {
            if (CNewsHost* pNews = GetNewsHost())
                if (std::vector<CString>* pColumns = pNews->GetNewsColumns()) {
                    auto it = std::find(pColumns->begin(), pColumns->end(), tab.m_strCaption);
                    if (it != pColumns->end()) pColumns->erase(it);
                    // Kept at once, and every other pane of the columns follows.
                    pNews->StoreNewsColumns(this);
                }
            // This destroys the item that tab refers to and shifts the vector under the loop, so
            // the function returns without touching either again.
            m_tabs.erase(m_tabs.begin() + static_cast<long>(i));
            if (pHost) {
                const CRect rcRow(L, m_rect.top, R, m_rect.top + BC_ROW);
                pHost->Invalidate(&rcRow);
            }
            Redraw();
            return;
        }
        if (!tab.m_rcTab.PtInRect(pt)) continue;
        m_strCurTab = tab.m_strCaption;
        tab.m_bSelected = 1;
        if (pHost) {
            const CRect rcRow(L, m_rect.top, R, m_rect.top + BC_ROW);
            pHost->Invalidate(&rcRow);
        }
        Redraw();
    }
    for (auto& p : m_items) p->bHighlight = 0;
    for (auto& p : m_items) {
        if (!p->rc.PtInRect(pt)) continue;
        p->bHighlight = 1;
        if (pHost) {
            const CRect rcList(L + 20, m_rect.top, R - 20, m_rect.bottom);
            pHost->Invalidate(&rcList);
        }
        Redraw();
        // The kind depends on the captions written out here, while LoadItems compares with
        // MARKET_NEWS_TAB and BROADCAST_TAB; a change of caption has to be made in both places.
        const int nKind = m_strCurTab == "大盘资讯" ? 2 : m_strCurTab == "实时播报" ? 4 : 5;
        OpenNewsViewer(nKind, nullptr, CString(), {p->strTitle, p->strNewsId, p->strAuthor, p->strSource, p->strDate});
        break;
    }
}

// Offers the click in a fixed order: scroll bar, tabs and step buttons, the full and custom
// buttons, the size button, and last the rows or the ticker line.
void CLBtInfoBlock::LButtonUp(CPoint pt)
{
    if (ScrollBarRelease(pt)) return;
    TabOrStepButtons(pt);
    CNewsHost* pHost = GetNewsHost();
    CPaneDC dc(m_pOwnerWnd);
    if (m_nLayout == 1) {
        if (Hit(m_btnFull, pt)) {
            m_btnFull.DrawUp(pt, dc);
            // The context is given back before the host rearranges the panes, and the destructor
            // then leaves the owner window alone. The other branches that call the host do the
            // same.
            dc.Release();
            LoadColumnItems();
            if (pHost) {
                pHost->LayoutTicker(2);
                pHost->ShowBroadcastPage();
            }
            return;
        }
        if (Hit(m_btnCustom, pt)) {
            m_btnCustom.DrawUp(pt, dc);
            dc.Release();
            if (pHost) pHost->ChooseNewsTags(TRUE);
            return;
        }
    }
    // The size button does nothing while the broadcast page is shown.
    if (!(pHost && pHost->IsBroadcastPageShown()) && Hit(SizeButton(), pt)) {
        SizeButton().DrawUp(pt, dc);
        dc.Release();
        if (pHost) pHost->RepeatRadarCommand();
        if (m_nLayout == 0) {
            // Going from the single line to the list, the tabs and rows are loaded before the host
            // lays the strip out again, so that layout already finds them.
            LoadTabsAndItems();
            if (pHost) pHost->LayoutTicker(0);
        } else if (pHost) {
            pHost->LayoutTicker(1);
        }
        return;
    }
    dc.Release();
    if (m_nLayout == 1) {
        TabRowAndRowClick(pt);
    } else if (m_rcLine.PtInRect(pt)) {
        // The broadcast line: the item it shows now.
        const auto marquee = GetWebLists().m_marqueeNews.Get();
        if (marquee->empty()) return;
        // The index was checked when the headline last changed, and the list may be shorter by
        // now; the first record is opened then.
        const size_t i = m_nLineIndex >= 0 && m_nLineIndex < static_cast<int>(marquee->size()) ? m_nLineIndex : 0;
        const NewsTitleRecord& r = (*marquee)[i];
        CString strId, strDate;
        strId.Format("%d", static_cast<int>(r.nNewsId));
        strDate.Format("%d", static_cast<int>(r.nDate));
        OpenNewsViewer(4, nullptr, CString(),
                       {FieldText(r.szTitle), strId, FieldText(r.szAuthor), FieldText(r.szSource), strDate});
    }
}

// While the scroll thumb is dragged nothing else reacts. Otherwise the row under the pointer is
// highlighted, the buttons show their hover state, and in the tab row the tabs are drawn again
// with a close box on the one pointed at.
void CLBtInfoBlock::MouseMove(CPoint pt)
{
    if (m_scroll.IsDragging()) {
        if (m_scroll.MouseMove(pt)) Redraw();
        return;
    }
    BOOL bRowHit = FALSE;
    for (auto& p : m_items) {
        p->bHighlight = p->rc.PtInRect(pt);
        bRowHit = bRowHit || p->bHighlight;
    }
    if (bRowHit) Redraw();
    CPaneDC dc(m_pOwnerWnd);
    std::vector<CImageButton*> buttons = {&m_btnPrev, &m_btnNext, &SizeButton()};
    if (m_nLayout == 1) buttons.insert(buttons.end(), {&m_btnFull, &m_btnCustom});
    for (CImageButton* p : buttons) {
        if (Hit(*p, pt)) p->DrawHover(pt, dc);
        else p->DrawNormal(dc);
    }
    if (m_rcLine.PtInRect(pt) && m_nLayout == 0) ::SetCursor(LoadStandardCursor(IDC_HAND));
    if (m_nLayout != 1 || pt.y < m_rect.top || pt.y >= m_rect.top + BC_ROW || !dc) return;
    CBlockHost* pHost = GetBlockHost();
    CFont* pOldFont = pHost ? dc.Get()->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    const int n = ShownTabs(80, 2);
    for (int i = 0; i < n; ++i) {
        CImageTabItem& tab = *m_tabs[static_cast<size_t>(i)];
        // The count here can exceed the one DrawTabs used; tabs it did not place have an empty
        // rectangle and are skipped.
        if (tab.m_rcTab.IsRectEmpty()) continue;
        const BOOL bHover = tab.m_rcTab.PtInRect(pt);
        tab.m_image.LoadResource(tab.m_bSelected ? 353 : 352);
        // Painting the tab image anew also wipes the close box off a tab the pointer has left.
        tab.m_image.Draw(dc, tab.m_rcTab.left, tab.m_rcTab.top);
        if (bHover) {
            tab.m_rcClose.SetRect(tab.m_rcTab.right - 14, tab.m_rcTab.top + 7, tab.m_rcTab.right - 7, tab.m_rcTab.top + 14);
            tab.m_overlay.LoadResource(354);
            tab.m_overlay.Draw(dc, tab.m_rcClose.left, tab.m_rcClose.top);
        }
        dc.Get()->SetTextColor(tab.m_bSelected ? BC_YELLOW : BC_SILVER);
        CRect rc = tab.m_rcTab;
        dc.Get()->DrawText(tab.m_strCaption, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (pOldFont) dc.Get()->SelectObject(pOldFont);
}

int CLBtInfoBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (!m_rect.PtInRect(pt)) return TRUE;
    m_scroll.MouseWheel(nFlags, zDelta, pt);
    Redraw();
    return TRUE;
}

// Returns whether the point has a tip; pLines may be null when only that answer is wanted.
int CLBtInfoBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    auto add = [&](const char* psz) {
        if (pLines && psz) pLines->emplace_back(psz);
        return TRUE;
    };
    if (Hit(SizeButton(), pt)) return add(m_nLayout == 0 ? "点击放大" : "点击缩小");
    if (Hit(m_btnPrev, pt)) return add("左移一个");
    if (Hit(m_btnNext, pt)) return add("右移一个");
    // The remaining buttons have rectangles in this layout as well but are not drawn, so they must
    // give no tip.
    if (m_nLayout == 0) return FALSE;
    if (Hit(m_btnCustom, pt)) return add("定制资讯");
    if (Hit(m_btnFull, pt)) return add("全屏放大");
    for (auto& p : m_tabs)
        if (!p->m_rcClose.IsRectEmpty() && p->m_rcClose.PtInRect(pt)) return add("关闭");
    return FALSE;
}

// ---------------------------------------------------------------------------
// The enlarged block

CInfoZoomBlock::CInfoZoomBlock()
{
    SetCompact(FALSE);
}

CInfoZoomBlock::~CInfoZoomBlock()
{
    if (CNewsHost* pHost = GetNewsHost()) pHost->EndBroadcastPage();
}

// Replaces the base handling for the enlarged block: the full and size buttons ask the host for
// other ticker layouts, and there is no single-line case, so whatever is left goes to the tabs and
// rows.
void CInfoZoomBlock::LButtonUp(CPoint pt)
{
    if (ScrollBarRelease(pt)) return;
    TabOrStepButtons(pt);
    CNewsHost* pHost = GetNewsHost();
    if (Hit(m_btnFull, pt)) {
        if (pHost) pHost->LayoutTicker(3);
        return;
    }
    if (Hit(m_btnCustom, pt)) {
        {
            // The inner scope gives the context back before the column choice is opened.
            CPaneDC dc(m_pOwnerWnd);
            m_btnCustom.DrawUp(pt, dc);
        }
        if (pHost) pHost->ChooseNewsTags(FALSE);
        return;
    }
    if (Hit(SizeButton(), pt)) {
        if (pHost) pHost->LayoutTicker(4);
        return;
    }
    TabRowAndRowClick(pt);
}

// Only the full and size buttons read differently when enlarged; all other tips come from the base
// class.
int CInfoZoomBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    if (Hit(m_btnFull, pt)) {
        if (pLines) pLines->emplace_back("恢复小屏");
        return TRUE;
    }
    if (Hit(SizeButton(), pt)) {
        if (pLines) pLines->emplace_back("点击缩小");
        return TRUE;
    }
    return CLBtInfoBlock::GetTipLines(x, y, pLines);
}

// ---------------------------------------------------------------------------
// The broadcast popup

CInfoZoomDlg::CInfoZoomDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Set before OnInitDialog calls Init, whose LoadImages picks the full button's images by it.
    m_block.m_bEnlarged = 1;
}

CInfoZoomDlg::~CInfoZoomDlg() = default;

BOOL CInfoZoomDlg::CreateControls()
{
    // The opener sizes the popup to the main view (a fixed size would not
    // let it).
    SetDialogStyle(WS_POPUP | WS_THICKFRAME);
    SetDialogSize(400, 200);
    return TRUE;
}

BOOL CInfoZoomDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // From here on the block draws its own updates into the popup instead of the main view. It is
    // set before Init so that the block has its window from the start.
    m_block.m_pOwnerWnd = this;
    m_block.Init();
    return TRUE;
}

void CInfoZoomDlg::Repaint()
{
    if (CDC* pDC = GetDC()) {
        m_block.Draw(pDC, TRUE);
        ReleaseDC(pDC);
    }
}

void CInfoZoomDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    m_block.SetCompact(FALSE);
    // The block fills the whole client area, so mouse points of the popup can be passed to it
    // unchanged.
    m_block.SetRect(0, 0, cx, cy);
}

void CInfoZoomDlg::OnPaint(CDC* pDC)
{
    m_block.Draw(pDC, TRUE);
}

void CInfoZoomDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_block.m_scroll.LButtonDown(point)) Repaint();
    else m_block.LButtonDown(point);
    CDialog::OnLButtonDown(nFlags, point);
}

// The block acts on the click first and may remove a tab or load other rows, so the loops below
// start afresh on what it left.
void CInfoZoomDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_block.m_scroll.LButtonUp(point)) {
        Repaint();
        return;
    }
    m_block.LButtonUp(point);
    // The popup's own selection: the tab and the row under the point.
    for (auto& p : m_block.m_tabs) {
        if (point.y >= p->m_rcTab.top && point.y < p->m_rcTab.bottom) p->m_bSelected = 0;
        if (p->m_rcTab.PtInRect(point)) p->m_bSelected = 1;
    }
    const int nPos = m_block.m_scroll.GetPos();
    for (size_t i = 0; i < m_block.m_items.size(); ++i) {
        BroadcastItem& item = *m_block.m_items[i];
        // Items above the scroll position are not on screen and keep their mark.
        if (static_cast<int>(i) >= nPos) item.bHighlight = item.rc.PtInRect(point);
    }
    Repaint();
    CDialog::OnLButtonUp(nFlags, point);
}

void CInfoZoomDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // Read before the call so that a drag in progress gets a repaint on every move, also when the
    // bar reports no change to the block.
    const BOOL bDragging = m_block.m_scroll.IsDragging();
    m_block.MouseMove(point);
    if (bDragging) Repaint();
    CDialog::OnMouseMove(nFlags, point);
}

// Moves three rows a notch wherever the pointer is, unlike the block's own handler, which wants it
// inside. With 10 rows, going down from 5 asks for 8 and from 8 for 10; going up from 2 asks for
// 0.
BOOL CInfoZoomDlg::OnMouseWheel(UINT, short zDelta, CPoint)
{
    const int nCount = static_cast<int>(m_block.m_items.size());
    int nPos = m_block.m_scroll.GetPos();
    if (zDelta < 0) nPos = nPos > nCount - 3 ? nCount : nPos + 3;
    else nPos = nPos < 3 ? 0 : nPos - 3;
    m_block.m_scroll.SetPos(nPos);
    Repaint();
    return TRUE;
}

void CInfoZoomDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    for (auto& p : m_block.m_tabs)
        if (point.y >= p->m_rcTab.top && point.y < p->m_rcTab.bottom) p->m_bSelected = 0;
    // A double-clicked tab leaves the popup only; the chosen columns stay.
    for (auto it = m_block.m_tabs.begin(); it != m_block.m_tabs.end(); ++it) {
        if (!(*it)->m_rcTab.PtInRect(point)) continue;
        // The host's list is not touched, so the tab is back after the next RebuildTabs. The
        // iterator is no longer valid after the erase, hence the break.
        m_block.m_tabs.erase(it);
        break;
    }
    for (auto& p : m_block.m_items) p->bHighlight = p->rc.PtInRect(point);
    Repaint();
    CDialog::OnLButtonDblClk(nFlags, point);
}

BOOL CInfoZoomDlg::PreTranslateMessage(MSG* pMsg)
{
    // Escape ends the broadcast page before the ticker is laid out again, and the key is still
    // passed on to CDialog afterwards.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        if (CNewsHost* pHost = GetNewsHost()) {
            pHost->EndBroadcastPage();
            pHost->LayoutTicker(1);
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
