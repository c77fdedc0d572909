/*
 * Builds and runs the indicator formula editor with its two child dialogs, one for a variable and
 * one for an expression line. The add, edit and delete handlers change m_def directly and then
 * refill the matching list from it, so a list row is also the index into the matching vector. The
 * name, description and check boxes reach the members separately, when OnOK calls UpdateData. Each
 * OnOK checks the input step by step and returns without EndDialog as soon as a check has told the
 * user something, which keeps the dialog open.
 */
#include "formula_ui/FormulaEditDlg.h"

#include <algorithm>

#include "dialogs/SmallDlgs.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaList.h"
#include "platform/Controls.h"

namespace {

// The first selected row of a list, -1 for none.
int FirstSelected(const CListCtrl& list)
{
    // Starting at -1 includes row 0 in the search. The lists are created with LVS_SINGLESEL, so
    // the first selected row is the only one.
    return list.GetNextItem(-1, LVNI_SELECTED);
}

CString FormatShort(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// A text longer than its field in the formula file would be cut there
// without a word: it is cut in its box instead, the user is told, and the
// dialog stays open for the text to be confirmed or changed. TRUE when cut.
BOOL TellTextCut(CDialog& dlg, UINT nID, CString& strText, int nMaxBytes, const char* pszWhat)
{
    const CString strCut = CutToBytes(strText, nMaxBytes);
    if (strCut == strText) return FALSE;
    // Both the caller's string and the box take the cut text, so they agree. TRUE still stops this
    // OK; the next one finds a text that fits and goes on.
    strText = strCut;
    CWnd* pBox = dlg.GetDlgItem(nID);
    pBox->SetWindowText(strCut);
    CString text;
    text.Format("%s最多%d个字符(一个汉字占两个),已截为“%s”,请确认。", pszWhat, nMaxBytes, strCut.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dlg.GotoDlgCtrl(pBox);
    return TRUE;
}

// A name is held to the rule the formula file's reader keeps
// (CheckDefinitionName), so what is kept reads back at the next start. Blanks
// at either end are no part of a name ("MACD " is MACD) and go; any other
// fault is told with the dialog open, the box focused and the character at
// fault selected, nothing typed lost. TRUE when told.
BOOL TellNameFault(CDialog& dlg, UINT nID, CString& strName, BOOL bIndicator, const char* pszWhat)
{
    // The cast relies on nID being an edit box, as it is for every caller here.
    auto* pBox = static_cast<CEdit*>(dlg.GetDlgItem(nID));
    CString strTrimmed = strName;
    strTrimmed.Trim(' ');
    // The box is rewritten along with strName. The selection offsets further down are counted in
    // strName and would be shifted if the box still held leading blanks.
    if (strTrimmed != strName) {
        strName = strTrimmed;
        pBox->SetWindowText(strName);
    }
    const int nFault = CheckDefinitionName(strName, bIndicator);
    if (nFault == NAME_OK) return FALSE;
    CString text;
    if (nFault == NAME_EMPTY)
        text.Format("请输入%s!", pszWhat);
    else
        text.Format("%s中有制表符等不能用在名称里的字符,请改正!", pszWhat);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dlg.GotoDlgCtrl(pBox);
    // An empty name has nothing to select, so the focus alone is enough for it.
    if (nFault == NAME_NOT_TYPEABLE) {
        // The first control character, else (half a character) the whole name.
        const std::string& s = strName.str();
        const auto it = std::find_if(s.begin(), s.end(), [](char ch) {
            // Where char is signed, the bytes of a Chinese character are negative and would pass
            // for control characters without this cast.
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F;
        });
        // For "MA", a tab and "X" the tab is at offset 2, so the selection runs from 2 to 3.
        const int nAt = it == s.end() ? 0 : static_cast<int>(it - s.begin());
        pBox->SetSel(nAt, it == s.end() ? static_cast<int>(s.size()) : nAt + 1);
    }
    return TRUE;
}

// A fault of an expression's text is shown selected in its box for mending.
void SelectInExpression(CDialog& dlg, int nOffset, int nLength)
{
    auto* pBox = static_cast<CEdit*>(dlg.GetDlgItem(CExpressionDlg::IDC_EXPR));
    // The focus moves first, because entering an edit box through dialog navigation can select its
    // whole text and so replace a selection made earlier.
    dlg.GotoDlgCtrl(pBox);
    pBox->SetSel(nOffset, nOffset + nLength);
}

}  // namespace

// -- CExpressionDlg

BOOL CExpressionDlg::CreateControls()
{
    SetCaption(m_strCaption);
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(236, 115);
    AddStatic(static_cast<UINT>(-1), "表达式名称", 5, 7, 45, 10);
    AddEdit(IDC_NAME, 52, 5, 80, 13, WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL);
    static const char* const kStyles[] = {"中间变量", "折线", "成交量柱线", "涨跌柱线", "柱线", "宝塔线", "O图"};
    // Four buttons to a row: k = 5 lands in column 1 of row 1, at x = 62 and y = 34. The IDs must
    // stay consecutive and only the first button opens a group, because DDX_Radio turns the
    // position in the group into m_nStyle. The order of kStyles is thus the meaning of the stored
    // style numbers.
    for (int k = 0; k < 7; ++k)
        AddRadio(IDC_STYLE_FIRST + k, kStyles[k], 5 + (k % 4) * 57, 22 + (k / 4) * 12, 57, 10, k == 0 ? WS_GROUP : 0);
    AddStatic(static_cast<UINT>(-1), "表达式", 5, 48, 40, 10);
    AddEdit(IDC_EXPR, 5, 58, 226, 36, WS_BORDER | ES_MULTILINE | ES_UPPERCASE | ES_WANTRETURN | WS_VSCROLL);
    AddButton(IDOK, "&K确认", 130, 97, 48, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C取消", 183, 97, 48, 14);
    return TRUE;
}

BOOL CExpressionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    return TRUE;
}

void CExpressionDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Radio(pDX, IDC_STYLE_FIRST, m_nStyle);
    DDX_Text(pDX, IDC_EXPR, m_strExpr);
}

void CExpressionDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // The name is trimmed before its length is measured, so blanks at the ends do not count
    // towards the limit. The || stops at the first fault, which keeps it to one message per OK.
    if (TellNameFault(*this, IDC_NAME, m_strName, FALSE, "表达式名称") ||
        TellTextCut(*this, IDC_NAME, m_strName, kIndicatorNameBytes, "表达式名称"))
        return;
    FormulaTextFault fault;
    // A nonzero result means a fault was found. Without m_pDef there is no definition to check
    // against, and both expression checks are skipped.
    if (m_pDef && CheckIndicatorLine(*m_pDef, m_strIndicator, m_strName, m_strExpr, fault)) {
        // Named with its place.
        AfxMessageBox(DescribeFormulaFault(m_strExpr, fault), MB_OK | MB_ICONEXCLAMATION);
        // The offsets fit the box because m_strExpr was read from it at the start of this OK.
        SelectInExpression(*this, fault.nOffset, fault.nLength);
        return;
    }
    // A text that reads but fails whatever the bars would be kept as a line
    // that is never drawn; its place is not known, so all of it is selected.
    const int nNever = m_pDef ? CheckLineDraws(*m_pDef, m_strIndicator, m_nRow, m_strName, m_strExpr) : 0;
    if (nNever) {
        AfxMessageBox(DescribeNeverDrawn(nNever), MB_OK | MB_ICONEXCLAMATION);
        SelectInExpression(*this, 0, m_strExpr.GetLength());
        return;
    }
    EndDialog(IDOK);
}

