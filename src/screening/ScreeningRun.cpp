/*
 * Screens a list of stock codes against a set of conditions and files the hits. Run starts workers
 * that claim entries from an atomic counter; a worker screens with its own clones through
 * ScreenStock, which binds loaded bars to a condition just for the Evaluate call. Results go into
 * shared arrays under one mutex, and a frontier index releases them in range order.
 * StoreScreeningHits is a separate last step that moves the hits into a group and, unless the
 * class is the system one, into a sector file.
 */
#include "screening/ScreeningRun.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/StockGroup.h"
#include "screening/XGCondition.h"

// Walks from the newest bar back, so one running factor serves all earlier bars. With a close of
// 20 followed by a day whose previous close is 10, f becomes 0.5, and the 20 and everything before
// it is halved.
void AdjustBarsBackward(BarRecord* pBars, int nCount)
{
    double f = 1;
    for (int k = nCount - 1; k >= 0; --k) {
        BarRecord& b = pBars[k];
        b.m_fOpen = static_cast<float>(b.m_fOpen * f);
        b.m_fHigh = static_cast<float>(b.m_fHigh * f);
        b.m_fLow = static_cast<float>(b.m_fLow * f);
        b.m_fClose = static_cast<float>(b.m_fClose * f);
        if (k > 0) {
            const float P = b.m_fPreClose;
            const float C = pBars[k - 1].m_fClose;  // not yet multiplied
            // A zero on either side leaves f as it is; otherwise the division would fail or the
            // whole earlier history would be scaled to zero.
            if (P != 0 && C != 0) f = f * P / C;
        }
    }
}

void LoadScreeningBars(CHisDataSet& set, CGoods& goods, int nPeriodKey, short nSkip)
{
    set.m_pOwner = &goods;
    set.m_nKind = DATASET_DAY_BARS;
    set.m_nKey = nPeriodKey;
    set.m_nSkip = nSkip;
    set.EndAtLastWholeDay();
    set.Load();
}

int RangeEntryCode(const CString& strEntry)
{
    // An entry without a blank is taken whole as the code.
    const int nBlank = strEntry.Find(' ');
    const CString code = nBlank >= 0 ? strEntry.Left(nBlank) : strEntry;
    return ParseMarketCode(code.GetString());
}

CString MakeRangeEntry(const CGoods& goods)
{
    return goods.GetMarketCodeText() + " " + goods.GetName();
}

namespace {

// The newest bars a condition can take (its count is 16-bit).
constexpr int kMaxConditionBars = 32767;

// The set sits behind a pointer, so its address holds when the vector of these grows.
struct PeriodBars
{
    int nPeriod = 0;
    std::unique_ptr<CHisDataSet> set;
};

}  // namespace

BOOL CScreeningRun::ScreenStock(CGoods& goods, const std::vector<CXGCondition*>& conditions, BOOL bAdjust)
{
    // One load and adjustment per period; conditions of one period share it.
    std::vector<PeriodBars> loaded;
    BOOL bPass = TRUE;
    for (CXGCondition* pCond : conditions) {
        auto it = std::find_if(loaded.begin(), loaded.end(),
                               [&](const PeriodBars& p) { return p.nPeriod == pCond->m_nDataPeriod; });
        if (it == loaded.end()) {
            PeriodBars p;
            p.nPeriod = pCond->m_nDataPeriod;
            p.set = std::make_unique<CHisDataSet>();
            LoadScreeningBars(*p.set, goods, pCond->m_nDataPeriod);
            if (bAdjust && p.set->m_nCount > 0) AdjustBarsBackward(p.set->GetBars(), p.set->m_nCount);
            loaded.push_back(std::move(p));
            // push_back may have moved the storage, so the iterator is taken anew.
            it = loaded.end() - 1;
        }
        const int n = it->set->m_nCount;
        if (n <= 0) {
            // A period without bars fails the stock for good: nothing below sets bPass back to
            // TRUE.
            bPass = FALSE;
            continue;
        }
        // Keeps the newest bars: of 40000, the first 7233 are passed over and the remaining 32767
        // fit the short count.
        const int nUse = std::min(n, kMaxConditionBars);
        pCond->m_pBars = it->set->GetBars() + (n - nUse);
        pCond->m_nBarCount = static_cast<short>(nUse);
        if (CFieldRangeCond* pField = dynamic_cast<CFieldRangeCond*>(pCond)) {
            pField->m_fShares = goods.m_fFloatShares;
            pField->m_fEps = goods.m_fEps;
        }
        if (!pCond->Evaluate()) bPass = FALSE;
        // The bars belong to the sets that die on return, while the caller uses the same
        // conditions again for the next stock.
        pCond->m_pBars = nullptr;
        pCond->m_nBarCount = 0;
    }
    return bPass;
}

