// The history price table: the 11015 body byte for byte, replies decoded
// within their length (short, truncated, foreign, negative), paging with its
// requests, periods, and the table drawn (texts, colours and lines).
#include <gtest/gtest.h>

#include <vector>

#include "BlockTestHost.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/HisPriceTableBlock.h"
#include "blocks/QuoteCell.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

constexpr int kCode = 600000;

// One text output caught by the recorder. The tests search these by text, so they check what was
// painted without reading pixels.
struct Drawn
{
    CString text;
    CRect rc;
    COLORREF color;
};

// Appends four bytes, high byte first, the order the bodies here use: 600000 is 0x000927C0 and
// goes out as 00 09 27 C0.
void PutLong(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
// Two bytes, high byte first. Callers cast a signed short to WORD, so -1 goes out as FF FF and the
// block has to read it back as negative.
void PutWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

// Record i: time 20200101 + i, prices around 10 yuan (close 10.000 + i/1000 - 0.5),
// amount 1000 + i, volume 500 + i.
void PutRecord(std::vector<BYTE>& out, int i, int nTime = 0)
{
    // nTime 0 means the running default. It is a plain sum and not a calendar date, so i = 999
    // gives 20201100 and shows as day 00. Prices are in thousandths: 9500 + 999 is read back as
    // 10.499.
    PutLong(out, static_cast<DWORD>(nTime ? nTime : 20200101 + i));
    PutLong(out, 10000);
    PutLong(out, 11000);
    PutLong(out, 9000);
    PutLong(out, static_cast<DWORD>(9500 + i));
    PutLong(out, static_cast<DWORD>(1000 + i));
    PutLong(out, static_cast<DWORD>(500 + i));
}

// Builds a reply body: a head of 17 bytes (code 4, period 2, previous close 4, push flag 1, total
// 2, first index 2, count 2), then 28 bytes for each record. nCount is what the head announces and
// nRecords what is really appended, so a test can make the two disagree. The records are numbered
// from nFirst, which ties each value to its row index.
std::vector<BYTE> Reply(short nTotal, short nFirst, short nCount, int nRecords, BYTE bPush = 0, int nCode2 = kCode,
                        short nPeriod = 1, int nPreClose = 10000)
{
    std::vector<BYTE> out;
    PutLong(out, static_cast<DWORD>(nCode2));
    PutWord(out, static_cast<WORD>(nPeriod));
    PutLong(out, static_cast<DWORD>(nPreClose));
    out.push_back(bPush);
    PutWord(out, static_cast<WORD>(nTotal));
    PutWord(out, static_cast<WORD>(nFirst));
    PutWord(out, static_cast<WORD>(nCount));
    for (int i = 0; i < nRecords; ++i) PutRecord(out, nFirst + i);
    return out;
}

// Gives each test a block that has already sent its first request but has no answer yet. Tests
// then feed replies through Deliver and look at three things: the block's own counters, the
// request body left in the socket's record, and the texts collected in drawn.
class HisPriceTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tables and session are global, so they are reset first to keep one test's stock or
        // requests from reaching the next.
        data_testing::ResetTables();
        net_testing::ResetSession();
        DefaultColorScheme(g_colorTable);
        auto* g = new CGoods;
        g->m_cMarket = 0;
        g->m_nCode = kCode;
        g->SetName("浦发银行", 8);
        g->SetTypeMask();
        g->CalcKind();
        // A negative result means the table did not take the stock, so it still belongs to this
        // function and is freed here.
        if (GetDataTables().AddStock(g) < 0) delete g;
        // The recorder holds a pointer to this fixture and appends to drawn, so it must be removed
        // before the fixture is destroyed; TearDown does that.
        blocks_testing::SetTextRecorder(
            [this](const CString& s, const CRect& rc, UINT, COLORREF c, CFont*) { drawn.push_back({s, rc, c}); });
        block.SetStockId(kCode);
        block.Init();
        // The second layout is computed from the title and row heights, which are read after this
        // first one. Its 31 rows are the caption row and 30 records, and the page size of 30 in
        // the tests below rests on that.
        block.SetRect(0, 0, 1400, 400);
        // Thirty rows under the caption row.
        block.SetRect(0, 0, 1400, block.m_nTitleHeight + block.m_nRowHeight * 31);
        // Sends the first request after the final layout, because the count it asks for is the
        // number of rows on the page.
        block.AddData();
    }
    void TearDown() override { blocks_testing::SetTextRecorder(nullptr); }

    // Looks the record up by the block's data id each time, so a test sees the current request,
    // and also what is left of it after RemoveData.
    CSockData* Record() const { return host.m_pSocket->GetSockData(block.m_dwDataID); }
    std::vector<BYTE> Body() const
    {
        CSockData* p = Record();
        return p ? std::vector<BYTE>(p->m_pBody, p->m_pBody + p->m_nBodyLen) : std::vector<BYTE>();
    }
    // Plays the part of the network: the bytes go into the block's record first and then Data
    // makes the block decode them. The length is passed as a short, so a body must stay below
    // 32768 bytes, which is at most 1169 records.
    void Deliver(const std::vector<BYTE>& body, BOOL bDraw = TRUE)
    {
        CSockData* p = Record();
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        block.Data(bDraw);
    }
    BOOL WasDrawn(const char* psz) const
    {
        for (const Drawn& d : drawn)
            if (d.text == psz) return TRUE;
        return FALSE;
    }
    // Returns the first match in drawing order. The pointer goes into drawn, so it is valid only
    // until the next drawing or clear.
    const Drawn* Find(const char* psz) const
    {
        for (const Drawn& d : drawn)
            if (d.text == psz) return &d;
        return nullptr;
    }
    // The request is eight bytes: code, period and the number of records wanted, counted back from
    // the latest one. It carries no start index.
    static std::vector<BYTE> ExpectedBody(short nPeriod, short nCount)
    {
        std::vector<BYTE> out;
        PutLong(out, kCode);
        PutWord(out, static_cast<WORD>(nPeriod));
        PutWord(out, static_cast<WORD>(nCount));
        return out;
    }
    // The first reply: 1000 records, the latest 30 carried.
    void FirstReply() { Deliver(Reply(1000, 970, 30, 30)); }

    // Declared before the block so that the host is constructed first and outlives it.
    blocktest::TestHost host{1600, 1000};
    CHisPriceTableBlock block;
    std::vector<Drawn> drawn;
};

