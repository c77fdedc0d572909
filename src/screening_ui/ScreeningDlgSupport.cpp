/*
 * Steps the screening dialogs call around a run: picking stocks or a result sector, checking and
 * saving conditions, and driving a CScreeningRun from the progress dialog's worker. The checks and
 * choosers open message boxes or modal dialogs and hand results back through references, with a
 * BOOL for whether to go on. On the worker, RunScreeningOnProgress comes first and
 * EndScreeningWorker last, since ending may let the modal progress dialog go away.
 */
#include "screening_ui/ScreeningDlgSupport.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/StockGroup.h"
#include "dialogs/SelectGroupDlg.h"
#include "formula/FormulaHost.h"
#include "screening/ScreeningRun.h"
#include "screening/XGCondition.h"
#include "screening_ui/QuickCondDlg.h"
#include "data/Goods.h"
#include "platform/MessageBox.h"
#include "platform/Dialog.h"
#include <atomic>
#include <cstdint>

void DDV_ConditionDays(CDataExchange* pDX, int nDays)
{
    DDV_MinMaxInt(pDX, nDays, 0, INT16_MAX);
}

void EndScreeningWorker(CWorkerProgressDlg* pDlg, int nCommand)
{
    pDlg->EndWorker(nCommand);
}

BOOL ChooseRangeSectors(CWnd* pParent, std::vector<CGoods*>& stocks, CString& strName)
{
    CSelectGroupDlg dlg(pParent);
    dlg.m_nMode = SELGROUP_MODE_MULTI;
    // Nothing is cleared before this test, so a cancelled chooser leaves the caller's stocks and
    // name as they were.
    if (dlg.DoModal() != IDOK || dlg.m_items.empty()) return FALSE;
    stocks.clear();
    strName.Empty();
    for (const SelectedGroupItem* pItem : dlg.m_items) {
        if (!strName.IsEmpty()) strName += "+";
        // The parentheses keep a joined name unambiguous: choosing A and then B∩C gives "A+(B∩C)".
        strName += pItem->m_strGroup.Find("∩") >= 0 ? "(" + pItem->m_strGroup + ")" : pItem->m_strGroup;
        std::vector<CGoods*> group;
        ReadGroupStocks(pItem->m_strClass, pItem->m_strGroup, group);
        // Keeps the first occurrence: sectors {1, 2} and {2, 3} give {1, 2, 3}.
        for (CGoods* p : group)
            if (std::find(stocks.begin(), stocks.end(), p) == stocks.end()) stocks.push_back(p);
    }
    return TRUE;
}

BOOL ChooseResultSector(CWnd* pParent, CString& strClass, CString& strSector)
{
    CSelectGroupDlg dlg(pParent);
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    if (dlg.DoModal() != IDOK || dlg.m_items.size() != 1) return FALSE;
    strClass = dlg.m_items[0]->m_strClass;
    strSector = dlg.m_items[0]->m_strGroup;
    return TRUE;
}

void ReportResultSectorFailure()
{
    AfxMessageBox(kResultSectorFailedText, MB_OK | MB_ICONERROR);
}

BOOL SaveHitsToChosenSector(CWnd* pParent, CStockGroup& group, CString& strClass, CString& strSector, int& bUnsaved)
{
    // The chooser comes first, so a new sector is kept in strClass and strSector even when no hits
    // are pending. FALSE therefore does not mean that the sector stayed the same.
    if (!ChooseResultSector(pParent, strClass, strSector) || !bUnsaved) return FALSE;
    group.m_strClass = strClass;
    group.m_strName = strSector;
    // After a failed write bUnsaved stays set, so choosing a sector again tries the write once
    // more.
    if (!WriteGroupFile(strClass, strSector, group.m_arCodes)) {
        ReportResultSectorFailure();
        return FALSE;
    }
    bUnsaved = 0;
    return TRUE;
}

void OpenRangeEntry(const CString& strEntry, const std::function<void(const CString&)>& openStock)
{
    // Calling an empty std::function would throw, hence the second test.
    if (strEntry.IsEmpty() || !openStock) return;
    CString code;
    code.Format("%07ld", static_cast<long>(RangeEntryCode(strEntry)));
    openStock(code);
}

std::vector<DWORD> RunScreeningOnProgress(CWorkerProgressDlg* pDlg, CScreeningRun& run, const CString& strTitle)
{
    const int n = static_cast<int>(run.m_range.size());
    // Positions are indexes, so 500 stocks span 0 to 499; max keeps an empty range at 0 instead of
    // -1.
    pDlg->m_progress.SetRange(0, static_cast<short>(std::max(0, n - 1)));
    std::atomic<bool> bCancel{false};
    run.m_isCancelled = [&] {
        // The zero timeout polls without blocking. Once seen, the cancel is latched in bCancel, so
        // later calls do not depend on the event still being signalled.
        if (!bCancel && WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) bCancel = true;
        return bCancel.load();
    };
    run.m_onStep = [&](const ScreeningStep& step) {
        CString caption;
        caption.Format("%s:已选出%d个股票", strTitle.GetString(), step.nHits);
        pDlg->SetWindowText(caption);
        pDlg->m_stLine.SetWindowText("正在处理 " + step.pGoods->GetCodeText() + " " + step.pGoods->GetName());
        pDlg->m_progress.SetPos(step.nIndex);
    };
    std::vector<DWORD> hits = run.Run();
    // Both callbacks capture this function's locals by reference; left in place they would dangle
    // in run, which outlives this call.
    run.m_isCancelled = nullptr;
    run.m_onStep = nullptr;
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    return hits;
}

BOOL ConditionIndicatorsFound(const ConditionList& conditions)
{
    for (const auto& c : conditions) {
        const CString* pName = c ? c->IndicatorName() : nullptr;
        // Null conditions and those without an indicator name pass; the first missing indicator
        // ends the check.
        if (!pName || GetFormulaHost().FindFormula(*pName)) continue;
        return TellIndicatorMissing(*pName);
    }
    return TRUE;
}

BOOL TellIndicatorMissing(const CString& strName)
{
    AfxMessageBox("找不到指标" + strName + ",选股未进行!", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL SaveConditionsAs(CWnd* pParent, int nFolder, const ConditionList& conditions)
{
    if (conditions.empty()) {
        AfxMessageBox("当前没有任何选股条件!");
        return FALSE;
    }
    CQuickCondDlg dlg(pParent);
    dlg.m_nFolder = static_cast<short>(nFolder);
    dlg.m_bSaveMode = 1;
    if (dlg.DoModal() != IDOK) return FALSE;
    std::vector<const CXGCondition*> conds;
    // The pointers are only lent for the write; the list keeps ownership.
    for (const auto& c : conditions) conds.push_back(c.get());
    if (WriteConditionFile(GetConditionFilePath(nFolder, dlg.m_strCondName), conds)) return TRUE;
    AfxMessageBox("选股条件保存失败!", MB_OK | MB_ICONERROR);
    return FALSE;
}

CTime ScreeningBaseDate()
{
    const int nTrade = GetDataTables().GetTradeDateInt();
    // The date is one integer, YYYYMMDD: / 10000 leaves the year, / 100 % 100 the month and % 100
    // the day.
    return nTrade > 0 ? CTime(nTrade / 10000, nTrade / 100 % 100, nTrade % 100, 12, 0, 0) : CTime::GetCurrentTime();
}
