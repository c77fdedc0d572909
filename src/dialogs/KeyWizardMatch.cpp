/*
 * Collects the lines that a typed text stands for, sorted and free of duplicates.
 * BuildKeyWizardEntries goes through the command tables, the user's groups, the stocks, the
 * indicators and the letter codes, and hands each hit to InsertKeyWizardEntry, whose binary search
 * finds its place. The order of the scans therefore has no effect on the order of the list.
 * MakeKeyWizardSource gathers the program's live data beforehand, so a caller can also pass a
 * source of its own making.
 */
#include "dialogs/KeyWizardMatch.h"

#include <cstring>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"

namespace {

struct NumberedCode
{
    const char* pszCode;
    const char* pszText;
};

// Shown as they stand; 10 is offered only as the stock information.
const NumberedCode kAlways[] = {
    {"0", "0       我的桌面"},      {"1", "1       上Ａ报价"},     {"2", "2       上Ｂ报价"},
    {"3", "3       深Ａ报价"},      {"4", "4       深Ｂ报价"},     {"5", "5       上债报价"},
    {"6", "6       深债报价"},      {"7", "7       上证基金行情"}, {"8", "8       深证基金行情"},
    {"9", "9       中小板块行情"},  {"01", "01      成交明细"},     {"02", "02      分价表"},
    {"03", "03      上证领先"},     {"04", "04      深证领先"},     {"05", "05      日线/实时线"},
    {"06", "06      自选股报价"},   {"08", "08      分析周期"},     {"10", "10      个股资料"},
    {"61", "61      沪Ａ涨幅排名"}, {"62", "62      沪Ｂ涨幅排名"}, {"63", "63      深Ａ涨幅排名"},
    {"64", "64      深Ｂ涨幅排名"}, {"65", "65      沪债涨幅排名"}, {"66", "66      深债涨幅排名"},
    {"69", "69      中小板排名"},   {"612", "612      创业板排名  "},
    {"71", "71      行业排名"},     {"72", "72      委托排名"},     {"73", "73      撤单排名"},
    {"74", "74      即时撤单"},     {"75", "75      委托队列"},     {"76", "76      大单明细"},
    {"81", "81      上Ａ综合排名"}, {"82", "82      上Ｂ综合排名"}, {"83", "83      深Ａ综合排名"},
    {"84", "84      深Ｂ综合排名"}, {"85", "85      上债综合排名"}, {"86", "86      深债综合排名"},
    {"87", "87      上证基金排名"}, {"88", "88      深证基金排名"}, {"89", "89      中小企业版排名"},
    {"812", "812      创业板排名  "},
    {"91", "91      日线"},         {"92", "92      周线"},         {"93", "93      月线"},
    {"94", "94      季线"},         {"95", "95      年线"},         {"96", "96      5分钟线"},
    {"97", "97      15分钟线"},     {"98", "98      30分钟线"},     {"99", "99      60分钟线"},
};

// Offered only while the view shows a quote list.
const NumberedCode kQuoteList[] = {
    {"11", "11      涨幅排行"},   {"13", "13      成交量排行"}, {"14", "14      现手排行"},
    {"15", "15      量比排行"},   {"17", "17      委比排行"},   {"18", "18      换手率排行"},
    {"19", "19      市盈率排行"}, {"20", "20      股价排行"},   {"21", "21      总市值排行"},
    {"22", "22      流通市值排行"},
};

// No two codes here share a first character, so a typed text fits at most one of them; the scan in
// BuildKeyWizardEntries stops at its first hit and relies on that.
const NumberedCode kLetters[] = {
    {"K", "K       K线"},         {"P", "P       价格线"},       {"B", "B       美国线"},
    {"W", "W       五彩K线"},     {"S", "S       生命线"},       {"31", "31      板块涨幅排名"},
    {"60", "60      A股涨幅排名"}, {"777", "777     投资顾问"}, {"DDE", "DDE     DDE排序"},
};

// T is a prefix of the code.
bool Matches(const CString& strTyped, const CString& strCode)
{
    // The length test comes first so that memcmp stays inside strCode. "06" fits "06" and "063"
    // but not "6".
    const int n = strTyped.GetLength();
    return strCode.GetLength() >= n && std::memcmp(strCode.GetString(), strTyped.GetString(), n) == 0;
}

// Counts bytes: "600000" gets two spaces, a text of eight or more gets none.
CString PadTo8(const CString& s)
{
    CString out = s;
    while (out.GetLength() < 8) out += ' ';
    return out;
}

std::unique_ptr<KeyWizardEntry> Entry(int nKind, const CString& strCode, const CString& strText)
{
    auto p = std::make_unique<KeyWizardEntry>();
    p->m_nKind = nKind;
    p->m_strCode = strCode;
    p->m_strText = strText;
    return p;
}

int CompareEntries(const KeyWizardEntry& a, const KeyWizardEntry& b)
{
    // Commands (1) come before stocks and indicators (2). A result of 0 needs kind, text and code
    // all equal, and that is what counts as a duplicate.
    if (a.m_nKind != b.m_nKind) return a.m_nKind < b.m_nKind ? -1 : 1;
    const int t = CompareGbk(a.m_strText, b.m_strText);
    return t != 0 ? t : CompareGbk(a.m_strCode, b.m_strCode);
}

}  // namespace

