#include "portfolio/HoldingHistory.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view CodeOf(const AccountRecord& rec)
{
    return std::string_view(rec.code, strnlen(rec.code, sizeof rec.code));
}

// The holding a corporate action works from: what is held less what the day's
// other actions brought. A sale of the day that sold those shares leaves no
// holding for it, never a negative one.
long long ActionBase(long long held, long long dayActions)
{
    return std::max(0LL, held - dayActions);
}

}  // namespace

long long CHoldingHistory::SharesBrought(const AccountRecord& rec, long long nWorkedFrom)
{
    auto perTen = [&] {
        return TruncToInt(static_cast<double>(TruncToInt(static_cast<double>(nWorkedFrom))) * rec.rate / 10);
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
        long long dayActions = 0;  // what the actions of the date walked so far brought
        for (size_t i = 0; i < recs.size();) {
            const auto place = placeOf(recs[i]);
            if (stock.places.empty() || stock.places.back().first != place.first) dayActions = 0;
            stock.places.push_back(place);
            stock.before.push_back(held);
            const long long actionBase = ActionBase(held, dayActions);
            long long added = 0;
            for (; i < recs.size() && placeOf(recs[i]) == place; ++i) {
                const bool bAction = IsCorporateAction(recs[i]->type);
                const long long n = SharesBrought(*recs[i], bAction ? actionBase : held);
                added += n;
                if (bAction) dayActions += n;
            }
            held += added;
            stock.dayActions.push_back(dayActions);
        }
        stock.total = held;
    }
}

bool CHoldingHistory::Lookup(int32_t date, int64_t nSequence, std::string_view code, long long& held,
                             long long& dayActions) const
{
    held = dayActions = 0;
    const auto it = m_stocks.find(code);
    if (it == m_stocks.end()) return false;
    const Stock& s = it->second;
    // The first of its places not before the asked one: what was held then.
    const auto at = std::lower_bound(s.places.begin(), s.places.end(), std::make_pair(date, nSequence),
                                     [](const std::pair<int32_t, int32_t>& place, const std::pair<int32_t, int64_t>& key) {
                                         return place.first != key.first ? place.first < key.first
                                                                          : place.second < key.second;
                                     });
    const size_t k = static_cast<size_t>(at - s.places.begin());
    held = k < s.before.size() ? s.before[k] : s.total;
    // The place before it, when of the same date, says what that date's
    // actions brought so far.
    if (k > 0 && s.places[k - 1].first == date) dayActions = s.dayActions[k - 1];
    return true;
}

int CHoldingHistory::SharesBefore(int32_t time, const char* pszCode) const
{
    return SharesBefore(time, std::numeric_limits<int64_t>::min(), pszCode);
}

int CHoldingHistory::SharesBefore(int32_t time, int64_t nSequence, const char* pszCode) const
{
    long long held = 0, dayActions = 0;
    if (pszCode) Lookup(time, nSequence, pszCode, held, dayActions);
    return TruncToInt(static_cast<double>(held));
}

int CHoldingHistory::WorkedFrom(int32_t date, int64_t nSequence, int16_t type, std::string_view code) const
{
    long long held = 0, dayActions = 0;
    Lookup(date, nSequence, code, held, dayActions);
    return TruncToInt(static_cast<double>(IsCorporateAction(type) ? ActionBase(held, dayActions) : held));
}

int CHoldingHistory::SharesWorkedFrom(int32_t date, int64_t nSequence, int16_t type, const char* pszCode) const
{
    return pszCode ? WorkedFrom(date, nSequence, type, pszCode) : 0;
}

int CHoldingHistory::SharesWorkedFrom(const AccountRecord& rec) const
{
    return WorkedFrom(rec.date, rec.sequence, rec.type, CodeOf(rec));
}
