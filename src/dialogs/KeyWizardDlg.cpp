/*
 * Turns typed letters and digits into a list of matches and keeps the chosen one in m_pSelEntry.
 * PreTranslateMessage takes the characters, AppendInputChar or the Backspace branch stores the new
 * text through SetTypedText, and BuildMatchList then rebuilds m_entries and the list box together.
 * Row n of the list box stands for m_entries[n], so the two must be filled in the same order. The
 * same path works with no window: the text then lives in m_strTyped and the first entry counts as
 * chosen.
 */
#include "dialogs/KeyWizardDlg.h"

#include <QWidget>

#include "data/StockGroup.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {
constexpr int kMaxTyped = 6;
}

CKeyWizardDlg::CKeyWizardDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Read once here; later rebuilds of the list use this copy of the names.
    ListGroups(GetUserGroupClass(), m_userGroupNames);
}

CKeyWizardDlg::~CKeyWizardDlg() = default;

BOOL CKeyWizardDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP | WS_BORDER);
    SetDialogSize(113, 151);
    if (!AddListBox(IDC_MATCH_LIST, 0, 15, 113, 118, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, &m_list))
        return FALSE;
    if (!AddEdit(IDC_TYPED, 0, 132, 113, 19, ES_AUTOHSCROLL, &m_edit)) return FALSE;
    return TRUE;
}

void CKeyWizardDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_MATCH_LIST, m_list);
    DDX_Control(pDX, IDC_TYPED, m_edit);
}

BOOL CKeyWizardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Right edge 5 pixels inside the parent's, bottom edge the gap + 5 above.
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) {
        CRect rcParent, rcSelf;
        m_pParentWnd->GetWindowRect(&rcParent);
        GetWindowRect(&rcSelf);
        // With the parent's right edge at 1000 and a width of 200, the left edge lands at 1000 - 5
        // - 200 = 795.
        SetWindowPos(nullptr, rcParent.right - 5 - rcSelf.Width(), rcParent.bottom - m_nBottomGap - 5 - rcSelf.Height(),
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_edit.m_hWnd) m_edit.m_hWnd->setStyleSheet(QStringLiteral("color: rgb(240,250,135); background: rgb(30,30,30);"));
    if (m_list.m_hWnd) m_list.m_hWnd->setStyleSheet(QStringLiteral("color: rgb(190,190,190); background: black;"));
    m_edit.SetFontFace("宋体", 12, TRUE);
    m_list.SetFontFace("宋体", 12, FALSE);
    // Has to wait until the controls exist, so that the character shows in the edit and its
    // matches fill the list. With m_nInitChar 0 it does nothing.
    AppendInputChar(m_nInitChar);
    m_closeImage.Load(PIC_CLOSE_BOX);
    CRect rc;
    GetClientRect(&rc);
    m_rcClose = CRect(rc.right - 21, rc.top + 1, rc.right, rc.top + 21);
    // The focus is placed by hand, and FALSE tells the dialog not to move it to another control.
    m_list.SetFocus();
    return FALSE;
}

CString CKeyWizardDlg::TypedText() const
{
    return m_edit.GetSafeHwnd() ? m_edit.GetWindowText() : m_strTyped;
}

void CKeyWizardDlg::SetTypedText(const CString& strText)
{
    m_strTyped = strText;
    if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(strText);
}

void CKeyWizardDlg::StartWithTypedKey(int nChar)
{
    // OnInitDialog types this key, so the call must come before the dialog opens.
    m_nInitChar = nChar;
    m_bTakeTypedKeys = TRUE;
}

void CKeyWizardDlg::AppendInputChar(int nChar)
{
    if (nChar == 0) return;
    const CString strTyped = TypedText();
    // A seventh character is dropped and the list stays as it is.
    if (strTyped.GetLength() >= kMaxTyped) return;
    // Matching compares bytes exactly and the letter codes are upper case: 'd' (100) becomes 'D'
    // (68).
    if (nChar >= 'a' && nChar <= 'z') nChar -= 'a' - 'A';
    SetTypedText(strTyped + CString(static_cast<char>(nChar)));
    BuildMatchList();
}

void CKeyWizardDlg::BuildMatchList()
{
    m_entries.clear();
    // The pointer looks into m_entries, so clearing them leaves it dangling unless it is reset; a
    // pointer kept from an earlier rebuild is dead too.
    m_pSelEntry = nullptr;
    const CString strTyped = TypedText();
    if (!strTyped.IsEmpty()) {
        KeyWizardSource source = MakeKeyWizardSource(m_bStockOnly != 0, m_bQuoteListShown != FALSE, m_userGroupNames);
        source.nTypeMask = m_nTypeMask;
        m_entries = BuildKeyWizardEntries(strTyped, source);
    }
    if (!m_list.GetSafeHwnd()) {
        if (!m_entries.empty()) m_pSelEntry = m_entries.front().get();
        return;
    }
    m_list.SetRedraw(FALSE);
    m_list.ResetContent();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_list.AddString(m_entries[i]->m_strText);
        if (i == 0) {
            m_list.SetCurSel(0);
            m_pSelEntry = m_entries.front().get();
        }
    }
    m_list.SetRedraw(TRUE);
}

BOOL CKeyWizardDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_CHAR) {
        const UINT nChar = static_cast<UINT>(pMsg->wParam);
        if (nChar == 27 || nChar == 13) return CDialog::PreTranslateMessage(pMsg);
        if (nChar < 0x80 && ((nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z') ||
                             (nChar >= 'a' && nChar <= 'z'))) {
            AppendInputChar(static_cast<int>(nChar));
            return TRUE;
        }
        if (nChar == 8) {
            const CString strTyped = TypedText();
            // From "60" Backspace leaves "6"; from "6" it closes the wizard, so the text is not
            // emptied this way.
            if (strTyped.GetLength() >= 2) {
                SetTypedText(strTyped.Left(strTyped.GetLength() - 1));
                BuildMatchList();
            } else {
                EndDialog(IDCANCEL);
            }
            return TRUE;
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CKeyWizardDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_TYPED && nCode == EN_SETFOCUS) {
        // The arrow and page keys belong to the list.
        m_list.SetFocus();
        return TRUE;
    }
    if (nID == IDC_MATCH_LIST && nCode == LBN_SELCHANGE) {
        const int n = m_list.GetCurSel();
        // With no row selected n is negative and the earlier choice stays.
        if (n >= 0 && n < static_cast<int>(m_entries.size())) m_pSelEntry = m_entries[static_cast<size_t>(n)].get();
        return TRUE;
    }
    if (nID == IDC_MATCH_LIST && nCode == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

void CKeyWizardDlg::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    const COLORREF white = RGB(255, 255, 255);
    pDC->FillSolidRect(&rc, RGB(18, 18, 18));
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, white);
    pDC->FillSolidRect(rc.left, rc.top + 1, rc.Width(), 24, RGB(122, 122, 122));
    pDC->FillSolidRect(rc.left, rc.top + 25, rc.Width(), 1, white);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, white);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), white);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), white);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(white);
    // Stops 21 pixels short of the right edge, where m_rcClose and its image begin.
    CRect rcText(rc.left + 5, rc.top + 1, rc.right - 21, rc.top + 25);
    pDC->DrawText(" 键盘精灵", &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    m_closeImage.Draw(pDC, m_rcClose.left, m_rcClose.top);
}

void CKeyWizardDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_rcClose.PtInRect(point)) {
        OnCancel();
        return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}
