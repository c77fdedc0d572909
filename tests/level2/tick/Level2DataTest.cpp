// The records, decoders and day caches of the Level-2 panes, without widgets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppFolderFixture.h"
#include "Level2WireSupport.h"
#include "level2/tick/AlertEvents.h"
#include "level2/tick/InOutTrades.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/RadarData.h"
#include "level2/tick/TickTrades.h"
#include "level2/tick/TranEx.h"
#include "platform/File.h"

using namespace l2test;

namespace {

// Price and direction are the same for each trade built here, so a test tells its records apart by
// time or volume alone.
TickTradeRecord TickAt(int nTime, int nVolume = 100)
{
    TickTradeRecord t;
    t.m_nTime = nTime;
    t.m_fPrice = 10.5f;
    t.m_nVolume = nVolume;
    t.m_nDirection = 2;
    return t;
}

// Hands back the stored bytes themselves, so a test can check sizes and counts without relying on
// the cache reader it is testing.
std::string FileBytes(const CString& path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// Adds nothing to AppFolderTest. It names the suite whose tests write cache files; the plain TEST
// suites below work on buffers in memory.
class Level2CacheTest : public AppFolderTest
{
};

}  // namespace

// One file goes through write, read, refusal and damage, and the steps build on each other: the
// damaged copy is made from the bytes written at the start.
TEST_F(Level2CacheTest, TickCacheRoundTripsAndRejectsOtherDatesAndShortFiles)
{
    const CString path = "data\\shanghai\\buysell\\bs2\\600000.bs2";
    std::vector<TickTradeRecord> ticks = {TickAt(93000), TickAt(93001, 300), TickAt(93001, 500)};
    ASSERT_TRUE(WriteTickCache(path, 20261211, ticks));
    // Six header bytes, which hold the count at offset 4, then 24 bytes a record: 6 + 3 * 24 = 78.
    EXPECT_EQ(FileBytes(path).size(), 6u + 3 * 24);

    std::vector<TickTradeRecord> back;
    ASSERT_TRUE(ReadTickCache(path, 20261211, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].m_nTime, 93001);
    EXPECT_EQ(back[2].m_nVolume, 500);
    EXPECT_FLOAT_EQ(back[1].m_fPrice, 10.5f);

    // The vector still holds three records from the good read, so the next check also proves that
    // a refused read empties its output instead of leaving old trades in it.
    EXPECT_FALSE(ReadTickCache(path, 20261212, back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(ReadTickCache("data\\shanghai\\buysell\\bs2\\600001.bs2", 20261211, back));

    // A count that announces more records than the file holds gives those it holds.
    std::string bytes = FileBytes(path);
    // Raises the low byte of the count from 3 to 9. Cutting 10 of the 78 bytes then leaves 62
    // after the header: two whole records of 24 and 14 bytes that must not become a third.
    bytes[4] = 9;
    bytes.resize(bytes.size() - 10);
    ASSERT_TRUE(SaveFileAtomically(path, bytes));
    ASSERT_TRUE(ReadTickCache(path, 20261211, back));
    EXPECT_EQ(back.size(), 2u);
}

// The count in the file has two bytes, so 65535 is the most it can state. A longer list has to
// lose records before it is written, or count and contents would disagree.
TEST_F(Level2CacheTest, CachesNeverDescribeMoreThan65535RecordsAndKeepTheNewest)
{
    const CString path = "data\\shanghai\\buysell\\bs2\\600000.bs2";
    std::vector<TickTradeRecord> ticks(70000);
    // The volume doubles as the record's index, which lets the checks below see exactly which end
    // of the list was cut.
    for (int i = 0; i < 70000; ++i) ticks[i].m_nVolume = i;
    ASSERT_TRUE(WriteTickCache(path, 20261211, ticks));
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 6u + 65535u * 24);
    // The casts to BYTE keep a char of 0x80 or more from being sign-extended before the two halves
    // are joined, low byte first.
    EXPECT_EQ(static_cast<BYTE>(bytes[4]) | static_cast<BYTE>(bytes[5]) << 8, 65535);
    std::vector<TickTradeRecord> back;
    ASSERT_TRUE(ReadTickCache(path, 20261211, back));
    ASSERT_EQ(back.size(), 65535u);
    // 70000 - 65535 = 4465 records are dropped from the front, so the first one kept has index
    // 4465.
    EXPECT_EQ(back.front().m_nVolume, 70000 - 65535);
    EXPECT_EQ(back.back().m_nVolume, 69999);

    CTranExBook book;
    // Five more than the limit, so the sequence numbers 0 to 4 are the ones that go.
    for (int i = 0; i < 65540; ++i) {
        TranEx t;
        t.m_nSeq = i;
        book.m_list.push_back(t);
    }
    const CString exp = "data\\shanghai\\buysell\\tranExp\\600000.Exp";
    ASSERT_TRUE(book.SaveCache(exp, 20261211));
    const std::string e = FileBytes(exp);
    ASSERT_EQ(e.size(), 6u + 65535u * 56);
    EXPECT_EQ(static_cast<BYTE>(e[4]) | static_cast<BYTE>(e[5]) << 8, 65535);
    // The first kept record is the sixth: sequence number 5 at offset 4.
    EXPECT_EQ(GetLe32(reinterpret_cast<const BYTE*>(e.data()) + 6 + 4), 5u);
    EXPECT_TRUE(HasLevel2CacheOfDate(exp, 20261211));
    EXPECT_FALSE(HasLevel2CacheOfDate(exp, 20261210));

    CTranExBook empty;
    // Saving an empty book succeeds and replaces the earlier file, yet no cache is reported for
    // that date afterwards. A successful save therefore does not mean that there is something to
    // load.
    ASSERT_TRUE(empty.SaveCache(exp, 20261211));
    EXPECT_FALSE(HasLevel2CacheOfDate(exp, 20261211));
}

TEST(TickListTest, TrimKeepsThePageAndCountsTheDroppedTradesOfTheFirstShownSecond)
{
    struct Case
    {
        std::vector<int> times;
        int nRows;
        int nKept;
        int nDroppedSame;
    };
    // In the first case 93000 and one 93001 go, and only the 93001 counts. In the third, 93000 and
    // 93001 go and the expected count is 1, although 93002 opens the page: the count belongs to
    // the second of the last dropped trade.
    const Case cases[] = {
        {{93000, 93001, 93001, 93001, 93002}, 3, 3, 1},  // one of 93001 dropped, two shown
        {{93001, 93001, 93001, 93001, 93002}, 2, 2, 3},  // three of 93001 dropped
        {{93000, 93001, 93002, 93003, 93004}, 3, 3, 1},
        {{93000, 93001}, 3, 2, 0},
        {{93000, 93001, 93002}, 0, 3, 0},  // no rows: nothing trimmed
    };
    for (const Case& c : cases) {
        CTickList list;
        for (int t : c.times) list.m_ticks.push_back(TickAt(t));
        list.Trim(c.nRows);
        EXPECT_EQ(static_cast<int>(list.m_ticks.size()), c.nKept);
        EXPECT_EQ(list.m_nDroppedSameSecond, c.nDroppedSame);
    }
    // Trimming one at a time counts on across calls.
    CTickList list;
    // With a page of one row, the second, third and fourth calls each drop one trade. The count is
    // kept in the list between calls and reaches 3; restarting it in each Trim would leave 1.
    for (int t : {93001, 93001, 93001, 93001}) {
        list.m_ticks.push_back(TickAt(t));
        list.Trim(1);
    }
    EXPECT_EQ(list.m_nDroppedSameSecond, 3);
}

// Two limits end the decoding: a record of another stock, and the length passed in. The announced
// count alone is never enough to go on reading.
TEST(TickReplyTest, StopsAtAnotherStockAndNeverReadsPastTheBody)
{
    std::vector<TickTradeRecord> got;
    // Trades arrive through this callback and are only appended, so got has to be cleared before
    // the next reply whose trades are counted.
    auto collect = [&](const TickTradeRecord& t) { got.push_back(t); };
    // Prices are sent in thousandths, 10500 for 10.5. The fourth record is of the wanted stock
    // again but must not arrive: the decoder stops at the third and does not merely skip it.
    std::vector<BYTE> body = TickReply({{600000, 93000, 10500, 300, 2}, {600000, 93001, 10490, 200, 1},
                                        {1000001, 93002, 10480, 100, 1}, {600000, 93003, 10470, 100, 1}});
    TickReplyResult r = DecodeTickReply(body.data(), static_cast<int>(body.size()), 600000, collect);
    EXPECT_TRUE(r.bOtherStock);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].m_fPrice, 10.5f);
    EXPECT_EQ(got[1].m_nDirection, 1);
    EXPECT_EQ(got[1].m_nValue1, 7);

