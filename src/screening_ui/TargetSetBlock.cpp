/*
 * Builds a catalogue of indicators under category titles, draws it with tick marks and works out
 * which names remain chosen. Init fills m_tagItems and m_chosenBefore; each layout pass then
 * stores rectangles in the items, and LButtonUp and GetTipLines test the mouse against them, so a
 * layout must come before a click or tip can hit. A click flips m_nChosen in the item and redraws.
 * ChosenIndicators merges those ticks with the earlier choice, and m_bTargetsChosen tells the
 * opener whether the popup was left by its OK button. The chosen names are not written to disk
 * here.
 */
#include "screening_ui/TargetSetBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/QuoteCell.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula/QuickButtonFile.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/Message.h"

namespace {

// Runs parallel to kMembers: index c is the same category in both, and its id is c + 1. Reordering
// one array without the other would put indicators under the wrong title.
const char* const kCategories[9] = {"量价类型", "反趋势类型", "能量类型", "趋势类型", "摆动类型",
                                    "压力支撑", "Tavrin特色", "成交量",   "DDE趋势"};
// The indicator names of each category, tested in category order.
const std::vector<const char*> kMembers[9] = {
    {"AD", "EMV", "MFI", "OBV", "WVAD"},
    // The Williams %R indicators by the names the formula list, the buttons
    // and the screenings give them (WR, not W&R).
    {"ADTM", "B3612", "BIAS", "DBCD", "KDJ", "LWR", "ROC", "RSI", "SLOWKD", "WR"},
    {"ARBR", "BRAR", "CR", "PSY", "VR"},
    {"ASI", "BBI", "DDI", "DMA", "DMI", "EMA", "MA", "MACD", "MTM", "SAR", "TRIX", "TWR", "VMACD"},
    {"ATR", "MI", "MICD", "RC", "RCCD", "SRDM", "SRMI"},
    {"BBIBOLL", "BOLL", "CCI", "CDP", "ENV", "MIKE"},
    {"DXHQ", "MMFY", "NDB", "SMX", "XDT"},
    {"VOL", "VROC", "VRSI", "VSTD"},
    {"DDX", "DDY", "DDI"},
};
const char* const kCategoryText = "介绍大概内容";
const COLORREF kSeparator = RGB(73, 73, 73);

enum : UINT { PNG_TICKED = 415, PNG_EMPTY = 416 };

}  // namespace

// The search stops at the first list holding the name, so a name gets one category. "MACD" is
// found at index 3 and returns 4.
int IndicatorCategory(const CString& strName)
{
    for (int c = 0; c < 9; ++c)
        for (const char* p : kMembers[c])
            if (strName == p) return c + 1;
    return 0;
}

std::vector<F9TagItem> BuildIndicatorCatalogue(const CFormulaList& formulas, const std::vector<CString>& chosen)
{
    std::vector<F9TagItem> items;
    // The titles are added first, with the ids that the indicators below refer to through
    // m_nParentId.
    for (int c = 0; c < 9; ++c) {
        F9TagItem t;
        t.m_strName = kCategories[c];
        t.m_strScript = kCategoryText;
        t.m_nId = c + 1;
        items.push_back(t);
    }
    for (int i = 0; i < formulas.GetCount(); ++i) {
        const CIndicatorDef* pDef = formulas.GetAt(i);
        if (!pDef) continue;
        const int nCategory = IndicatorCategory(pDef->m_strName);
        // An indicator outside the categories gets no entry, so the user can neither see nor
        // untick it; ChosenIndicators allows for that.
        if (nCategory == 0) continue;
        F9TagItem t;
        t.m_strName = pDef->m_strName;
        t.m_strScript = pDef->m_strDesc;
        t.m_nParentId = nCategory;
        t.m_nLevel = 1;
        items.push_back(t);
    }
    // Every entry with the name is ticked, even if the formula list holds it twice;
    // ChosenIndicators drops the repeat.
    for (const CString& name : chosen)
        for (F9TagItem& t : items)
            if (t.m_strName == name) t.m_nChosen = 1;
    return items;
}

CTargetSetBlock::CTargetSetBlock() = default;

CTargetSetBlock::~CTargetSetBlock()
{
    m_tagItems.clear();
}

