// The replies of the Level-2 ranking panel: the 10-byte head with its length
// field, the "|" texts of the industry, order and cancellation rankings, and
// the binary order queues. Decoders stop at the first field that breaks the
// format or a count beyond the stores, and keep what they decoded before.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr int L2_RANK_HEAD_SIZE = 10;
constexpr int L2_MAX_INDUSTRIES = 22;
constexpr int L2_INDUSTRY_STOCKS = 5;
constexpr int L2_CANCEL_ROWS = 10;
constexpr int L2_ORDER_ROWS = 10;
constexpr int L2_QUEUE_LEVELS = 5;
constexpr int L2_QUEUE_ORDERS = 200;

enum class L2Head
{
    Zero,     // the length field is 0: nothing to show
    Short,    // 1 to 9 (or negative): nothing changes
    Payload,  // the payload follows the head
};
// The head of a ranking reply; with a payload, nEnd is where it ends: the
// length field's low 16 bits, lowered to the bytes received.
L2Head ReadL2RankHead(const BYTE* pBody, int nLength, int& nEnd);
// The payload as text, up to its first zero byte.
std::string L2PayloadText(const BYTE* pBody, int nEnd);
// The fields of a text, each ended by "|"; a tail without "|" is no field.
std::vector<std::string> SplitL2Fields(const std::string& strText);

// -- 30001: industries ranked by turnover, five stocks each
struct IndustryStock
{
    std::string strCode;  // full code as a decimal text
    std::string strTurnover;
};
struct IndustryEntry
{
    std::string strCode;
    std::string strTurnover;
    bool bStocks = false;  // the five stocks were read
    std::array<IndustryStock, L2_INDUSTRY_STOCKS> stocks;
};
struct IndustryRankReply
{
    int nCount = 0;  // the count field, at most 22
    std::vector<IndustryEntry> industries;
};
IndustryRankReply DecodeIndustryRank(const std::vector<std::string>& fields);
// The name of an industry code ("A" .. "M"), empty for another code.
const char* IndustryNameOf(const std::string& strCode);

// -- 30002: order ranking, buy and sell lists
struct OrderRankRow
{
    std::string strCode, strOrder, strTraded, strTurnover;
};
struct OrderRankReply
{
    bool bBuy = false, bSell = false;  // the list was replaced
    std::vector<OrderRankRow> buy, sell;
};
OrderRankReply DecodeOrderRank(const std::vector<std::string>& fields);

// -- 30004 cumulative and 30005 current cancellations: sell and buy grids
struct CancelRow
{
    std::string strCode, strTime, strVolume, strPrice;
};
struct CancelRankReply
{
    int nCount = -1;           // the first section's count
    bool bFilled[2] = {};      // [0] sell grid, [1] buy grid
    std::vector<CancelRow> grid[2];
};
// bCurrent: the rows of 30005 (code, time, volume, price); else of 30004
// (code, volume).
CancelRankReply DecodeCancelRank(const std::vector<std::string>& fields, bool bCurrent);

// -- 30012: the order queues of the best five levels of each side
struct OrderQueueLevel
{
    float fPrice = 0;
    int nOrders = 0;
    std::vector<int> volumes;  // shares, in queue order
};
struct COrderQueue
{
    int nTime = 0;
    int nFullCode = 0;
    int nLevels = 0;
    std::array<OrderQueueLevel, L2_QUEUE_LEVELS> levels;
};
struct OrderQueueReply
{
    bool bBuy = false, bSell = false;  // the side was present (and replaces the old)
    COrderQueue buy, sell;
};
// pPayload: the body from offset 10, nLength its bytes.
OrderQueueReply DecodeOrderQueue(const BYTE* pPayload, int nLength);

// The grid of one side: a label row per level ("卖一".. or "买一"..; time,
// price and "%d笔" when the level holds orders) followed by rows of six order
// volumes in lots. Row 0 stays empty, as the panel counts rows from 1; the
// grid has as many rows as the queue needs. nStarts receives each level's
// label row (a large value for a level not present). nDecimals: 2 or 3, or 0
// for a stock the table does not know (no price).
using QueueGridRow = std::array<std::string, 7>;
std::vector<QueueGridRow> BuildOrderQueueGrid(const COrderQueue& side, bool bSell, int nDecimals, int nStarts[5]);

// -- the intraday replay's order-queue snapshot: the best level of each side
constexpr int L2_SNAPSHOT_ORDERS = 50;
constexpr int L2_SNAPSHOT_SIDE_SIZE = 12 + 4 * L2_SNAPSHOT_ORDERS;
struct QueueSnapshotSide
{
    int nTime = 0;  // HHMMSS
    float fPrice = 0;
    int nOrders = 0;
    std::array<float, L2_SNAPSHOT_ORDERS> volumes{};
};
struct OrderQueueSnapshot
{
    std::array<QueueSnapshotSide, 2> sides;  // [0] sell, [1] buy
};
// The snapshot at pRecord (sell side, then buy side, each: time, price,
// order count, 50 volumes; little-endian as the record is stored); false and
// nothing read when nLength bytes do not hold both sides.
bool ReadQueueSnapshot(const BYTE* pRecord, int nLength, OrderQueueSnapshot& out);
// The texts of a snapshot side's level row: label, time, price, count (empty
// where the value is out of range), and of its 56 volume cells (8 rows of 7).
std::array<std::string, 4> SnapshotLevelTexts(const QueueSnapshotSide& side, bool bSell, bool bPrice3);
// When the snapshot's levels were taken (HHMMSS): the later of its sides'
// times, or nKeyTime, the record's own time, when neither side carries one;
// 0 when neither side holds a level (a price or orders).
int SnapshotTakenAt(const OrderQueueSnapshot& snap, int nKeyTime);
std::array<std::string, 56> SnapshotVolumeTexts(const QueueSnapshotSide& side);
