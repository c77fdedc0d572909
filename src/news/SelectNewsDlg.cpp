/*
 * Lets the user tick news columns in a popup that one block draws and hit-tests. Init loads the
 * tag list and marks the tags already chosen, and drawing then gives each tag the rectangles that
 * Click tests later. A click toggles tags in the shared list and redraws the block, while
 * confirming sets the caller's flag and writes the choice to its file. The dialog around the block
 * handles sizing, dragging and the tip window, and turns the block's click results into its own
 * end codes.
 */
#include "news/SelectNewsDlg.h"

#include <string>

#include "blocks/LineTipWnd.h"
#include "dialogs/BlockPopupDlg.h"
#include "news/TagPopupParts.h"
#include "news/WebContent.h"
#include "platform/File.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF TAG_BLACK = RGB(0, 0, 0);
constexpr COLORREF TAG_WHITE = RGB(255, 255, 255);
constexpr COLORREF TAG_TITLE_GREY = RGB(122, 122, 122);
constexpr COLORREF TAG_COLUMN_FILL = RGB(30, 30, 30);
constexpr COLORREF TAG_TEXT = RGB(192, 192, 192);
constexpr COLORREF TAG_LINE = RGB(73, 73, 73);
constexpr COLORREF TAG_BAND = RGB(246, 147, 0);
constexpr int TAG_ROW_SINGLE = 30;
constexpr int TAG_ROW_DOUBLE = 60;
constexpr int TAG_BAND_HEIGHT = 25;

void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

}  // namespace

// The list is built on the first call and lives until the program ends. Every caller gets the same
// one, so ticks made in the dialog are there for the caller after it closes.
std::vector<F9TagItem>& GetF9Tags()
{
    static std::vector<F9TagItem> tags;
    return tags;
}

// ---------------------------------------------------------------------------
// The tag block

CF9TagBlock::CF9TagBlock() : m_strListPath(WEB_F9LIST_LOCAL), m_strChosenPath(F9_TAGS_FILE) {}

CF9TagBlock::~CF9TagBlock() = default;

void CF9TagBlock::Init()
{
    Buttons().SetImages();
    m_imgTicked.LoadResource(415);
    m_imgEmpty.LoadResource(416);
    // A second Init keeps the font it finds, as creating one over a live handle is not wanted.
    if (!m_font.GetSafeHandle()) m_font.CreateFont(14, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    m_nTitleHeight = 25;
    LoadTags();
    CBlockBase::Init();
}

void CF9TagBlock::LoadTags()
{
    std::string xml;
    std::vector<F9TagItem> tags;
    // A list that does not parse (also one half-written by the web-content
    // thread) keeps the tags held.
    if (ReadWholeFile(m_strListPath, xml) && ParseF9Tags(xml, tags)) GetF9Tags() = std::move(tags);
    // Tags fresh from the file do not yet carry the user's choice, so they are marked after each
    // load. m_pChosenColumns must therefore be set before Init.
    MarkChosenTags();
}

void CF9TagBlock::MarkChosenTags()
{
    // The leading :: picks the free function; without it the name would mean this method. With no
    // chosen columns set, the marks stay as they are.
    if (m_pChosenColumns) ::MarkChosenTags(GetF9Tags(), *m_pChosenColumns);
}

void CF9TagBlock::PropagateChoice(size_t nTag)
{
    ::PropagateChoice(GetF9Tags(), nTag);
}

void CF9TagBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rect.SetRect(left, top, right, bottom);
    Buttons().Place(left, top, right, bottom);
}

// Gathers pointers to this block's own buttons and rectangles. The bundle is made anew for each
// call, but placing, drawing and hovering all work on the same members, and Click tests the same
// rectangles.
TagPopupButtons CF9TagBlock::Buttons()
{
    return {&m_btnClose, &m_btnOK, &m_btnCancel, &m_rcClose, &m_rcOK, &m_rcCancel};
}

void CF9TagBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) { Paint(dc); });
}

