/*
 * Builds, paints and hit-tests strips of text buttons, whose captions, cell sizes and actions
 * depend on m_nKind, together with small picture buttons for scrolling, adding and toggling. Draw
 * computes the cell of each button it shows and stores it in that item's rect; the mouse handlers
 * and the tip lookup test the pointer against those stored rectangles, so they rely on an earlier
 * Draw. On release, LButtonUp settles which button is lit, then Click turns the hit into a frame
 * command, a frame message or a key command. For an indicator bar, FollowStored renames, looks up
 * again or rebuilds the buttons when the stored data change.
 */
#include "pages/ButtonBarBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "pages/PageHost.h"
#include "formula/QuickButtonFile.h"
#include "screening_ui/TargetSetBlock.h"
#include "platform/Dc.h"
#include "data/StockGroup.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kCurrentFill = RGB(17, 17, 17);
// An index into g_colorTable, not a colour; Draw looks it up on each call, so a changed table
// shows at the next drawing.
constexpr int kFrameColor = 45;

// The tables from here to kMarketCaptions are read by a button's index, so captions, commands,
// layouts and tips of one kind must stay in the same order.
const char* const kSubChartCaptions[5] = {"分时走势", "委比量比", "买卖力道", "大单流向", "分时DDX"};
const UINT kSubChartCommands[5] = {34121, 34123, 34122, 34125, 34132};
// The intraday chart's layout mode each of those commands switches to.
const short kSubChartLayouts[5] = {0, 2, 1, 10, 11};
const char* const kSidePanelCaptions[5] = {"逐笔", "分价", "龙虎", "大单", "异动"};
// The null entry means the fifth button has no tip; GetTipLines tests for it before making a
// string.
const char* const kSidePanelTips[5] = {"逐笔", "分笔", "龙虎", "大额委托单成交明细", nullptr};
const char* const kChartCaptions[5] = {"生命线", "脑电波", "心电图", "大单动向", "涨跌动因"};
const char* const kMarketCaptions[10] = {"沪Ａ股", "沪Ｂ股", "深Ａ股", "深Ｂ股", "沪 债",
                                         "深 债", "沪基金", "深基金", "中小板", "创业板"};

// The values m_nHover and m_nPressed take, with -1 in either for no button.
enum { BUTTON_PREV = 0, BUTTON_NEXT = 1, BUTTON_ADD = 2, BUTTON_TOGGLE = 3 };

// The image buttons' pictures by state: normal, pressed, 2, hover.
const UINT kPrevImages[4] = {459, 457, 459, 458};
// The order of states is that of kPrevImages, because DrawImageButtons sets m_nState to 0, 1 or 3
// for whichever button it draws.
const UINT kNextImages[4] = {454, 456, 454, 455};
const UINT kAddImages[4] = {540, 542, 540, 541};
// The toggle while the quote information shows, and while it is hidden.
const UINT kHideInfoImages[4] = {417, 470, 470, 469};
const UINT kShowInfoImages[4] = {468, 472, 472, 471};

}  // namespace

CButtonBarBlock::CButtonBarBlock() : m_nFontHeight(14)
{
    for (int i = 0; i < 5; ++i) AddButton(kSubChartCaptions[i], i, FALSE);
}