TEST_F(HisPriceTableTest, RequestAsksForOnePageOfTheLatestRecords)
{
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->m_header.wType, MSG_HIS_PRICE_TABLE);
    EXPECT_EQ(block.m_nRowsPerPage, 30);
    EXPECT_EQ(Body(), ExpectedBody(1, 30));
    EXPECT_EQ(block.m_strTitle, CString(" 日线 明细"));
    block.RemoveData();
    // The record can still be found after RemoveData, but its type and length are zeroed, so it no
    // longer describes a request.
    EXPECT_EQ(Record()->m_header.wType, 0);
    EXPECT_EQ(Record()->m_header.dwBodyLen, 0u);
}

TEST_F(HisPriceTableTest, FirstReplyShowsTheLastPage)
{
    FirstReply();
    EXPECT_EQ(block.m_nTotal, 1000);
    EXPECT_EQ(block.m_nFirstShown, 970);
    EXPECT_EQ(block.m_nEndShown, 1000);
    EXPECT_EQ(block.m_nLoadedFirst, 970);
    EXPECT_EQ(block.m_nLoadedEnd, 1000);
    EXPECT_FLOAT_EQ(block.m_fBase, 10.0f);
    ASSERT_NE(block.GetRow(999), nullptr);
    EXPECT_EQ(block.GetRow(999)->nTime, 20200101 + 999);
    EXPECT_FLOAT_EQ(block.GetRow(999)->fClose, 10.499f);
    EXPECT_FLOAT_EQ(block.GetRow(999)->fVolume, 1499.0f);
    EXPECT_FLOAT_EQ(block.GetRow(999)->fAmount, 1999.0f);
    // 1000 records at 30 a page make 33 full pages and one part page, so the last page is number
    // 34.
    EXPECT_TRUE(WasDrawn("第34页/共34页"));
    EXPECT_TRUE(WasDrawn("2020/11/00")) << "time 20201100 = 20200101 + 999";
    EXPECT_TRUE(WasDrawn("浦发银行"));
    EXPECT_TRUE(WasDrawn(" 日线 明细"));
    for (const char* cap : {"时间", "开盘价", "最高价", "最低价", "收盘价", "总手", "成交额"}) EXPECT_TRUE(WasDrawn(cap));
}

