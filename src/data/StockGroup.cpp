// The sector object: loads, holds, orders and saves one sector.
#include "data/StockGroup.h"

#include <algorithm>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroupIo.h"

using namespace stockgroup;

namespace {

// One built-in sector. A stock belongs to it when its own type mask shares at least one bit with
// nMask, so 0x3E07E takes in both 0x2 (沪Ａ股) and 0x2000 (深Ａ股), but not 0x1000000 (中小板).
// SetSystemGroup picks entries by position, so their order must stay.
struct SystemGroup
{
    const char* pszName;
    int nMask;
};

// Index 12 is no sector.
const SystemGroup kSystemGroups[] = {
    {"商品顺序", 0x3E07E}, {"沪Ａ股", 0x2},      {"沪Ｂ股", 0x4},     {"深Ａ股", 0x2000},
    {"深Ｂ股", 0x4000},    {"沪债券", 0x30},     {"深债券", 0x30000}, {"沪基金", 0x8},
    {"深基金", 0x8000},    {"中小板", 0x1000000}, {"深权证", 0x200000}, {"指数", 0x1001},
    {"", 0},               {"沪权证", 0x400},    {"创业板", 0x2000000}, {"DDE排序", 0x4000000},
};

// File order, no duplicate check; unknown codes get records of their own.
void AppendResolved(CStockGroup& group, const std::vector<DWORD>& codes)
{
    // Both lists grow together, so after a file load entry i of one belongs to entry i of the
    // other.
    for (DWORD c : codes) {
        group.m_arCodes.push_back(c);
        group.m_arStocks.push_back(ResolveStock(static_cast<int>(c)));
    }
}

}  // namespace

CStockGroup::CStockGroup() = default;

CStockGroup::~CStockGroup()
{
    // The records belong to the stock table.
    m_arCodes.clear();
    m_arStocks.clear();
}

// File sectors keep the order of their file, while system sectors are gathered from the stock
// table and sorted by InsertStock.
void CStockGroup::LoadGroup()
{
    m_arStocks.clear();
    m_arCodes.clear();
    if (!IsSystemClass(m_strClass)) {
        std::vector<DWORD> codes;
        ReadCodes(GroupFilePath(m_strClass, m_strName), 0, codes);
        AppendResolved(*this, codes);
        // The fallback also renames the group after the file in m_strPath.
        if (m_arStocks.empty() && !m_strPath.IsEmpty()) LoadFromPath(m_strPath);
        return;
    }

    // Reloading must not pile up the texts of earlier loads.
    m_arCodeTexts.clear();
    m_arNames.clear();
    for (CGoods* pGoods : GetDataTables().GetStocks()) {
        if (!(pGoods->m_nTypeMask & m_nTypeMask)) continue;
        // The record goes to its sorted place while its code is appended in table order, and the
        // code is added even when InsertStock refuses the record. Indexes into m_arStocks
        // therefore do not fit m_arCodes or the text lists here.
        InsertStock(pGoods);
        m_arCodes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
        CString text;
        text.Format("%ld", static_cast<long>(pGoods->GetFullCode()));
        m_arCodeTexts.push_back(text);
        m_arNames.push_back(pGoods->GetName());
    }
}

void CStockGroup::LoadFromPath(const CString& strPath)
{
    if (strPath.IsEmpty()) return;
    m_arCodes.clear();
    m_arStocks.clear();

    // "001_银行991001.BLK" is named 银行, "000_行业板块.BIL" 行业板块.
    const int nSlash = strPath.ReverseFind('\\');
    // For "001_银行991001.BLK", cutting ten characters drops "991001.BLK", Mid(3) drops "001", and
    // the leading "_" goes last. A BIL name has no six-digit code, so only its four-character
    // ending is cut.
    if (nSlash >= 0) {
        CString name = strPath.Mid(nSlash + 1);
        if (name.Right(3) == "BIL")
            name = name.Left(name.GetLength() - 4);
        else
            name = name.Left(name.GetLength() - 10);
        name = name.Mid(3);
        if (name.Left(1) == "_") name = name.Mid(1);
        m_strName = name;
    }

    CString ending = strPath.Right(3);
    ending.MakeUpper();
    // ".BLK" files carry one header word before the codes.
    const int nSkip = ending == "BLK" ? 4 : 0;
    std::vector<DWORD> codes;
    size_t nSize = 0;
    if (!ReadCodes(strPath, nSkip, codes, &nSize)) return;
    if (nSkip && nSize <= 4) return;  // no sector; the path is not kept
    AppendResolved(*this, codes);
    // Kept only after a successful read, so that LoadGroup can come back to this file.
    m_strPath = strPath;
}

// Applies the current sort settings afresh without touching m_arCodes. Codes the stock table does
// not know are skipped here, whereas a file load makes records for them. The count includes
// records that InsertStock turned away, so it can exceed the size of m_arStocks.
int CStockGroup::RefreshStocks()
{
    m_arStocks.clear();
    int nHandled = 0;
    if (IsSystemClass(m_strClass) && m_nTypeMask != 0) {
        for (CGoods* pGoods : GetDataTables().GetStocks()) {
            if (!(pGoods->m_nTypeMask & m_nTypeMask)) continue;
            InsertStock(pGoods);
            ++nHandled;
        }
        return nHandled;
    }
    for (DWORD c : m_arCodes) {
        if (CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(c))) {
            InsertStock(pGoods);
            ++nHandled;
        }
    }
    return nHandled;
}

