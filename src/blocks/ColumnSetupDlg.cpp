/*
 * Lets the user edit a working copy of a grid's columns through two lists. Filling the lists
 * splits the offered fields and indicator lines into those not yet shown and those in
 * m_arrColumns; the button handlers then change the array and the lists together. Row n of the
 * shown list stands for element n of the array, and the handlers rely on that. A typed width is
 * stored when its field loses the keyboard; one that is too large sets m_nRefusedColumn, which
 * blocks most commands until a posted message has told the user.
 */
#include "blocks/ColumnSetupDlg.h"

#include <iterator>
#include <new>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/Controls.h"

const char* const COLUMN_SETUP_NO_MEMORY = "内存错！";

namespace {
// Tells the user of a width refused as the field was left.
constexpr UINT WM_REFUSE_WIDTH = WM_USER + 0x147;
}  // namespace

namespace {

// Indicators whose lines the lists cannot show.
const char* const kExcludedIndicators[] = {"DPLX", "GZZB", "SAR", "TWR", "NDB", "XDT", "SMX"};
// The labels have no id of their own.
constexpr UINT kStaticId = 0xFFFF;

}  // namespace

CColumnSetupDlg::CColumnSetupDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CColumnSetupDlg::CColumnSetupDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

// OnAdd takes GRID_FIELD_INDICATOR from here as the sign that the text is an indicator line and
// not a field's caption, so an override must keep to that.
short CColumnSetupDlg::FieldIdOfText(const CString& strText) const { return GetFieldIdByCaption(strText); }

std::vector<short> CColumnSetupDlg::OfferedFields() const
{
    return std::vector<short>(std::begin(g_offeredFields), std::end(g_offeredFields));
}

// The array holds raw pointers that belong to the dialog, so a caller that wants the result must
// copy it or take it over before the dialog goes.
CColumnSetupDlg::~CColumnSetupDlg()
{
    ClearGridFields(m_arrColumns);
}

// Working on copies means that a cancelled dialog leaves the caller's columns as they were.
void CColumnSetupDlg::SetColumns(const CGridFieldArray& columns)
{
    CopyGridFields(m_arrColumns, columns);
}

std::vector<CString> CColumnSetupDlg::GetOfferedIndicatorLines()
{
    std::vector<CString> lines;
    const CFormulaList& formulas = GetDataTables().GetFormulas();
    for (int i = 0; i < formulas.GetCount(); ++i) {
        const CIndicatorDef* pDef = formulas.GetAt(i);
        if (!pDef) continue;
        BOOL bExcluded = FALSE;
        for (const char* pszName : kExcludedIndicators) bExcluded = bExcluded || pDef->m_strName == pszName;
        if (bExcluded) continue;
        for (const auto& pLine : pDef->m_lines) {
            // Lines of style 0 are not offered.
            if (!pLine || pLine->m_nStyle == 0) continue;
            CString s;
            // FillAvailableList compares this text with the captions of shown indicator columns,
            // so a change of format here would offer lines that are already shown.
            s.Format("%s-%s", pDef->m_strName.GetString(), pLine->m_strName.GetString());
            lines.push_back(s);
        }
    }
    return lines;
}

CString CColumnSetupDlg::ColumnText(const CGridField& field)
{
    return field.m_bIndicator ? field.GetCaption() : GetFieldCaption(field.m_nFieldId);
}

CListBox* CColumnSetupDlg::Available() const
{
    return static_cast<CListBox*>(GetDlgItem(IDC_AVAILABLE));
}

CListBox* CColumnSetupDlg::Shown() const
{
    return static_cast<CListBox*>(GetDlgItem(IDC_SHOWN));
}

CEdit* CColumnSetupDlg::WidthEdit() const
{
    return static_cast<CEdit*>(GetDlgItem(IDC_WIDTH));
}

CButton* CColumnSetupDlg::Button(int nID) const
{
    return static_cast<CButton*>(GetDlgItem(nID));
}

