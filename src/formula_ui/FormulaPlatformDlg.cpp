/*
 * Edits a formula list in place and moves indicators between that list and exchange files.
 * Platform handlers that change the list do so at once and then call FillList, which rebuilds the
 * rows so that row number and list position stay equal. Definitions are held in unique_ptr and
 * released only after the list has accepted them, so a refused one is freed by its holder. The
 * export dialog reads the same list and writes the chosen stored indicators.
 */
#include "formula_ui/FormulaPlatformDlg.h"

#include <memory>
#include <vector>

#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaEditDlg.h"
#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/FileDialog.h"
#include "platform/Picture.h"

namespace {

constexpr char kExchangeFilter[] = "指标文件 (*.ind)|*.ind||";
// The strip of 16-pixel indicator icons.
constexpr UINT kIndicatorIcons = 135;
constexpr int kIconSize = 16;
// An import names at most this many of the indicators it brought in.
constexpr int kNamesTold = 10;

// The dialogs keep this reference as a member, so a list handed in must outlive the dialog that
// works on it.
CFormulaList& ListOrApp(CFormulaList* pList)
{
    return pList ? *pList : GetDataTables().GetFormulas();
}

// What is told when the formula file is full: nRefused indicators of an
// import were left out, or (0) one more cannot be added.
CString FullListText(int nRefused)
{
    CString text;
    if (nRefused > 0)
        text.Format("公式文件最多存放%d个指标,已经存满,另有%d个指标没有导入。请先删除不用的指标。",
                    kMaxIndicatorRecords, nRefused);
    else
        text.Format("公式文件最多存放%d个指标,已经存满。请先删除不用的指标。", kMaxIndicatorRecords);
    return text;
}

int IndexOf(const CFormulaList& list, const CIndicatorDef* pDef)
{
    for (int k = 0; k < list.GetCount(); ++k)
        if (list.GetAt(k) == pDef) return k;
    return -1;
}

}  // namespace

// The flag is put back after CopyFrom, so the value the caller gave def decides whether the result
// counts as stored, not the editor's copy. Name, description and checks come last because the
// dialog holds them in members of its own, apart from m_def.
void TakeEditorResult(const CFormulaEditDlg& dlg, CIndicatorDef& def)
{
    const int bStored = def.m_bStored;
    def.CopyFrom(dlg.m_def);
    def.m_bStored = bStored;
    def.m_strName = dlg.m_strName;
    def.m_strDesc = dlg.m_strDesc;
    def.m_bOverlay = dlg.m_bOverlay ? 1 : 0;
    def.m_bShowDecimals = dlg.m_bShowDecimals ? 1 : 0;
}

// On success the list owns the new definition and pFresh is empty. The name checks come before
// RemoveFormula, so a refusal there changes nothing: with A and B in the list, A renamed to B is
// refused, while A kept as A or renamed to C passes them.
CIndicatorDef* ReplaceFormula(CFormulaList& formulas, const CString& strOldName,
                              std::unique_ptr<CIndicatorDef>& pFresh)
{
    if (!pFresh || !formulas.FindFormula(strOldName)) return nullptr;
    // A new name that another indicator has would lose this one from the list.
    if (pFresh->m_strName != strOldName && formulas.FindFormula(pFresh->m_strName)) return nullptr;
    // Taken out and added again by its (new) name, so the list stays sorted.
    formulas.RemoveFormula(strOldName);
    if (formulas.AddFormula(pFresh.get()) < 0) return nullptr;
    return pFresh.release();
}

const char kSameNameText[] = "已有同名的指标，修改未保存!";