// -- CFormulaVariableDlg

BOOL CFormulaVariableDlg::CreateControls()
{
    SetCaption(m_strCaption);
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(154, 69);
    AddStatic(static_cast<UINT>(-1), "变量名称", 5, 7, 40, 10);
    AddEdit(IDC_NAME, 50, 5, 50, 13, WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "缺省值", 5, 25, 40, 10);
    AddEdit(IDC_DEFAULT, 50, 23, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "数值", 5, 43, 40, 10);
    AddEdit(IDC_VALUE, 50, 41, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddButton(IDOK, "&K确认", 105, 5, 44, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C取消", 105, 23, 44, 14);
    return TRUE;
}

BOOL CFormulaVariableDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    // Mode 0 defines a variable, so its name and default are open and the value is locked. Any
    // other mode locks those two and leaves only the value to change.
    if (m_nMode == 0) {
        GetDlgItem(IDC_VALUE)->EnableWindow(FALSE);
    } else {
        GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
        GetDlgItem(IDC_DEFAULT)->EnableWindow(FALSE);
    }
    return TRUE;
}

void CFormulaVariableDlg::DoDataExchange(CDataExchange* pDX)
{
    // The boxes are read into ints so that the range check sees the number as typed. Read straight
    // into a short, 40000 would wrap to -25536 and pass.
    int nDefault = m_nDefault, nValue = m_nValue;
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_DEFAULT, nDefault);
    DDV_MinMaxInt(pDX, nDefault, -32768, 32767);
    DDX_Text(pDX, IDC_VALUE, nValue);
    DDV_MinMaxInt(pDX, nValue, -32768, 32767);
    // The shorts are stored only when saving and after both range checks have passed; a refused
    // number leaves m_nDefault and m_nValue as they were.
    if (pDX->m_bSaveAndValidate && !pDX->Failed()) {
        m_nDefault = static_cast<short>(nDefault);
        m_nValue = static_cast<short>(nValue);
    }
}

void CFormulaVariableDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // The name is checked only where it can be edited. In the other mode its box is disabled, and
    // a fault told there could not be mended.
    if (m_nMode == 0 && (TellNameFault(*this, IDC_NAME, m_strName, FALSE, "变量名称") ||
                         TellTextCut(*this, IDC_NAME, m_strName, kIndicatorNameBytes, "变量名称")))
        return;
    EndDialog(IDOK);
}

// -- CFormulaEditDlg

BOOL CFormulaEditDlg::CreateControls()
{
    SetCaption("指标公式编辑器");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(322, 205);
    AddStatic(static_cast<UINT>(-1), "公式名称", 5, 7, 35, 10);
    AddEdit(IDC_NAME, 42, 5, 70, 13, WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL);
    AddCheckBox(IDC_OVERLAY, "主图叠加", 120, 6, 50, 10);
    AddCheckBox(IDC_DECIMALS, "显示小数", 175, 6, 50, 10);
    AddStatic(static_cast<UINT>(-1), "公式描述", 5, 24, 35, 10);
    AddEdit(IDC_DESC, 42, 22, 275, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddListCtrl(IDC_PARAMS, 5, 40, 150, 55, WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_lcParams);
    AddButton(IDC_PARAM_ADD, "增加", 5, 97, 45, 13);
    AddButton(IDC_PARAM_EDIT, "修改", 55, 97, 45, 13);
    AddButton(IDC_PARAM_DELETE, "删除", 105, 97, 45, 13);
    AddListCtrl(IDC_REFLINES, 165, 40, 152, 55, WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                &m_lcRefLines);
    AddButton(IDC_REFLINE_ADD, "增加", 165, 97, 45, 13);
    AddButton(IDC_REFLINE_EDIT, "修改", 215, 97, 45, 13);
    AddButton(IDC_REFLINE_DELETE, "删除", 265, 97, 45, 13);
    AddListCtrl(IDC_LINES, 5, 114, 312, 55, WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_lcLines);
    AddButton(IDC_LINE_ADD, "增加", 5, 171, 45, 13);
    AddButton(IDC_LINE_EDIT, "修改", 55, 171, 45, 13);
    AddButton(IDC_LINE_DELETE, "删除", 105, 171, 45, 13);
    AddButton(IDOK, "确认", 215, 188, 48, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 269, 188, 48, 14);
    return TRUE;
}

BOOL CFormulaEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    m_lcParams.GetClientRect(&rc);
    // The 4 pixels taken off keep both columns inside the list: at a width of 240 they are 156 and
    // 80, together 236.
    m_lcParams.InsertColumn(0, "变量名称", LVCFMT_LEFT, rc.Width() * 2 / 3 - 4);
    m_lcParams.InsertColumn(1, "缺省", LVCFMT_LEFT, rc.Width() / 3);
    m_lcRefLines.GetClientRect(&rc);
    m_lcRefLines.InsertColumn(0, "坐标位置", LVCFMT_LEFT, rc.Width() - 4);
    m_lcLines.InsertColumn(0, "公式名称", LVCFMT_LEFT, 60);
    m_lcLines.InsertColumn(1, "表达式", LVCFMT_LEFT, 340);
    // The columns must exist before this point, since the fill methods write text into column 1 of
    // the variable and expression lists.
    FillParams();
    FillRefLines();
    FillLines();
    return TRUE;
}

void CFormulaEditDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_DESC, m_strDesc);
    DDX_Check(pDX, IDC_OVERLAY, m_bOverlay);
    DDX_Check(pDX, IDC_DECIMALS, m_bShowDecimals);
}

void CFormulaEditDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // As in the child dialogs, the first fault told ends this OK. The description is only held to
    // its length, so it may be empty.
    if (TellNameFault(*this, IDC_NAME, m_strName, TRUE, "公式名称") ||
        TellTextCut(*this, IDC_NAME, m_strName, kIndicatorNameBytes, "公式名称") ||
        TellTextCut(*this, IDC_DESC, m_strDesc, kIndicatorDescBytes, "公式描述"))
        return;
    // The lookup comes after trimming and cutting, so it compares the name that would really be
    // kept. Without m_pFormulas no duplicate check takes place.
    const CIndicatorDef* pOther = m_pFormulas ? m_pFormulas->FindFormula(m_strName) : nullptr;
    // Finding the indicator under edit itself is no clash, so it can keep its name. When
    // m_pEditing is null, any match is refused.
    if (pOther && pOther != m_pEditing) {
        // Refused with the editor open, so nothing typed is lost.
        CString text;
        text.Format("指标“%s”已经存在,请换一个名称!", m_strName.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_NAME));
        return;
    }
    EndDialog(IDOK);
}

void CFormulaEditDlg::FillParams()
{
    // The list is rebuilt whole, with element k at row k, which is what lets the handlers use the
    // selected row as an index. The rebuild also drops the selection, so a row must be selected
    // again before the next edit or delete.
    m_lcParams.DeleteAllItems();
    for (size_t k = 0; k < m_def.m_params.size(); ++k) {
        const CIndicatorParam& p = *m_def.m_params[k];
        const int row = m_lcParams.InsertItem(static_cast<int>(k), p.m_strName);
        m_lcParams.SetItemText(row, 1, FormatShort(p.m_nDefault));
    }
}

void CFormulaEditDlg::FillRefLines()
{
    m_lcRefLines.DeleteAllItems();
    for (size_t k = 0; k < m_def.m_refLines.size(); ++k) {
        const CIndicatorRefLine& r = *m_def.m_refLines[k];
        // A critical line is marked by an underscore: a value of 80 shows as "_80", an ordinary
        // one as "80".
        const CString text = (r.m_bCritical ? CString("_") : CString()) + FormatShort(r.m_nValue);
        m_lcRefLines.InsertItem(static_cast<int>(k), text);
    }
}

