// The intraday set's standing request against the market simulator on
// loopback: subscribing with 11122, taking the 11123 pushes, withdrawing on
// the last release; and the index store's reload handed to the UI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/IndexDayData.h"
#include "data/MinuteDataSet.h"
#include "net/SockData.h"
#include "platform/SystemPath.h"

using namespace nettest;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

constexpr int kDate = 20240103;

int DaySeconds(int nTime) { return nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100; }
int DayTime(int nSeconds) { return nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60; }

class DataSetSubscribe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        data_testing::ResetTables();
        net_testing::ResetSession();
        SetAppFolder(CString(m_dir.path().c_str()));
        ResetSession();
        g_nServerDate = 0;
    }

    // The simulator pushes only what is subscribed (its broadcast list names
    // a stock that is not in the table). Its market clock starts with the
    // login, so the day's moments the test counts on come after it however
    // long the start and the login take.
    bool LogIn(const char* pszTime = "100000", const char* pszPushCodes = "600001")
    {
        const std::vector<std::string> args{"--date", std::to_string(kDate), "--time", pszTime, "--speed", "2000",
                                            "--push-ms", "30", "--push-codes", pszPushCodes, "--hold-clock"};
        if (!m_sim.Start(m_dir.path(), args))
            return false;
        GetAppSession().m_bOnline = FALSE;
        m_view->Connect(m_sim.AuthPort());
        return PumpUntil([] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }

    // Outside the sessions the figures stand still: the pushes then share
    // one record, of the time the figures were taken (nFolded); no record
    // carries a time between it and nNext.
    void ExpectStillFiguresFolded(const char* pszStart, int nUntil, int nFolded, int nNext)
    {
        g_nServerTime = 0;
        ASSERT_TRUE(LogIn(pszStart));
        CGoods* goods = testsupport::AddStock(600000, "浦发银行");
        ASSERT_NE(goods, nullptr);
        CHisDataSet* set = goods->GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(set, nullptr);
        // The still time's pushes land: its record is there, and the market
        // has gone on to nUntil and through five more pushes (a minute each)
        // since, whenever the first of them came.
        ASSERT_TRUE(PumpUntil([&] {
            const ReviewRecord* p = static_cast<CMinuteDataSet*>(set)->GetRecords();
            return std::any_of(p, p + set->m_nCount, [&](const ReviewRecord& r) { return r.m_nTime == nFolded; });
        }, 20000)) << "no push of the still time";
        const int nLater = std::max(nUntil, DayTime(DaySeconds(g_nServerTime) + 5 * 60));
        ASSERT_TRUE(PumpUntil([&] { return g_nServerTime >= nLater; }, 20000)) << g_nServerTime;
        const ReviewRecord* records = static_cast<CMinuteDataSet*>(set)->GetRecords();
        int nFoldedCount = 0;
        for (int i = 0; i < set->m_nCount; ++i) {
            const int t = records[i].m_nTime;
            nFoldedCount += t == nFolded;
            EXPECT_TRUE(t <= nFolded || t >= nNext) << "a record of " << t;
            if (i > 0) {
                EXPECT_GT(t, records[i - 1].m_nTime);
            }
        }
        EXPECT_EQ(nFoldedCount, 1);
        goods->ReleaseDataSet(set);
    }

    testsupport::TempDir m_dir;
    testsupport::MessageBoxRecorder m_boxes;
    Simulator m_sim;
    std::unique_ptr<TestView> m_view = std::make_unique<TestView>();
};

std::string StaleReviewFile()
{
    std::string bytes;
    for (int i = 0; i < 3; ++i) {
        ReviewRecord r;
        std::memset(&r, 0, sizeof(r));
        r.m_nTime = 90000 + i;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    return bytes;
}

TEST_F(DataSetSubscribe, SubscribesTakesThePushesAndWithdraws)
{
    ASSERT_TRUE(LogIn());
    std::filesystem::create_directories(m_dir.path() + "/data/shanghai/review");
    CGoods* goods = testsupport::AddStock(600000, "浦发银行");
    ASSERT_NE(goods, nullptr);
    const std::string reviewPath = ToRealPath(goods->GetReviewFilePath());
    WriteFileBytes(reviewPath, StaleReviewFile());

    CHisDataSet* set = goods->GetDataSet(DATASET_INTRADAY, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_nCount, 3);
    CSockData* request = m_view->m_data.GetSockData(set->m_dwDataID);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_header.wType, INTRADAY_REQUEST_TYPE);
    ASSERT_EQ(request->m_nBodyLen, 8);
    const unsigned char body[8] = {0x00, 0x09, 0x27, 0xC0, 0, 0, 0, 0};  // 600000, 0 big-endian
    EXPECT_EQ(std::memcmp(request->m_pBody, body, 8), 0);

    // The first push replaces the earlier day's records: the subscription
    // brings the day from its start (the figures before the open, then each
    // minute's as its last second had them), then a record a minute, each
    // with the time its figures were taken.
    ASSERT_TRUE(PumpUntil([&] { return set->m_bRestart == 0 && set->m_nCount >= 32; }));
    const ReviewRecord* records = static_cast<CMinuteDataSet*>(set)->GetRecords();
    EXPECT_EQ(records[0].m_nTime, 90000) << "the figures before the open";
    EXPECT_EQ(records[0].m_nValue0, 600000) << "the server's record, not the file's";
    for (int i = 1; i < set->m_nCount; ++i) {
        EXPECT_LE(records[i].m_nTime, g_nServerTime) << i;
        EXPECT_EQ(ReviewMinute(records[i].m_nTime), ReviewMinute(DayTime(DaySeconds(93000) + 60 * (i - 1)))) << i;
    }

    const DWORD serial = set->m_dwDataID;
    goods->ReleaseDataSet(set);
    EXPECT_TRUE(goods->m_dataSets.empty());
    // The withdrawal goes out (the record leaves the socket once sent).
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_data.GetSockData(serial) == nullptr; }));
    const std::string saved = ReadFileBytes(reviewPath);
    EXPECT_GE(saved.size(), 3u * REVIEW_RECORD_SIZE);
    EXPECT_EQ(saved.size() % REVIEW_RECORD_SIZE, 0u);
    ReviewRecord first;
    std::memcpy(&first, saved.data(), sizeof(first));
    EXPECT_EQ(first.m_nValue0, 600000) << "the stale file's records are gone";

    // No standing request: once the pushes already on their way have landed
    // (each adds its record to the file without a subscription of its own),
    // nothing more comes and the file stays as it is. The server answers in
    // order: the answer to a request sent after the withdrawal comes after
    // every push it made before it. (The test request asks for the socket's
    // write notification, which sends the queued time request before it.)
    g_nServerDate = 0;
    m_view->m_data.SendServerTimeRequest();
    m_view->m_data.SendTestRequest();
    ASSERT_TRUE(PumpUntil([] { return g_nServerDate == kDate; }));
    const std::string settled = ReadFileBytes(reviewPath);
    EXPECT_GE(settled.size(), saved.size());
    // A pause: nothing may come.
    PumpFor(300);
    EXPECT_TRUE(ReadFileBytes(reviewPath) == settled);
    EXPECT_TRUE(goods->m_dataSets.empty());
}

