/*
 * Edits a colour scheme in a working copy: m_table holds the colours and m_strScheme the name they
 * are saved under. Choosing another scheme saves the one being left, loads the new one and
 * highlights the button whose colour the selected slot has. The colour buttons and the system
 * dialog write into the table and set m_bChanged, which SaveScheme checks. A typed name is taken
 * when the combo box loses the focus or on OK, and OK closes the dialog only after SaveScheme
 * succeeds.
 */
#include "dialogs/AppearanceDlg.h"

#include <QColorDialog>

#include "platform/ControlsBasic.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"

namespace {

const char* const kSlotNames[24] = {
    "背景",     "高亮度背景", "系统提示",   "系统文字",   "画面外框",   "小边框",    "股票名称",   "股票代码",
    "数值说明", "日期时间",   "报价-标题",  "报价-上涨",  "报价-平盘",  "报价-下跌", "报价-总手",  "报价-现手",
    "报价-金额", "图形-文字", "图形-坐标",  "图形-阳线",  "图形-阴线",  "图形-美国线", "图形-临界线", "图形-画线",
};

}  // namespace

CAppearanceDlg::CAppearanceDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CString CAppearanceDlg::SlotName(int nSlot)
{
    if (nSlot >= 0 && nSlot < 24) return kSlotNames[nSlot];
    CString s;
    // Slots 24 to 38 are numbered from 1, so slot 24 is "指标线1" and slot 38 "指标线15". An index
    // outside 0 to 38 gives an empty string.
    if (nSlot >= 24 && nSlot < NAMED_SLOTS) s.Format("指标线%d", nSlot - 23);
    return s;
}

BOOL CAppearanceDlg::CreateControls()
{
    SetCaption("外观设置");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(230, 190);
    AddStatic(static_cast<UINT>(-1), "系统配色方案", 5, 5, 60, 10);
    AddComboBox(IDC_SCHEMES, 5, 16, 100, 120, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, &m_schemes);
    AddListBox(IDC_SLOTS, 5, 35, 100, 145, LBS_NOTIFY | WS_VSCROLL, &m_slots);
    AddGroupBox(static_cast<UINT>(-1), "颜色", 115, 5, 110, 110);
    // A grid of four by four in dialog units: button 5 is in column 1 and row 1, at x = 122 + 25 =
    // 147 and y = 17 + 23 = 40. The ids run from IDC_COLOR_FIRST to IDC_COLOR_LAST, which
    // OnCommand maps back to the index.
    for (int i = 0; i < 16; ++i) {
        const int x = 122 + (i % 4) * 25, y = 17 + (i / 4) * 23;
        const CRect rc(DluToPixelX(x), DluToPixelY(y), DluToPixelX(x + 20), DluToPixelY(y + 18));
        m_buttons[i].m_color = GetPaletteColor(i);
        if (m_buttons[i].Create(nullptr, WS_CHILD | WS_VISIBLE, rc, this, static_cast<UINT>(IDC_COLOR_FIRST + i)))
            AddWindow(&m_buttons[i], FALSE);
    }
    AddButton(IDC_OTHER_COLOR, "其它颜色", 140, 120, 60, 14);
    AddButton(IDOK, "确认", 120, 165, 45, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 175, 165, 45, 14);
    return TRUE;
}

BOOL CAppearanceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list has no LBS_SORT style, so entry i is slot i. The handlers use its selection
    // directly as an index into m_table.
    for (int i = 0; i < NAMED_SLOTS; ++i) m_slots.AddString(SlotName(i));
    m_slots.SetCurSel(0);
    m_schemes.AddString(DEFAULT_COLOR_SCHEME);
    for (const CString& strFile : ListFolder(GetAppFolder() + "user", "*.clr", LIST_FILES)) {
        // Drops the four characters of ".clr".
        const CString strTitle = strFile.Left(strFile.GetLength() - 4);
        if (strTitle != DEFAULT_COLOR_SCHEME) m_schemes.AddString(strTitle);
    }
    const int n = FindScheme(m_strScheme);
    if (n >= 0) {
        m_schemes.SetCurSel(n);
        OnSchemeChange();
    }
    return TRUE;
}

int CAppearanceDlg::FindScheme(const CString& strText) const
{
    return m_schemes.FindString(-1, strText);
}

BOOL CAppearanceDlg::SaveScheme()
{
    // The flag stays: every later change of scheme rewrites the file left.
    if (!m_bChanged || SaveColorScheme(m_strScheme, m_table)) return TRUE;
    ReportSaveFailure("配色方案");
    return FALSE;
}

void CAppearanceDlg::OnSchemeChange()
{
    // Has to come before m_strScheme is overwritten, because the table in memory still belongs to
    // the old name.
    SaveScheme();
    const int n = m_schemes.GetCurSel();
    if (n < 0) return;
    m_schemes.GetLBText(n, m_strScheme);
    LoadColorScheme(m_strScheme, m_table);
    OnSlotChange();
}

