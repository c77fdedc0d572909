// A sub-chart's context menu and its commands: the formula editor and the
// parameter dialog of its indicator, the indicator package download, and the
// choice of another formula from the list.
#include <memory>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "dialogs/SmallDlgs.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "net/ViewServices.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/StoreWatcher.h"

namespace {

enum : UINT {
    ID_EDIT_FORMULA = 34301,
    ID_EDIT_PARAMS = 34302,
    ID_INDICATOR_PACKAGE = 34303,
    ID_FORMULA_FIRST = 34310,
};

// The package kind of an indicator's explanation.
constexpr int PACKAGE_KIND_INDICATOR = 2;

CWnd* DialogParent()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetViewWnd() : nullptr;
}

// A change of the list made from a pane is written at once, as the formula
// platform's: a kill afterwards keeps it. A file that cannot be written is
// told; the list keeps the change and the exit tries the file again.
void SaveChangedFormulas()
{
    if (!GetDataTables().GetFormulas().SaveFormulas())
        AfxMessageBox("保存公式文件出错，修改未保存！", MB_OK | MB_ICONERROR);
}

}  // namespace

int CTechPic::RunDialog(CDialog& dlg)
{
    return static_cast<int>(dlg.DoModal());
}

void CTechPic::FillFormulaList()
{
    m_menuFormulas.clear();
    const CFormulaList& list = GetDataTables().GetFormulas();
    for (int k = 0; k < list.GetCount(); ++k) {
        const CIndicatorDef* pDef = list.GetAt(k);
        // The price pane lists the formulas drawn over the price only.
        if (!pDef || (m_bMainPane && pDef->m_bOverlay == 0)) continue;
        m_menuFormulas.push_back(pDef->m_strName);
    }
}

void CTechPic::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (!pMenu) return;
    if (m_pIndicator) {
        pMenu->AppendOwnerDrawItem(0, ID_EDIT_FORMULA, "设置" + m_strIndicator);
        pMenu->AppendOwnerDrawItem(0, ID_EDIT_PARAMS, "设置" + m_strIndicator + "参数");
    }
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    auto* pPopup = new CMenuEx;
    if (!pPopup->CreatePopupMenu()) {
        delete pPopup;
        m_menuFormulas.clear();
        return;
    }
    FillFormulaList();
    const CFormulaList& list = GetDataTables().GetFormulas();
    for (size_t k = 0; k < m_menuFormulas.size(); ++k) {
        const CIndicatorDef* pDef = list.FindFormula(m_menuFormulas[k]);
        const CString strDesc = pDef ? pDef->m_strDesc : CString();
        pPopup->AppendOwnerDrawItem(0, ID_FORMULA_FIRST + static_cast<UINT>(k),
                                    m_menuFormulas[k] + "   " + strDesc);
    }
    pMenu->AppendOwnerDrawItem(0, pPopup, "分析指标");
}

void CTechPic::StoreAndRedraw()
{
    if (!m_pIndicator || !m_pHisPic) return;
    CIndicatorDef* pEntry = GetDataTables().GetFormulas().FindFormula(m_strIndicator);
    if (pEntry) {
        pEntry->CopyFrom(*m_pIndicator);
        SaveChangedFormulas();
    }
    RecalcAndRedraw();
    // Every chart that evaluates it (another pane, a page kept for Back, a
    // floating window) computes with the new parameters too.
    if (pEntry) AnnounceStoreChange(STORED_FORMULAS);
}