TEST_F(HisPriceTableTest, PagingAsksForMoreOnlyWhenItNeedsMore)
{
    FirstReply();
    auto& queue = host.m_pSocket->m_sendQueue;
    queue.clear();
    EXPECT_EQ(block.KeyDown(VK_PRIOR), 1);
    EXPECT_EQ(block.m_nFirstShown, 940);
    EXPECT_EQ(block.m_nEndShown, 970);
    // The page now starts at 940 and the count runs from the end, so 1000 - 940 = 60 records are
    // asked for, including the 30 already held.
    EXPECT_EQ(Body(), ExpectedBody(1, 60));
    EXPECT_EQ(queue.size(), 1u) << "paging back beyond the held records asks again";

    queue.clear();
    EXPECT_EQ(block.KeyDown(VK_NEXT), 1);
    EXPECT_EQ(block.m_nFirstShown, 970);
    EXPECT_TRUE(queue.empty()) << "paging down needs no new request";
    // The count does not shrink when paging down; it stays at the furthest point asked for so far.
    EXPECT_EQ(block.m_nRequestCount, 60);

    EXPECT_EQ(block.KeyDown(VK_HOME), 1);
    EXPECT_EQ(block.m_nFirstShown, 0);
    EXPECT_EQ(block.m_nEndShown, 30);
    // Row 0 is 1000 records from the end, so Home asks for the whole table.
    EXPECT_EQ(Body(), ExpectedBody(1, 1000));

    queue.clear();
    EXPECT_EQ(block.KeyDown(VK_END), 1);
    EXPECT_EQ(block.m_nFirstShown, 970);
    EXPECT_EQ(block.m_nEndShown, 1000);
    EXPECT_TRUE(queue.empty());
    // Other keys are not the table's.
    EXPECT_EQ(block.KeyDown(VK_UP), 0);
}

TEST_F(HisPriceTableTest, PageKeysWithoutATotalAreHandledAndDoNothing)
{
    // Drops the request sent by SetUp, so that the empty queue at the end proves that no key sent
    // anything.
    host.m_pSocket->m_sendQueue.clear();
    for (UINT key : {VK_PRIOR, VK_NEXT, VK_HOME, VK_END}) EXPECT_EQ(block.KeyDown(key), 1);
    EXPECT_EQ(block.m_nEndShown, 0);
    // A total of zero is a valid answer and differs from having no answer, yet the keys must still
    // be taken without moving the page or asking for records.
    Deliver(Reply(0, -1, 0, 0));
    EXPECT_EQ(block.m_nTotal, 0);
    for (UINT key : {VK_PRIOR, VK_NEXT, VK_HOME, VK_END}) EXPECT_EQ(block.KeyDown(key), 1);
    EXPECT_EQ(block.m_nEndShown, 0);
    EXPECT_TRUE(host.m_pSocket->m_sendQueue.empty());
}

TEST_F(HisPriceTableTest, TypedPeriodResetsTheTableAndShowsMinuteTimes)
{
    FirstReply();
    EXPECT_EQ(block.OnKeyCode("7"), 1);
    EXPECT_EQ(block.m_nPeriod, 7);
    EXPECT_EQ(block.m_strTitle, CString(" 15分钟 明细"));
    // -1 marks a total not yet known, so rows of the old period cannot be taken for the new one
    // while its answer is on the way.
    EXPECT_EQ(block.m_nTotal, -1);
    EXPECT_EQ(Body(), ExpectedBody(7, 30));
    drawn.clear();
    // The head announces one record but none is appended; the next line adds it by hand to give it
    // a minute time, 12121430 for 12-12 14:30. It lands at row 99 while the page covers 70 to 99,
    // so Data does not draw and the explicit Draw is needed.
    std::vector<BYTE> body = Reply(100, 99, 1, 0, 0, kCode, 7);
    PutRecord(body, 0, 12121430);
    Deliver(body);
    EXPECT_TRUE(drawn.empty()) << "the shown page is not held yet";
    block.Draw(host.GetDC(), TRUE);
    EXPECT_TRUE(WasDrawn("1212/14:30"));
    // "08" steps on, and 9 wraps to 1.
    EXPECT_EQ(block.OnKeyCode("08"), 1);
    EXPECT_EQ(block.m_nPeriod, 8);
    block.OnKeyCode("9");
    block.OnKeyCode("08");
    EXPECT_EQ(block.m_nPeriod, 1);
    // A result of 0 says the text is not a period key and leaves it to others; a lone "0" is
    // refused too.
    EXPECT_EQ(block.OnKeyCode("CQ"), 0);
    EXPECT_EQ(block.OnKeyCode("0"), 0);
}

