// The sector's sort by indicator value ("计算指标值"): runs on the worker thread
// of CWorkerProgressDlg while the dialog is modal, with the sector as owner.
// The values are computed on all of the machine's cores, ahead of the worker,
// which takes them in the sector's order as before: progress, cancel and the
// order of equal values are those of one stock after another.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "controls/WorkerProgressDlg.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "platform/MessageBox.h"

namespace {

// Computes the indicator values of a list of stocks on helper threads, in the
// list's order as far as the threads allow; Get waits for one of them.
class CValueComputer
{
public:
    CValueComputer(const std::vector<CGoods*>& stocks, const CString& strLine)
        : m_stocks(stocks), m_strLine(strLine), m_values(stocks.size()), m_ready(stocks.size(), 0)
    {
        const unsigned nCores = std::max(1u, std::thread::hardware_concurrency());
        const size_t nThreads = std::min<size_t>(nCores, stocks.size());
        for (size_t k = 0; k < nThreads; ++k)
            m_threads.emplace_back([this] { Run(); });
    }
    ~CValueComputer()
    {
        m_bStop = true;
        for (std::thread& t : m_threads) t.join();
    }
    CValueComputer(const CValueComputer&) = delete;
    CValueComputer& operator=(const CValueComputer&) = delete;

    double Get(size_t i)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cvReady.wait(lock, [&] { return m_ready[i] != 0; });
        return m_values[i];
    }

private:
    void Run()
    {
        while (!m_bStop) {
            const size_t i = m_next++;
            if (i >= m_stocks.size()) return;
            // The figure the list's column shows.
            const double dValue = m_stocks[i]->GetCachedIndicatorValue(m_strLine);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_values[i] = dValue;
                m_ready[i] = 1;
            }
            m_cvReady.notify_all();
        }
    }

    const std::vector<CGoods*>& m_stocks;
    const CString m_strLine;
    std::vector<double> m_values;
    std::vector<char> m_ready;
    std::mutex m_lock;
    std::condition_variable m_cvReady;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_threads;
};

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
    {
        // The helpers are done (after a cancel, with the stock each was
        // computing) before the worker says it is.
        CValueComputer computer(stocks, strLine);
        for (size_t i = 0; i < stocks.size(); ++i) {
            // Polled between stocks, without waiting.
            if (WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) break;
            CGoods* pGoods = stocks[i];
            const double dValue = computer.Get(i);
            const auto at = std::upper_bound(values.begin(), values.end(), dValue);
            const auto offset = at - values.begin();
            values.insert(at, dValue);
            sorted.insert(sorted.begin() + offset, pGoods);

            pDlg->SetWindowText("计算指标值");
            pDlg->m_stLine.SetWindowText("正在处理 " + pGoods->GetCodeText() + " " + pGoods->GetName());
            pDlg->m_progress.SetPos(static_cast<int>(i));
        }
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

    pDlg->EndWorker(IDCANCEL);
}

UINT SortGroupByIndicatorProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (!pDlg) return 1;
    if (!pDlg->m_pOwner) {
        // Nothing to sort, but the dialog must still be closed.
        pDlg->EndWorker(IDCANCEL);
        return 1;
    }
    SortGroupByIndicator(pDlg);
    return 0;
}