    // The peer announces 500 records but sends two and a half.
    got.clear();
    // The second argument replaces the true count in the header, so the reply claims 500 records
    // while its body holds the two listed.
    body = TickReply({{600000, 93000, 10500, 300, 2}, {600000, 93001, 10490, 200, 1}}, 500);
    body.resize(body.size() + 14, 0);
    r = DecodeTickReply(body.data(), static_cast<int>(body.size()), 600000, collect);
    EXPECT_FALSE(r.bOtherStock);
    EXPECT_EQ(got.size(), 2u);
    // The length argument decides, not the buffer behind it: the same bytes declared as 9 give no
    // record.
    EXPECT_EQ(DecodeTickReply(body.data(), 9, 600000, collect).nDecoded, 0);
}

// Builds a replay record by hand. At 292 + 4 stands the number of groups, and from 292 + 8 follow
// groups of 56 bytes: a time, a trade count and four slots of 12 bytes for price, volume and a
// direction byte.
TEST(TickReplayTest, TradesOfAReplayedMinuteWithTheirDirections)
{
    std::vector<BYTE> rec(4084, 0);
    // Copying with memcpy writes at any offset without needing an aligned pointer into the byte
    // buffer.
    auto le32 = [&](int at, DWORD v) { std::memcpy(rec.data() + at, &v, 4); };
    auto lef = [&](int at, float f) { std::memcpy(rec.data() + at, &f, 4); };
    le32(292 + 4, 2);
    le32(292 + 8, 93100);
    le32(292 + 12, 3);
    // The signed flags map to the directions of the tick records: -1 becomes 1, 0 stays 0 and 1
    // becomes 2.
    const signed char flags[3] = {-1, 0, 1};
    for (int k = 0; k < 3; ++k) {
        lef(292 + 16 + 12 * k, 10.0f + k);
        // The volume is a float in the record and an integer in the trade; the fraction is cut,
        // not rounded, so 300.7 gives 300.
        lef(292 + 20 + 12 * k, 300.7f);
        rec[292 + 24 + 12 * k] = static_cast<BYTE>(flags[k]);
    }
    le32(292 + 8 + 56, 93105);
    le32(292 + 12 + 56, 99);  // more than four trades: four are read
    std::vector<TickTradeRecord> ticks = GetReplayTicks(rec.data(), static_cast<int>(rec.size()));
    // Three trades of the first group and four of the second, whose count of 99 is held to its
    // four slots.
    ASSERT_EQ(ticks.size(), 7u);
    EXPECT_EQ(ticks[0].m_nDirection, 1);
    EXPECT_EQ(ticks[1].m_nDirection, 0);
    EXPECT_EQ(ticks[2].m_nDirection, 2);
    EXPECT_EQ(ticks[0].m_nVolume, 300);
    EXPECT_EQ(ticks[3].m_nTime, 93105);

    // A group count beyond the record is cut to the groups it holds.
    le32(292 + 4, 0x7FFFFFFF);
    // After the 300 bytes up to the first group, 3784 remain, room for 67 groups of 56 bytes. With
    // four trades each, that bounds the result however large the announced count is.
    EXPECT_LE(GetReplayTicks(rec.data(), static_cast<int>(rec.size())).size(), 4u * 67);
    // 200 bytes end before the group count at 292 + 4, so there is nothing to read.
    EXPECT_TRUE(GetReplayTicks(rec.data(), 200).empty());
}