TEST_F(HisPriceTableTest, PushesFollowTheEndOrRedrawOnlyTheirRows)
{
    FirstReply();
    // The last page is shown: the page follows the new end, the whole block is drawn.
    drawn.clear();
    // The push flag is set and record 1000 is new, so the total grows to 1001 and the page moves
    // from 970-1000 to 971-1001.
    Deliver(Reply(1001, 1000, 1, 1, 1));
    EXPECT_EQ(block.m_nEndShown, 1001);
    EXPECT_EQ(block.m_nFirstShown, 971);
    EXPECT_TRUE(WasDrawn("第34页/共34页"));
    EXPECT_TRUE(WasDrawn("2020/11/01"));

    // An older page: only the pushed row is drawn, and it is not on that page.
    block.KeyDown(VK_PRIOR);
    // Fills the older page, 941 to 970, with an ordinary reply whose records 911 to 970 meet the
    // held ones at 970, so the held range has no gap.
    Deliver(Reply(1001, 911, 60, 60));
    drawn.clear();
    Deliver(Reply(1002, 1001, 1, 1, 1));
    EXPECT_EQ(block.m_nEndShown, 971);
    EXPECT_EQ(block.m_nTotal, 1002);
    EXPECT_FALSE(WasDrawn("第34页/共34页"));
    EXPECT_TRUE(drawn.empty()) << "a row off the shown page is not drawn over it";
    // The row is stored although it was not drawn, so paging down later can show it.
    ASSERT_NE(block.GetRow(1001), nullptr);

    // A pushed change of a shown row redraws that row alone.
    Deliver(Reply(1002, 950, 1, 1, 1));
    EXPECT_TRUE(WasDrawn("2020/10/51"));
    // drawn was still empty before this push, so a missing caption proves that the whole block was
    // not drawn again.
    EXPECT_FALSE(WasDrawn("时间"));
}

TEST_F(HisPriceTableTest, RepliesAreReadOnlyWithinTheirLength)
{
    // Thirty records announced, ten carried.
    std::vector<BYTE> body = Reply(1000, 970, 30, 10);
    Deliver(body);
    // Only the ten carried records count: 970 + 10 = 980 is the end of the held range, whatever
    // the head announces.
    EXPECT_EQ(block.m_nLoadedFirst, 970);
    EXPECT_EQ(block.m_nLoadedEnd, 980);
    EXPECT_EQ(block.GetRow(980), nullptr);

    // A stale longer reply left in the buffer is not read by a shorter one.
    std::vector<BYTE> cut = Reply(1000, 980, 20, 20);
    // One byte short leaves 19 whole records and a broken one. The broken one is dropped, so the
    // end is 980 + 19 = 999.
    cut.resize(cut.size() - 1);
    Deliver(cut);
    EXPECT_EQ(block.m_nLoadedEnd, 999);

    // Headers cut short, foreign stock or period, negative total: ignored.
    const short nTotal = block.m_nTotal;
    // Sixteen bytes is one less than the head, so the count cannot be read in full. These replies
    // carry a total and a first index unlike the held ones, so accepting any of them would show in
    // the checks below.
    std::vector<BYTE> shortHead = Reply(2000, 0, 1, 1);
    shortHead.resize(16);
    for (const std::vector<BYTE>& bad :
         {shortHead,
          Reply(2000, 0, 1, 1, 0, kCode + 1), Reply(2000, 0, 1, 1, 0, kCode, 2), Reply(-5, 0, 1, 1)}) {
        Deliver(bad);
        EXPECT_EQ(block.m_nTotal, nTotal);
        EXPECT_EQ(block.m_nLoadedFirst, 970);
    }
    // More records than the total: only those below the total are kept.
    Deliver(Reply(1000, 995, 30, 30));
    // Records 995 to 1024 are carried, but only the five below the total of 1000 are kept.
    EXPECT_EQ(block.m_nLoadedEnd, 1000);
}

TEST_F(HisPriceTableTest, NegativeFirstIndexTakesTheTotalOnly)
{
    Deliver(Reply(500, -1, 3, 3));
    // The index -1 says that no rows come with the total. The page is placed at 470 to 499 and the
    // buffer is sized, but the three records that follow are not stored.
    EXPECT_EQ(block.m_nTotal, 500);
    EXPECT_EQ(block.m_nEndShown, 500);
    EXPECT_EQ(block.GetRow(470), nullptr);
    EXPECT_GE(block.m_nCapacity, 500);
}