// The sorted path relies on m_arStocks already being in the order of m_nSortField and m_nSortDir;
// after changing either, rebuild the list with RefreshStocks before inserting.
int CStockGroup::InsertStock(CGoods* pGoods)
{
    if (!pGoods || std::find(m_arStocks.begin(), m_arStocks.end(), pGoods) != m_arStocks.end()) return -1;
    // Only file sectors can be unsorted; a system sector is ordered through Compare even when the
    // direction is 0.
    if (!IsSystemClass(m_strClass) && m_nSortDir == 0) {
        m_arStocks.push_back(pGoods);
        return static_cast<int>(m_arStocks.size()) - 1;
    }
    if (m_arStocks.empty()) {
        m_arStocks.push_back(pGoods);
        return 0;
    }
    // Negative: the new record goes before the other.
    auto compare = [&](int i) { return pGoods->Compare(*m_arStocks[i], m_nSortField, m_nSortDir); };
    auto insertAt = [&](int i) {
        m_arStocks.insert(m_arStocks.begin() + i, pGoods);
        return i;
    };
    int lo = 0;
    int hi = static_cast<int>(m_arStocks.size()) - 1;
    // A binary search that also tests both ends: everything before lo sorts ahead of the new
    // record and everything after hi behind it. Putting 5 into 2, 4, 8, 9 passes both ends, finds
    // 4 in the middle, moves lo to index 2 and inserts before 8. A tie at a tested position
    // refuses the record.
    while (lo <= hi) {
        int r = compare(lo);
        if (r < 0) return insertAt(lo);
        if (r == 0) return -1;
        r = compare(hi);
        if (r > 0) return insertAt(hi + 1);
        if (r == 0) return -1;
        const int mid = (lo + hi) / 2;
        r = compare(mid);
        if (r == 0) return -1;
        if (r > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // Not reached with a consistent order; keep the record all the same.
    m_arStocks.push_back(pGoods);
    return static_cast<int>(m_arStocks.size()) - 1;
}

// Matches the record by pointer and does nothing when it is absent. As the code stays in
// m_arCodes, a later RefreshStocks can bring the stock back.
void CStockGroup::RemoveStock(CGoods* pGoods)
{
    const auto it = std::find(m_arStocks.begin(), m_arStocks.end(), pGoods);
    if (it != m_arStocks.end()) m_arStocks.erase(it);
}

void CStockGroup::ReverseStocks()
{
    std::reverse(m_arStocks.begin(), m_arStocks.end());
    // With the codes rebuilt too, RefreshStocks on an unsorted file sector keeps the reversed
    // order.
    m_arCodes.clear();
    for (const CGoods* pGoods : m_arStocks) m_arCodes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
}

int CStockGroup::IndexOfStock(int nFullCode) const
{
    for (size_t i = 0; i < m_arStocks.size(); ++i)
        if (m_arStocks[i]->GetFullCode() == nFullCode) return static_cast<int>(i);
    return -1;
}

int CStockGroup::GetNextCode(int nFullCode) const
{
    if (m_arStocks.empty()) return nFullCode;
    const int i = IndexOfStock(nFullCode);
    if (i < 0) return -1;
    // The remainder wraps the end to the start: in a sector of three, index 2 leads to 3 % 3 = 0.
    const size_t next = (static_cast<size_t>(i) + 1) % m_arStocks.size();
    return m_arStocks[next]->GetFullCode();
}

int CStockGroup::GetPrevCode(int nFullCode) const
{
    if (m_arStocks.empty()) return nFullCode;
    const int i = IndexOfStock(nFullCode);
    if (i < 0) return -1;
    // Index 0 is handled apart because subtracting 1 from an unsigned zero would give a huge
    // index.
    const size_t prev = i == 0 ? m_arStocks.size() - 1 : static_cast<size_t>(i) - 1;
    return m_arStocks[prev]->GetFullCode();
}

void CStockGroup::SetSystemGroup(short nIndex)
{
    m_strClass = SYSTEM_GROUP_CLASS;
    // An index outside the table gives an empty name and mask 0, which no stock matches, so
    // LoadGroup then yields an empty sector.
    const bool bKnown = nIndex >= 0 && nIndex < static_cast<short>(std::size(kSystemGroups));
    m_strName = bKnown ? kSystemGroups[nIndex].pszName : "";
    m_nTypeMask = bKnown ? kSystemGroups[nIndex].nMask : 0;
}

void CStockGroup::LoadMarketOrder(const CGoods& stock)
{
    // The path and sort settings of an earlier use are cleared before loading, since InsertStock
    // sorts by them as the records arrive.
    m_strPath.Empty();
    m_nSortField = -1;
    m_nSortDir = 0;
    SetSystemGroup(stock.m_cKind);
    LoadGroup();
    // A stock with type mask 0 could not be found by a second load either, so the first result
    // stands.
    if (IndexOfStock(stock.GetFullCode()) >= 0 || stock.m_nTypeMask == 0) return;
    // A kind whose sector leaves the stock out (an index, a kind with no
    // sector of its own): the stocks of its type.
    m_strName.Empty();
    // The class is still the system class, so the next load selects by this mask alone and the
    // empty name does not matter.
    m_nTypeMask = stock.m_nTypeMask;
    LoadGroup();
}

BOOL CStockGroup::Save()
{
    // Passes the stocks in display order, not m_arCodes, so a sorted or reversed list is saved as
    // it is shown.
    return WriteGroupStocks(m_strClass, m_strName, m_arStocks);
}