void CFormulaEditDlg::FillLines()
{
    m_lcLines.DeleteAllItems();
    for (size_t k = 0; k < m_def.m_lines.size(); ++k) {
        const CIndicatorLine& l = *m_def.m_lines[k];
        const int row = m_lcLines.InsertItem(static_cast<int>(k), l.m_strName);
        // The prefix tells the kinds apart: "= " for a line with a drawing style, ": " for a
        // hidden one. It is display text only and never enters m_strExpr.
        m_lcLines.SetItemText(row, 1, (l.m_nStyle != LINE_STYLE_HIDDEN ? CString("= ") : CString(": ")) + l.m_strExpr);
    }
}

void CFormulaEditDlg::OnParamAdd()
{
    CFormulaVariableDlg dlg(this);
    dlg.m_strCaption = "增加变量";
    if (dlg.DoModal() != IDOK) return;
    // Only the name and the default are taken from the dialog; its m_nValue is not read.
    m_def.AddParam(dlg.m_strName, dlg.m_nDefault);
    FillParams();
}

void CFormulaEditDlg::OnParamEdit()
{
    // The button and a double-click both lead here without checking for a selection. With no row
    // selected this gives -1, and the guard below makes the call do nothing.
    const int row = FirstSelected(m_lcParams);
    if (row < 0 || row >= static_cast<int>(m_def.m_params.size())) return;
    CIndicatorParam& p = *m_def.m_params[row];
    CFormulaVariableDlg dlg(this);
    dlg.m_strCaption = "修改变量";
    dlg.m_strName = p.m_strName;
    dlg.m_nDefault = p.m_nDefault;
    if (dlg.DoModal() != IDOK) return;
    // The parameter is changed in place, after OK only, so its place in the order and its other
    // fields stay as they are.
    p.m_strName = dlg.m_strName;
    p.m_nDefault = dlg.m_nDefault;
    FillParams();
}

void CFormulaEditDlg::OnParamDelete()
{
    const int row = FirstSelected(m_lcParams);
    if (row < 0 || row >= static_cast<int>(m_def.m_params.size())) return;
    // Erasing moves the later parameters down by one, so the list has to be refilled before a row
    // is used as an index again.
    m_def.m_params.erase(m_def.m_params.begin() + row);
    FillParams();
}

void CFormulaEditDlg::OnRefLineAdd()
{
    CAxisLineDlg dlg(this);
    dlg.m_strCaption = "增加坐标线位置";
    if (dlg.DoModal() != IDOK) return;
    // The vector owns its lines through unique_ptr, so the new one is built here and moved in; a
    // cancelled dialog has returned before anything is created.
    auto line = std::make_unique<CIndicatorRefLine>();
    line->m_nValue = dlg.m_nValue;
    line->m_bCritical = dlg.m_bCritical ? 1 : 0;
    m_def.m_refLines.push_back(std::move(line));
    FillRefLines();
}

void CFormulaEditDlg::OnRefLineEdit()
{
    const int row = FirstSelected(m_lcRefLines);
    if (row < 0 || row >= static_cast<int>(m_def.m_refLines.size())) return;
    CIndicatorRefLine& r = *m_def.m_refLines[row];
    CAxisLineDlg dlg(this);
    dlg.m_strCaption = "修改坐标线位置";
    dlg.m_nValue = r.m_nValue;
    dlg.m_bCritical = r.m_bCritical;
    if (dlg.DoModal() != IDOK) return;
    r.m_nValue = dlg.m_nValue;
    // Any nonzero BOOL is stored as 1.
    r.m_bCritical = dlg.m_bCritical ? 1 : 0;
    FillRefLines();
}

void CFormulaEditDlg::OnRefLineDelete()
{
    const int row = FirstSelected(m_lcRefLines);
    if (row < 0 || row >= static_cast<int>(m_def.m_refLines.size())) return;
    m_def.m_refLines.erase(m_def.m_refLines.begin() + row);
    FillRefLines();
}

