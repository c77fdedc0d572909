#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/IndexDayData.h"
#include "platform/SystemPath.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

BarFileRecord FileBar(int date, int close = 3000000)
{
    BarFileRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nDate = date;
    r.m_nOpen = r.m_nHigh = r.m_nLow = r.m_nClose = close;
    r.m_nVolume = 1000;
    r.m_nAmount = 50000;
    r.m_nPreClose = close;
    r.m_nExtra1 = 300 + 200 * 1024;
    r.m_nExtra2 = 99;
    return r;
}

std::string Bytes(const std::vector<BarFileRecord>& recs)
{
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(BarFileRecord));
}

class IndexDayDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        m_pIndex = GetDataTables().FindStock(FULLCODE_SH_INDEX);
        ASSERT_NE(m_pIndex, nullptr);
        std::memset(m_pIndex->m_fValues, 0, sizeof(m_pIndex->m_fValues));
        m_pIndex->m_fValues[FIELD_OPEN] = 3001;
        m_pIndex->m_fValues[FIELD_LAST] = 3002;
        m_pIndex->m_fValues[FIELD_HIGH] = 3003;
        m_pIndex->m_fValues[FIELD_LOW] = 3004;
        m_pIndex->m_fValues[FIELD_VOLUME] = 3005;
        m_pIndex->m_fValues[FIELD_AMOUNT] = 3006;
        GetDataTables().m_nTradeDate = 20100506;
    }

    void WriteDayFile(const std::vector<BarFileRecord>& bars, int n = 1)
    {
        WriteFileBytes(ToRealPath(m_pIndex->GetHisDayFilePath(n)), Bytes(bars));
    }

    static std::vector<BarFileRecord> Days(int nCount, int nFirst = 20000101)
    {
        std::vector<BarFileRecord> bars;
        for (int i = 0; i < nCount; ++i)
            bars.push_back(FileBar(nFirst + i, 3000000 + i));
        return bars;
    }

    TempDir m_dir;
    CGoods* m_pIndex = nullptr;
};

TEST_F(IndexDayDataTest, LoadConvertsTheFileAndAppendsToday)
{
    WriteDayFile(Days(300));
    CIndexDayData store;
    EXPECT_EQ(store.m_nFullCode, 1);
    store.Load(1, 1);
    EXPECT_EQ(store.m_nBarCapacity, 350);
    ASSERT_EQ(store.m_nBarCount, 301);
    const BarRecord& first = store.m_pBars[0];
    EXPECT_EQ(first.m_nDate, 20000101);
    EXPECT_FLOAT_EQ(first.m_fClose, 3000.0f);
    EXPECT_FLOAT_EQ(first.m_fVolume, 1000.0f);
    EXPECT_FLOAT_EQ(first.m_fAmount, 50000.0f);
    EXPECT_EQ(first.m_nExtra1, 300 + 200 * 1024);
    // Previous close and extra value 2 are not taken.
    EXPECT_FLOAT_EQ(first.m_fPreClose, 0.0f);
    EXPECT_EQ(first.m_nExtra2, 0);

    const BarRecord& today = store.m_pBars[300];
    EXPECT_EQ(today.m_nDate, 20100506);
    EXPECT_FLOAT_EQ(today.m_fOpen, 3001);
    EXPECT_FLOAT_EQ(today.m_fClose, 3002);
    EXPECT_FLOAT_EQ(today.m_fHigh, 3003);
    EXPECT_FLOAT_EQ(today.m_fLow, 3004);
    // An index quotes hands, as the bars count; its amount comes in
    // 100,000 yuan and the bar keeps thousands.
    EXPECT_FLOAT_EQ(today.m_fVolume, 3005);
    EXPECT_FLOAT_EQ(today.m_fAmount, 300600);
}

TEST_F(IndexDayDataTest, QuotesOfOneDayUpdateOneBar)
{
    std::vector<BarFileRecord> bars = Days(299);
    bars.push_back(FileBar(20100506));
    WriteDayFile(bars);
    CIndexDayData store;
    store.Load(1, 1);
    // The file's last bar carries the trading date: it is today's bar.
    ASSERT_EQ(store.m_nBarCount, 300);
    EXPECT_FLOAT_EQ(store.m_pBars[299].m_fClose, 3002);

    store.m_nUpCount = 1000;
    store.m_nDownCount = 200;
    store.m_nFlatCount = 5;
    EXPECT_EQ(store.GetPackedCounts(), 5448680);
    m_pIndex->m_fValues[FIELD_LAST] = 3100;
    store.UpdateToday();
    store.UpdateToday();
    ASSERT_EQ(store.m_nBarCount, 300);
    EXPECT_FLOAT_EQ(store.m_pBars[299].m_fClose, 3100);
    EXPECT_EQ(store.m_pBars[299].m_nExtra1, 5448680);

    // A new trading day appends a bar, until the room after the load is used.
    for (int d = 7; d < 7 + 60; ++d) {
        GetDataTables().m_nTradeDate = 20100500 + d;
        store.UpdateToday();
    }
    EXPECT_EQ(store.m_nBarCount, 350);
    EXPECT_EQ(store.m_pBars[349].m_nDate, 20100556);
}

