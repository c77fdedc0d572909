#include "portfolio/HoldingHistory.h"

#include <algorithm>
#include <cstring>

#include "portfolio/TradeMoney.h"

namespace {

std::string_view CodeOf(const AccountRecord& rec)
{
    return std::string_view(rec.code, strnlen(rec.code, sizeof rec.code));
}

// The holding a corporate action works from: what was held before its date,
// never less than nothing (an account whose sales outran its purchases).
long long ActionBase(long long heldBeforeTheDate)
{
    return std::max(0LL, heldBeforeTheDate);
}

}  // namespace

long long CHoldingHistory::SharesBrought(const AccountRecord& rec, long long nWorkedFrom)
{
    auto perTen = [&] {
        return TruncToInt(PerTenOf(TruncToInt(static_cast<double>(nWorkedFrom)), rec.rate));
    };
    switch (rec.type) {
    case OP_BUY: return rec.quantity;
    case OP_SELL: return -static_cast<long long>(rec.quantity);
    case OP_BONUS: return perTen();
    case OP_RIGHTS: return rec.quantity != 0 ? rec.quantity : perTen();
    default: return 0;
    }
}

bool IsCorporateAction(int16_t type)
{
    return type == OP_DIVIDEND || type == OP_BONUS || type == OP_RIGHTS;
}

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
    // Each stock's records in the order they take effect; records of one
    // date and one number (a damaged file repeats numbers) all see the
    // holding before them, whatever their order in the list.
    std::map<std::string_view, std::vector<const AccountRecord*>> byCode;
    for (int i = 0; i < nCount; ++i) {
        const AccountRecord& rec = pRecords[i];
        if (pszOnlyCode && CodeOf(rec) != pszOnlyCode) continue;
        byCode[CodeOf(rec)].push_back(&rec);
    }
    auto placeOf = [](const AccountRecord* p) { return std::make_pair(p->date, p->sequence); };
    for (auto& [code, recs] : byCode) {
        std::stable_sort(recs.begin(), recs.end(),
                         [&](const AccountRecord* a, const AccountRecord* b) { return placeOf(a) < placeOf(b); });
        Stock& stock = m_stocks[std::string(code)];
        long long held = 0;
        long long actionBase = 0;  // what the actions of the date walked work from
        for (size_t i = 0; i < recs.size();) {
            const auto place = placeOf(recs[i]);
            if (stock.places.empty() || stock.places.back().first != place.first) actionBase = ActionBase(held);
            stock.places.push_back(place);
            stock.before.push_back(held);
            long long added = 0;
            for (; i < recs.size() && placeOf(recs[i]) == place; ++i)
                added += SharesBrought(*recs[i], IsCorporateAction(recs[i]->type) ? actionBase : held);
            held += added;
        }
        stock.total = held;
    }
}

long long CHoldingHistory::HeldBefore(int32_t date, int64_t nSequence, std::string_view code) const
{
    const auto it = m_stocks.find(code);
    if (it == m_stocks.end()) return 0;
    const Stock& s = it->second;
    // The first of its places not before the asked one: what was held then.
    const auto at = std::lower_bound(s.places.begin(), s.places.end(), std::make_pair(date, nSequence),
                                     [](const std::pair<int32_t, int32_t>& place, const std::pair<int32_t, int64_t>& key) {
                                         return place.first != key.first ? place.first < key.first
                                                                          : place.second < key.second;
                                     });
    const size_t k = static_cast<size_t>(at - s.places.begin());
    return k < s.before.size() ? s.before[k] : s.total;
}

int CHoldingHistory::SharesBefore(int32_t time, const char* pszCode) const
{
    return SharesBefore(time, std::numeric_limits<int64_t>::min(), pszCode);
}

int CHoldingHistory::SharesBefore(int32_t time, int64_t nSequence, const char* pszCode) const
{
    return pszCode ? TruncToInt(static_cast<double>(HeldBefore(time, nSequence, pszCode))) : 0;
}

int CHoldingHistory::WorkedFrom(int32_t date, int64_t nSequence, int16_t type, std::string_view code) const
{
    // An action is owed to the holding before its date, its place within the date aside.
    const long long held = IsCorporateAction(type) ? ActionBase(HeldBefore(date, std::numeric_limits<int64_t>::min(), code))
                                                   : HeldBefore(date, nSequence, code);
    return TruncToInt(static_cast<double>(held));
}

int CHoldingHistory::SharesWorkedFrom(int32_t date, int64_t nSequence, int16_t type, const char* pszCode) const
{
    return pszCode ? WorkedFrom(date, nSequence, type, pszCode) : 0;
}

int CHoldingHistory::SharesWorkedFrom(const AccountRecord& rec) const
{
    return WorkedFrom(rec.date, rec.sequence, rec.type, CodeOf(rec));
}