// The old indicator has to be copied first, because the exchange takes it out of the list; when
// rename refuses, the same exchange runs backwards with the copy. strOldName is still read after
// the old object has gone, so it must not refer to that object's own name.
CIndicatorDef* ModifyFormula(CFormulaList& formulas, const CString& strOldName, std::unique_ptr<CIndicatorDef>& pFresh,
                             const std::function<BOOL(const CString& strOld, const CString& strNew)>& rename)
{
    // The indicator as it was, for the list to take back.
    auto pKept = std::make_unique<CIndicatorDef>();
    if (const CIndicatorDef* pOld = formulas.FindFormula(strOldName)) pKept->CopyFrom(*pOld);
    CIndicatorDef* pNow = ReplaceFormula(formulas, strOldName, pFresh);
    if (!pNow) {
        AfxMessageBox(kSameNameText, MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    // The order of the tests keeps rename from being called for an unchanged name or through an
    // empty function, which would throw.
    if (pNow->m_strName == strOldName || !rename || rename(strOldName, pNow->m_strName)) return pNow;
    // The name is copied because pNow, which it belongs to, is taken out of the list while the
    // call still uses it.
    ReplaceFormula(formulas, CString(pNow->m_strName), pKept);
    return nullptr;
}

CString DescribeIndicatorLines(const CIndicatorDef& def)
{
    CString text;
    for (const auto& pLine : def.m_lines)
        text += pLine->m_strName + (pLine->m_nStyle != LINE_STYLE_HIDDEN ? " = " : " : ") + pLine->m_strExpr + "\r\n";
    return text;
}

// The list is untouched when -1 is returned. If defs brings a name twice, the later definition
// replaces the earlier one and both are counted as imported.
int ImportIndicatorFile(const CString& strPath, CFormulaList& formulas, BOOL* pbWhole, CString* pNames,
                        int* pnRefused, int* pnBeyond)
{
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    BOOL bWhole = FALSE;
    if (pnRefused) *pnRefused = 0;
    if (!ReadIndicatorFile(strPath, defs, &bWhole, pnBeyond)) return -1;
    if (pbWhole) *pbWhole = bWhole;
    int nImported = 0;
    int nStored = formulas.GetStoredCount();
    for (auto& def : defs) {
        const CIndicatorDef* pOld = formulas.FindFormula(def->m_strName);
        // One that takes the place of a stored one needs no room in the file.
        if (!(pOld && pOld->m_bStored)) {
            // nStored grows with the additions, so the limit holds within one import too. With one
            // place left, a first new definition takes it, a second is refused, and one named like
            // a stored indicator still goes in. Replacing a built-in needs a place, since
            // built-ins are not stored.
            if (nStored >= kMaxIndicatorRecords) {
                if (pnRefused) ++*pnRefused;
                continue;
            }
            ++nStored;
        }
        if (pOld) formulas.RemoveFormula(def->m_strName);
        def->m_bStored = 1;
        const CString strName = def->m_strName;
        if (formulas.AddFormula(def.get()) < 0) continue;
        def.release();
        // With twelve imports the text gets ten names joined by "、", then "等" once when nImported
        // is 10, and nothing for the twelfth.
        if (pNames) {
            // The first few names tell what came in.
            if (nImported < kNamesTold) *pNames += (nImported ? "、" : "") + strName;
            else if (nImported == kNamesTold) *pNames += "等";
        }
        nImported++;
    }
    return nImported;
}

// -- the platform

CFormulaPlatformDlg::CFormulaPlatformDlg(CWnd* pParent, CFormulaList* pList)
    : CDialog(IDD, pParent), m_formulas(ListOrApp(pList))
{
}

int CFormulaPlatformDlg::DoModal()
{
    // One object is shown once: shown again, it closes at once with cancel.
    if (m_bShownBefore) return IDCANCEL;
    m_bShownBefore = TRUE;
    return CDialog::DoModal();
}

BOOL CFormulaPlatformDlg::CreateControls()
{
    SetCaption("公式平台");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(263, 161);
    AddListCtrl(IDC_LIST, 5, 5, 200, 90, WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_list);
    AddEdit(IDC_LINES, 5, 100, 200, 56, WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL,
            &m_edLines);
    AddButton(IDC_ADD, "增加", 212, 5, 46, 14);
    AddButton(IDC_MODIFY, "修改", 212, 23, 46, 14);
    AddButton(IDC_DELETE, "删除", 212, 41, 46, 14);
    AddButton(IDC_EXPORT, "导出", 212, 59, 46, 14);
    AddButton(IDC_IMPORT, "导入", 212, 77, 46, 14);
    AddButton(IDOK, "确认", 212, 124, 46, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_CLOSE, "取消", 212, 142, 46, 14);
    return TRUE;
}

BOOL CFormulaPlatformDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bShown = 1;
    CPicture strip;
    // If the image list or the strip cannot be made, the rows appear without icons. FillList asks
    // for images 6 and 7, so the strip needs at least eight pictures.
    if (m_images.Create(kIconSize, kIconSize) && strip.LoadResource(kIndicatorIcons)) {
        m_images.Add(strip);
        m_list.SetImageList(&m_images, LVSIL_SMALL);
    }
    CRect rc;
    m_list.GetClientRect(&rc);
    m_list.InsertColumn(0, "指标名称", LVCFMT_LEFT, rc.Width() / 4);
    m_list.InsertColumn(1, "指标描述", LVCFMT_LEFT, rc.Width() / 2);
    FillList();
    return TRUE;
}

// m_nSel is kept, not recalculated. After row 1 of three is deleted, the next indicator moves up
// to row 1 and is selected; after row 2, the last, is deleted, m_nSel is past the end, so nothing
// is selected and OnModify and OnDelete do nothing until a row is chosen.
void CFormulaPlatformDlg::FillList()
{
    // Row number = position in the formula list; every handler relies on it.
    // Emptying the list moves its highlight from row to row as rows go, and
    // none of that is the user's choice: the selection stays as it was.
    m_bFilling = TRUE;
    m_list.DeleteAllItems();
    for (int k = 0; k < m_formulas.GetCount(); ++k) {
        const CIndicatorDef* p = m_formulas.GetAt(k);
        const int row = m_list.InsertItem(k, p->m_strName, p->m_bOverlay ? 7 : 6);
        m_list.SetItemText(row, 1, p->m_strDesc);
    }
    if (m_nSel >= 0 && m_nSel < m_list.GetItemCount()) {
        m_list.SetItemState(m_nSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(m_nSel, FALSE);
        // Called directly, because the notice that SetItemState causes is ignored while m_bFilling
        // is set.
        ShowLines(m_nSel);
    } else {
        m_edLines.SetWindowText("");
    }
    m_bFilling = FALSE;
}

void CFormulaPlatformDlg::ShowLines(int nRow)
{
    const CIndicatorDef* p = m_formulas.GetAt(nRow);
    // Built-in indicators do not show their lines.
    m_edLines.SetWindowText(p && p->m_bStored ? DescribeIndicatorLines(*p) : CString());
}

void CFormulaPlatformDlg::OnAdd()
{
    // Refused before the editor opens, so nothing typed is lost.
    if (m_formulas.GetStoredCount() >= kMaxIndicatorRecords) {
        AfxMessageBox(FullListText(0), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFormulaEditDlg dlg(this);
    // A name the list holds is refused while the editor stays open.
    dlg.m_pFormulas = &m_formulas;
    if (dlg.DoModal() != IDOK) return;
    auto def = std::make_unique<CIndicatorDef>();
    TakeEditorResult(dlg, *def);
    // Set by hand, since TakeEditorResult leaves def's flag alone; with the flag clear the lines
    // would not be shown and the indicator could not be exported.
    def->m_bStored = 1;
    const int nIndex = m_formulas.AddFormula(def.get());
    if (nIndex >= 0) {
        def.release();
        m_nSel = nIndex;
    }
    FillList();
}

void CFormulaPlatformDlg::OnModify()
{
    if (m_nSel < 0 || m_nSel >= m_formulas.GetCount()) return;
    CIndicatorDef* pDef = m_formulas.GetAt(m_nSel);
    CFormulaEditDlg dlg(this);
    dlg.m_def.CopyFrom(*pDef);
    dlg.m_strName = pDef->m_strName;
    dlg.m_strDesc = pDef->m_strDesc;
    dlg.m_bOverlay = pDef->m_bOverlay;
    dlg.m_bShowDecimals = pDef->m_bShowDecimals;
    dlg.m_pFormulas = &m_formulas;
    dlg.m_pEditing = pDef;
    if (dlg.DoModal() != IDOK) return;
    auto fresh = std::make_unique<CIndicatorDef>();
    // Carried over so that a modified built-in stays a built-in and a stored one stays stored;
    // TakeEditorResult keeps the value set here.
    fresh->m_bStored = pDef->m_bStored;
    TakeEditorResult(dlg, *fresh);
    // Another indicator's name, or a rename the charts and files could not
    // take, is refused; the indicator stays as it was.
    CIndicatorDef* pFresh = ModifyFormula(m_formulas, CString(pDef->m_strName), fresh, m_rename);
    if (!pFresh) return;
    m_nSel = IndexOf(m_formulas, pFresh);
    FillList();
}

void CFormulaPlatformDlg::OnDelete()
{
    if (m_nSel < 0 || m_nSel >= m_formulas.GetCount()) return;
    m_formulas.RemoveFormula(m_formulas.GetAt(m_nSel)->m_strName);
    FillList();
}

void CFormulaPlatformDlg::OnImport()
{
    CFileDialog dlg(TRUE, "ind", "TVORK.ind", OFN_HIDEREADONLY, kExchangeFilter, this);
    BOOL bWhole = TRUE;
    CString strNames;
    int nRefused = 0, nBeyond = 0;
    const int nImported =
        dlg.DoModal() == IDOK
            ? ImportIndicatorFile(dlg.GetPathName(), m_formulas, &bWhole, &strNames, &nRefused, &nBeyond)
            : -1;
    FillList();
    // A file read only in part, or taken only in part, says so, with what did
    // come in.
    if (nImported < 0 || (bWhole && nRefused == 0)) return;
    CString text;
    if (nImported > 0)
        text.Format("已导入%d个指标:%s。", nImported, strNames.GetString());
    // When the limit cut the reading short, the file is not called damaged as well. A line break
    // is added only if something stands before it: three imported and two refused give two lines,
    // two refused alone give one.
    if (nBeyond > 0) {
        CString over;
        over.Format("文件中的指标超过了最多%d个的限度,其后的指标没有读出。", kMaxIndicatorRecords);
        text += (text.IsEmpty() ? "" : "\n") + over;
    } else if (!bWhole) {
        text += nImported > 0 ? "\n文件的其余部分已损坏或不是指标数据,无法读出。"
                              : "文件已损坏或不是指标文件,没有导入任何指标。";
    }
    if (nRefused > 0)
        text += (text.IsEmpty() ? "" : "\n") + FullListText(nRefused);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CFormulaPlatformDlg::OnExport()
{
    CIndicatorExportDlg dlg(this, &m_formulas);
    dlg.DoModal();
}

BOOL CFormulaPlatformDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_ADD: OnAdd(); return TRUE;
    case IDC_MODIFY: OnModify(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_IMPORT: OnImport(); return TRUE;
    case IDC_EXPORT: OnExport(); return TRUE;
    case IDC_CLOSE: EndDialog(IDCANCEL); return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}

BOOL CFormulaPlatformDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_LIST && pHdr) {
        if (pHdr->code == LVN_ITEMCHANGED) {
            if (m_bFilling) return TRUE;
            const auto* pInfo = reinterpret_cast<const NMLISTVIEW*>(pHdr);
            // Only a change of the selected bit counts, so a mere change of focus matches neither
            // branch. A row that loses its selection empties the text but leaves m_nSel, so the
            // buttons still act on the row last selected.
            if ((pInfo->uNewState & LVIS_SELECTED) && !(pInfo->uOldState & LVIS_SELECTED)) {
                m_nSel = pInfo->iItem;
                ShowLines(m_nSel);
            } else if (!(pInfo->uNewState & LVIS_SELECTED) && (pInfo->uOldState & LVIS_SELECTED)) {
                m_edLines.SetWindowText("");
            }
            return TRUE;
        }
        if (pHdr->code == NM_DBLCLK) {
            OnModify();
            return TRUE;
        }
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

// -- export

CIndicatorExportDlg::CIndicatorExportDlg(CWnd* pParent, CFormulaList* pList)
    : CDialog(IDD, pParent), m_formulas(ListOrApp(pList))
{
}

BOOL CIndicatorExportDlg::CreateControls()
{
    SetCaption("指标导出");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(147, 125);
    AddStatic(static_cast<UINT>(-1), "请选择要导出的指标:", 5, 5, 100, 10);
    AddListBox(IDC_NAMES, 5, 17, 90, 103, LBS_SORT | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER, &m_lbNames);
    AddButton(IDC_SELECT_ALL, "全选", 100, 17, 42, 14);
    AddButton(IDOK, "导出", 100, 35, 42, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 100, 53, 42, 14);
    return TRUE;
}

BOOL CIndicatorExportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int k = 0; k < m_formulas.GetCount(); ++k) m_lbNames.AddString(m_formulas.GetAt(k)->m_strName);
    return TRUE;
}

// The box sorts its strings itself, so its row numbers need not match the list's and each chosen
// name is looked up again. A choice made only of built-ins leaves defs empty: the user is asked to
// choose and the dialog stays open.
void CIndicatorExportDlg::OnOK()
{
    std::vector<const CIndicatorDef*> defs;
    for (int k = 0; k < m_lbNames.GetCount(); ++k) {
        if (m_lbNames.GetSel(k) <= 0) continue;
        CString name;
        m_lbNames.GetText(k, name);
        const CIndicatorDef* p = m_formulas.FindFormula(name);
        if (p && p->m_bStored) defs.push_back(p);  // built-ins are never exported
    }
    if (defs.empty()) {
        AfxMessageBox("请选择要导出的指标!");
        return;
    }
    CFileDialog dlg(FALSE, "ind", "TVORK.ind", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kExchangeFilter, this);
    if (dlg.DoModal() == IDOK && !SaveFileAtomically(dlg.GetPathName(), MakeIndicatorFile(defs)))
        AfxMessageBox("导出指标文件出错，操作失败！", MB_OK | MB_ICONERROR);
    EndDialog(IDOK);
}

BOOL CIndicatorExportDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_SELECT_ALL) {
        // Index -1 addresses every row of a multiple-selection list box at once.
        m_lbNames.SetSel(-1, TRUE);
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
