/*
 * Turns the raw bytes and texts of the ranking replies into plain structs, and the order queues
 * into display texts. A text reply goes through the head check, payload text and field split
 * before a ranking decoder walks its fields with a cursor; the binary queue is read straight from
 * the payload. The decoders return no error: a broken reply gives a partly filled struct, whose
 * flags and counts tell the caller which stores to replace. The functions share no mutable state,
 * so the order of calls matters only within one reply.
 */
#include "level2/L2RankReplies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "level2/L2Records.h"

namespace {

// Text that is empty or does not start with a number gives 0, so a garbled count reads as an empty
// list.
int ToInt(const std::string& s)
{
    return std::atoi(s.c_str());
}

// Fields read in order; running past the end gives empty texts and marks the
// cursor as spent.
class CFieldCursor
{
public:
    // Keeps a reference, not a copy: the field vector must outlive the cursor.
    explicit CFieldCursor(const std::vector<std::string>& fields) : m_fields(fields) {}
    bool More() const { return m_nAt < m_fields.size(); }
    const std::string& Peek() const { return More() ? m_fields[m_nAt] : m_empty; }
    bool Next(std::string& out)
    {
        if (!More()) return false;
        out = m_fields[m_nAt++];
        return true;
    }
    // All or nothing: when fewer than n fields are left, the position stays where it was.
    bool Skip(size_t n)
    {
        if (m_nAt + n > m_fields.size()) return false;
        m_nAt += n;
        return true;
    }

private:
    const std::vector<std::string>& m_fields;
    // Never passes the field count, since both Next and Skip check before they advance.
    size_t m_nAt = 0;
    std::string m_empty;
};

}  // namespace

L2Head ReadL2RankHead(const BYTE* pBody, int nLength, int& nEnd)
{
    nEnd = 0;
    if (!pBody || nLength < 4) return L2Head::Short;
    // Big-endian, from bytes 2 and 3: 0x01 0x2C gives 300. From 0x8000 up the value turns negative
    // and falls under Short below.
    const short nField = static_cast<short>(pBody[2] << 8 | pBody[3]);
    if (nField == 0) return L2Head::Zero;
    if (nField < L2_RANK_HEAD_SIZE) return L2Head::Short;
    // A length beyond what arrived is read only as far as the body goes.
    nEnd = std::min<int>(nField, nLength);
    // nEnd counts only with Payload. A field of 300 with 120 bytes received gives 120; with 8
    // received, nEnd is 8 and the reply is Short.
    return nEnd >= L2_RANK_HEAD_SIZE ? L2Head::Payload : L2Head::Short;
}

std::string L2PayloadText(const BYTE* pBody, int nEnd)
{
    if (!pBody || nEnd <= L2_RANK_HEAD_SIZE) return std::string();
    const char* p = reinterpret_cast<const char*>(pBody + L2_RANK_HEAD_SIZE);
    const size_t n = static_cast<size_t>(nEnd - L2_RANK_HEAD_SIZE);
    // The search is bounded by n because the payload need not hold a zero byte.
    const void* z = std::memchr(p, 0, n);
    return std::string(p, z ? static_cast<const char*>(z) - p : n);
}

std::vector<std::string> SplitL2Fields(const std::string& strText)
{
    std::vector<std::string> out;
    size_t at = 0;
    // "a|b||c" gives "a", "b" and an empty text; "c" has no bar after it and is dropped. Empty
    // fields must stay, as the decoders go by position.
    for (size_t bar; (bar = strText.find('|', at)) != std::string::npos; at = bar + 1)
        out.push_back(strText.substr(at, bar - at));
    return out;
}

// -- 30001

const char* IndustryNameOf(const std::string& strCode)
{
    // Runs parallel to kNames: the same index must mean the same industry in both arrays.
    static const char* const kCodes[L2_MAX_INDUSTRIES] = {"A",  "B",  "C0", "C1", "C2", "C3", "C4", "C5",
                                                          "C6", "C7", "C8", "C9", "D",  "E",  "F",  "G",
                                                          "H",  "I",  "J",  "K",  "L",  "M"};
    static const char* const kNames[L2_MAX_INDUSTRIES] = {
        "农、林、牧、渔业", "采掘业", "食品、饮料", "纺织、服装、皮毛", "木材、家具", "造纸、印刷",
        "石油、化学、塑胶、塑料", "电子", "金属、非金属", "机械、设备、仪表", "医药、生物制品", "其它制造业",
        "电力、煤气及水的生产和供应业", "建筑业", "交通运输、仓储业", "信息技术业", "批发和零售贸易",
        "金融、保险业", "房地产业", "社会服务业", "传播与文化产业", "综合类"};
    for (int i = 0; i < L2_MAX_INDUSTRIES; ++i)
        if (strCode == kCodes[i]) return kNames[i];
    return "";
}