void CAppearanceDlg::TakeTypedName()
{
    CString strText = m_schemes.GetWindowText();
    if (strText.IsEmpty()) return;
    const int n = FindScheme(strText);
    if (n >= 0) {
        // FindScheme accepts the start of a name, so typing "ab" selects an existing "abc" instead
        // of creating a scheme.
        m_schemes.SetCurSel(n);
        OnSchemeChange();
        return;
    }
    // A name that would leave the scheme folder is no scheme.
    if (!IsColorSchemeName(strText)) {
        MessageBox("方案名称不能包含\\ / : 或为..", "外观设置", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int nNew = m_schemes.AddString(strText);
    m_schemes.SetCurSel(nNew);
    OnSchemeChange();
    // Set only after OnSchemeChange, which would otherwise write the scheme being left as changed.
    // With the flag set, the new scheme gets its file even if no colour is touched.
    m_bChanged = TRUE;
}

void CAppearanceDlg::OnSchemeEditLeft()
{
    TakeTypedName();
}

void CAppearanceDlg::Highlight(int nButton)
{
    // An index of -1 stands for no highlighted button, both for the old one and for the new one.
    if (m_nHighlight >= 0) {
        m_buttons[m_nHighlight].m_bSelected = 0;
        m_buttons[m_nHighlight].Invalidate();
    }
    m_nHighlight = nButton;
    if (nButton >= 0) {
        m_buttons[nButton].m_bSelected = 1;
        m_buttons[nButton].Invalidate();
    }
}

void CAppearanceDlg::OnSlotChange()
{
    const int nSlot = m_slots.GetCurSel();
    int nFound = -1;
    // The first of several equal buttons wins. A colour that is on no button leaves none
    // highlighted.
    if (nSlot >= 0)
        for (int i = 0; i < 16 && nFound < 0; ++i)
            if (m_buttons[i].m_color == m_table[nSlot]) nFound = i;
    Highlight(nFound);
}

void CAppearanceDlg::OnColorButton(int nButton)
{
    // A click on the highlighted button changes nothing, so it does not mark the scheme as
    // changed.
    if (nButton < 0 || nButton >= 16 || nButton == m_nHighlight) return;
    const int nSlot = m_slots.GetCurSel();
    if (nSlot < 0) return;
    m_bChanged = TRUE;
    m_table[nSlot] = m_buttons[nButton].m_color;
    Highlight(nButton);
}

BOOL CAppearanceDlg::ChooseColor(COLORREF& cr)
{
    const QColor initial(static_cast<int>(GetRValue(cr)), static_cast<int>(GetGValue(cr)),
                         static_cast<int>(GetBValue(cr)));
    const QColor chosen = QColorDialog::getColor(initial, m_hWnd);
    // An invalid colour means the dialog was cancelled, and cr keeps its old value.
    if (!chosen.isValid()) return FALSE;
    cr = RGB(chosen.red(), chosen.green(), chosen.blue());
    return TRUE;
}

void CAppearanceDlg::OnOtherColor()
{
    const int nSlot = m_slots.GetCurSel();
    if (nSlot < 0) return;
    COLORREF cr = m_table[nSlot];
    if (!ChooseColor(cr)) return;
    m_table[nSlot] = cr;
    m_bChanged = TRUE;
    // The chosen colour may equal one of the sixteen buttons, so the highlight is looked up again.
    OnSlotChange();
}

void CAppearanceDlg::OnOK()
{
    const CString strText = m_schemes.GetWindowText();
    // A text that matches an entry is not taken here. A new name must be, before SaveScheme, so
    // that the save goes to that name.
    if (!strText.IsEmpty() && FindScheme(strText) < 0) TakeTypedName();
    // Colours that were not kept are not taken: the dialog stays for another
    // try or 取消.
    if (!SaveScheme()) return;
    EndDialog(IDOK);
}

BOOL CAppearanceDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_SCHEMES && nCode == CBN_SELCHANGE) {
        OnSchemeChange();
        return TRUE;
    }
    if (nID == IDC_SCHEMES && nCode == CBN_KILLFOCUS) {
        // The box also loses the keyboard as Esc or the close box closes the
        // dialog: that stores no colours and makes no scheme.
        if (GetResult() == 0) OnSchemeEditLeft();
        return TRUE;
    }
    if (nID == IDC_SLOTS && nCode == LBN_SELCHANGE) {
        OnSlotChange();
        return TRUE;
    }
    if (nID >= IDC_COLOR_FIRST && nID <= IDC_COLOR_LAST && nCode == BN_CLICKED) {
        OnColorButton(static_cast<int>(nID) - IDC_COLOR_FIRST);
        return TRUE;
    }
    if (nID == IDC_OTHER_COLOR && nCode == BN_CLICKED) {
        OnOtherColor();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
