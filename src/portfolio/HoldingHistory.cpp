#include "portfolio/HoldingHistory.h"

#include <algorithm>
#include <cstring>

namespace {

std::string CodeOf(const AccountRecord& rec)
{
    return std::string(rec.code, strnlen(rec.code, sizeof rec.code));
}

// The shares a record adds, given the holding before its own time.
long long SharesAdded(const AccountRecord& rec, long long before)
{
    auto perTen = [&] {
        return TruncToInt(static_cast<double>(TruncToInt(static_cast<double>(before))) * rec.rate / 10);
    };
    switch (rec.type) {
    case OP_BUY: return rec.quantity;
    case OP_SELL: return -static_cast<long long>(rec.quantity);
    case OP_BONUS: return perTen();
    case OP_RIGHTS: return rec.quantity != 0 ? rec.quantity : perTen();
    default: return 0;
    }
}

}  // namespace

CHoldingHistory::CHoldingHistory(const AccountRecord* pRecords, int nCount)
{
    Build(pRecords, nCount, nullptr);
}

CHoldingHistory::CHoldingHistory(const AccountRecord* pRecords, int nCount, const char* pszCode)
{
    if (pszCode) Build(pRecords, nCount, pszCode);
}

void CHoldingHistory::Build(const AccountRecord* pRecords, int nCount, const char* pszOnlyCode)
{
    if (!pRecords || nCount <= 0) return;
    // Each stock's records by time; records of one time all see the holding
    // before it, whatever their order in the list.
    std::map<std::string, std::vector<const AccountRecord*>> byCode;
    for (int i = 0; i < nCount; ++i) {
        const AccountRecord& rec = pRecords[i];
        if (pszOnlyCode && CodeOf(rec) != pszOnlyCode) continue;
        byCode[CodeOf(rec)].push_back(&rec);
    }
    for (auto& [code, recs] : byCode) {
        std::sort(recs.begin(), recs.end(),
                  [](const AccountRecord* a, const AccountRecord* b) { return a->date < b->date; });
        Stock& stock = m_stocks[code];
        long long held = 0;
        for (size_t i = 0; i < recs.size();) {
            const int32_t day = recs[i]->date;
            stock.days.push_back(day);
            stock.before.push_back(held);
            long long added = 0;
            for (; i < recs.size() && recs[i]->date == day; ++i) added += SharesAdded(*recs[i], held);
            held += added;
        }
        stock.total = held;
    }
}

int CHoldingHistory::SharesBefore(int32_t time, const char* pszCode) const
{
    if (!pszCode) return 0;
    const auto it = m_stocks.find(pszCode);
    if (it == m_stocks.end()) return 0;
    const Stock& s = it->second;
    // The first of its times not before the time: what was held then.
    const size_t k = static_cast<size_t>(std::lower_bound(s.days.begin(), s.days.end(), time) - s.days.begin());
    return TruncToInt(static_cast<double>(k < s.days.size() ? s.before[k] : s.total));
}
