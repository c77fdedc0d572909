// The Level-2 panes' reply bodies and day caches: trade detail, big trades,
// price levels, order sizes, quote fields, order-book statistics, the ranking
// panel's heads, texts and order queues, the replayed order-queue snapshot of
// an intraday record, and the ".bg" and ".pv" images. The
// first byte picks the decoder; nothing decoded may claim more than the body
// holds.
#include <algorithm>

#include "FuzzTarget.h"
#include "level2/L2RankReplies.h"
#include "level2/L2Records.h"

namespace {

// The body as the snapshot at the end of an intraday record, and its texts.
void QueueSnapshot(const std::string& body, bool bPrice3)
{
    OrderQueueSnapshot snap;
    const bool bRead = ReadQueueSnapshot(fuzz::BodyOf(body), fuzz::LengthOf(body), snap);
    // The equality binds both ways: a body one byte short of two sides must be refused, and one of
    // exactly that size or longer must be accepted.
    fuzz::FuzzCheck(bRead == (fuzz::LengthOf(body) >= 2 * L2_SNAPSHOT_SIDE_SIZE), "read whole or not at all");
    // When the replay takes the levels to have been taken: a time of day, or
    // none (levels none).
    const int nTaken = SnapshotTakenAt(snap, 104800);
    fuzz::FuzzCheck(nTaken >= 0 && nTaken <= 235959, "taken at a time of day or not at all");
    for (size_t k = 0; k < snap.sides.size(); ++k) {
        for (const std::string& t : SnapshotLevelTexts(snap.sides[k], k == 0, bPrice3))
            fuzz::FuzzCheck(t.size() < 64, "a cell's text stays short");
        // Ten characters is the length of 2147483647, the largest int; a negative volume of that
        // many digits would need an eleventh for its sign and fail here.
        for (const std::string& t : SnapshotVolumeTexts(snap.sides[k]))
            fuzz::FuzzCheck(t.size() <= 10, "a volume fits an int's digits");
    }
}

// Runs one body through both of its readings: as a replay snapshot, then as a ranking reply whose
// payload goes to the text decoders and the order queue decoder alike.
void RankingPanel(const std::string& body, int nDecimals)
{
    // Comes before the head is read, so bodies that the head check turns away still reach the
    // snapshot code.
    QueueSnapshot(body, nDecimals == 3);
    int nEnd = 0;
    if (ReadL2RankHead(fuzz::BodyOf(body), fuzz::LengthOf(body), nEnd) != L2Head::Payload) return;
    // Everything below relies on these bounds: the lower one keeps the queue length, nEnd less the
    // head size, from going negative, and the upper one keeps the decoders inside the body.
    fuzz::FuzzCheck(nEnd >= L2_RANK_HEAD_SIZE && nEnd <= fuzz::LengthOf(body), "the payload ends within the body");
    const std::vector<std::string> fields = SplitL2Fields(L2PayloadText(fuzz::BodyOf(body), nEnd));
    // The same fields go to the industry, order and cancel decoders in turn, so each must cope
    // with text meant for another.
    const IndustryRankReply industries = DecodeIndustryRank(fields);
    fuzz::FuzzCheck(industries.industries.size() <= L2_MAX_INDUSTRIES, "at most 22 industries");
    const OrderRankReply orders = DecodeOrderRank(fields);
    fuzz::FuzzCheck(orders.buy.size() <= L2_CANCEL_ROWS && orders.sell.size() <= L2_CANCEL_ROWS, "at most 10 rows");
    for (bool bCurrent : {false, true}) (void)DecodeCancelRank(fields, bCurrent);
    // The queue is decoded from the raw bytes after the head, not from the split fields; bytes
    // past nEnd are left out.
    const OrderQueueReply queue = DecodeOrderQueue(fuzz::BodyOf(body) + L2_RANK_HEAD_SIZE, nEnd - L2_RANK_HEAD_SIZE);
    for (const COrderQueue* side : {&queue.buy, &queue.sell}) {
        fuzz::FuzzCheck(side->nLevels >= 0 && side->nLevels <= L2_QUEUE_LEVELS, "at most 5 levels");
        for (const OrderQueueLevel& l : side->levels)
            fuzz::FuzzCheck(l.volumes.size() <= L2_QUEUE_ORDERS, "at most 200 orders a level");
        // One start for each of the at most 5 levels checked above; the grid builder receives it
        // uninitialised, as an output.
        int nStarts[5];
        (void)BuildOrderQueueGrid(*side, side == &queue.sell, nDecimals, nStarts);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // Nine kinds, 0 to 8; 8 has no case label of its own and lands in default, the price level
    // cache.
    const int nKind = in.Byte() % 9;
    const int nOption = in.Byte();
    const std::string body = in.Rest();
    const BYTE* p = fuzz::BodyOf(body);
    const int n = fuzz::LengthOf(body);
    switch (nKind) {
    case 0: {
        const TradeDetailReply r = DecodeTradeDetailReply(p, n);
        fuzz::FuzzCheck(static_cast<int>(r.rows.size()) * TRADE_WIRE_ROW_SIZE <= n, "trades within the body");
        break;
    }
    case 1: {
        const std::vector<BigOrderRecord> r = DecodeBigTradeReply(p, n);
        fuzz::FuzzCheck(static_cast<int>(r.size()) * BIG_ORDER_RECORD_SIZE <= n, "big trades within the body");
        break;
    }
    case 2: {
        const PriceVolReply r = DecodePriceVolReply(p, n);
        fuzz::FuzzCheck(static_cast<int>(r.levels.size()) * PRICE_WIRE_LEVEL_SIZE <= n, "levels within the body");
        break;
    }
    case 3: {
        OrderSizeValues v;
        // One-directional: success requires the full size, while a long enough body may still be
        // refused.
        fuzz::FuzzCheck(!DecodeOrderSizeReply(p, n, v) || n >= ORDER_SIZE_REPLY_SIZE, "44 bytes read whole");
        break;
    }
    case 4: {
        const int nExpected = nOption % 2 ? QUOTE10_FIELD_COUNT : QUOTE5_FIELD_COUNT;
        const QuoteFieldsReply r = DecodeQuoteFieldsReply(p, n, nExpected);
        // A reply takes 10 bytes and then 4 for each value, so 20 values would need a body of at
        // least 90 bytes. An empty result is always accepted, a partial one never.
        fuzz::FuzzCheck(r.values.empty() || (static_cast<int>(r.values.size()) == nExpected && 10 + 4 * nExpected <= n),
                        "values only with their count, within the body");
        break;
    }
    case 5: {
        PKTJStatRecord r;
        // A marker to show that a failed decode leaves the total untouched; the check below looks
        // for -7 only when bRead is false.
        r.total = -7;
        const BOOL bRead = DecodePKTJReply(p, n, r);
        fuzz::FuzzCheck(bRead ? n >= PKTJ_REPLY_SIZE : r.total == -7, "the statistics read whole or not at all");
        for (const SizeClassRow& row : r.classes) (void)PKTJClassLabel(row.classLow);
        (void)PKTJSummaryClassLabel(r.maxClassLow);
        break;
    }
    // Decimals run from 0 to 3, and 3 is the value that turns on bPrice3 in the snapshot texts.
    case 6: RankingPanel(body, nOption % 4); break;
    case 7: {
        DWORD dwDate = 0;
        std::vector<TradeDetailRecord> rows;
        if (ParseTradeDetailCache(p, body.size(), dwDate, rows)) {
            fuzz::FuzzCheck(rows.size() * sizeof(TradeDetailRecord) <= body.size(), "rows within the image");
            // Only the row count is compared after the round trip, not the contents. The second
            // parse writes its date into the same dwDate, which is not used again.
            const std::string again = BuildTradeDetailCache(dwDate, rows.data(), static_cast<int>(rows.size()));
            std::vector<TradeDetailRecord> back;
            fuzz::FuzzCheck(ParseTradeDetailCache(fuzz::BodyOf(again), again.size(), dwDate, back) && back.size() == rows.size(),
                            "a written image reads back");
        }
        break;
    }
    default: {
        DWORD dwDate = 0;
        std::vector<PriceVolLevel> levels;
        if (ParsePriceVolCache(p, body.size(), dwDate, levels)) {
            // Measured with the record size of the image rather than sizeof(PriceVolLevel), the
            // type held in memory.
            fuzz::FuzzCheck(levels.size() * PRICE_CACHE_RECORD_SIZE <= body.size(), "levels within the image");
            const std::string again = BuildPriceVolCache(dwDate, levels);
            std::vector<PriceVolLevel> back;
            fuzz::FuzzCheck(ParsePriceVolCache(fuzz::BodyOf(again), again.size(), dwDate, back) && back.size() == levels.size(),
                            "a written image reads back");
        }
        break;
    }
    }
    return 0;
}
