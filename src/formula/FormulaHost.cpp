/*
 * Gives the answers of a host that knows nothing and keeps the one pointer to the installed host,
 * which GetFormulaHost turns into a usable reference either way.
 */
#include "formula/FormulaHost.h"

#include <atomic>

CFormulaHost::~CFormulaHost() = default;

const CIndicatorDef* CFormulaHost::FindFormula(const CString&) { return nullptr; }
BOOL CFormulaHost::FindIndexBar(BOOL, int, FormulaBar&) { return FALSE; }
// FindIndexBar is what reports the missing bar, so no counts are awaited here.
BOOL CFormulaHost::IndexCountsKnown(BOOL, int) { return TRUE; }
BOOL CFormulaHost::IsIndexStock(int) { return FALSE; }
BOOL CFormulaHost::GetBigBillTotals(int, BigBillTotalsByDate& totals)
{
    totals.clear();
    return FALSE;
}
BOOL CFormulaHost::GetLastPrice(int, float& fPrice)
{
    fPrice = 0;
    return FALSE;
}

namespace {
CFormulaHost g_emptyHost;
std::atomic<CFormulaHost*> g_pHost{nullptr};
}  // namespace

CFormulaHost& GetFormulaHost()
{
    CFormulaHost* p = g_pHost.load(std::memory_order_acquire);
    return p ? *p : g_emptyHost;
}

// The release store pairs with the acquire load above: a thread that sees the pointer also sees
// the host set up before it.
void SetFormulaHost(CFormulaHost* pHost) { g_pHost.store(pHost, std::memory_order_release); }
