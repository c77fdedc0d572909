// The sector's sort by indicator value ("计算指标值"): runs on the worker thread
// of CWorkerProgressDlg while the dialog is modal, with the sector as owner.
#include <algorithm>
#include <vector>

#include "controls/WorkerProgressDlg.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "platform/MessageBox.h"

namespace {

// The worker's last touch of the dialog: done event, running flag, close.
void EndWorker(CWorkerProgressDlg* pDlg)
{
    pDlg->m_hDoneEvent.SetEvent();
    pDlg->m_nRunning = 0;
    pDlg->PostCommand(IDCANCEL);
}

}  // namespace

void SortGroupByIndicator(CWorkerProgressDlg* pDlg)
{
    auto* pGroup = static_cast<CStockGroup*>(pDlg->m_pOwner);
    const CString strLine = pGroup->m_strIndicator;
    const std::vector<CGoods*> stocks = pGroup->m_arStocks;
    pDlg->m_progress.SetRange(0, static_cast<int>(stocks.size()));

    // Kept ascending by value; equal values go after those already there.
    // The values are the ones computed here, so a failed computation never
    // compares with a stale value cached earlier.
    std::vector<CGoods*> sorted;
    std::vector<double> values;
    sorted.reserve(stocks.size());
    values.reserve(stocks.size());
    for (size_t i = 0; i < stocks.size(); ++i) {
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 1) == WAIT_OBJECT_0) break;
        CGoods* pGoods = stocks[i];
        const double dValue = pGoods->CalcIndicatorValue(strLine, 0);
        const auto at = std::upper_bound(values.begin(), values.end(), dValue);
        const auto offset = at - values.begin();
        values.insert(at, dValue);
        sorted.insert(sorted.begin() + offset, pGoods);

        pDlg->SetWindowText("计算指标值");
        pDlg->m_stLine.SetWindowText("正在处理 " + pGoods->GetCodeText() + " " + pGoods->GetName());
        pDlg->m_progress.SetPos(static_cast<int>(i));
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);

    pGroup->m_arStocks.clear();
    pGroup->m_arCodes.clear();
    if (pGroup->m_nSortDir >= 1)
        pGroup->m_arStocks.assign(sorted.begin(), sorted.end());
    else
        pGroup->m_arStocks.assign(sorted.rbegin(), sorted.rend());
    for (const CGoods* pGoods : pGroup->m_arStocks)
        pGroup->m_arCodes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));

    EndWorker(pDlg);
}

UINT SortGroupByIndicatorProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (!pDlg) return 1;
    if (!pDlg->m_pOwner) {
        // Nothing to sort, but the dialog must still be closed.
        EndWorker(pDlg);
        return 1;
    }
    SortGroupByIndicator(pDlg);
    return 0;
}