// Decode adds to the book and never clears it, so the expected sizes run on through the test: 3,
// 4, 5, then 6.
TEST(TranExTest, PlacementEndRecordAndOtherStock)
{
    CTranExBook book;
    Trade a, b, c;
    a.nSeq = 1, b.nSeq = 2, c.nSeq = 3;
    // A placement of -1 puts a trade at the front. The list grows from 1 to 2, 1 and then 3, 2, 1,
    // the reverse of the order sent.
    b.nPlacement = -1, c.nPlacement = -1;
    std::vector<BYTE> body = TranExReply(600000, {a, b, c});
    TranExReplyResult r = book.Decode(body.data(), static_cast<int>(body.size()), 600000);
    ASSERT_EQ(book.m_list.size(), 3u);
    EXPECT_EQ(book.m_list[0].m_nSeq, 3);
    EXPECT_EQ(book.m_list[1].m_nSeq, 2);
    EXPECT_EQ(book.m_list[2].m_nSeq, 1);
    EXPECT_FALSE(r.bEnded);

    // A record with zero time, price and quantity marks the end. The trade after it is not taken,
    // so this reply adds only one.
    Trade end;
    end.nTime = 0, end.nPrice = 0, end.nQty = 0;
    Trade later = a;
    later.nSeq = 9;
    body = TranExReply(600000, {a, end, later});
    r = book.Decode(body.data(), static_cast<int>(body.size()), 600000);
    EXPECT_TRUE(r.bEnded);
    EXPECT_EQ(book.m_list.size(), 4u);

    body = TranExReply(600000, {a});
    // Joins a second stock's record to the first reply. The 10 header bytes of the second reply
    // are left out, and byte 9 raises the announced count to 2.
    const std::vector<BYTE> other = TranExReply(1000001, {a});
    body.insert(body.end(), other.begin() + 10, other.end());
    body[9] = 2;
    r = book.Decode(body.data(), static_cast<int>(body.size()), 600000);
    EXPECT_TRUE(r.bOtherStock);
    EXPECT_EQ(book.m_list.size(), 5u);

    // A count of 1000 over a body of one record reads one.
    body = TranExReply(600000, {a}, 1000);
    r = book.Decode(body.data(), static_cast<int>(body.size()), 600000);
    // nCount is the number the peer announced, not the number decoded; the growth of m_list tells
    // how many trades really came.
    EXPECT_EQ(r.nCount, 1000);
    EXPECT_EQ(book.m_list.size(), 6u);
}