BOOL CColumnSetupDlg::CreateControls()
{
    SetCaption("科目设置");
    SetDialogSize(250, 170);
    AddStatic(kStaticId, "待选项", 7, 7, 80, 10);
    AddListBox(IDC_AVAILABLE, 7, 19, 80, 140, WS_VSCROLL);
    AddButton(IDC_ADD, "&A:加入→", 92, 30, 56, 14);
    AddButton(IDC_REMOVE, "←&D:删除", 92, 50, 56, 14);
    AddStatic(kStaticId, "显示项", 153, 7, 80, 10);
    AddListBox(IDC_SHOWN, 153, 19, 80, 100, WS_VSCROLL);
    AddStatic(kStaticId, "宽度", 153, 125, 24, 10);
    AddEdit(IDC_WIDTH, 180, 123, 53, 13, ES_NUMBER);
    AddButton(IDC_UP, "↑前移", 92, 80, 56, 14);
    AddButton(IDC_DOWN, "后移↓", 92, 100, 56, 14);
    AddButton(IDOK, "&K:确认", 153, 145, 40, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C:取消", 197, 145, 40, 14);
    AddButton(IDC_DEFAULT, "&F:缺省", 92, 145, 56, 14);
    // Only the two lists and the width field decide success; the buttons are not checked here.
    return Available() && Shown() && WidthEdit();
}

BOOL CColumnSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The default set is in place before the available list leaves its
    // fields out.
    if (m_arrColumns.empty()) AddDefaultColumns(m_arrColumns);
    FillAvailableList("");
    FillShownList("");
    return TRUE;
}

BOOL CColumnSetupDlg::OnCommand(UINT nID, UINT nCode)
{
    // A width refused as the field was left: the click that left it chooses
    // no other column and presses no button (but 取消) until the user has
    // been told.
    if (m_nRefusedColumn >= 0 && nID != IDCANCEL && nID != IDC_WIDTH) {
        // The list has already moved its selection when this notice arrives, so the refused column
        // is selected again.
        if (nID == IDC_SHOWN && nCode == LBN_SELCHANGE) Shown()->SetCurSel(m_nRefusedColumn);
        return TRUE;
    }
    switch (nID) {
    case IDC_DEFAULT:
        if (nCode == BN_CLICKED) OnDefault();
        return TRUE;
    case IDC_ADD:
        if (nCode == BN_CLICKED) OnAdd();
        return TRUE;
    case IDC_REMOVE:
        if (nCode == BN_CLICKED) OnRemove();
        return TRUE;
    case IDC_UP:
        if (nCode == BN_CLICKED) OnMoveUp();
        return TRUE;
    case IDC_DOWN:
        if (nCode == BN_CLICKED) OnMoveDown();
        return TRUE;
    case IDC_AVAILABLE:
        // A double click does the same as the button beside the list.
        if (nCode == LBN_DBLCLK) OnAdd();
        else if (nCode == LBN_SELCHANGE) UpdateAddButton();
        return TRUE;
    case IDC_SHOWN:
        if (nCode == LBN_DBLCLK) OnRemove();
        else if (nCode == LBN_SELCHANGE) UpdateShownButtons();
        return TRUE;
    case IDC_WIDTH:
        if (nCode == EN_KILLFOCUS) OnWidthKillFocus();
        return TRUE;
    default:
        return CDialog::OnCommand(nID, nCode);
    }
}

void CColumnSetupDlg::FillAvailableList(const CString& strSelect)
{
    CListBox* pList = Available();
    if (!pList) return;
    pList->ResetContent();
    for (short nId : OfferedFields()) {
        BOOL bShown = FALSE;
        // Indicator columns are passed over here, because their field id does not tell one line
        // from another; they are matched by caption below.
        for (const CGridField* p : m_arrColumns) bShown = bShown || (!p->m_bIndicator && p->m_nFieldId == nId);
        if (!bShown) pList->AddString(GetFieldCaption(nId));
    }
    // A derived dialog that offers no indicator lines gets an empty vector, and the loop does
    // nothing.
    for (const CString& strLine : OffersIndicatorLines() ? GetOfferedIndicatorLines() : std::vector<CString>()) {
        BOOL bShown = FALSE;
        for (const CGridField* p : m_arrColumns) bShown = bShown || (p->m_bIndicator && p->GetCaption() == strLine);
        if (!bShown) pList->AddString(strLine);
    }
    pList->SelectString(-1, strSelect);
    UpdateAddButton();
}

void CColumnSetupDlg::FillShownList(const CString& strSelect)
{
    CListBox* pList = Shown();
    if (!pList) return;
    pList->ResetContent();
    if (m_arrColumns.empty()) AddDefaultColumns(m_arrColumns);
    // Rows are added in array order, which makes a row's number usable as the array index.
    for (const CGridField* p : m_arrColumns) pList->AddString(ColumnText(*p));
    pList->SelectString(-1, strSelect);
    UpdateShownButtons();
}