// Only the indicator case sets m_nKind. For the other types it is still 0 when the constructor
// ends, and their items are stamped with kind 0, so the creator has to call SetKind before the bar
// is drawn or clicked.
CButtonBarBlock::CButtonBarBlock(int nType)
{
    switch (nType) {
    case BAR_KIND_SUBCHART:
        for (int i = 0; i < 5; ++i) AddButton(kSubChartCaptions[i], i, FALSE);
        break;
    case BAR_KIND_SIDE_PANEL:
        // The first panel starts lit, which agrees with m_nCurPanel starting at 0.
        for (int i = 0; i < 5; ++i) AddButton(kSidePanelCaptions[i], i, i == 0);
        break;
    case BAR_KIND_CHART_FUNC:
        for (int i = 0; i < 5; ++i) AddButton(kChartCaptions[i], i, FALSE);
        break;
    case BAR_KIND_MARKET:
        for (int i = 0; i < 10; ++i) AddButton(kMarketCaptions[i], i, FALSE);
        break;
    case BAR_KIND_USER_SECTOR: {
        // The user's class under the name it has now.
        ListGroups(GetUserGroupClass(), m_sectorNames);
        // The index is the position in m_sectorNames, while the caption is what Click later runs
        // as the key command.
        for (size_t i = 0; i < m_sectorNames.size(); ++i) AddButton(m_sectorNames[i], static_cast<int>(i), TRUE);
        break;
    }
    case BAR_KIND_INDICATOR:
        for (CBarButtonItem*& p : m_buttons) delete p;
        m_buttons.clear();
        // Set before the build because FollowStored ignores a bar of another kind, and the build
        // can write the quick-button file that it follows.
        m_nKind = BAR_KIND_INDICATOR;
        BuildIndicatorButtons();
        break;
    default:
        break;
    }
}

// The bar owns its items through raw pointers, so every place that empties m_buttons deletes them
// first.
CButtonBarBlock::~CButtonBarBlock()
{
    for (CBarButtonItem* p : m_buttons) delete p;
}

// Appends an item the bar will own. The whole bar serves as its rectangle until Draw gives it a
// cell, and the kind is the bar's current one, which the indicator builders then overwrite.
void CButtonBarBlock::AddButton(const CString& strCaption, int nIndex, BOOL bCurrent)
{
    auto* p = new CBarButtonItem;
    p->rect = m_rect;
    p->caption = strCaption;
    p->index = nIndex;
    p->current = bCurrent;
    p->kind = m_nKind;
    m_buttons.push_back(p);
}

// Reads the wanted names, falls back to the defaults when there are fewer than two, and makes one
// button for each formula whose name is wanted. A name that matches no formula gets no button
// here, unlike in SetIndicatorButtons.
void CButtonBarBlock::BuildIndicatorButtons()
{
    BOOL bExists = FALSE;
    std::vector<CString> names = ReadIndicatorButtons(&bExists);
    // A file of fewer than two names was written with the defaults, which
    // the bar shows as well.
    const BOOL bDefaults = names.size() < 2;
    // A file that does not exist is left that way: the defaults are shown but not written. A file
    // that exists with one name, say, is replaced by the defaults.
    if (bDefaults && bExists) WriteIndicatorButtons(DefaultIndicatorButtons());
    const std::vector<CString>& wanted = bDefaults ? DefaultIndicatorButtons() : names;
    // Told of its own write above, the bar may have built them already.
    for (CBarButtonItem* p : m_buttons) delete p;
    m_buttons.clear();
    CFormulaList& formulas = GetDataTables().GetFormulas();
    // The buttons follow the formula list's order; a name in the file twice
    // still gives one button.
    for (int i = 0; i < formulas.GetCount(); ++i) {
        const CIndicatorDef* pDef = formulas.GetAt(i);
        if (!pDef) continue;
        if (std::find(wanted.begin(), wanted.end(), pDef->m_strName) == wanted.end()) continue;
        // The index stored is the place in the formula list, gaps included: if entries 0 and 7 are
        // wanted, the buttons carry 0 and 7. GetTipLines uses it to fetch the description.
        AddButton(pDef->m_strName, i, FALSE);
        m_buttons.back()->kind = BAR_KIND_INDICATOR;
    }
}

namespace {

// The position of the indicator in the formula list, -1 when it has none.
int FormulaIndexOf(const CString& strName)
{
    const CFormulaList& formulas = GetDataTables().GetFormulas();
    for (int i = 0; i < formulas.GetCount(); ++i)
        if (formulas.GetAt(i) && formulas.GetAt(i)->m_strName == strName) return i;
    return -1;
}

}  // namespace