// The kind follows from the traded quantity, the order's own and further quantities and the order
// time; IsSameOrder then depends on the kinds as well as on price and quantity.
TEST(TranExTest, OrderKindsAndSameOrder)
{
    // q is the traded quantity, Q the order's quantity and R its further quantity. Both times
    // default to nonzero values, so a case has to ask for a missing order time explicitly.
    auto make = [](int q, int Q, int R = 0, int nOrderTime = 93000, int nTime = 93001) {
        TranEx t;
        t.m_nQty = q, t.m_order.m_nOrderQty = Q, t.m_order.m_nFurtherQty = R;
        t.m_order.m_nOrderTime = nOrderTime, t.m_nTime = nTime;
        t.m_nDirection = 2, t.m_nPrice = 10000;
        return t;
    };
    EXPECT_EQ(make(500, 500).GetOrderKind(), ORDER_KIND_SINGLE);
    EXPECT_EQ(make(300, 1000).GetOrderKind(), ORDER_KIND_MULTIPLE);
    EXPECT_EQ(make(300, 0, 0, 0).GetOrderKind(), ORDER_KIND_HIDDEN);
    // A positive further quantity makes these three multiple, even where the sum fits, as in 1100
    // = 300 + 800. With a negative one, 500 = -500 + 1000 counts as single.
    EXPECT_EQ(make(800, 500, 300).GetOrderKind(), ORDER_KIND_MULTIPLE);
    EXPECT_EQ(make(800, 1100, 300).GetOrderKind(), ORDER_KIND_MULTIPLE);
    EXPECT_EQ(make(800, 1800, 1000).GetOrderKind(), ORDER_KIND_MULTIPLE);
    EXPECT_EQ(make(1000, 500, -500).GetOrderKind(), ORDER_KIND_SINGLE);  // Q = R + q
    // The order quantity of 500 does not help here: with no order time the trade is still hidden.
    EXPECT_EQ(make(300, 500, 0, 0, 0).GetOrderKind(), ORDER_KIND_HIDDEN);
    EXPECT_STREQ(make(300, 1000).GetKindText(), "多笔");
    // An unknown kind gives a text, never null, so the result can be shown directly.
    EXPECT_STREQ(GetOrderKindText(7), "未知");

    TranEx a = make(300, 1000), b = make(300, 900);
    b.m_order.m_nKeyA = 5;
    EXPECT_FALSE(b.IsSameOrder(a));  // d = 100, ratio 0.1
    // Copying the whole order first leaves the quantity as the only difference from a. The refusal
    // then rests on the gap of 100 and not on the key set to 5 above.
    b.m_order = a.m_order;
    b.m_order.m_nOrderQty = 900;
    b.m_order.m_nKeyA = a.m_order.m_nKeyA;
    EXPECT_FALSE(b.IsSameOrder(a));
    TranEx same = a;
    EXPECT_TRUE(same.IsSameOrder(a));  // identical related orders
    TranEx c = make(300, 850);
    EXPECT_TRUE(c.IsSameOrder(a));  // d = 150
    // The quantities still fit; the changed price alone is enough to separate the two trades.
    c.m_nPrice = 10010;
    EXPECT_FALSE(c.IsSameOrder(a));
    EXPECT_FALSE(make(500, 500).IsSameOrder(a));  // single after multiple
    // Two singles of 500 and 400 match, a gap of 100 that was refused between the multiple orders
    // above.
    EXPECT_TRUE(make(500, 500).IsSameOrder(make(400, 400)));
}

// Follows five trades from m_list into m_rows: two single buys at one price, a single buy at
// another, and two sells that are parts of a larger order.
TEST(TranExTest, RowsJoinQuantitiesCountSecondsAndFindGroupEnds)
{
    CTranExBook book;
    // The order time is set so that no trade counts as hidden, and side 0 stands for unknown,
    // which makes the row derive its side text from the direction.
    auto add = [&](int nTime, int nPrice, int q, int Q, int nDir = 2) {
        TranEx t;
        t.m_nTime = nTime, t.m_nPrice = nPrice, t.m_nQty = q, t.m_nDirection = nDir;
        t.m_order.m_nOrderTime = 92900, t.m_order.m_nOrderQty = Q, t.m_order.m_nSide = 0;
        book.m_list.push_back(t);
    };
    add(93000, 10000, 500, 500);
    add(93000, 10000, 500, 500);
    add(93000, 10010, 500, 500);
    add(93001, 10010, 300, 1000, 1);
    add(93002, 10010, 200, 1000, 1);
    // m_rows is built from m_list only here. Trades pushed afterwards do not show up in the rows
    // or the group queries until this runs again.
    book.ReSortNewTranExs();
    ASSERT_EQ(book.m_rows.size(), 5u);
    // Row 1 continues the group of row 0, so its joined quantity is 500 + 500 = 1000. The price
    // change at row 2 starts a new group, and the sum restarts at 500.
    EXPECT_EQ(book.m_rows[1].m_bGroupStart, 0);
    EXPECT_EQ(book.m_rows[1].m_nJoinedQty, 1000);
    EXPECT_EQ(book.m_rows[2].m_bGroupStart, 1);
    EXPECT_EQ(book.m_rows[2].m_nJoinedQty, 500);
    // The index counts the trades within one second and ignores groups: row 2 is third in 93000
    // although it opens a new group, and 93001 starts at 1 again.
    EXPECT_EQ(book.m_rows[0].m_nSecondIndex, 1);
    EXPECT_EQ(book.m_rows[1].m_nSecondIndex, 2);
    EXPECT_EQ(book.m_rows[2].m_nSecondIndex, 3);
    EXPECT_EQ(book.m_rows[3].m_nSecondIndex, 1);
    EXPECT_EQ(book.m_rows[0].m_strDir, "买入");
    EXPECT_EQ(book.m_rows[0].m_strSide, "卖出");  // unknown side: the other side of the trade
    // The multiple-kind sells join in the joined order quantity.
    EXPECT_EQ(book.m_rows[3].m_nJoinedOrderQty, 300);
    // The running sum 300 + 200 = 500 goes into the joined order quantity, while the joined trade
    // quantity of the row stays at its own 200.
    EXPECT_EQ(book.m_rows[4].m_nJoinedOrderQty, 500);
    EXPECT_EQ(book.m_rows[4].m_nJoinedQty, 200);
    EXPECT_EQ(book.m_rows[4].m_bGroupStart, 0);
    // The list itself is left as it was.
    EXPECT_EQ(book.m_list[1].m_nSecondIndex, 1);

    // The position tells how a row sits in its group: 0 for the first, 1 for one in between, 2 for
    // the last and -1 for a row that stands alone or is of another kind.
    EXPECT_EQ(book.GetSingleGroupPos(0), 0);
    EXPECT_EQ(book.GetSingleGroupPos(1), 2);
    EXPECT_EQ(book.GetSingleGroupPos(2), -1);
    EXPECT_EQ(book.GetMultiGroupPos(2), -1);
    EXPECT_EQ(book.GetMultiGroupPos(3), 0);
    EXPECT_EQ(book.GetMultiGroupPos(4), 2);
    // Gives the index of the group's last row, whichever row is asked. A lone row and the last row
    // both return themselves.
    EXPECT_EQ(book.GetGroupEnd(0), 1);
    EXPECT_EQ(book.GetGroupEnd(2), 2);
    EXPECT_EQ(book.GetGroupEnd(3), 4);
    EXPECT_EQ(book.GetGroupEnd(4), 4);

    // A third part of the same order turns row 4 from the last row of its group into a middle one,
    // so a position is valid only until the next trades are sorted in.
    add(93003, 10010, 100, 1000, 1);
    book.ReSortNewTranExs();
    EXPECT_EQ(book.GetMultiGroupPos(4), 1);
    EXPECT_EQ(book.GetMultiGroupPos(5), 2);
}