std::vector<DWORD> CScreeningRun::Run()
{
    m_bCancelled = FALSE;
    const int nItems = static_cast<int>(m_range.size());
    int nThreads = m_nThreads > 0 ? m_nThreads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may answer 0 and the range may be empty; both end at one thread.
    nThreads = std::max(1, std::min(nThreads, nItems));

    // Per entry: 0 pending, 1 no hit, 2 hit, 3 not in the stock table.
    std::vector<signed char> state(nItems, 0);
    std::vector<CGoods*> goodsOf(nItems, nullptr);
    std::vector<DWORD> hits;
    std::mutex mutex;
    int nFrontier = 0;
    std::atomic<int> nNext{0};
    std::atomic<bool> bStop{false};

    auto cancelled = [&] { return m_isCancelled && m_isCancelled(); };

    auto worker = [&] {
        // Clones are needed because ScreenStock writes bar pointers and counts into the conditions
        // it evaluates.
        std::vector<std::unique_ptr<CXGCondition>> copies;
        std::vector<CXGCondition*> conds;
        for (const CXGCondition* p : m_conditions) {
            copies.push_back(p->Clone());
            conds.push_back(copies.back().get());
        }
        for (;;) {
            if (bStop.load()) return;
            if (cancelled()) {
                bStop = true;
                return;
            }
            // The stop tests come before the claim, so a claimed entry gets finished and leaves no
            // gap that would hold the frontier back.
            const int e = nNext.fetch_add(1);
            if (e >= nItems) return;
            CGoods* pGoods = GetDataTables().FindStock(m_range[e]);
            signed char s = 3;
            if (pGoods != nullptr) s = ScreenStock(*pGoods, conds, m_bAdjust) ? 2 : 1;
            std::lock_guard<std::mutex> lock(mutex);
            state[e] = s;
            goodsOf[e] = pGoods;
            // Report every finished entry at the front, in range order.
            while (nFrontier < nItems && state[nFrontier] != 0) {
                // If entry 2 finishes before 0 and 1 it waits in state; the thread that closes the
                // gap reports all three.
                const int k = nFrontier++;
                if (state[k] == 3) continue;
                if (state[k] == 2) hits.push_back(static_cast<DWORD>(m_range[k]));
                // Called with the mutex held, which keeps the steps single and in order; a slow
                // callback therefore holds up the other workers.
                if (m_onStep) m_onStep(ScreeningStep{k, static_cast<int>(hits.size()), goodsOf[k]});
            }
        }
    };

    std::vector<std::thread> threads;
    // The calling thread is a worker too, hence the count from 1.
    for (int t = 1; t < nThreads; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    // A cancel noticed after the last entry was claimed still leaves a complete run, so the stop
    // flag alone does not decide.
    if (bStop.load() && nFrontier < nItems) m_bCancelled = TRUE;
    return hits;
}

ScreeningStore StoreScreeningHits(CStockGroup& group, const std::vector<DWORD>& hits, const CString& strClass,
                                  const CString& strSector, int& bUnsaved)
{
    // Codes and names are set before the write, so the group keeps the hits when the file fails.
    group.m_arCodes = hits;
    group.m_nTypeMask = 0;
    group.m_strClass = strClass;
    group.m_strName = strSector;
    ScreeningStore store = SCREEN_STORE_UNSAVED;
    if (strClass == SYSTEM_GROUP_CLASS) {
        bUnsaved = 1;
    } else if (WriteGroupFile(strClass, strSector, hits)) {
        bUnsaved = 0;
        store = SCREEN_STORE_WRITTEN;
    } else {
        // Kept for "保存至板块": the hits are still not in a file.
        bUnsaved = 1;
        store = SCREEN_STORE_FAILED;
    }
    group.RefreshStocks();
    return store;
}