// Replaces the buttons by the given names in the given order, dropping repeats. A name with no
// formula still gets a button, with index -1, and so runs its caption but has no tip.
void CButtonBarBlock::SetIndicatorButtons(const std::vector<CString>& names)
{
    for (CBarButtonItem* p : m_buttons) delete p;
    m_buttons.clear();
    for (const CString& strName : names) {
        // The search covers the buttons made so far, so the first of two equal names keeps its
        // place: A, B, A gives A, B.
        const bool bHave = std::any_of(m_buttons.begin(), m_buttons.end(),
                                       [&](const CBarButtonItem* p) { return p->caption == strName; });
        if (bHave) continue;
        AddButton(strName, FormulaIndexOf(strName), FALSE);
        m_buttons.back()->kind = BAR_KIND_INDICATOR;
    }
    // Written from the finished buttons, so the file gets the list without repeats. Captions
    // returns copies, which stay valid if this bar's own watcher deletes and rebuilds the items
    // during the write.
    WriteIndicatorButtons(Captions());
}

// Changes captions in place instead of rebuilding, so the order of the buttons, the lit one and
// the scroll position survive a rename.
void CButtonBarBlock::FollowIndicatorRename(const CString& strOld, const CString& strNew)
{
    if (m_nKind != BAR_KIND_INDICATOR) return;
    // The list took the indicator out and in again by its new name: every
    // button's place in it (its tip's source) is looked up again.
    for (CBarButtonItem* p : m_buttons) {
        if (p->caption == strOld) p->caption = strNew;
        p->index = FormulaIndexOf(p->caption);
    }
    // A bar of a page kept for Back is drawn when its page is shown again.
    CBlockHost* pHost = GetBlockHost();
    if (pHost && IsBlockShown(this)) pHost->Invalidate(&m_rect);
}

// Handles two kinds of change. A formula change keeps the buttons and refreshes their indexes,
// after a rename of captions when there is one; a change of the quick-button file rebuilds them
// all.
void CButtonBarBlock::FollowStored(const StoreChange& change)
{
    if (m_nKind != BAR_KIND_INDICATOR) return;
    if (change.nThing == STORED_FORMULAS) {
        // A formula change that carries a detail is taken to be a rename, so whoever reports
        // STORED_FORMULAS must pass an IndicatorRename or null.
        if (auto* pRename = static_cast<const IndicatorRename*>(change.pDetail)) {
            FollowIndicatorRename(pRename->strOld, pRename->strNew);
            return;
        }
        // The file is as it was: each button finds its indicator again (its
        // tip), the list having taken entries out and in.
        for (CBarButtonItem* p : m_buttons) p->index = FormulaIndexOf(p->caption);
        return;
    }
    if (change.nThing != STORED_INDICATOR_BUTTONS) return;
    BuildIndicatorButtons();
    // The new list may be shorter than the scroll position allows. With 12 buttons and 8 visible
    // the limit is 4, so 6 becomes 4; with 5 buttons the difference is negative and the limit is
    // 0.
    m_nFirst = std::clamp(m_nFirst, 0, std::max(0, static_cast<int>(m_buttons.size()) - m_nVisible));
    // A bar of a page kept for Back is drawn when its page is shown again.
    CBlockHost* pHost = GetBlockHost();
    if (pHost && IsBlockShown(this)) pHost->Invalidate(&m_rect);
}

// Maps the lit button back through kSubChartLayouts: index 1 gives 2, index 3 gives 10. The result
// 0 is also the first button's layout, so it does not tell that button from none lit.
short CButtonBarBlock::LitSubChartLayout() const
{
    if (m_nKind != BAR_KIND_SUBCHART) return 0;
    for (const CBarButtonItem* p : m_buttons)
        if (p->current && p->index >= 0 && p->index < 5) return kSubChartLayouts[p->index];
    return 0;
}