// Arguments are the current time, the time of the last redraw and the interval in milliseconds.
// The hhmmss numbers are subtracted as they stand, so 93100 - 93059 is 41 although one second has
// passed; a new minute only makes the redraw come sooner.
TEST(TranExTest, RedrawThrottleComparesTimesAsPlainIntegers)
{
    EXPECT_FALSE(IsRedrawDue(93100 - 41, 93059, 2000));
    EXPECT_FALSE(IsRedrawDue(93060, 93059, 2000));
    EXPECT_TRUE(IsRedrawDue(93061, 93059, 2000));
    EXPECT_TRUE(IsRedrawDue(93100, 93059, 2000));
    EXPECT_TRUE(IsRedrawDue(93000, 0, 2000));
    // 999 milliseconds are less than one whole second and count as zero, so a redraw is due even
    // within the same second.
    EXPECT_TRUE(IsRedrawDue(93000, 93000, 999));
}

// A reply is a two-byte count followed by events of eight bytes, a time and a value, with the high
// byte first. The count says three, but only two events are whole.
TEST(AlertEventsTest, SplitsValuesAndReadsOnlyWholeEvents)
{
    std::vector<BYTE> body;
    Be16(body, 3);
    Be32(body, 93015);
    // One number carries both parts: stock code times 1000 plus event code. 600000124 splits into
    // 600000 and 124.
    Be32(body, 600000u * 1000 + 124);
    Be32(body, 93016);
    Be32(body, 1000001u * 1000 + 120);
    Be32(body, 93017);  // half an event
    std::vector<AlertEvent> events = DecodeAlertReply(body.data(), static_cast<int>(body.size()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].GetFullCode(), 600000);
    EXPECT_EQ(events[0].GetEventCode(), 124);
    EXPECT_EQ(events[1].GetFullCode(), 1000001);
    EXPECT_EQ(events[1].GetEventCode(), 120);
    // The largest value splits in unsigned arithmetic.
    EXPECT_EQ(AlertEvent({0, 0xFFFFFFFFu}).GetFullCode(), 4294967);
    // 4294967295 leaves 295 after division by 1000. Read as a signed number it would be -1 and
    // split into nonsense.
    EXPECT_EQ(AlertEvent({0, 0xFFFFFFFFu}).GetEventCode(), 295);
    EXPECT_TRUE(DecodeAlertReply(body.data(), 1).empty());
    // Sets the top bit of the count, 0x8003, which is -32765 as a signed short; the events behind
    // it are then ignored.
    body[0] = 0x80;  // a negative count
    EXPECT_TRUE(DecodeAlertReply(body.data(), static_cast<int>(body.size())).empty());
}

// The same code can differ in both text and side between the two lists: 119 is an up event in one
// and a down event in the other. Merging the tables would change what one of the panes shows.
TEST(AlertEventsTest, TheTwoListsHaveTheirOwnTexts)
{
    struct Case
    {
        int nCode;
        const char* anomaly;
        int nAnomalySide;
        const char* bigOrder;
        int nBigSide;
    };
    const Case cases[] = {
        {101, "顶级买单", ALERT_SIDE_UP, "顶级买单", ALERT_SIDE_UP},
        {109, "卖出撤单", ALERT_SIDE_UP, "买入撤单", ALERT_SIDE_UP},
        {113, "买方委托量大", ALERT_SIDE_UP, "买方委托大", ALERT_SIDE_UP},
        {119, "打开跌停板", ALERT_SIDE_UP, "打开涨停板", ALERT_SIDE_DOWN},
        {120, "打开涨停板", ALERT_SIDE_DOWN, "打开跌停板", ALERT_SIDE_UP},
        {124, "加速下跌", ALERT_SIDE_DOWN, "加速下跌", ALERT_SIDE_DOWN},
        {131, "弱势出逃", ALERT_SIDE_DOWN, "弱势出逃", ALERT_SIDE_DOWN},
    };
    for (const Case& c : cases) {
        int a = 0, b = 0;
        EXPECT_STREQ(GetAnomalyEventText(c.nCode, &a), c.anomaly);
        EXPECT_EQ(a, c.nAnomalySide);
        EXPECT_STREQ(GetBigOrderEventText(c.nCode, &b), c.bigOrder);
        EXPECT_EQ(b, c.nBigSide) << c.nCode;
    }
    int side = ALERT_SIDE_DOWN;
    // A code without a text gives null, so a caller has to test the result before showing it.
    EXPECT_EQ(GetAnomalyEventText(100, &side), nullptr);
    EXPECT_STREQ(GetBigOrderEventText(132, &side), "醋味十足");
    EXPECT_EQ(side, ALERT_SIDE_DOWN);
}