TEST_F(HisPriceTableTest, RowBufferThatCannotGrowHoldsNoRows)
{
    blocks_testing::FailHisPriceRowsAlloc(TRUE);
    FirstReply();
    // The switch is global, so it is turned off straight after the one reply it is meant for.
    blocks_testing::FailHisPriceRowsAlloc(FALSE);
    EXPECT_EQ(block.m_nCapacity, 0);
    EXPECT_EQ(block.GetRow(999), nullptr);
    block.Draw(host.GetDC(), TRUE);
    // The total and page survive the failed allocation, so the page number is still drawn while
    // the rows stay blank.
    EXPECT_TRUE(WasDrawn("第34页/共34页"));
    EXPECT_FALSE(WasDrawn("2020/11/00"));
    // The next reply grows it and stores again.
    FirstReply();
    // The buffer is made 50 rows larger than the total of 1000.
    EXPECT_EQ(block.m_nCapacity, 1050);
    EXPECT_NE(block.GetRow(999), nullptr);
}

TEST_F(HisPriceTableTest, PricesAreColouredAgainstThePreviousClose)
{
    // The previous close of 9969 is 9.969, chosen to lie between the low of 9.000 and the closes
    // from 10.470 up, so both colours appear in one page.
    Deliver(Reply(1000, 970, 30, 30, 0, kCode, 1, 9969));
    // Row 970 close 9.500 + 0.970 = 10.470 > 9.969; low 9.000 below; open 10.000 above.
    const Drawn* pClose = Find("10.47");
    const Drawn* pLow = Find("9.00");
    ASSERT_NE(pClose, nullptr);
    ASSERT_NE(pLow, nullptr);
    EXPECT_EQ(pClose->color, g_colorTable[COLORIDX_RISE]);
    EXPECT_EQ(pLow->color, g_colorTable[COLORIDX_FALL]);
    // The same row again with a previous close of 10.000, equal to its open, which must then take
    // the flat colour.
    Deliver(Reply(1000, 970, 1, 1, 0, kCode, 1, 10000));
    // Find returns the first match, so texts drawn against the earlier base have to go first.
    drawn.clear();
    block.Draw(host.GetDC(), TRUE);
    const Drawn* pOpen = Find("10.00");
    ASSERT_NE(pOpen, nullptr);
    EXPECT_EQ(pOpen->color, g_colorTable[COLORIDX_QUOTE_FLAT]);
    // Volume is 500 + 970 = 1470. It has a colour of its own and is not compared with the previous
    // close.
    const Drawn* pVol = Find("1470");
    ASSERT_NE(pVol, nullptr);
    EXPECT_EQ(pVol->color, g_colorTable[COLORIDX_QUOTE_VOLUME]);
}

TEST_F(HisPriceTableTest, GridAndFrameLines)
{
    FirstReply();
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    const int th = block.m_nTitleHeight, rh = block.m_nRowHeight;
    const int x = 150;  // inside the first column, right of the texts, away from the dashed borders
    EXPECT_EQ(host.Pixel(x, th - 1), g_colorTable[COLORIDX_FRAME]) << "line under the title";
    EXPECT_EQ(host.Pixel(0, th + 5), g_colorTable[COLORIDX_FRAME]) << "left border";
    EXPECT_EQ(host.Pixel(x, th + rh - 1), g_colorTable[COLORIDX_LIST_FRAME]) << "line under the captions";
    // The caption row and 29 records fill 30 row heights, so this is the line under the 29th
    // record.
    EXPECT_EQ(host.Pixel(x, th + rh * 30 - 1), g_colorTable[COLORIDX_LIST_FRAME]);
    // Dashed column borders: dashes of 3 and gaps of 3 somewhere down the column.
    int nLine = 0, nGap = 0;
    // The 38 pixels hold six full periods of six, about 18 of each colour. The limits of 5 are
    // loose, so the test does not depend on where the first dash starts.
    for (int y = th + 2; y < th + 40; ++y) {
        const COLORREF c = host.Pixel(200, y);
        if (c == g_colorTable[COLORIDX_LIST_FRAME]) ++nLine;
        else if (c == g_colorTable[COLORIDX_BACKGROUND]) ++nGap;
    }
    EXPECT_GT(nLine, 5);
    EXPECT_GT(nGap, 5);
}

}  // namespace