int CompareGbk(const CString& a, const CString& b)
{
    const int na = a.GetLength(), nb = b.GetLength();
    const int c = std::memcmp(a.GetString(), b.GetString(), static_cast<size_t>(na < nb ? na : nb));
    if (c != 0) return c < 0 ? -1 : 1;
    // When one text begins the other, the shorter sorts first: "6" before "61".
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

void InsertKeyWizardEntry(std::vector<std::unique_ptr<KeyWizardEntry>>& entries, std::unique_ptr<KeyWizardEntry> pEntry)
{
    // The vector must already be in CompareEntries order. With three entries and a new one that
    // belongs after the second, mid 1 gives lo 2, mid 2 gives hi 2, and it goes in at index 2.
    size_t lo = 0, hi = entries.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareEntries(*entries[mid], *pEntry);
        if (c == 0) return;  // the same line already listed
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(lo), std::move(pEntry));
}

std::vector<std::unique_ptr<KeyWizardEntry>> BuildKeyWizardEntries(const CString& strTyped, const KeyWizardSource& source)
{
    std::vector<std::unique_ptr<KeyWizardEntry>> entries;
    if (strTyped.IsEmpty()) return entries;

    // bStockOnly leaves out this block; the indicators and letter codes further down are offered
    // either way.
    if (!source.bStockOnly) {
        for (const NumberedCode& c : kAlways)
            if (Matches(strTyped, c.pszCode)) InsertKeyWizardEntry(entries, Entry(1, c.pszCode, c.pszText));
        if (source.bQuoteListShown)
            for (const NumberedCode& c : kQuoteList)
                if (Matches(strTyped, c.pszCode)) InsertKeyWizardEntry(entries, Entry(1, c.pszCode, c.pszText));
        // Ten at most, so the index stays one digit and the codes run from 060 to 069.
        const size_t nGroups = source.userGroupNames.size() < 10 ? source.userGroupNames.size() : 10;
        for (size_t i = 0; i < nGroups; ++i) {
            CString strCode;
            strCode.Format("06%d", static_cast<int>(i));
            if (Matches(strTyped, strCode))
                InsertKeyWizardEntry(entries, Entry(1, strCode, strCode + "      " + source.userGroupNames[i]));
        }
    }

    for (CGoods* pStock : source.stocks) {
        // One shared bit is enough: mask 6 lets types 2 and 4 through.
        if (!pStock || (source.nTypeMask != 0 && !(pStock->m_nTypeMask & source.nTypeMask))) continue;
        CString strCodeText, strEntryCode;
        const bool bSector = pStock->IsSectorIndex() != FALSE;
        if (bSector) {
            strCodeText.Format("%ld", static_cast<long>(pStock->GetFullCode()));
            strEntryCode = strCodeText;
        } else {
            strCodeText = pStock->GetCodeText();
            // A stock is shown by its code text but handed back as at least seven digits: 600000
            // becomes "0600000".
            strEntryCode.Format("%07ld", static_cast<long>(pStock->GetFullCode()));
        }
        // The code may contain the text anywhere, so "519" finds 600519.
        if (strCodeText.Find(strTyped) >= 0) {
            CString strName;
            bool bNamed = true;
            // Calling an empty std::function throws, so it is tested first.
            if (bSector) bNamed = source.sectorIndexName && source.sectorIndexName(pStock->GetFullCode(), strName);
            else strName = pStock->GetName();
            if (bNamed) InsertKeyWizardEntry(entries, Entry(2, strEntryCode, PadTo8(strCodeText) + strName));
            // A stock goes on to the pinyin test and can appear a second time with a different
            // text.
            if (bSector) continue;
        }
        const CString& strPinyin = pStock->m_strPinyin;
        if (strPinyin.GetLength() >= 2 && Matches(strTyped, strPinyin))
            InsertKeyWizardEntry(entries, Entry(2, strEntryCode, PadTo8(strPinyin) + pStock->GetName()));
    }

    for (const CString& strName : source.indicatorNames)
        if (Matches(strTyped, strName))
            InsertKeyWizardEntry(entries, Entry(2, strName, PadTo8(strName) + strName + "指标"));

    for (const NumberedCode& c : kLetters) {
        if (Matches(strTyped, c.pszCode)) {
            InsertKeyWizardEntry(entries, Entry(1, c.pszCode, c.pszText));
            break;
        }
    }
    return entries;
}

KeyWizardSource MakeKeyWizardSource(bool bStockOnly, bool bQuoteListShown, const std::vector<CString>& userGroupNames)
{
    KeyWizardSource source;
    CDataTables& tables = GetDataTables();
    // The source holds bare pointers, so it must not outlive the stocks.
    source.stocks = tables.GetStocks();
    CFormulaList& formulas = tables.GetFormulas();
    for (int i = 0; i < formulas.GetCount(); ++i)
        if (CIndicatorDef* pDef = formulas.GetAt(i)) source.indicatorNames.push_back(pDef->m_strName);
    source.userGroupNames = userGroupNames;
    source.bQuoteListShown = bQuoteListShown;
    source.bStockOnly = bStockOnly;
    // The host is looked up at the time of the call; without one the answer is FALSE and a sector
    // matched by its code gets no entry.
    source.sectorIndexName = [](int nCode, CString& strName) -> BOOL {
        CBlockHost* pHost = GetBlockHost();
        return pHost ? pHost->GetSectorIndexName(nCode, strName) : FALSE;
    };
    return source;
}