// So a whole day's records fit the set's 256.
TEST_F(DataSetSubscribe, PushesOverLunchShareTheRecordOfTheMorningClose)
{
    ExpectStillFiguresFolded("112800", 130300, 113000, 130000);
}

TEST_F(DataSetSubscribe, PushesAfterTheCloseShareTheRecordOfTheClose)
{
    ExpectStillFiguresFolded("145800", 151500, 150000, 240000);
}

// A stock the server pushes unasked, with no pane holding its intraday set:
// each push's record lands in the stock's review file, and the client sends
// nothing for it (no subscription opened and withdrawn again per push).
TEST_F(DataSetSubscribe, AStockPushedUnaskedIsKeptWithoutARequest)
{
    ASSERT_TRUE(LogIn("100000", "600000"));
    std::filesystem::create_directories(m_dir.path() + "/data/shanghai/review");
    CGoods* goods = testsupport::AddStock(600000, "浦发银行");
    ASSERT_NE(goods, nullptr);
    const std::string reviewPath = ToRealPath(goods->GetReviewFilePath());
    ASSERT_TRUE(PumpUntil([&] { return ReadFileBytes(reviewPath).size() >= REVIEW_RECORD_SIZE; }, 20000));
    const int nSent = m_view->m_data.m_nSendBytes;
    // Three more minutes of pushes, each a record of its own.
    ASSERT_TRUE(PumpUntil([&] { return ReadFileBytes(reviewPath).size() >= 4u * REVIEW_RECORD_SIZE; }, 20000));
    EXPECT_EQ(m_view->m_data.m_nSendBytes, nSent) << "requests sent for pushes nobody asked for";
    EXPECT_TRUE(goods->m_dataSets.empty());
}

TEST_F(DataSetSubscribe, WithoutAViewTheSetSubscribesNothing)
{
    m_view.reset();
    CGoods goods;
    goods.m_cMarket = 1;
    goods.m_nCode = 1;
    CHisDataSet* set = goods.GetDataSet(DATASET_INTRADAY, 0);
    ASSERT_NE(set, nullptr);
    goods.ReleaseDataSet(set);
    EXPECT_TRUE(goods.m_dataSets.empty());
}

TEST_F(DataSetSubscribe, AnIndexReloadFromAWorkerRunsOnTheUiThread)
{
    CGoods* index = GetDataTables().FindStock(FULLCODE_SZ_INDEX);
    ASSERT_NE(index, nullptr);
    std::filesystem::create_directories(m_dir.path() + "/data/shenzhen/hisday");
    GetDataTables().m_nTradeDate = 20100506;
    std::vector<BarFileRecord> bars(10);
    std::memset(bars.data(), 0, bars.size() * sizeof(BarFileRecord));
    for (int i = 0; i < 10; ++i)
        bars[i].m_nDate = 20100401 + i;
    index->MergeBarFile(index->GetHisDayFilePath(1), bars.data(), 10, 1, 1);
    CIndexDayData& store = GetDataTables().m_indexBarsSZ;
    ASSERT_EQ(store.m_nBarCount, 11);
    const BarRecord* before = store.m_pBars;

    // A download worker merges five more days of the index.
    std::vector<BarFileRecord> more(5);
    std::memset(more.data(), 0, more.size() * sizeof(BarFileRecord));
    for (int i = 0; i < 5; ++i)
        more[i].m_nDate = 20100420 + i;
    std::thread worker([&] { index->MergeBarFile(index->GetHisDayFilePath(1), more.data(), 5, 1, 1); });
    worker.join();
    EXPECT_EQ(store.m_pBars, before);
    EXPECT_EQ(store.m_nBarCount, 11);
    // The UI thread's event loop runs the reload.
    ASSERT_TRUE(PumpUntil([&] { return store.m_nBarCount == 16; }));
    EXPECT_EQ(store.m_pBars[14].m_nDate, 20100424);
    EXPECT_EQ(store.m_pBars[15].m_nDate, 20100506);

    // A reload still queued when the store goes is dropped.
    auto local = std::make_unique<CIndexDayData>();
    local->m_nFullCode = FULLCODE_SZ_INDEX;
    std::thread late([&] { local->Load(1, 1); });
    late.join();
    local.reset();
    PumpFor(50);
}

}  // namespace