TEST_F(IndexDayDataTest, FindBar)
{
    WriteDayFile(Days(10));
    CIndexDayData store;
    store.Load(1, 1);
    EXPECT_EQ(store.FindBarIndex(20000105), 4);
    EXPECT_EQ(store.FindBar(20000105), &store.m_pBars[4]);
    EXPECT_EQ(store.FindBarIndex(20000111), -1);
    EXPECT_EQ(store.FindBar(19990101), nullptr);
}

TEST_F(IndexDayDataTest, AMissingDayFileHoldsTodayAloneAMissingRecordNothing)
{
    CIndexDayData store;
    // No day file: no bar of a day before, but today's (with the market's
    // counts) has its room.
    store.m_nUpCount = 7;
    store.m_nDownCount = 3;
    store.Load(1, 1);
    EXPECT_EQ(store.m_nBarCount, 1);
    EXPECT_EQ(store.m_nBarCapacity, INDEX_BARS_SPARE);
    ASSERT_EQ(store.FindBarIndex(20100506), 0);
    EXPECT_EQ(store.m_pBars[0].m_nExtra1, store.GetPackedCounts());
    EXPECT_NE(store.GetPackedCounts(), 0);
    // No minute file: nothing.
    store.Load(0, 7);
    EXPECT_EQ(store.m_pBars, nullptr);
    EXPECT_EQ(store.m_nBarCount, 0);
    EXPECT_EQ(store.m_nBarCapacity, 0);
    store.UpdateToday();
    EXPECT_EQ(store.m_nBarCount, 0);

    WriteDayFile(Days(3));
    store.Load(1, 1);
    EXPECT_EQ(store.m_nBarCount, 4);
    // An index without a stock record: the old bars go too.
    store.m_nFullCode = 1999999;
    store.Load(1, 1);
    EXPECT_EQ(store.m_pBars, nullptr);
    EXPECT_EQ(store.m_nBarCount, 0);

    // An empty file gives room for today's bar.
    store.m_nFullCode = 1;
    WriteDayFile({});
    store.Load(1, 1);
    EXPECT_EQ(store.m_nBarCapacity, 50);
    EXPECT_EQ(store.m_nBarCount, 1);
}

TEST_F(IndexDayDataTest, MinuteFilesAndLongFiles)
{
    std::filesystem::create_directories(m_dir.path() + "/data/shanghai/hismin");
    std::string bytes = Bytes({FileBar(5060935), FileBar(5060940)});
    WriteFileBytes(ToRealPath(m_pIndex->GetHisMinFilePath(6)), bytes);
    CIndexDayData store;
    store.Load(0, 6);
    ASSERT_EQ(store.m_nBarCount, 3);
    EXPECT_EQ(store.m_pBars[1].m_nDate, 5060940);
    EXPECT_EQ(store.m_pBars[2].m_nDate, 20100506);
    // A partial record at the end: the torn tail is left out, the whole
    // records and today's bar stay.
    bytes.append(30, 'x');
    WriteFileBytes(ToRealPath(m_pIndex->GetHisMinFilePath(6)), bytes);
    store.Load(0, 6);
    ASSERT_EQ(store.m_nBarCount, 3);
    EXPECT_EQ(store.m_pBars[1].m_nDate, 5060940);

    // A file longer than the 16-bit count allows gives its newest bars.
    WriteDayFile(Days(40000, 0));
    store.Load(1, 1);
    EXPECT_EQ(store.m_nBarCapacity, INDEX_BARS_MAX);
    EXPECT_EQ(store.m_nBarCount, INDEX_BARS_MAX - INDEX_BARS_SPARE + 1);
    EXPECT_EQ(store.m_pBars[0].m_nDate, 40000 - (INDEX_BARS_MAX - INDEX_BARS_SPARE));
    EXPECT_EQ(store.m_pBars[store.m_nBarCount - 2].m_nDate, 39999);
}

TEST_F(IndexDayDataTest, ALoadOnAnotherThreadDoesNotTouchTheBarsThere)
{
    WriteDayFile(Days(10));
    CIndexDayData store;
    store.Load(1, 1);
    const BarRecord* pBars = store.m_pBars;
    WriteDayFile(Days(20));
    std::thread worker([&store] { store.Load(1, 1); });
    worker.join();
    // The reload waits for the thread that owns the store.
    EXPECT_EQ(store.m_pBars, pBars);
    EXPECT_EQ(store.m_nBarCount, 11);
}

}  // namespace