// Paints from back to front: background, border, title strip, tags and then the buttons, which
// stay on top.
void CF9TagBlock::Paint(CDC* pDC)
{
    const CRect& r = m_rect;
    CFont* pOldFont = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&r, TAG_BLACK);
    CPen penWhite(PS_SOLID, 1, TAG_WHITE);
    CPen* pOldPen = pDC->SelectObject(&penWhite);
    Line(pDC, r.left, r.top, r.right - 1, r.top);
    Line(pDC, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    Line(pDC, r.left, r.top, r.left, r.bottom - 1);
    Line(pDC, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    CRect rcTitle(r.left + 1, r.top + 1, r.right - 1, r.top + m_nTitleHeight - 1);
    pDC->FillSolidRect(&rcTitle, TAG_TITLE_GREY);
    pDC->SetTextColor(TAG_WHITE);
    pDC->DrawText(F9_TAGS_TITLE, &rcTitle, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    Line(pDC, r.left, r.top + m_nTitleHeight - 1, r.right - 1, r.top + m_nTitleHeight - 1);
    // The old pen goes back before the local one is destroyed, since GDI does not delete a pen
    // that is still selected. DrawTags does the same with its own pen.
    pDC->SelectObject(pOldPen);
    DrawTags(pDC);
    Buttons().Draw(pDC);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Draws the rows and also lays them out: the rectangles set here are the ones Click tests, so a
// tag can be hit only where it was last drawn.
void CF9TagBlock::DrawTags(CDC* pDC)
{
    const int L = m_rect.left;
    const int T = m_rect.top;
    const int R = m_rect.right;
    pDC->FillSolidRect(CRect(L + 1, T + 25, L + TAG_LEFT_COLUMN, m_rect.bottom - 2), TAG_COLUMN_FILL);
    CPen pen(PS_SOLID, 1, TAG_LINE);
    CPen* pOldPen = pDC->SelectObject(&pen);
    auto band = [&](int yTop, const char* pszText) {
        CRect rc(L + 1, yTop, L + TAG_LEFT_COLUMN, yTop + TAG_BAND_HEIGHT);
        pDC->FillSolidRect(&rc, TAG_BAND);
        pDC->SetTextColor(TAG_WHITE);
        pDC->DrawText(pszText, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        Line(pDC, L + 1, rc.bottom, R - 1, rc.bottom);
    };
    band(T + 25, F9_FREE_BAND);

    std::vector<F9TagItem>& tags = GetF9Tags();
    // All rectangles are emptied first. A tag that gets no place below, such as a sub-tag whose
    // parent is not in the list, then has an empty rectangle that no point can hit.
    for (F9TagItem& tag : tags) {
        tag.m_rcText.SetRectEmpty();
        tag.m_rcIcon.SetRectEmpty();
    }
    int y = T + TAG_ROWS_TOP;
    int nLastBottom = 0;
    pDC->SetTextColor(TAG_TEXT);
    for (F9TagItem& top : tags) {
        if (top.m_nLevel != 0) continue;
        // A double row is 60 pixels high and a single one 30. For a double row at y = 100 the
        // middle is 130, the check box spans 125 to 135 and the next row starts at 160.
        const BOOL bDouble = IsDoubleTagRow(tags, top);
        const int h = bDouble ? TAG_ROW_DOUBLE : TAG_ROW_SINGLE;
        const int mid = y + h / 2;
        (top.m_nChosen ? m_imgTicked : m_imgEmpty).Draw(pDC, L + 10, mid - 5);
        top.m_rcIcon.SetRect(L + 10, mid - 5, L + 25, mid + 5);
        top.m_rcText.SetRect(L + 25, y, L + TAG_LEFT_COLUMN, y + h);
        pDC->DrawText(top.m_strName, &top.m_rcText, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        Line(pDC, L + 1, y + h, R - 1, y + h);
        int j = 0;
        for (F9TagItem& sub : tags) {
            // Sub-tags are found by their parent id, wherever they stand in the list. The address
            // test keeps a tag that names itself as parent from being drawn as its own child.
            if (sub.m_nParentId != top.m_nId || &sub == &top) continue;
            // The position j counts from 1 within the row. The sub-tag's text rectangle has to be
            // placed before its name is drawn, and the check box goes 20 pixels left of the
            // returned edge.
            const int left = PlaceSubTag(sub, L, y, h, bDouble, ++j);
            pDC->DrawText(sub.m_strName, &sub.m_rcText, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            (sub.m_nChosen ? m_imgTicked : m_imgEmpty).Draw(pDC, left - 20, sub.m_rcText.top + 10);
            nLastBottom = sub.m_rcText.bottom;
        }
        y += h;
    }
    band(nLastBottom ? nLastBottom : T, F9_PAID_BAND);
    pDC->SelectObject(pOldPen);
}

void CF9TagBlock::HoverButtons(CPoint pt)
{
    Buttons().Hover(m_pOwnerWnd, pt);
}

void CF9TagBlock::LButtonDown(CPoint pt)
{
    HoverButtons(pt);
}

void CF9TagBlock::MouseMove(CPoint pt)
{
    HoverButtons(pt);
}

int CF9TagBlock::MouseWheel(UINT, short, CPoint)
{
    return TRUE;
}

// Adds no line, so the dialog's mouse move keeps the tip hidden although the result is TRUE.
int CF9TagBlock::GetTipLines(int, int, std::vector<CString>*)
{
    return TRUE;
}

void CF9TagBlock::OnTimer() {}

// Draws at once through the owner's device context instead of waiting for a paint message. Without
// an owner window nothing is drawn.
void CF9TagBlock::Redraw()
{
    CDC* pDC = m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd() ? m_pOwnerWnd->GetDC() : nullptr;
    if (!pDC) return;
    Draw(pDC, FALSE);
    m_pOwnerWnd->ReleaseDC(pDC);
}

void CF9TagBlock::Confirm()
{
    // The flag is set before the saving and whatever its outcome, so the caller learns of the
    // choice even when the file could not be written.
    if (m_pColumnsChanged) *m_pColumnsChanged = 1;
    // The caller still takes the choice from the tags for this run.
    if (!SaveChosenTags(GetF9Tags(), m_strChosenPath)) ReportSaveFailure("设置");
}

int CF9TagBlock::Click(int x, int y)
{
    const CPoint pt(x, y);
    int nResult = F9_CLICK_NONE;
    if (m_rcClose.PtInRect(pt)) {
        nResult = F9_CLICK_CLOSE;
    } else if (m_rcCancel.PtInRect(pt)) {
        nResult = F9_CLICK_CANCEL;
    } else if (m_rcOK.PtInRect(pt)) {
        nResult = F9_CLICK_OK;
        Confirm();
    }
    std::vector<F9TagItem>& tags = GetF9Tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!tags[i].m_rcText.PtInRect(pt) && !tags[i].m_rcIcon.PtInRect(pt)) continue;
        // The tick changes first, because PropagateChoice gets only the index and works from the
        // state the tag now has.
        tags[i].m_nChosen = !tags[i].m_nChosen;
        PropagateChoice(i);
        Redraw();
    }
    return nResult;
}

// ---------------------------------------------------------------------------
// The dialog

CSelectNewsDlg::CSelectNewsDlg(CWnd* pParent) : CDialog(IDD_SELECT_NEWS, pParent) {}

// The dialog owns the tip window. Deleting a null pointer does nothing, so a dialog that was never
// shown ends the same way.
CSelectNewsDlg::~CSelectNewsDlg()
{
    delete m_pTip;
    m_pTip = nullptr;
}

BOOL CSelectNewsDlg::CreateControls()
{
    // This is the starting size; OnInitDialog enlarges it when the tags need more room.
    SetDialogSize(322, 230);
    SetDialogStyle(WS_POPUP | WS_BORDER);
    return TRUE;
}

BOOL CSelectNewsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_block.m_pOwnerWnd = this;
    // Drops the tip of an earlier run, so that showing the same dialog object again does not leak
    // it.
    delete m_pTip;
    m_pTip = new CLineTipWnd;
    m_pTip->Create(this);
    // Init loads the tags, so it has to come before their extent is measured. The block gets its
    // rectangle last, from the client area as it is after the growing.
    m_block.Init();
    // Room for every column the list holds and the band under them, so
    // each one shows and takes its click.
    const CSize need = TagRowsExtent(GetF9Tags());
    GrowPopupToHold(this, need.cx + TAG_RIGHT_ROOM, need.cy + TAG_BAND_HEIGHT + TAG_BUTTON_ROOM);
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    return TRUE;
}

void CSelectNewsDlg::OnOK()
{
    // Enter ends the dialog as 确定 does: what it ends with is saved.
    m_block.Confirm();
    EndDialog(IDOK);
}

void CSelectNewsDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    m_block.SetRect(0, 0, cx, cy);
}

void CSelectNewsDlg::OnPaint(CDC* pDC)
{
    m_block.Draw(pDC, TRUE);
}

void CSelectNewsDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The top strip moves the caption-less dialog.
    if (point.y < 35 && !m_block.m_rcClose.PtInRect(point)) {
        m_bDragging = TRUE;
        // The drag is measured in screen coordinates, because client coordinates shift with the
        // window as it moves.
        GetCursorPos(&m_ptDrag);
        SetCapture();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

// Buttons and tags act on the release, not on the press. A running drag is ended and the capture
// given up before the click is handled.
void CSelectNewsDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
    }
    const int nResult = m_block.Click(point.x, point.y);
    if (nResult == F9_CLICK_OK) EndDialog(IDOK);
    else if (nResult == F9_CLICK_CANCEL || nResult == F9_CLICK_CLOSE) EndDialog(IDCANCEL);
    CDialog::OnLButtonUp(nFlags, point);
}

void CSelectNewsDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        CPoint pt;
        GetCursorPos(&pt);
        CRect rc;
        GetWindowRect(&rc);
        // The window moves by the cursor's step since the last message: from (500, 300) to (510,
        // 295) it goes 10 right and 5 up, at the same size.
        MoveWindow(rc.left + pt.x - m_ptDrag.x, rc.top + pt.y - m_ptDrag.y, rc.Width(), rc.Height());
        // The new point becomes the base of the next step; otherwise each message would add the
        // whole distance again.
        m_ptDrag = pt;
    }
    if (m_pTip) {
        // The lines of the last position are cleared first, so the tip shows only what belongs to
        // the point under the mouse.
        m_pTip->m_lines.clear();
        if (m_block.GetTipLines(point.x, point.y, &m_pTip->m_lines) && !m_pTip->m_lines.empty()) m_pTip->Show(TRUE);
        else m_pTip->Show(FALSE);
    }
    m_block.MouseMove(point);
    CDialog::OnMouseMove(nFlags, point);
}