void CColumnSetupDlg::OnAdd()
{
    CListBox* pAvailable = Available();
    CListBox* pShown = Shown();
    if (!pAvailable || !pShown) return;
    const int nSel = pAvailable->GetCurSel();
    if (nSel < 0) return;
    CString strText;
    pAvailable->GetText(nSel, strText);
    CGridField* pField = new (std::nothrow) CGridField;
    if (!pField) {
        AfxMessageBox(COLUMN_SETUP_NO_MEMORY);
        return;
    }
    // The row is removed only once the field has been allocated, so a failure leaves both lists as
    // they were.
    pAvailable->DeleteString(static_cast<UINT>(nSel));
    pField->m_nFieldId = FieldIdOfText(strText);
    if (pField->m_nFieldId == GRID_FIELD_INDICATOR) {
        pField->m_bIndicator = 1;
        pField->SetCaption(strText);
    }
    // A newly added column starts with its field's own width, even if it was shown before with
    // another.
    pField->m_nWidth = static_cast<int16_t>(GetFieldWidth(pField->m_nFieldId));
    const int nAt = pShown->GetCurSel();
    if (nAt < 0) {
        m_arrColumns.push_back(pField);
        pShown->AddString(ColumnText(*pField));
    } else {
        // The new column goes right after the selected one, and the selection stays put. With X
        // selected, adding A and then B therefore gives X, B, A.
        m_arrColumns.insert(m_arrColumns.begin() + nAt + 1, pField);
        pShown->InsertString(nAt + 1, ColumnText(*pField));
        pShown->SetCurSel(nAt);
    }
    UpdateAddButton();
}

void CColumnSetupDlg::OnRemove()
{
    CListBox* pShown = Shown();
    if (!pShown) return;
    const int nSel = pShown->GetCurSel();
    if (nSel < 0 || nSel >= static_cast<int>(m_arrColumns.size())) return;
    // The text is taken before the delete, since the field it is built from is gone afterwards.
    const CString strText = ColumnText(*m_arrColumns[static_cast<size_t>(nSel)]);
    delete m_arrColumns[static_cast<size_t>(nSel)];
    m_arrColumns.erase(m_arrColumns.begin() + nSel);
    pShown->DeleteString(static_cast<UINT>(nSel));
    if (CListBox* pAvailable = Available()) pAvailable->AddString(strText);
    UpdateShownButtons();
}

void CColumnSetupDlg::OnMoveUp()
{
    CListBox* pShown = Shown();
    const int nSel = pShown ? pShown->GetCurSel() : -1;
    // The first row has nowhere to go, and -1 means that nothing is selected.
    if (nSel <= 0 || nSel >= static_cast<int>(m_arrColumns.size())) return;
    std::swap(m_arrColumns[static_cast<size_t>(nSel)], m_arrColumns[static_cast<size_t>(nSel - 1)]);
    CString strText;
    pShown->GetText(nSel, strText);
    // The row is moved by deleting and inserting it again, which loses the selection, so it is set
    // anew on the new place.
    pShown->DeleteString(static_cast<UINT>(nSel));
    pShown->InsertString(nSel - 1, strText);
    pShown->SetCurSel(nSel - 1);
    UpdateShownButtons();
}

void CColumnSetupDlg::OnMoveDown()
{
    CListBox* pShown = Shown();
    const int nSel = pShown ? pShown->GetCurSel() : -1;
    // With 5 columns, row 4 is the last: 4 + 1 >= 5 ends the move.
    if (nSel < 0 || nSel + 1 >= static_cast<int>(m_arrColumns.size())) return;
    std::swap(m_arrColumns[static_cast<size_t>(nSel)], m_arrColumns[static_cast<size_t>(nSel + 1)]);
    CString strText;
    pShown->GetText(nSel, strText);
    pShown->DeleteString(static_cast<UINT>(nSel));
    // The deletion has moved the neighbour up one row, so nSel + 1 is the place after it. Moving A
    // in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    pShown->InsertString(nSel + 1, strText);
    pShown->SetCurSel(nSel + 1);
    UpdateShownButtons();
}

void CColumnSetupDlg::UpdateShownButtons()
{
    CListBox* pShown = Shown();
    CEdit* pEdit = WidthEdit();
    if (!pShown || !pEdit) return;
    const int nSel = pShown->GetCurSel();
    const int nCount = static_cast<int>(m_arrColumns.size());
    // Without a selected column the width field is emptied and disabled, as a number typed there
    // would belong to no column.
    if (nSel < 0 || nSel >= nCount) {
        Button(IDC_REMOVE)->EnableWindow(FALSE);
        Button(IDC_UP)->EnableWindow(FALSE);
        Button(IDC_DOWN)->EnableWindow(FALSE);
        pEdit->SetWindowText("");
        pEdit->EnableWindow(FALSE);
        return;
    }
    Button(IDC_REMOVE)->EnableWindow(TRUE);
    // The ends of the list limit the moves: the first column cannot go up, nor the last one down.
    Button(IDC_UP)->EnableWindow(nSel > 0);
    Button(IDC_DOWN)->EnableWindow(nSel < nCount - 1);
    CString strWidth;
    strWidth.Format("%d", m_arrColumns[static_cast<size_t>(nSel)]->m_nWidth);
    pEdit->EnableWindow(TRUE);
    pEdit->SetWindowText(strWidth);
}