void CButtonBarBlock::LightButton(int nIndex)
{
    for (CBarButtonItem* p : m_buttons) p->current = p->index == nIndex;
}

// The reverse of LitSubChartLayout: layout 11 lights index 4. A layout missing from the table
// leaves nIndex at -1, which matches none of the buttons 0 to 4 and so turns them all off.
void CButtonBarBlock::LightSubChartLayout(short nLayout)
{
    if (m_nKind != BAR_KIND_SUBCHART) return;
    int nIndex = -1;
    for (int i = 0; i < 5; ++i)
        if (kSubChartLayouts[i] == nLayout) nIndex = i;
    LightButton(nIndex);
}

std::vector<CString> CButtonBarBlock::Captions() const
{
    std::vector<CString> out;
    for (const CBarButtonItem* p : m_buttons) out.push_back(p->caption);
    return out;
}

// Paints the background and frame, then lays the cells out from left to right, each starting where
// the last one drawn ended, and finally paints the picture buttons over the result. It also
// updates the rectangles used for hits and the count used for scrolling.
void CButtonBarBlock::Draw(CDC* pDC, BOOL bErase)
{
    (void)bErase;
    if (m_bHide || !pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    const COLORREF crFrame = g_colorTable[kFrameColor];
    CRect rcFill(m_rect.left, m_rect.top - 1, m_rect.right - 1, m_rect.bottom - 1);
    if (m_nKind == BAR_KIND_INDICATOR) rcFill.bottom = m_rect.bottom + 1;
    pDC->FillSolidRect(&rcFill, g_colorTable[0]);
    CBrush frameBrush(crFrame);
    if (m_nKind == BAR_KIND_MARKET || m_nKind == BAR_KIND_USER_SECTOR) {
        CRect rc(m_rect.left - 1, m_rect.top, m_rect.right + 1, m_rect.bottom + 1);
        pDC->FrameRect(&rc, &frameBrush);
    } else if (m_nKind == BAR_KIND_INDICATOR) {
        CRect rc(m_rect.left - 1, m_rect.top, m_rect.right, m_rect.bottom + 1);
        pDC->FrameRect(&rc, &frameBrush);
    } else if (m_nKind == BAR_KIND_SUBCHART) {
        CRect rc(m_rect.left - 1, m_rect.top, m_rect.right, m_rect.bottom);
        pDC->FrameRect(&rc, &frameBrush);
    }
    // Takes 34 pixels off the left for the two arrows and 19 off the right for the add button,
    // then counts 55 to a button: a bar from 0 to 800 gives 747 / 55 = 13.
    if (m_nKind == BAR_KIND_INDICATOR) m_nVisible = (m_rect.right - 19 - (m_rect.left + 34)) / 55;
    // Set again below once a cell is drawn, so an indicator bar that draws no button shows no add
    // button and takes no click on it.
    if (m_nKind == BAR_KIND_INDICATOR) m_rcAdd.SetRectEmpty();

    CFont fontNormal, fontBold;
    // A negative height asks for the height of the characters themselves, a positive one, as in
    // the fonts below, for the cell with its leading. m_nFontHeight is 14 after the default
    // constructor and 12 otherwise.
    fontNormal.CreateFont(-m_nFontHeight, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 3, 2, 1, VARIABLE_PITCH, "宋体");
    fontBold.CreateFont(-m_nFontHeight, 0, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 3, 2, 1, VARIABLE_PITCH, "宋体");
    CFont font13, font13Bold, font14Bold;
    font13.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "宋体");
    font13Bold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "宋体");
    font14Bold.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "宋体");
    CFont* pMain = GetViewFont(VIEW_FONT_NAME);
    CPen pen(PS_SOLID, 1, crFrame);
    CPen penTop(PS_SOLID, 1, kCurrentFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // Remembered here because the loop selects several fonts, one of them just for measuring.
    CFont* pOldFont = pDC->GetCurrentFont();

    int nStart = m_rect.left;
    if (m_nKind == BAR_KIND_INDICATOR || m_nKind == BAR_KIND_MARKET) nStart += 32;
    // An indicator bar scrolls by starting at m_nFirst; the other kinds start at their first
    // button.
    const size_t nFrom = m_nKind == BAR_KIND_INDICATOR ? static_cast<size_t>(std::max(0, m_nFirst)) : 0;
    int nPrevRight = 0, nPrevWidth = 0;
    bool bFirst = true;
    for (size_t i = nFrom; i < m_buttons.size(); ++i) {
        CBarButtonItem* p = m_buttons[i];
        // The width of the last cell stands in for the next one. Once a button does not fit,
        // nPrevRight no longer moves, so those after it are passed over too. The first cell is
        // drawn whatever the width.
        if (!bFirst && nPrevRight + nPrevWidth > m_rect.right) continue;
        int nLeft = bFirst ? nStart : nPrevRight;
        if (bFirst && (m_nKind == BAR_KIND_INDICATOR || m_nKind == BAR_KIND_MARKET)) nLeft += 4;
        // Rectangle puts its right border at right - 1, so stepping back one pixel lets
        // neighbouring cells share a border line instead of showing a double one.
        if (!bFirst && m_nKind == BAR_KIND_USER_SECTOR) nLeft -= 1;
        CRect rc;
        CFont* pFont = nullptr;
        CFont* pFontCur = nullptr;
        switch (m_nKind) {
        case BAR_KIND_SUBCHART:
            rc.SetRect(nLeft, m_rect.top, nLeft + 85, m_rect.bottom - 1);
            pFont = &fontNormal, pFontCur = &fontBold;
            break;
        case BAR_KIND_USER_SECTOR:
            rc.SetRect(nLeft, m_rect.top, nLeft + 85, m_rect.bottom);
            pFont = &fontNormal, pFontCur = &fontBold;
            break;
        case BAR_KIND_SIDE_PANEL: {
            const double fWidth = m_rect.Width() / 5.0;
            int nRight = static_cast<int>(nLeft + fWidth);
            // Cutting each edge to whole pixels loses fractions, so the last cell is stretched to
            // the end. For a bar from 0 to 252 a fifth is 50.4: the edges fall at 50, 100, 150 and
            // 200, and as 250.4 is at least 246, the last one becomes 251.
            if (nLeft + fWidth >= m_rect.right - 6) nRight = m_rect.right - 1;
            rc.SetRect(nLeft, m_rect.top, nRight, m_rect.bottom - 2);
            pFont = pMain ? pMain : &fontNormal, pFontCur = &font14Bold;
            break;
        }
        case BAR_KIND_INDICATOR:
        case BAR_KIND_MARKET:
            rc.SetRect(nLeft, m_rect.top, nLeft + 59, m_rect.bottom);
            pFont = &font13, pFontCur = &font13Bold;
            break;
        case BAR_KIND_CHART_FUNC: {
            // The text must be measured with a font selected, and this is the one used for a
            // button that is not lit.
            pDC->SelectObject(pMain ? pMain : &fontNormal);
            const int nText = pDC->GetTextExtent(p->caption).cx;
            // A button whose caption plus 30 pixels would pass the limit is left out, and the next
            // one is tried at the same place, so a shorter caption may still fit. An empty
            // m_rcLimit means no limit.
            if (nLeft + nText + 30 > m_rcLimit.right && !m_rcLimit.IsRectEmpty()) continue;
            rc.SetRect(nLeft, m_rect.top - 1, nLeft + 86, m_rect.bottom - 1);
            pFont = pMain ? pMain : &fontNormal, pFontCur = &font14Bold;
            break;
        }
        // Kinds without a layout above, BAR_KIND_CHART_PERIOD among them, draw no cells, and their
        // items keep the rectangles they had.
        default:
            continue;
        }
        // True just while the caption of a lit button is being drawn; it is cleared after each
        // cell so that nothing drawn later sees it.
        m_bDrawCurrent = p->current;
        const COLORREF crFill = p->current ? kCurrentFill : g_colorTable[0];
        CBrush fill(crFill);
        CBrush* pOldBrush = pDC->SelectObject(&fill);
        pDC->SelectObject(&pen);
        pDC->Rectangle(&rc);
        // The brush lives for one pass of the loop and has to leave the DC before it is destroyed.
        pDC->SelectObject(pOldBrush);
        if (p->current && m_nKind == BAR_KIND_SIDE_PANEL) {
            // Paints over the top border in the fill colour, so the lit tab looks open at the top.
            // LineTo leaves out its end point, so the border pixels at both corners remain.
            pDC->SelectObject(&penTop);
            pDC->MoveTo(rc.left + 1, rc.top);
            pDC->LineTo(rc.right - 1, rc.top);
        }
        pDC->SelectObject(p->current ? pFontCur : pFont);
        pDC->SetTextColor(RGB(255, 255, 255));
        DrawBlockText(pDC, p->caption, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        m_bDrawCurrent = FALSE;
        // This is what the clicks and tips test, so it must be the cell as drawn.
        p->rect = rc;
        nPrevRight = rc.right;
        nPrevWidth = rc.Width();
        bFirst = false;
        // Set inside the loop, so the toggle appears only after at least one button has been
        // drawn.
        if (m_nKind == BAR_KIND_CHART_FUNC) m_rcToggle.SetRect(m_rect.right - 18, m_rect.bottom - 19, m_rect.right, m_rect.bottom);
        if (m_nKind == BAR_KIND_INDICATOR) {
            m_rcPrev.SetRect(m_rect.left + 2, m_rect.bottom - 19, m_rect.left + 17, m_rect.bottom);
            m_rcNext.SetRect(m_rect.left + 19, m_rect.bottom - 19, m_rect.left + 34, m_rect.bottom);
            m_rcAdd.SetRect(m_rect.right - 18, m_rect.bottom - 19, m_rect.right, m_rect.bottom);
        }
        if (m_nKind == BAR_KIND_MARKET) {
            m_rcPrev.SetRect(m_rect.left + 2, m_rect.bottom - 20, m_rect.left + 17, m_rect.bottom);
            m_rcNext.SetRect(m_rect.left + 19, m_rect.bottom - 20, m_rect.left + 34, m_rect.bottom);
        }
    }
    // The fonts and pens are locals, and GDI objects must not be selected in a DC when they are
    // deleted.
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
    DrawImageButtons(pDC);
}

// The arrows, the add button and the quote-information toggle: the held one
// pressed, the one under the pointer in its hover picture, the others normal.
void CButtonBarBlock::DrawImageButtons(CDC* pDC)
{
    m_btnPrev.SetImages(kPrevImages);
    m_btnNext.SetImages(kNextImages);
    m_btnAdd.SetImages(kAddImages);
    m_btnToggle.SetImages(m_bQuoteInfoHidden ? kShowInfoImages : kHideInfoImages);
    struct Button { int nId; const CRect* pRect; CImageButton* pButton; };
    const Button buttons[4] = {{BUTTON_PREV, &m_rcPrev, &m_btnPrev},
                               {BUTTON_NEXT, &m_rcNext, &m_btnNext},
                               {BUTTON_ADD, &m_rcAdd, &m_btnAdd},
                               {BUTTON_TOGGLE, &m_rcToggle, &m_btnToggle}};
    for (const Button& b : buttons) {
        const CRect& rc = *b.pRect;
        // An empty rectangle marks a picture button this bar does not show.
        if (rc.IsRectEmpty()) continue;
        // Cleared first because the mouse handlers call this without a full Draw, and the former
        // picture is still there.
        pDC->FillSolidRect(&rc, g_colorTable[0]);
        b.pButton->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        // Pressed wins over hover when the held button is also under the pointer.
        b.pButton->m_nState = b.nId == m_nPressed ? 1 : b.nId == m_nHover ? 3 : 0;
        b.pButton->Draw(pDC);
    }
}

// The kind is tested as well as the rectangle, so a bar answers for its own picture buttons alone.
// It returns -1 when none is hit.
int CButtonBarBlock::ImageButtonAt(CPoint pt) const
{
    if (m_nKind == BAR_KIND_CHART_FUNC && m_rcToggle.PtInRect(pt)) return BUTTON_TOGGLE;
    if (m_nKind == BAR_KIND_INDICATOR || m_nKind == BAR_KIND_MARKET) {
        if (m_rcPrev.PtInRect(pt)) return BUTTON_PREV;
        if (m_rcNext.PtInRect(pt)) return BUTTON_NEXT;
    }
    if (m_nKind == BAR_KIND_INDICATOR && m_rcAdd.PtInRect(pt)) return BUTTON_ADD;
    return -1;
}

void CButtonBarBlock::Redraw()
{
    CBlockDC dc;
    if (!dc) return;
    dc.Get()->SetBkMode(TRANSPARENT);
    Draw(dc, TRUE);
}

void CButtonBarBlock::MouseMove(CPoint pt)
{
    // The market bar's arrows scroll nothing and do not light up.
    const int nHover = m_nKind == BAR_KIND_MARKET ? -1 : ImageButtonAt(pt);
    // Repaints when the hovered button changes, not on each move, and then the pictures alone.
    if (nHover == m_nHover) return;
    m_nHover = nHover;
    CBlockDC dc;
    if (dc) DrawImageButtons(dc);
}

void CButtonBarBlock::LButtonDown(CPoint pt)
{
    m_nPressed = ImageButtonAt(pt);
    // The add button shows no pressed picture; it acts on release, where LButtonUp tests its
    // rectangle itself.
    if (m_nPressed == BUTTON_ADD) m_nPressed = -1;
    if (m_nPressed < 0) return;
    CBlockDC dc;
    if (dc) DrawImageButtons(dc);
}

// Records the choice in the member for its kind and sends the action. The market, sector and
// indicator kinds run the caption as a key command, so changing a caption changes what the button
// does.
void CButtonBarBlock::Click(CBarButtonItem* p)
{
    CPageHost* pPages = GetPageHost();
    CBlockHost* pHost = GetBlockHost();
    const int i = p->index;
    switch (m_nKind) {
    case BAR_KIND_SUBCHART:
        m_nCurSubChart = i;
        if (pPages && i >= 0 && i < 5) pPages->PostFrameCommand(kSubChartCommands[i]);
        break;
    case BAR_KIND_SIDE_PANEL:
        m_nCurPanel = static_cast<short>(i);
        if (pPages) pPages->PostFrameMessage(WM_PAGE_SIDE_PANEL, static_cast<WPARAM>(i));
        break;
    case BAR_KIND_CHART_FUNC:
        m_nCurChartButton = static_cast<short>(i);
        if (pPages) pPages->PostFrameMessage(WM_PAGE_CHART_BUTTON, static_cast<WPARAM>(i));
        break;
    case BAR_KIND_CHART_PERIOD:
        // The offset of 10 keeps period buttons apart from the chart function buttons, which share
        // WM_PAGE_CHART_BUTTON and m_nCurChartButton: index 2 is sent as 12 here and as 2 there.
        m_nCurChartButton = static_cast<short>(i + 10);
        if (pPages)
            pPages->PostFrameMessage(m_bOnIndexPage ? WM_PAGE_INDEX_BUTTON : WM_PAGE_CHART_BUTTON,
                                     static_cast<WPARAM>(i + 10));
        break;
    case BAR_KIND_MARKET:
        m_nCurMarket = static_cast<short>(i);
        if (pHost) pHost->RunKeyCommand(p->caption);
        break;
    case BAR_KIND_USER_SECTOR:
        m_nCurSector = static_cast<short>(i);
        if (pHost) pHost->RunKeyCommand(p->caption);
        break;
    case BAR_KIND_INDICATOR:
        if (pHost) pHost->RunKeyCommand(p->caption);
        break;
    default:
        break;
    }
}

void CButtonBarBlock::LButtonUp(CPoint pt)
{
    // The picture released under the pointer shows its hover face again.
    m_nPressed = -1;
    m_nHover = ImageButtonAt(pt);
    // Hits are gathered first and run after the loop, so the lit flags are settled before a
    // command runs, and no command runs while m_buttons is being walked.
    std::vector<CBarButtonItem*> clicked;
    for (CBarButtonItem* p : m_buttons) {
        if (p->rect.PtInRect(pt)) {
            p->current = TRUE;
            clicked.push_back(p);
        } else if (p->index >= 0) {
            p->current = FALSE;
        }
    }
    for (CBarButtonItem* p : clicked) Click(p);
    if (m_nKind == BAR_KIND_INDICATOR) {
        if (m_rcAdd.PtInRect(pt)) {
            // The indicator catalogue: after "确定" the buttons are the ticked
            // indicators and the file holds them; cancelled, nothing is
            // written and the bar shows the file as it stands.
            CBlockHost* pHost = GetBlockHost();
            CSelectTargetDlg dlg(pHost ? pHost->GetViewWnd() : nullptr);
            dlg.DoModal();
            if (dlg.m_block.m_bTargetsChosen) SetIndicatorButtons(dlg.m_block.ChosenIndicators());
            else BuildIndicatorButtons();
        } else if (m_rcPrev.PtInRect(pt)) {
            m_nFirst = std::max(0, m_nFirst - 1);
        } else if (m_rcNext.PtInRect(pt)) {
            // Stops when the last button is in view: with 12 buttons and 8 visible, 3 may go to 4
            // but 4 stays. The cast to int matters, as an unsigned difference would wrap when
            // fewer buttons exist than fit.
            if (m_nFirst + 1 <= static_cast<int>(m_buttons.size()) - m_nVisible) ++m_nFirst;
        }
    }
    Redraw();
}

// Returns TRUE when there is a tip at the point and appends its text if pLines is given; with a
// null pLines it just answers whether there is one.
int CButtonBarBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    for (const CBarButtonItem* p : m_buttons) {
        if (!p->rect.PtInRect(pt)) continue;
        CString strTip;
        switch (m_nKind) {
        case BAR_KIND_SUBCHART:
        case BAR_KIND_CHART_FUNC: strTip = p->caption; break;
        case BAR_KIND_SIDE_PANEL:
            if (p->index >= 0 && p->index < 5 && kSidePanelTips[p->index]) strTip = kSidePanelTips[p->index];
            break;
        case BAR_KIND_INDICATOR: {
            // The index may be -1 for a name without a formula, and the list may have no entry
            // there; both leave the tip empty.
            const CIndicatorDef* pDef = p->index >= 0 ? GetDataTables().GetFormulas().GetAt(p->index) : nullptr;
            if (pDef) strTip = pDef->m_strDesc;
            break;
        }
        default: break;
        }
        // A button without a tip does not end the search, so the picture buttons below are still
        // tried.
        if (strTip.IsEmpty()) continue;
        if (pLines) pLines->push_back(strTip);
        return TRUE;
    }
    if (m_nKind == BAR_KIND_CHART_FUNC && m_rcToggle.PtInRect(pt)) {
        if (pLines) pLines->push_back(m_bQuoteInfoHidden ? "显示行情信息" : "隐藏行情信息");
        return TRUE;
    }
    if (m_nKind == BAR_KIND_INDICATOR && m_rcAdd.PtInRect(pt)) {
        if (pLines) pLines->push_back("添加指标快捷按钮");
        return TRUE;
    }
    return FALSE;
}