// Only the last page of rows is searched for a duplicate. With a page of 2 that is {2, 20} and {3,
// 30}; with fewer rows than a page nothing is compared, and even a row already present counts as
// new.
TEST(AlertEventsTest, NewRowsCompareWithTheLastPageOnly)
{
    std::vector<AlertEvent> rows = {{1, 10}, {2, 20}, {3, 30}};
    // Makes a predicate that carries its own copy of the event, since IsNewAlertRow takes a test
    // for a row and not the row itself.
    auto same = [](const AlertEvent& e) { return [e](const AlertEvent& r) { return r == e; }; };
    EXPECT_TRUE(IsNewAlertRow(rows, 5, same({3, 30})));   // fewer rows than a page
    EXPECT_FALSE(IsNewAlertRow(rows, 2, same({3, 30})));
    EXPECT_FALSE(IsNewAlertRow(rows, 2, same({2, 20})));
    EXPECT_TRUE(IsNewAlertRow(rows, 2, same({1, 10})));   // older than the last page
    EXPECT_TRUE(IsNewAlertRow(rows, 2, same({3, 31})));
}

namespace {

// The fixed part has 9 bytes. RADAR_TODAY_SCAN ends there, RADAR_TRACKING and RADAR_HISTORY add
// two averages for 17, and other categories add one for 13.
std::vector<BYTE> RadarHeader(short nCategory, short nTotal, BYTE byUpdate, short nFirst, short nRows)
{
    std::vector<BYTE> out;
    // The cast keeps the bit pattern, so a test can also send a negative number, as the row count
    // of -5 further down does.
    Be16(out, static_cast<WORD>(nCategory));
    Be16(out, static_cast<WORD>(nTotal));
    out.push_back(byUpdate);
    Be16(out, static_cast<WORD>(nFirst));
    Be16(out, static_cast<WORD>(nRows));
    if (nCategory != RADAR_TODAY_SCAN) Be32(out, 1234);
    if (nCategory == RADAR_TRACKING || nCategory == RADAR_HISTORY) Be32(out, 567);
    return out;
}

// Writes the 16 bytes that open a row in each category: code, four zero bytes and a name field of
// 8. The caller appends the columns of its category.
void RadarRowStart(std::vector<BYTE>& out, int nCode, const char* pszName)
{
    Be32(out, static_cast<DWORD>(nCode));
    Be32(out, 0);
    // Zeros pad a short name, while a longer one is cut at 8 bytes and then has no terminator,
    // which the decoder must cope with.
    char name[8] = {};
    std::memcpy(name, pszName, std::min<size_t>(8, std::strlen(pszName)));
    out.insert(out.end(), name, name + 8);
}

}  // namespace

TEST(RadarDataTest, DecodesEveryCategoryIntoItsColumns)
{
    RadarReplyHeader h;
    std::vector<RadarRow> rows;
    // 101
    std::vector<BYTE> b = RadarHeader(101, 7, 0, 0, 1);
    RadarRowStart(b, 1000001, "平安银行");
    // Prices are in thousandths and percentages in hundredths: 10520 shows as 10.52 and 215 as
    // 2.15%. The two-byte fields that follow are a plain number and a time, 945 for 09:45.
    for (int v : {10520, 215}) Be32(b, static_cast<DWORD>(v));
    Be16(b, 3);
    Be16(b, 945);
    for (int v : {10300, -150, 1210}) Be32(b, static_cast<DWORD>(v));
    ASSERT_TRUE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 101, h, rows));
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<CString> expect101 = {"000001", "平安银行", "10.52", "2.15%", "3", "09:45", "10.30", "-1.50%", "12.10%"};
    EXPECT_EQ(rows[0].texts, expect101);
    EXPECT_EQ(h.nTotal, 7);
    // The reply is intact, but its header says 101 while 2 was asked for, so it is refused.
    EXPECT_FALSE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 2, h, rows));  // another category

    // 2: the state byte, dates as month/day
    b = RadarHeader(2, 2, 0, 0, 2);
    // State 1 has a text; 9 has none and shows as two dashes, which keeps the column filled.
    for (int state : {1, 9}) {
        RadarRowStart(b, 600000, "浦发银行");
        Be32(b, 8000), Be32(b, -100);
        b.push_back(static_cast<BYTE>(state));
        Be16(b, 1402);
        for (int v : {7900, 20261203, 7500, 2500, 667}) Be32(b, static_cast<DWORD>(v));
    }
    ASSERT_TRUE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 2, h, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[0], "600000");
    EXPECT_EQ(rows[0].texts[4], "弱势");
    EXPECT_EQ(rows[1].texts[4], "--");
    EXPECT_EQ(rows[0].texts[5], "14:02");
    EXPECT_EQ(rows[0].texts[7], "12/03");
    EXPECT_EQ(rows[0].texts[10], "6.67%");
    EXPECT_EQ(h.nAvgMaxRise, 1234);
    EXPECT_EQ(h.nAvgGain, 567);

    // 3: name first, the remark code
    b = RadarHeader(3, 2, 0, 0, 2);
    // Unlike the state of category 2, a remark code without a text leaves its column empty.
    for (int remark : {1000, 5}) {
        RadarRowStart(b, 1000000, "ABCDEFGH");  // 8 bytes, no terminator
        for (int v : {5000, 120, 20261101, 5500, -800, remark}) Be32(b, static_cast<DWORD>(v));
    }
    ASSERT_TRUE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 3, h, rows));
    EXPECT_EQ(rows[0].texts[0], "ABCDEFGH");
    EXPECT_EQ(rows[0].texts[1], "1000000");
    EXPECT_EQ(rows[0].texts[7], "停止跟踪");
    EXPECT_EQ(rows[1].texts[7], "");

    // 4: the columns out of field order
    b = RadarHeader(4, 1, 0, 0, 1);
    RadarRowStart(b, 600036, "招商银行");
    // The last three fields appear in reverse: 2500, 2000 and 300 are sent, and 3.00%, 20.00% and
    // 25.00% are shown. A decoder that copied them in order would put them under the wrong
    // headings.
    for (int v : {20260105, 30000, 20260301, 36000, 2500, 2000, 300}) Be32(b, static_cast<DWORD>(v));
    ASSERT_TRUE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 4, h, rows));
    const std::vector<CString> expect4 = {"招商银行", "600036", "01/05", "30.00", "03/01", "36.00", "3.00%", "20.00%", "25.00%"};
    EXPECT_EQ(rows[0].texts, expect4);
}