IndustryRankReply DecodeIndustryRank(const std::vector<std::string>& fields)
{
    IndustryRankReply r;
    CFieldCursor in(fields);
    std::string s;
    if (!in.Skip(1) || !in.Next(s)) return r;
    const int nStated = ToInt(s);
    // The stores hold 22 industries; the rest of a longer reply is not read.
    r.nCount = std::clamp(nStated, 0, L2_MAX_INDUSTRIES);
    for (int i = 0; i < r.nCount; ++i) {
        // Each entry opens with its rank, counted from 1. Another number means the fields are out
        // of step, so reading ends here; industries can then hold fewer entries than nCount.
        if (!in.Next(s) || ToInt(s) != i + 1) break;
        IndustryEntry e;
        if (!in.Next(e.strCode) || !in.Next(e.strTurnover)) break;
        // Stored before its stocks are read, so an industry whose stocks break off still keeps its
        // code and turnover.
        r.industries.push_back(e);
        if (!in.Next(s) || ToInt(s) != L2_INDUSTRY_STOCKS) break;
        // Stays valid through the stock loop, as nothing is pushed until the next pass.
        IndustryEntry& back = r.industries.back();
        int j = 0;
        for (; j < L2_INDUSTRY_STOCKS; ++j)
            if (!in.Next(back.stocks[static_cast<size_t>(j)].strCode) ||
                !in.Next(back.stocks[static_cast<size_t>(j)].strTurnover))
                break;
        // j reaches five only if no read failed. Stocks read before a failure stay in the array,
        // but the flag tells the caller to pass over them.
        back.bStocks = j == L2_INDUSTRY_STOCKS;
        if (!back.bStocks) break;
    }
    return r;
}

// -- 30002