void CTechPic::RecalcAndRedraw()
{
    if (!m_pHisPic) return;
    SetBarCount();
    CalcIndicator(m_pHisPic->m_nDataFirst, m_pHisPic->m_nDataEnd);
    CalcValueRange();
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

BOOL CTechPic::StoreEditedFormula(const CFormulaEditDlg& dlg)
{
    if (!m_pIndicator) return FALSE;
    CFormulaList& list = GetDataTables().GetFormulas();
    // The list entry goes the way 修改 takes it (out, and in again by its new
    // name), so a rename keeps the list sorted and every chart's lookups
    // whole; a new name reaches every chart and the names kept in files, or
    // the edit is not kept at all.
    auto pEntry = std::make_unique<CIndicatorDef>();
    pEntry->m_bStored = m_pIndicator->m_bStored;
    TakeEditorResult(dlg, *pEntry);
    if (list.FindFormula(m_strIndicator) &&
        !ModifyFormula(list, CString(m_strIndicator), pEntry, &CHisPic::RenameIndicator))
        return FALSE;
    TakeEditorResult(dlg, *m_pIndicator);
    // The pane goes on under the new name: set up again, it finds it.
    if (m_strBaseIndicator == m_strIndicator) m_strBaseIndicator = m_pIndicator->m_strName;
    m_strIndicator = m_pIndicator->m_strName;
    return TRUE;
}

BOOL CTechPic::ChooseFormula(const CString& strName)
{
    if (!m_pHisPic) return FALSE;
    CIndicatorDef* pDef = GetDataTables().GetFormulas().FindFormula(strName);
    if (!pDef) return FALSE;
    // IKDJ and IMACD compute over the market index's bars from their choice on.
    pDef->m_bIndexBars = strName == "IKDJ" || strName == "IMACD";
    SetIndicator(strName, FALSE);
    RecalcAndRedraw();
    return TRUE;
}

void CTechPic::RequestIndicatorPackage()
{
    if (CViewServices* pView = GetViewServices()) pView->AddPackageJob(PACKAGE_KIND_INDICATOR, m_strIndicator);
}

int CTechPic::OnContextCommand(UINT nID)
{
    switch (nID) {
    case ID_EDIT_FORMULA: {
        // Built-in formulas are not opened in the editor.
        if (!m_pIndicator || !m_pIndicator->m_bStored) return TRUE;
        CFormulaEditDlg dlg(DialogParent());
        dlg.m_def.CopyFrom(*m_pIndicator);
        dlg.m_strName = m_pIndicator->m_strName;
        dlg.m_strDesc = m_pIndicator->m_strDesc;
        dlg.m_bOverlay = m_pIndicator->m_bOverlay != 0;
        dlg.m_bShowDecimals = m_pIndicator->m_bShowDecimals != 0;
        // A rename onto another indicator's name is refused in the editor, as
        // in the formula platform.
        const CFormulaList& formulas = GetDataTables().GetFormulas();
        dlg.m_pFormulas = &formulas;
        dlg.m_pEditing = formulas.FindFormula(m_pIndicator->m_strName);
        if (RunDialog(dlg) != IDOK) return TRUE;
        if (StoreEditedFormula(dlg)) {
            SaveChangedFormulas();
            RecalcAndRedraw();
            AnnounceStoreChange(STORED_FORMULAS);
        }
        return TRUE;
    }
    case ID_EDIT_PARAMS: {
        if (!m_pIndicator) return TRUE;
        CParamSetDlg dlg(DialogParent());
        dlg.m_pDef = std::make_unique<CIndicatorDef>();
        dlg.m_pDef->CopyFrom(*m_pIndicator);
        if (RunDialog(dlg) != IDOK || !dlg.m_pDef) return TRUE;
        m_pIndicator->CopyFrom(*dlg.m_pDef);
        StoreAndRedraw();
        return TRUE;
    }
    case ID_INDICATOR_PACKAGE: RequestIndicatorPackage(); return TRUE;
    default: break;
    }
    if (nID < ID_FORMULA_FIRST || nID - ID_FORMULA_FIRST >= m_menuFormulas.size()) return FALSE;
    return ChooseFormula(m_menuFormulas[nID - ID_FORMULA_FIRST]);
}

int CTechPic::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI && pCmdUI->m_nID == ID_FORMULA_FIRST + 1) pCmdUI->Enable(FALSE);
    return TRUE;
}