void CFormulaEditDlg::OnLineAdd()
{
    CExpressionDlg dlg(this);
    dlg.m_strCaption = "增加表达式";
    // The expression is checked against m_def as it stands now, including variables and lines
    // changed since the editor was opened.
    dlg.m_pDef = &m_def;
    dlg.m_strIndicator = IndicatorName();
    if (dlg.DoModal() != IDOK) return;
    m_def.AddLine(dlg.m_strName, dlg.m_strExpr, static_cast<short>(dlg.m_nStyle));
    FillLines();
}

void CFormulaEditDlg::OnLineEdit()
{
    const int row = FirstSelected(m_lcLines);
    if (row < 0 || row >= static_cast<int>(m_def.m_lines.size())) return;
    CIndicatorLine& l = *m_def.m_lines[row];
    CExpressionDlg dlg(this);
    dlg.m_strCaption = "修改表达式";
    dlg.m_pDef = &m_def;
    dlg.m_strIndicator = IndicatorName();
    dlg.m_strName = l.m_strName;
    dlg.m_strExpr = l.m_strExpr;
    // Tells the dialog which existing line is being edited, for the drawing check in its OnOK.
    dlg.m_nRow = row;
    // The built-in styles 7 and 8 have no radio button.
    dlg.m_nStyle = (l.m_nStyle >= 0 && l.m_nStyle <= 6) ? l.m_nStyle : -1;
    if (dlg.DoModal() != IDOK) return;
    // A changed text gets a fresh parsed form on the next run.
    auto fresh = std::make_unique<CIndicatorLine>();
    fresh->m_strName = dlg.m_strName;
    fresh->m_strExpr = dlg.m_strExpr;
    fresh->m_nStyle = static_cast<short>(dlg.m_nStyle);
    // This destroys the old line, to which l still refers, so l must not be used from here on. The
    // row number stays the same.
    m_def.m_lines[row] = std::move(fresh);
    FillLines();
}

void CFormulaEditDlg::OnLineDelete()
{
    const int row = FirstSelected(m_lcLines);
    if (row < 0 || row >= static_cast<int>(m_def.m_lines.size())) return;
    m_def.m_lines.erase(m_def.m_lines.begin() + row);
    FillLines();
}

CString CFormulaEditDlg::IndicatorName() const
{
    // The name box as it stands: the name the indicator will be kept under.
    const CWnd* pBox = GetDlgItem(IDC_NAME);
    // m_strName is brought up to date only when OnOK reads the controls, so until then it can lag
    // behind what has been typed. It serves only when the box does not exist.
    return pBox ? pBox->GetWindowText() : m_strName;
}

BOOL CFormulaEditDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_PARAM_ADD: OnParamAdd(); return TRUE;
    case IDC_PARAM_EDIT: OnParamEdit(); return TRUE;
    case IDC_PARAM_DELETE: OnParamDelete(); return TRUE;
    case IDC_REFLINE_ADD: OnRefLineAdd(); return TRUE;
    case IDC_REFLINE_EDIT: OnRefLineEdit(); return TRUE;
    case IDC_REFLINE_DELETE: OnRefLineDelete(); return TRUE;
    case IDC_LINE_ADD: OnLineAdd(); return TRUE;
    case IDC_LINE_EDIT: OnLineEdit(); return TRUE;
    case IDC_LINE_DELETE: OnLineDelete(); return TRUE;
    // OK and Cancel have no case here; they pass to CDialog, which calls OnOK or OnCancel.
    default: return CDialog::OnCommand(nID, nCode);
    }
}

BOOL CFormulaEditDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    // A double-click on a list acts like its edit button, and the handler looks up the selected
    // row itself. Other notifications, and double-clicks from other controls, go on to CDialog.
    if (pHdr && pHdr->code == NM_DBLCLK) {
        if (nID == IDC_PARAMS) OnParamEdit();
        if (nID == IDC_REFLINES) OnRefLineEdit();
        if (nID == IDC_LINES) OnLineEdit();
        if (nID == IDC_PARAMS || nID == IDC_REFLINES || nID == IDC_LINES) return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}