void CTargetSetBlock::Init()
{
    // The slots 0, 1 and 2 follow the states that DrawButtons sets: normal, pressed and hover. The
    // close button has one picture for the last two.
    m_btnClose.SetImage(660, 0);
    m_btnClose.SetImage(661, 1);
    m_btnClose.SetImage(661, 2);
    m_btnOk.SetImage(665, 0);
    m_btnOk.SetImage(663, 1);
    m_btnOk.SetImage(664, 2);
    m_btnCancel.SetImage(668, 0);
    m_btnCancel.SetImage(666, 1);
    m_btnCancel.SetImage(667, 2);
    // The guard lets Init run again without creating a second font over the first.
    if (!m_font.GetSafeHandle()) m_font.CreateFont(14, 0, 0, 0, 900, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_imgTicked.LoadResource(PNG_TICKED);
    m_imgEmpty.LoadResource(PNG_EMPTY);
    m_nTitleHeight = 25;
    BuildCatalogue();
    CBlockBase::Init();
}

void CTargetSetBlock::BuildCatalogue()
{
    m_tagItems.clear();
    // The file's lines lose only a CR they end with, so the last name of a
    // file without a final line end still matches. Without the file (or
    // with fewer than two names) the bars show the defaults.
    std::string bytes;
    // Clearing first makes an unreadable file count as no names, so the size test below picks the
    // defaults rather than the names of an earlier build.
    m_chosenBefore.clear();
    if (ReadWholeFile(".\\Group\\DefaultZB.txt", bytes)) m_chosenBefore = SplitIndicatorLines(bytes);
    if (m_chosenBefore.size() < 2) m_chosenBefore = DefaultIndicatorButtons();
    // Held until the function returns, as the formula list is shared data. The file is read before
    // this, so the lock does not wait for the disk. The items take names and descriptions, not
    // pointers to the definitions.
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    m_tagItems = BuildIndicatorCatalogue(GetDataTables().GetFormulas(), m_chosenBefore);
}

std::vector<CString> CTargetSetBlock::ChosenIndicators() const
{
    std::vector<CString> names;
    // Drops empty and repeated names, so the second loop can offer every ticked entry without
    // testing which ones the first already added.
    auto add = [&names](const CString& strName) {
        if (!strName.IsEmpty() && std::find(names.begin(), names.end(), strName) == names.end())
            names.push_back(strName);
    };
    // With {MA, X, KDJ} chosen before, X not in the catalogue, MA now unticked and RSI newly
    // ticked, this loop gives {X, KDJ} and the next one appends RSI.
    for (const CString& strName : m_chosenBefore) {
        const auto it = std::find_if(m_tagItems.begin(), m_tagItems.end(), [&](const F9TagItem& t) {
            // The level test keeps a category title from being taken for an indicator of the same
            // name.
            return t.m_nLevel == 1 && t.m_strName == strName;
        });
        // What the user cannot see here, the user has not unticked.
        if (it == m_tagItems.end() || it->m_nChosen) add(strName);
    }
    for (const F9TagItem& t : m_tagItems)
        if (t.m_nLevel == 1 && t.m_nChosen) add(t.m_strName);
    return names;
}

void CTargetSetBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcClose.SetRect(right - 22, top + 2, right, top + 20);
    // Uses the width alone, so the buttons are centred for a left edge of 0, which is what the
    // dialog passes. At a width of 310, x0 is 55: OK spans 55 to 119 and Cancel 183 to 247.
    const int x0 = (right - left) / 2 - 100;
    m_rcOk.SetRect(x0, bottom - 34, x0 + 64, bottom - 10);
    m_rcCancel.SetRect(x0 + 128, bottom - 34, x0 + 192, bottom - 10);
    m_btnClose.SetRect(m_rcClose.left, m_rcClose.top, m_rcClose.right, m_rcClose.bottom);
    m_btnOk.SetRect(m_rcOk.left, m_rcOk.top, m_rcOk.right, m_rcOk.bottom);
    m_btnCancel.SetRect(m_rcCancel.left, m_rcCancel.top, m_rcCancel.right, m_rcCancel.bottom);
}