void CColumnSetupDlg::UpdateAddButton()
{
    CListBox* pAvailable = Available();
    if (CButton* pAdd = Button(IDC_ADD)) pAdd->EnableWindow(pAvailable && pAvailable->GetCurSel() >= 0);
}

BOOL CColumnSetupDlg::OnWidthKillFocus()
{
    CListBox* pShown = Shown();
    CEdit* pEdit = WidthEdit();
    // While a refusal waits this returns FALSE without posting a second message; a missing control
    // counts as nothing to refuse.
    if (!pShown || !pEdit || m_nRefusedColumn >= 0) return m_nRefusedColumn < 0;
    const int nSel = pShown->GetCurSel();
    if (nSel < 0 || nSel >= static_cast<int>(m_arrColumns.size())) return TRUE;
    CString strText = pEdit->GetWindowText();
    strText.Trim();
    // Digits only (the edit takes no other key); what the record's 16 bits
    // cannot hold is refused, never wrapped into a negative width.
    long long n = 0;
    // The loop stops as soon as the limit is passed, so n is at most 32767 * 10 + 9 however long
    // the text is. For 40000 it passes 4, 40, 400 and 4000, then ends at 40000, which is refused.
    for (int i = 0; i < strText.GetLength() && n <= COLUMN_WIDTH_MAX; ++i) {
        const char c = strText[i];
        n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : 0;
    }
    if (n > COLUMN_WIDTH_MAX) {
        // Told once the click or key that left the field has done: until
        // then that column stays selected and no button acts.
        m_nRefusedColumn = nSel;
        PostMessage(WM_REFUSE_WIDTH);
        return FALSE;
    }
    CGridField* pField = m_arrColumns[static_cast<size_t>(nSel)];
    // An empty field or 0 gives n = 0, which restores the field's own width instead of hiding the
    // column.
    pField->m_nWidth = static_cast<int16_t>(n != 0 ? n : GetFieldWidth(pField->m_nFieldId));
    return TRUE;
}

void CColumnSetupDlg::RefuseWidth()
{
    const int nColumn = m_nRefusedColumn;
    // The selection may have moved since the refusal, and the width in the edit belongs to the
    // refused column.
    if (CListBox* pShown = Shown(); pShown && pShown->GetCurSel() != nColumn) pShown->SetCurSel(nColumn);
    CString strText;
    strText.Format("请输入一个介于 0 和 %d 之间的整数。", COLUMN_WIDTH_MAX);
    // Still refusing while the box shows: the field losing the keyboard to
    // the box (Enter typed in it) is no second refusal.
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    // The block is lifted before the keyboard returns to the field, so that the corrected width is
    // checked afresh when the user leaves it.
    m_nRefusedColumn = -1;
    if (CEdit* pEdit = WidthEdit()) {
        GotoDlgCtrl(pEdit);
        pEdit->SetSel(0, -1);
    }
}

LRESULT CColumnSetupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_REFUSE_WIDTH) return CDialog::OnMessage(message, wParam, lParam);
    // A message that comes when no refusal waits is swallowed without a box.
    if (m_nRefusedColumn >= 0) RefuseWidth();
    return 0;
}

void CColumnSetupDlg::OnOK()
{
    // Enter in the width field takes the width typed; one refused keeps the
    // dialog open on it.
    if (CEdit* pEdit = WidthEdit(); pEdit && GetFocus() == pEdit && !OnWidthKillFocus()) return;
    // This also holds the dialog open for a refusal made earlier, when the keyboard is no longer
    // in the width field.
    if (m_nRefusedColumn >= 0) return;
    CDialog::OnOK();
}

void CColumnSetupDlg::OnDefault()
{
    // AddDefaultColumns appends, so without clearing first the defaults would follow the old
    // columns.
    ClearGridFields(m_arrColumns);
    AddDefaultColumns(m_arrColumns);
    // Both lists are rebuilt from the new array; the available list must again leave out what the
    // defaults show.
    FillAvailableList("");
    FillShownList("");
}