namespace {

// count, then count rows of four fields; rows only as far as the fields go.
// A count above the ten rows of a list reads ten and stops the reply there.
std::vector<OrderRankRow> ReadOrderRows(CFieldCursor& in, bool& bStop)
{
    std::vector<OrderRankRow> rows;
    std::string s;
    if (!in.Next(s)) return rows;
    const int nStated = std::max(ToInt(s), 0);
    // Tells the caller that unread rows lie ahead, so the cursor does not stand at the next
    // section.
    bStop = nStated > L2_ORDER_ROWS;
    const int n = std::min(nStated, L2_ORDER_ROWS);
    for (int i = 0; i < n; ++i) {
        OrderRankRow row;
        // A row whose fields run out is dropped whole.
        if (!in.Next(row.strCode) || !in.Next(row.strOrder) || !in.Next(row.strTraded) || !in.Next(row.strTurnover))
            break;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

OrderRankReply DecodeOrderRank(const std::vector<std::string>& fields)
{
    OrderRankReply r;
    CFieldCursor in(fields);
    std::string strSection;
    // Field 0 is skipped, field 1 is the section, fields 2 and 3 are skipped, and the row count
    // follows.
    if (!in.Skip(1) || !in.Next(strSection) || !in.Skip(2)) return r;
    bool bStop = false;
    // A reply that does not open with section "1" is taken as a sell list alone.
    if (strSection != "1") {
        r.sell = ReadOrderRows(in, bStop);
        // Set even when no row was read, so an empty list still replaces the old one.
        r.bSell = true;
        return r;
    }
    r.buy = ReadOrderRows(in, bStop);
    r.bBuy = true;
    std::string strLead;
    // The sell list follows only after a field starting with '^' and a section field "2";
    // otherwise the buy list stands alone.
    if (bStop || !in.Next(strLead) || strLead.empty() || strLead[0] != '^') return r;
    if (!in.Next(strSection) || strSection != "2" || !in.Skip(2)) return r;
    r.sell = ReadOrderRows(in, bStop);
    r.bSell = true;
    return r;
}

// -- 30004, 30005

CancelRankReply DecodeCancelRank(const std::vector<std::string>& fields, bool bCurrent)
{
    CancelRankReply r;
    CFieldCursor in(fields);
    std::string s;
    if (!in.Skip(1) || !in.Next(s)) return r;
    int nGrid = s == "1" ? 1 : 0;
    // Each pass reads one section and uses up at least its count field, so the loop ends with the
    // fields.
    for (bool bFirst = true;; bFirst = false) {
        if (!in.Next(s)) break;
        // The first section may state any count; a later one must state exactly "10" or decoding
        // ends.
        if (bFirst) r.nCount = ToInt(s);
        else if (s != "10") break;
        const int nStated = ToInt(s);
        std::vector<CancelRow>& grid = r.grid[nGrid];
        // The sections alternate between the grids, so a third one comes back to the first grid
        // and replaces its rows.
        grid.clear();
        r.bFilled[nGrid] = true;
        const int n = std::clamp(nStated, 0, L2_CANCEL_ROWS);
        bool bCut = false;
        for (int i = 0; i < n && !bCut; ++i) {
            CancelRow row;
            // The && chain reads the fields in wire order and stops at the first one missing. Rows
            // of the cumulative ranking leave time and price empty.
            bCut = bCurrent ? !(in.Next(row.strCode) && in.Next(row.strTime) && in.Next(row.strVolume) &&
                                in.Next(row.strPrice))
                            : !(in.Next(row.strCode) && in.Next(row.strVolume));
            if (!bCut) grid.push_back(row);
        }
        // A grid holds ten rows: a longer section ends the decoding.
        if (bCut || nStated > L2_CANCEL_ROWS) break;
        if (!in.Next(s) || s.empty() || s[0] != '^') break;
        // The result can be ignored: with no field left, the read at the top of the loop fails and
        // ends it.
        in.Skip(1);  // a later section's own section field is not read
        nGrid = 1 - nGrid;
    }
    return r;
}

// -- 30012

namespace {

// One side's queue block; false when the body ends or a count passes the
// stores (what was read stays).
bool ReadQueueSide(CL2Reader& in, COrderQueue& side)
{
    int nReserved = 0, nLevels = 0;
    if (!in.I32(side.nTime) || !in.I32(nReserved) || !in.I32(side.nFullCode) || !in.I32(nLevels)) return false;
    const int n = std::clamp(nLevels, 0, L2_QUEUE_LEVELS);
    for (int k = 0; k < n; ++k) {
        int nPrice = 0, nOrders = 0;
        if (!in.I32(nPrice) || !in.I32(nReserved) || !in.I32(nOrders)) return false;
        OrderQueueLevel& level = side.levels[static_cast<size_t>(k)];
        // Raised as soon as the level's head is read, so a level cut off among its volumes still
        // counts, with the orders that arrived.
        side.nLevels = k + 1;
        // The price comes in thousandths: 12340 becomes 12.34.
        level.fPrice = static_cast<float>(nPrice) / 1000.0f;
        const int m = std::clamp(nOrders, 0, L2_QUEUE_ORDERS);
        for (int i = 0; i < m; ++i) {
            int v = 0;
            if (!in.I32(v)) return false;
            level.volumes.push_back(v);
            level.nOrders = i + 1;
        }
        // With a count below 0 or above 200, the start of the next level is not known, so reading
        // stops.
        if (nOrders != m) return false;
    }
    return nLevels == n;
}

}  // namespace

OrderQueueReply DecodeOrderQueue(const BYTE* pPayload, int nLength)
{
    OrderQueueReply r;
    CL2Reader in(pPayload, nLength);
    int nPresent = 0;
    if (!in.I32(nPresent)) return r;
    if (nPresent == 1) {
        r.bBuy = true;
        if (!ReadQueueSide(in, r.buy)) return r;
    }
    // The sell side has its own presence flag, read right after the buy block, or right after the
    // first flag when there is no buy side.
    if (!in.I32(nPresent) || nPresent != 1) return r;
    r.bSell = true;
    ReadQueueSide(in, r.sell);
    return r;
}

std::vector<QueueGridRow> BuildOrderQueueGrid(const COrderQueue& side, bool bSell, int nDecimals, int nStarts[5])
{
    static const char* const kNumbers[5] = {"一", "二", "三", "四", "五"};
    std::vector<QueueGridRow> grid(1);
    // The large value keeps a level that is not present behind every real row. Level 0 starts at
    // row 1 even when the queue is empty.
    for (int k = 0; k < 5; ++k) nStarts[k] = 0x7FFFFFFF;
    nStarts[0] = 1;
    char sz[64];
    const int nLevels = std::clamp(side.nLevels, 0, L2_QUEUE_LEVELS);
    for (int k = 0; k < nLevels; ++k) {
        const OrderQueueLevel& level = side.levels[static_cast<size_t>(k)];
        // Taken before the label row is added, so it is that row's index. With 7 orders in the
        // first level, its label is row 1, its volumes fill rows 2 and 3, and the second level
        // starts at row 4.
        nStarts[k] = static_cast<int>(grid.size());
        grid.emplace_back();
        // Valid only until the next emplace_back, which may move the rows: fill the label cells
        // before the volume loop adds any.
        QueueGridRow& head = grid.back();
        head[0] = std::string(bSell ? "卖" : "买") + kNumbers[k];
        const int nOrders = std::min<int>(level.nOrders, static_cast<int>(level.volumes.size()));
        if (nOrders == 0) continue;
        // 93015 gives 9, then 930 - 900 = 30, then 15: "09:30:15".
        const int h = side.nTime / 10000;
        std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", h, side.nTime / 100 - h * 100, side.nTime % 100);
        head[1] = sz;
        if (nDecimals > 0) {
            std::snprintf(sz, sizeof(sz), nDecimals == 3 ? "%.3f" : "%.2f", level.fPrice);
            head[2] = sz;
        }
        std::snprintf(sz, sizeof(sz), "%d笔", nOrders);
        head[3] = sz;
        for (int i = 0; i < nOrders; ++i) {
            // A new row for every sixth order; the seventh cell of a volume row stays empty.
            if (i % 6 == 0) grid.emplace_back();
            // Whole lots of 100 shares, rounded down: 250 shows as 2.
            std::snprintf(sz, sizeof(sz), "%d", level.volumes[static_cast<size_t>(i)] / 100);
            grid.back()[static_cast<size_t>(i % 6)] = sz;
        }
    }
    return grid;
}

bool ReadQueueSnapshot(const BYTE* pRecord, int nLength, OrderQueueSnapshot& out)
{
    // Both sides take 2 * 212 = 424 bytes; checking them up front leaves out untouched on failure.
    if (!pRecord || nLength < 2 * L2_SNAPSHOT_SIDE_SIZE) return false;
    const BYTE* p = pRecord;
    for (QueueSnapshotSide& side : out.sides) {
        // Copied bytewise because the record may lie at any alignment; the values are taken in the
        // machine's own byte order.
        std::memcpy(&side.nTime, p, 4);
        std::memcpy(&side.fPrice, p + 4, 4);
        std::memcpy(&side.nOrders, p + 8, 4);
        std::memcpy(side.volumes.data(), p + 12, 4 * L2_SNAPSHOT_ORDERS);
        p += L2_SNAPSHOT_SIDE_SIZE;
    }
    return true;
}

namespace {

// A time of day the levels can have been taken at; 0 is no time at all.
bool IsSnapshotTime(int nTime)
{
    // 93015 splits into 9, 30 and 15.
    const int h = nTime / 10000, m = nTime / 100 % 100, sec = nTime % 100;
    return nTime > 0 && h <= 23 && m <= 59 && sec <= 59;
}

}  // namespace

int SnapshotTakenAt(const OrderQueueSnapshot& snap, int nKeyTime)
{
    int nTaken = 0;
    bool bLevels = false;
    for (const QueueSnapshotSide& side : snap.sides) {
        // One side with a price or orders is enough for the snapshot to count as holding levels.
        bLevels = bLevels || side.fPrice > 0 || side.nOrders > 0;
        if (IsSnapshotTime(side.nTime)) nTaken = std::max(nTaken, side.nTime);
    }
    if (!bLevels) return 0;
    // A negative record time becomes 0, the same answer as for no levels.
    return nTaken > 0 ? nTaken : std::max(nKeyTime, 0);
}

std::array<std::string, 4> SnapshotLevelTexts(const QueueSnapshotSide& side, bool bSell, bool bPrice3)
{
    std::array<std::string, 4> t;
    t[0] = bSell ? "卖一" : "买一";
    char sz[64];
    const int h = side.nTime / 10000, m = side.nTime / 100 % 100, sec = side.nTime % 100;
    if (IsSnapshotTime(side.nTime)) {
        std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", h, m, sec);
        t[1] = sz;
    }
    if (side.fPrice > 0) {
        std::snprintf(sz, sizeof(sz), bPrice3 ? "%.3f" : "%.2f", static_cast<double>(side.fPrice));
        t[2] = sz;
    }
    // A count below 1 leaves the cell empty instead of showing zero orders.
    if (side.nOrders >= 1) {
        std::snprintf(sz, sizeof(sz), "%d笔", side.nOrders);
        t[3] = sz;
    }
    return t;
}

// Only the first 50 of the 56 cells can be filled. A volume that cannot be shown leaves its own
// cell empty, and the later ones keep their places.
std::array<std::string, 56> SnapshotVolumeTexts(const QueueSnapshotSide& side)
{
    std::array<std::string, 56> t;
    if (side.nOrders < 1) return t;
    for (int i = 0; i < L2_SNAPSHOT_ORDERS; ++i) {
        const float v = side.volumes[static_cast<size_t>(i)];
        // Not above 0 (a NaN included) or beyond an int: no volume to show.
        if (!(v > 0) || v >= 2147483648.0f) continue;
        // The range check above keeps this cast defined; a fraction is cut off.
        t[static_cast<size_t>(i)] = std::to_string(static_cast<int>(v));
    }
    return t;
}