// The rectangles are computed whether or not there is a DC, so a null pDC still refreshes what
// clicks and tips are tested against.
void CTargetSetBlock::LayoutCatalogue(CDC* pDC)
{
    const CRect R = m_rect;
    if (pDC) {
        pDC->SetTextColor(RGB(192, 192, 192));
        pDC->FillSolidRect(CRect(R.left + 1, R.top + 25, R.right, R.bottom - 2), RGB(30, 30, 30));
    }
    int y = R.top + TAG_ROWS_TOP;
    for (F9TagItem& cat : m_tagItems) {
        if (cat.m_nLevel != 0) continue;
        const BOOL bDouble = IsDoubleTagRow(m_tagItems, cat);
        // Rows are stacked: a double row starting at 40 ends at 100, where the next begins, and
        // its icon spans 65 to 75.
        const int top = y, h = bDouble ? 60 : 30, bottom = y + h, middle = (top + bottom) / 2;
        y = bottom;
        cat.m_rcText.SetRect(R.left + 25, top, R.left + TAG_LEFT_COLUMN, bottom);
        cat.m_rcIcon.SetRect(R.left + 3, middle - 5, R.left + 25, middle + 5);
        if (pDC) {
            DrawBlockText(pDC, cat.m_strName, cat.m_rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            pDC->FillSolidRect(R.left + 1, bottom, R.Width() - 2, 1, kSeparator);
        }
        int j = 0;
        for (F9TagItem& t : m_tagItems) {
            if (t.m_nLevel != 1 || t.m_nParentId != cat.m_nId) continue;
            // j counts only this category's entries and starts at 1; it gives PlaceSubTag the
            // entry's place in the row. The tick mark is drawn 20 to the left of the x it returns.
            const int x = PlaceSubTag(t, R.left, top, h, bDouble, ++j);
            if (pDC) {
                DrawBlockText(pDC, t.m_strName, t.m_rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                (t.m_nChosen ? m_imgTicked : m_imgEmpty).Draw(pDC, x - 20, t.m_rcText.top + 10);
            }
        }
    }
}

void CTargetSetBlock::DrawPanel(CDC* pDC)
{
    const CRect R = m_rect;
    CFont* pOld = pDC->SelectObject(&m_font);
    pDC->FillSolidRect(&R, RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    const COLORREF white = RGB(255, 255, 255);
    pDC->FillSolidRect(R.left, R.top, R.Width(), 1, white);
    const CRect rcTitle(R.left, R.top + 1, R.right, R.top + 24);
    pDC->FillSolidRect(&rcTitle, RGB(122, 122, 122));
    DrawBlockText(pDC, "  我的指标定制[我的指标]", rcTitle, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    pDC->FillSolidRect(R.left, R.top + 24, R.Width(), 1, white);
    pDC->FillSolidRect(R.left, R.bottom - 1, R.Width(), 1, white);
    pDC->FillSolidRect(R.left, R.top, 1, R.Height(), white);
    pDC->FillSolidRect(R.right - 1, R.top, 1, R.Height(), white);
    // Fills the area from below the title down to bottom - 2, so the OK and Cancel buttons have to
    // be drawn after it.
    LayoutCatalogue(pDC);
    m_btnClose.DrawNormal(pDC);
    m_btnOk.DrawNormal(pDC);
    m_btnCancel.DrawNormal(pDC);
    // The DC belongs to the caller, so m_font must not stay selected in it.
    if (pOld) pDC->SelectObject(pOld);
}

void CTargetSetBlock::Draw(CDC* pDC, BOOL)
{
    // A hidden block returns before the layout, so its hit rectangles stay as they last were.
    if (!pDC || m_bHide) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawPanel(pMem); });
}

void CTargetSetBlock::Redraw()
{
    CDC* pDC = m_pHostWnd && m_pHostWnd->IsWindow() ? m_pHostWnd->GetDC() : nullptr;
    if (!pDC) {
        // Without a window there is nothing to paint, but the rectangles are still brought up to
        // date.
        LayoutCatalogue(nullptr);
        return;
    }
    Draw(pDC, TRUE);
    m_pHostWnd->ReleaseDC(pDC);
}

// Each button under the point in the given state (1 pressed, 2 hover), the
// others normal.
void CTargetSetBlock::DrawButtons(CDC* pDC, CPoint pt, int nState)
{
    // The states change even when there is no DC to draw into.
    for (CImageButton* b : {&m_btnClose, &m_btnOk, &m_btnCancel}) {
        const CRect rc(b->m_rect.left, b->m_rect.top, b->m_rect.right, b->m_rect.bottom);
        b->m_nState = rc.PtInRect(pt) ? nState : 0;
        if (pDC) b->Draw(pDC);
    }
}

void CTargetSetBlock::LButtonDown(CPoint pt)
{
    CBlockBase::LButtonDown(pt);
    CDC* pDC = m_pHostWnd && m_pHostWnd->IsWindow() ? m_pHostWnd->GetDC() : nullptr;
    DrawButtons(pDC, pt, 1);
    if (pDC) m_pHostWnd->ReleaseDC(pDC);
}

void CTargetSetBlock::MouseMove(CPoint pt)
{
    CBlockBase::MouseMove(pt);
    CDC* pDC = m_pHostWnd && m_pHostWnd->IsWindow() ? m_pHostWnd->GetDC() : nullptr;
    // A move with the mouse button held also turns a pressed button into a hovered one.
    DrawButtons(pDC, pt, 2);
    if (pDC) m_pHostWnd->ReleaseDC(pDC);
}

void CTargetSetBlock::LButtonUp(CPoint pt)
{
    const BOOL bHost = m_pHostWnd && m_pHostWnd->IsWindow();
    // Only the point of release counts, not where the press began. Close and Cancel leave
    // m_bTargetsChosen alone, which is how the opener tells them from OK.
    if (m_rcClose.PtInRect(pt) || m_rcCancel.PtInRect(pt)) {
        // Posted rather than sent, so the window closes only after this method has finished using
        // the block's members.
        if (bHost) m_pHostWnd->PostMessage(WM_CLOSE, 0, 0);
    } else if (m_rcOk.PtInRect(pt)) {
        m_bTargetsChosen = TRUE;
        if (bHost) m_pHostWnd->PostMessage(WM_CLOSE, 0, 0);
    }
    BOOL bFlipped = FALSE;
    // A category title can be flipped too, without effect on the result: ticks are drawn and
    // collected for level 1 only.
    for (F9TagItem& t : m_tagItems)
        if (t.m_rcText.PtInRect(pt) || t.m_rcIcon.PtInRect(pt)) {
            t.m_nChosen = !t.m_nChosen;
            bFlipped = TRUE;
        }
    if (bFlipped) Redraw();
    CBlockBase::LButtonUp(pt);
}

int CTargetSetBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    for (size_t i = 0; i < m_tagItems.size(); ++i) {
        if (!m_tagItems[i].m_rcText.PtInRect(pt)) continue;
        // Keeps the index of the entry last hit; a miss leaves it unchanged.
        m_nTipIndex = static_cast<int>(i);
        if (pLines) pLines->push_back(m_tagItems[i].m_strScript);
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------

CSelectTargetDlg::CSelectTargetDlg(CWnd* pParent) : CBlockPopupDlg(IDD, pParent) {}

CSelectTargetDlg::~CSelectTargetDlg() = default;

BOOL CSelectTargetDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP);
    SetDialogSize(310, 262);
    return TRUE;
}

BOOL CSelectTargetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before anything else touches the block, which gets its DC from this window and posts
    // WM_CLOSE to it.
    m_block.m_pHostWnd = this;
    m_pTip = std::make_unique<CLineTipWnd>();
    m_pTip->Create(this);
    // Must precede the measuring below, which reads the items that Init builds.
    m_block.Init();
    // Wide and tall enough for every entry of the catalogue, so each one
    // shows and takes its click.
    const CSize need = TagRowsExtent(m_block.m_tagItems);
    GrowPopupToHold(this, need.cx + TAG_RIGHT_ROOM, need.cy + TAG_BUTTON_ROOM);
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    return TRUE;
}

void CSelectTargetDlg::OnCancel()
{
    // The tip goes before the dialog does, and the reset pointer makes later mouse moves return
    // early.
    if (m_pTip) {
        if (m_pTip->IsWindow()) m_pTip->DestroyWindow();
        m_pTip.reset();
    }
    CDialog::OnCancel();
}

void CSelectTargetDlg::OnPaint(CDC* pDC)
{
    m_block.Draw(pDC, TRUE);
}

void CSelectTargetDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    m_block.SetRect(0, 0, cx, cy);
}

void CSelectTargetDlg::OnPopupMouseMove(CPoint point)
{
    if (!m_pTip) return;
    // GetTipLines appends, so the last entry's text has to go first. Its result is FALSE away from
    // every entry, and Show is passed that.
    m_pTip->m_lines.clear();
    m_pTip->Show(m_block.GetTipLines(point.x, point.y, &m_pTip->m_lines));
}