TEST(RadarDataTest, RowCountsAreBoundedByOneHundredAndByTheBody)
{
    RadarReplyHeader h;
    std::vector<RadarRow> rows;
    std::vector<BYTE> b = RadarHeader(101, 150, 0, 0, 150);
    for (int i = 0; i < 150; ++i) {
        RadarRowStart(b, 600000 + i, "X");
        // Completes the row of category 101 with 24 zero bytes after the 16 common ones, 40 in
        // all.
        b.resize(b.size() + 24, 0);
    }
    ASSERT_TRUE(DecodeRadarReply(b.data(), static_cast<int>(b.size()), 101, h, rows));
    EXPECT_EQ(rows.size(), 100u);
    // Declares the header, three whole rows and half of a fourth, so the length and not the limit
    // of 100 decides here.
    ASSERT_TRUE(DecodeRadarReply(b.data(), 9 + 40 * 3 + 20, 101, h, rows));
    EXPECT_EQ(rows.size(), 3u);
    // One byte short of the 9-byte header is a failure, whereas a negative row count is a good
    // reply without rows.
    EXPECT_FALSE(DecodeRadarReply(b.data(), 8, 101, h, rows));
    std::vector<BYTE> neg = RadarHeader(101, 1, 0, 0, -5);
    ASSERT_TRUE(DecodeRadarReply(neg.data(), static_cast<int>(neg.size()), 101, h, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(RadarDataTest, CodesComparatorsAndSummaryLines)
{
    // Codes above 1000000 lose that million and are padded to six digits, so 1000001 becomes
    // 000001. 1000000 itself stays as it is.
    EXPECT_EQ(RadarCodeText(1000001), "000001");
    EXPECT_EQ(RadarCodeText(600000), "600000");
    EXPECT_EQ(RadarCodeText(1000000), "1000000");
    // Greater first with direction 1: a positive result puts the first item after.
    EXPECT_GT(CompareRadarTexts(101, 2, 1, "9.50", "10.20"), 0);
    // Direction 3 reverses the order of direction 1 for the same pair.
    EXPECT_LT(CompareRadarTexts(101, 2, 3, "9.50", "10.20"), 0);
    EXPECT_LT(CompareRadarTexts(101, 2, 1, "10.20", "9.50"), 0);
    // Text columns compare as strings: "9.50" > "10.20".
    EXPECT_LT(CompareRadarTexts(101, 0, 1, "9.50", "10.20"), 0);
    // Times and month/day texts count by their leading number.
    EXPECT_GT(CompareRadarTexts(2, 5, 1, "14:59", "14:01"), 0);
    EXPECT_GT(CompareRadarTexts(2, 7, 1, "12/01", "12/30"), 0);
    // This column of category 4 is not sorted: different texts still compare as equal.
    EXPECT_EQ(CompareRadarTexts(4, 3, 1, "1", "2"), 0);

    RadarReplyHeader h;
    h.nCategory = 101, h.nTotal = 12;
    EXPECT_EQ(RadarSummaryLine(h, 20261211), "黑马雷达----扫描出12支股票    2026年12月11日");
    h.nTotal = 0;
    // A total of zero drops the count from the line but leaves the title and the date.
    EXPECT_EQ(RadarSummaryLine(h, 20261211), "黑马雷达    2026年12月11日");
    h.nCategory = 2, h.nTotal = 3, h.nAvgMaxRise = 1234, h.nAvgGain = 567;
    EXPECT_EQ(RadarSummaryLine(h, 0), "快马加鞭----3支股票    平均最大幅12.34%    平均收益5.67%");
    h.nCategory = 4, h.nTotal = 0;
    // The averages set for the previous case are still in h; without any stocks they are not
    // shown.
    EXPECT_EQ(RadarSummaryLine(h, 0), "黑马金牌榜");
    // The reply has no average of the short moves: no 0.00 stands for it.
    h.nCategory = 3, h.nTotal = 12, h.nAvgMaxRise = 1825;
    EXPECT_EQ(RadarSummaryLine(h, 0), "老马识途----12支股票    平均最大幅18.25%");
}

// Takes the in/out trades through their sources in turn: the day cache, the list in memory, the
// replies with trades and volumes, and the rows derived from a replay.
TEST_F(Level2CacheTest, InOutCacheRowsRepliesAndReplay)
{
    const CString path = "data\\shanghai\\buysell\\bs\\600000.bs";
    std::vector<InOutTradeRow> rows(3);
    for (int i = 0; i < 3; ++i) rows[i].m_nTime = 93000 + i;
    ASSERT_TRUE(WriteInOutCache(path, 20261211, rows));
    std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 6u + 3 * 20);
    bytes[4] = 5;  // announces 5 rows, holds 3
    ASSERT_TRUE(SaveFileAtomically(path, bytes));
    std::vector<InOutTradeRow> back;
    ASSERT_TRUE(ReadInOutCache(path, 20261211, back));
    EXPECT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].m_nTime, 93002);

    CInOutTrades trades;
    // 22 rows go into a list that keeps 20, so the two oldest, times 0 and 1, fall out at the
    // front.
    for (int i = 0; i < 19; ++i) trades.Append(InOutTradeRow{.m_nTime = i});
    for (int i = 19; i < 22; ++i) trades.Append(InOutTradeRow{.m_nTime = i});
    ASSERT_EQ(trades.Count(), 20);
    EXPECT_EQ(trades.m_rows.front().m_nTime, 2);

    std::vector<BYTE> b;
    // The header has 11 bytes: code, price, one more byte and the row count at offset 9. Each row
    // takes 17, so the reply is 45 bytes long and losing 3 spoils only the second row.
    Be32(b, 600000), Be32(b, 10200);
    b.push_back(1);
    Be16(b, 2);
    for (int i = 0; i < 2; ++i) {
        Be32(b, 93000 + i), Be32(b, 10210), Be32(b, 500);
        b.push_back(static_cast<BYTE>(-1));
        Be32(b, 3);
    }
    LatestTradesReply reply;
    ASSERT_TRUE(DecodeLatestTrades(b.data(), static_cast<int>(b.size()), reply));
    ASSERT_EQ(reply.rows.size(), 2u);
    EXPECT_EQ(reply.rows[1].m_cDirection, -1);
    EXPECT_FLOAT_EQ(reply.rows[0].m_fPrice, 10.21f);
    ASSERT_TRUE(DecodeLatestTrades(b.data(), static_cast<int>(b.size()) - 3, reply));
    EXPECT_EQ(reply.rows.size(), 1u);  // the second row is not whole
    // A count over 20 is not cut to 20, as the radar rows are cut to 100: the reply is accepted
    // but gives no rows at all.
    b[9] = 0, b[10] = 21;              // more than 20: no rows
    ASSERT_TRUE(DecodeLatestTrades(b.data(), static_cast<int>(b.size()), reply));
    EXPECT_TRUE(reply.rows.empty());
    EXPECT_FALSE(DecodeLatestTrades(b.data(), 10, reply));

    std::vector<BYTE> v;
    // The volume reply has 18 bytes and its count must be exactly 2. A count of 3 is refused, and
    // so is a body one byte short.
    Be32(v, 600000), Be32(v, 10200), Be16(v, 2), Be32(v, 1500), Be32(v, 2500);
    InOutVolumeReply vol;
    ASSERT_TRUE(DecodeInOutVolumes(v.data(), static_cast<int>(v.size()), vol));
    EXPECT_EQ(vol.nInner, 1500);
    EXPECT_EQ(vol.nOuter, 2500);
    v[9] = 3;
    EXPECT_FALSE(DecodeInOutVolumes(v.data(), static_cast<int>(v.size()), vol));
    EXPECT_FALSE(DecodeInOutVolumes(v.data(), 17, vol));

    // A replay's rows: the volume since the snapshot before. From the
    // opening minute the first snapshot's volume is the opening deals'; a
    // first snapshot after it joins the day and its volume is no trade; a
    // snapshot whose volume did not grow brought none.
    struct Snap
    {
        int nTime;
        float fCumulative;
        int nDirection;
        float fRow;  // the row's volume, -1: no row
        int cDirection;
    };
    const std::vector<std::vector<Snap>> days = {
        {{93000, 1000, 1, 1000, 1}, {93100, 1300, 0, 300, 0}, {93200, 1500, -1, 200, -1}},
        {{93045, 1000, -1, 1000, -1}, {93150, 1000, 1, -1, 0}, {93210, 1200, 1, 200, 1}},
        {{90000, 0, 0, -1, 0}, {93010, 700, 1, 700, 1}},
        {{105100, 336714, 1, -1, 0}, {105200, 337014, -1, 300, -1}},
        {{113000, 5000, 1, -1, 0}, {113000, 5000, 1, -1, 0}, {130010, 5100, 1, 100, 1}},
    };
    for (const std::vector<Snap>& day : days) {
        // Each day needs a fresh state. Kept on, the 1500 that ends the first day would be the
        // base for the second, which starts at 1000.
        InOutReplayState s;
        for (const Snap& snap : day) {
            InOutTradeRow r;
            // The -1 is a marker: when Take reports no row it must leave r untouched, and the
            // volume check below then finds the -1 again.
            r.m_fVolume = -1;
            const BOOL bRow = s.Take(snap.nTime, 10.0f, snap.fCumulative, snap.nDirection, r);
            EXPECT_EQ(bRow, snap.fRow >= 0) << snap.nTime;
            EXPECT_FLOAT_EQ(r.m_fVolume, snap.fRow) << snap.nTime;
            if (bRow) {
                EXPECT_EQ(r.m_nTime, snap.nTime);
                EXPECT_EQ(r.m_cDirection, snap.cDirection) << snap.nTime;
                EXPECT_EQ(r.m_nCount, -1) << "a replayed row has no count";
            }
        }
    }
}
