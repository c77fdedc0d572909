#include "screening_ui/ScreeningDlgSupport.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/StockGroup.h"
#include "dialogs/SelectGroupDlg.h"
#include "screening/ScreeningRun.h"

void EndScreeningWorker(CWorkerProgressDlg* pDlg, int nCommand)
{
    pDlg->m_hDoneEvent.SetEvent();
    pDlg->m_nRunning = 0;
    pDlg->PostCommand(nCommand);
}

void RunOnUiThreadAndWait(const std::function<void()>& fn)
{
    if (!qApp || QThread::currentThread() == qApp->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

BOOL ChooseRangeSectors(CWnd* pParent, std::vector<CGoods*>& stocks, CString& strName)
{
    CSelectGroupDlg dlg(pParent);
    dlg.m_nMode = SELGROUP_MODE_MULTI;
    if (dlg.DoModal() != IDOK || dlg.m_items.empty()) return FALSE;
    stocks.clear();
    strName.Empty();
    for (const SelectedGroupItem* pItem : dlg.m_items) {
        if (!strName.IsEmpty()) strName += "+";
        strName += pItem->m_strGroup.Find("∩") >= 0 ? "(" + pItem->m_strGroup + ")" : pItem->m_strGroup;
        std::vector<CGoods*> group;
        ReadGroupStocks(pItem->m_strClass, pItem->m_strGroup, group);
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

BOOL SaveHitsToChosenSector(CWnd* pParent, CStockGroup& group, CString& strClass, CString& strSector, int& bUnsaved)
{
    if (!ChooseResultSector(pParent, strClass, strSector) || !bUnsaved) return FALSE;
    group.m_strClass = strClass;
    group.m_strName = strSector;
    if (!WriteGroupFile(strClass, strSector, group.m_arCodes)) return FALSE;
    bUnsaved = 0;
    return TRUE;
}

void OpenRangeEntry(const CString& strEntry, const std::function<void(const CString&)>& openStock)
{
    if (strEntry.IsEmpty() || !openStock) return;
    CString code;
    code.Format("%07ld", static_cast<long>(RangeEntryCode(strEntry)));
    openStock(code);
}
