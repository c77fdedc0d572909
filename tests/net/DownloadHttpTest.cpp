// The HTTP steps of the download queue against the simulator's data server:
// what each writes, the refusals, and every HTTP failure ending the step
// while the queue goes on.
#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "StockTestSupport.h"
#include "DownloadTestSupport.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "net/DownloadJob.h"
#include "net/HttpDownloadWorker.h"
#include "net/UpdateOffer.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"

using namespace dltest;
using nettest::PumpUntil;

namespace {

class DownloadHttp : public ::testing::Test, public DownloadFixture
{
protected:
    // Runs the steps through the queue until it is idle.
    void Run(std::vector<CDownloadJob*> jobs)
    {
        for (CDownloadJob* p : jobs) dlg->AddJob(p);
        dlg->StartNextJob(FALSE);
        // Whole histories of several stocks: generous for a slow build on a busy machine.
        ASSERT_TRUE(WaitQueueIdle(120000));
        // Messages of the workers are shown from the event loop.
        nettest::PumpFor(50);
    }

    static CStockInfoJob* InfoJob(std::vector<DWORD> codes)
    {
        auto* p = new CStockInfoJob;
        p->m_codes = std::move(codes);
        return p;
    }

    std::string InfoFile(int nFullCode) { return testsupport::ReadFileBytes(ToRealPath(GetDataTables().FindStock(nFullCode)->GetInfoTextPath())); }
};

TEST_F(DownloadHttp, InformationFilesAndAnnualReports)
{
    ASSERT_TRUE(StartSim());
    auto* reports = new CAnnualReportJob;
    reports->m_codes = {600000};
    Run({InfoJob({600000, 1000001, 1999998}), reports});
    const CString name = GetDataTables().FindStock(1000001)->GetName();
    EXPECT_NE(InfoFile(600000).find(GetDataTables().FindStock(600000)->GetName().str()), std::string::npos);
    EXPECT_NE(InfoFile(1000001).find("(000001)"), std::string::npos);
    const std::string pdf = testsupport::ReadFileBytes(ToRealPath(GetDataTables().FindStock(600000)->GetInfoPdfPath()));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), "下载年报 共有1个股票,已下载了0个.");
    EXPECT_TRUE(boxes.Texts().empty());
}

// A link planted at "<file>.part" neither receives the download's bytes nor
// becomes the file, and stays as it was: the program writes under names of
// its own run.
TEST_F(DownloadHttp, APlantedLinkAtThePartFileIsNotFollowed)
{
    ASSERT_TRUE(StartSim());
    const std::string victim = serverDir.path() + "/victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    const std::string target = ToRealPath(GetDataTables().FindStock(600000)->GetInfoTextPath());
    MakeSureDirectoryPathExists(GetDataTables().FindStock(600000)->GetInfoTextPath());
    std::filesystem::create_symlink(victim, target + ".part");
    Run({InfoJob({600000})});
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_NE(InfoFile(600000).find(GetDataTables().FindStock(600000)->GetName().str()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(target + ".part"));
}

TEST_F(DownloadHttp, CodeListsAreCutIntoBatchesOfAHundred)
{
    std::vector<int> codes;
    for (int i = 0; i < 250; ++i) codes.push_back(600000 + i);
    const std::vector<CString> batches = CHttpWorker::MakeBatches(codes);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].GetLength(), 700);
    EXPECT_EQ(batches[1].GetLength(), 700);
    EXPECT_EQ(batches[2].GetLength(), 350);
    EXPECT_EQ(batches[0].Left(14), "06000000600001");
}

struct RefusalCase
{
    const char* name;
    int jobType;
    const char* password;
    std::vector<std::string> simArgs;
    const char* text;
};

class DownloadRefusal : public DownloadHttp, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DownloadRefusal, ShowsItsTextWritesNothingAndTheQueueGoesOn)
{
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(StartSim(c.simArgs));
    GetAppSession().m_strPassword = c.password;
    CDownloadJob* job = nullptr;
    switch (c.jobType) {
    case JOB_STOCK_INFO: job = InfoJob({600000}); break;
    case JOB_DAY_BARS: {
        auto* p = new CDayBarJob;
        p->m_codes = {600000};
        job = p;
        break;
    }
    case JOB_TODAY_TREND: {
        auto* p = new CTodayTrendJob;
        p->m_codes = {600000};
        job = p;
        break;
    }
    case JOB_NEWS: job = new CNewsJob; break;
    }
    // The next step needs no login: it runs whatever happened before.
    auto* next = new CUpdateCheckJob;
    Run({job, next});
    EXPECT_EQ(boxes.Texts(), (std::vector<CString>{c.text}));
    CGoods* g = GetDataTables().FindStock(600000);
    EXPECT_LT(GetFileSize(g->GetInfoTextPath()), 0);
    EXPECT_LT(GetFileSize(g->GetHisDayFilePath(1)), 0);
    EXPECT_LT(GetFileSize(g->GetMinuteFilePath()), 0);
    EXPECT_EQ(view->m_nNewVersions, 1) << "the queue went on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRefusal,
    ::testing::Values(RefusalCase{"InfoNotLoggedIn", JOB_STOCK_INFO, "", {}, "请先登录!"},
                      RefusalCase{"InfoWrongPassword", JOB_STOCK_INFO, "wrong", {}, "您没有访问权限!"},
                      RefusalCase{"InfoNoAccess", JOB_STOCK_INFO, "guest", {"--no-access", "guest"}, "您没有访问权限!"},
                      RefusalCase{"BarsNotLoggedIn", JOB_DAY_BARS, "", {}, "密码不正确, 请先登录!"},
                      RefusalCase{"BarsWrongPassword", JOB_DAY_BARS, "wrong", {}, "密码不正确, 请先登录!"},
                      RefusalCase{"BarsServerError", JOB_DAY_BARS, "guest",
                                  {"--http-fault", "500", "--http-fault-match", "CheckUser"}, "网络出现错误,请稍后再试!"},
                      RefusalCase{"TrendNotLoggedIn", JOB_TODAY_TREND, "", {}, "请先登录!"},
                      RefusalCase{"NewsNotLoggedIn", JOB_NEWS, "", {}, "请先登录!"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadHttp, DayAndFiveMinuteBarsAreMergedIntoTheirOwnFiles)
{
    ASSERT_TRUE(StartSim());
    auto* days = new CDayBarJob;
    days->m_codes = {600000, 1000001};
    days->m_nFromDate = 20231201;
    days->m_nToDate = 20231229;
    auto* minutes = new CDayBarJob;
    minutes->m_codes = {600004};
    minutes->m_bDayBars = 0;
    minutes->m_nFromDate = 20231228;
    minutes->m_nToDate = 20231229;
    Run({days, minutes});
    // 21 weekdays in December from the 1st to the 29th.
    EXPECT_EQ(GetFileSize(GetDataTables().FindStock(600000)->GetHisDayFilePath(1)), 21 * 56);
    EXPECT_EQ(GetFileSize(GetDataTables().FindStock(1000001)->GetHisDayFilePath(1)), 21 * 56);
    EXPECT_EQ(GetFileSize(GetDataTables().FindStock(600004)->GetHisMinFilePath(6)), 2 * 48 * 56);
    EXPECT_LT(GetFileSize(GetDataTables().FindStock(600004)->GetHisDayFilePath(1)), 0) << "the daily file is untouched";
    EXPECT_EQ(dlg->m_stState.GetWindowText().Left(8), "正在下载");
}

// The simulated history moves as a real market does: within the 10% limit
// every day, and a few strong days (5% or more) per stock and year, on which
// the volume is heavy, so that the screens looking for them find some.
TEST_F(DownloadHttp, DayBarsHaveTheMovesOfARealMarket)
{
    ASSERT_TRUE(StartSim());
    std::vector<DWORD> codes;
    for (CGoods* g : GetDataTables().GetStocks())
        if (g->m_cMarket == 0 && !g->IsIndex() && codes.size() < 40) codes.push_back(static_cast<DWORD>(g->GetFullCode()));
    ASSERT_EQ(codes.size(), 40u);
    auto* days = new CDayBarJob;
    days->m_codes = codes;
    days->m_nFromDate = 19900101;
    Run({days});
    int nDays = 0, nStrong = 0, nHeavy = 0;
    double dLargest = 0;
    for (DWORD nCode : codes) {
        std::vector<BarFileRecord> bars;
        ASSERT_TRUE(ReadBarFile(GetDataTables().FindStock(static_cast<int>(nCode))->GetHisDayFilePath(1), bars, TRUE)) << nCode;
        for (size_t i = 5; i < bars.size(); ++i) {
            if (bars[i].m_nPreClose <= 0) continue;
            const double r = static_cast<double>(bars[i].m_nClose) / bars[i].m_nPreClose - 1;
            dLargest = std::max(dLargest, std::fabs(r));
            ++nDays;
            if (std::fabs(r) < 0.05) continue;
            ++nStrong;
            double dAverage = 0;
            for (size_t k = i - 5; k < i; ++k) dAverage += bars[k].m_nVolume / 5.0;
            if (bars[i].m_nVolume >= 2 * dAverage) ++nHeavy;
        }
    }
    ASSERT_GT(nDays, 40 * 1000);
    EXPECT_LE(dLargest, 0.1005) << "the daily limit";
    EXPECT_GE(dLargest, 0.09) << "limit days happen";
    // About 250 trading days a year: two to fifteen strong days per stock.
    const double dPerYear = nStrong * 250.0 / nDays;
    EXPECT_GT(dPerYear, 2.0);
    EXPECT_LT(dPerYear, 15.0);
    EXPECT_GT(nHeavy * 2, nStrong) << "most strong days trade at least twice the volume of the days before";
}

// The day files of many stocks asked at once, several threads on the same
// stocks, carry the bars the whole history holds for those days, and the
// history made further back afterwards joins them without a seam: each day
// opens from the close before it.
TEST_F(DownloadHttp, DayFilesAskedAtOnceAreTheHistorysBars)
{
    ASSERT_TRUE(StartSim());
    std::vector<int> codes;
    for (CGoods* g : GetDataTables().GetStocks())
        if (!g->IsIndex() && codes.size() < 24 && g->GetFullCode() % 7 == 1) codes.push_back(g->GetFullCode());
    ASSERT_EQ(codes.size(), 24u);
    auto fetch = [this](int nFullCode) {
        CString strUrl;
        strUrl.Format("127.0.0.1:%d/%s/%06d.day", httpPort, nFullCode >= 1000000 ? "SZDay" : "SHDay", nFullCode % 1000000);
        CHttpSession session;
        CHttpRequest request;
        std::string body;
        if (!request.Open(session, MakeHttpUrl(strUrl)) || request.GetStatusCode() != 200) return body;
        char buf[8192];
        for (int n; (n = request.Read(buf, sizeof(buf))) > 0;) body.append(buf, static_cast<size_t>(n));
        return body;
    };
    // Four threads, each over every stock from its own starting point.
    std::vector<std::vector<std::string>> files(4, std::vector<std::string>(codes.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < files.size(); ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < codes.size(); ++i) {
                const size_t k = (i + t * 5) % codes.size();
                files[t][k] = fetch(codes[k]);
            }
        });
    for (std::thread& t : threads) t.join();

    auto* days = new CDayBarJob;
    days->m_codes.assign(codes.begin(), codes.end());
    days->m_nFromDate = 19900101;
    Run({days});
    for (size_t k = 0; k < codes.size(); ++k) {
        const std::string& file = files[0][k];
        ASSERT_EQ(file.size(), 250u * 56) << codes[k];
        for (size_t t = 1; t < files.size(); ++t) EXPECT_EQ(files[t][k], file) << codes[k] << " thread " << t;
        std::vector<BarFileRecord> history;
        ASSERT_TRUE(ReadBarFile(GetDataTables().FindStock(codes[k])->GetHisDayFilePath(1), history, TRUE)) << codes[k];
        // The history ends with today; the day file with the day before.
        ASSERT_GT(history.size(), 251u) << codes[k];
        ASSERT_EQ(history.back().m_nDate, kTradeDate);
        const size_t nFirst = history.size() - 251;
        for (size_t i = 0; i < 250; ++i) {
            BarFileRecord r;
            std::memcpy(&r, file.data() + i * 56, 56);
            const BarFileRecord& h = history[nFirst + i];
            EXPECT_EQ(std::vector<int32_t>({r.m_nDate, r.m_nOpen, r.m_nHigh, r.m_nLow, r.m_nClose, r.m_nAmount,
                                            r.m_nVolume, r.m_nPreClose}),
                      std::vector<int32_t>({h.m_nDate, h.m_nOpen, h.m_nHigh, h.m_nLow, h.m_nClose, h.m_nAmount,
                                            h.m_nVolume, h.m_nPreClose}))
                << codes[k] << " day " << i;
        }
        for (size_t i = 1; i < history.size(); ++i)
            ASSERT_EQ(history[i].m_nPreClose, history[i - 1].m_nClose) << codes[k] << " " << history[i].m_nDate;
    }
}

// More five-minute bars than one merge takes: the slices end at day
// boundaries, so no day loses the bars of an earlier slice.
TEST_F(DownloadHttp, FiveMinuteBarsBeyondOneSliceKeepEveryDay)
{
    ASSERT_TRUE(StartSim());
    auto* minutes = new CDayBarJob;
    minutes->m_codes = {600004};
    minutes->m_bDayBars = 0;
    minutes->m_nFromDate = 20230801;
    minutes->m_nToDate = 20231229;
    Run({minutes});
    // The simulator trades on every weekday but its fixed-date holidays
    // (here National Day, 10-01 to 10-07).
    std::vector<int> days;
    for (QDate d(2023, 8, 1); d <= QDate(2023, 12, 29); d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && !(d.month() == 10 && d.day() <= 7)) days.push_back(d.month() * 100 + d.day());
    ASSERT_GT(days.size() * 48, 4096u) << "the download spans more than one slice";
    const std::string file =
        testsupport::ReadFileBytes(ToRealPath(GetDataTables().FindStock(600004)->GetHisMinFilePath(6)));
    ASSERT_EQ(file.size(), days.size() * 48 * 56);
    for (size_t d = 0; d < days.size(); ++d) {
        for (int k = 0; k < 48; ++k) {
            int32_t nDate = 0;
            std::memcpy(&nDate, file.data() + (d * 48 + k) * 56, 4);
            ASSERT_EQ(nDate / 10000, days[d]) << "bar " << k << " of day " << d;
            ASSERT_EQ(nDate % 10000, MinuteIndexToHhmm(static_cast<short>(5 * (k + 1)))) << days[d];
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// The query goes to the data server as built: a password of every printable
// byte (but the argument separator '&') arrives as it stands, '%', '#' and a
// second '?' included; blanks and GBK bytes go escaped and come back whole.
TEST_F(DownloadHttp, QueryReachesTheServerAsBuilt)
{
    std::string password;
    for (int c = 0x21; c <= 0x7E; ++c)
        if (c != '&') password.push_back(static_cast<char>(c));
    password += "%41 \xD6\xD0";
    ASSERT_TRUE(StartSim({"--user", "trader:" + password}));
    auto checkUser = [&](const std::string& strPassword) {
        CString strQuery;
        strQuery.Format("127.0.0.1/isapidll\\download.dll?CheckUser&trader&%s", strPassword.c_str());
        CHttpSession session;
        CHttpRequest request;
        int32_t nAnswer = -1;
        if (!request.Open(session, MakeHttpUrl(strQuery)) || request.GetStatusCode() != 200 ||
            !ReadReplyLong(request, nAnswer))
            return -1;
        return static_cast<int>(nAnswer);
    };
    EXPECT_EQ(checkUser(password), 1);
    // The server compares exactly: an escape the client did not write stays one.
    std::string escaped = password;
    escaped.replace(escaped.find('#'), 1, "%23");
    EXPECT_EQ(checkUser(escaped), 0);

    // The day-bar step logs in with it.
    GetAppSession().m_strUser = "trader";
    GetAppSession().m_strPassword = CString(password);
    auto* days = new CDayBarJob;
    days->m_codes = {600000};
    days->m_nFromDate = 20231201;
    days->m_nToDate = 20231229;
    Run({days});
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(GetFileSize(GetDataTables().FindStock(600000)->GetHisDayFilePath(1)), 21 * 56);
}

TEST_F(DownloadHttp, TodaysTrendAndQuoteValues)
{
    ASSERT_TRUE(StartSim());
    auto* trend = new CTodayTrendJob;
    trend->m_nTypeMask = TYPE_SH_A;
    trend->m_nFromCode = 600000;
    trend->m_nToCode = 600002;
    Run({trend});
    for (int code : {600000, 600001, 600002}) {
        CGoods* g = GetDataTables().FindStock(code);
        ASSERT_NE(g, nullptr);
        const std::string file = testsupport::ReadFileBytes(ToRealPath(g->GetMinuteFilePath()));
        ASSERT_EQ(file.size(), 6u + 241 * 36) << code;
        int32_t date;
        int16_t count;
        float first, last;
        std::memcpy(&date, file.data(), 4);
        std::memcpy(&count, file.data() + 4, 2);
        std::memcpy(&first, file.data() + 6 + 4, 4);
        std::memcpy(&last, file.data() + 6 + 240 * 36 + 4, 4);
        EXPECT_EQ(date, kTradeDate);
        EXPECT_EQ(count, 241);
        EXPECT_GT(first, 0.0f);
        EXPECT_GT(last, 0.0f) << "the minutes after the simulated time are filled from before";
        EXPECT_GT(g->m_fValues[FIELD_PRECLOSE], 0.0f) << "the quote values came too";
        EXPECT_GT(g->m_fValues[FIELD_LAST], 0.0f);
    }
    EXPECT_LT(GetFileSize(GetDataTables().FindStock(600004)->GetMinuteFilePath()), 0) << "outside the code bounds";
}

TEST_F(DownloadHttp, NewsArchiveBecomesItemFilesAndHeadlines)
{
    ASSERT_TRUE(StartSim());
    auto* all = new CNewsJob;
    all->m_nFromDate = 20240102;
    all->m_nToDate = 20240103;
    Run({all});
    ASSERT_EQ(news.m_records.size(), 10u);
    const NewsTitleRecord& r = news.m_records[0];
    EXPECT_EQ(r.nNewsId, 102001);
    EXPECT_EQ(r.nDate % 10000, 102);
    EXPECT_STREQ(r.szTitle, "要闻102-1 ") << "the title keeps its closing blank";
    EXPECT_EQ(r.nCategory, 200);
    EXPECT_STREQ(r.szCode, "null");
    const std::string item = testsupport::ReadFileBytes(AppFile("data\\news\\0102001.txt"));
    // The byte right after the header's line feed is not kept.
    EXPECT_EQ(item.rfind("024年1月2日第1条", 0), 0u) << item;
    EXPECT_TRUE(ListFolder("data\\news", "TMP*").empty()) << "the temporary archive is gone";

    // Again, one category: files rewritten, no second headline.
    auto* one = new CNewsJob;
    one->m_wCategory = 300;
    one->m_nFromDate = 20240103;
    one->m_nToDate = 20240103;
    Run({one});
    EXPECT_EQ(news.m_records.size(), 10u);
}

TEST_F(DownloadHttp, CompanyBasicsFillTheStockRecords)
{
    ASSERT_TRUE(StartSim());
    Run({new CBaseInfoJob});
    CGoods* g = GetDataTables().FindStock(600000);
    EXPECT_GT(g->m_fFloatShares, 0.0f);
    EXPECT_GT(g->m_fTotalShares, g->m_fFloatShares);
    EXPECT_EQ(g->m_strBasicText, g->GetName() + "简介");
    EXPECT_EQ(g->m_strAdvice, "主营业务稳定");
    EXPECT_GT(GetDataTables().FindStock(1000001)->m_fFloatShares, 0.0f) << "a Shenzhen code beginning with 0";
    EXPECT_GT(GetFileSize("temp\\gsjb.txt"), 0);
}

TEST_F(DownloadHttp, CompanyBasicsLines)
{
    EnsureGuiApp();
    CGoods* sz = testsupport::AddStock(1000002, "万科Ａ");
    ASSERT_NE(sz, nullptr);
    ApplyCompanyBasicsLine("000002 1.5 2.5 0.3 4.5 x 第一段 第二段");
    EXPECT_FLOAT_EQ(sz->m_fTotalShares, 1.5f);
    EXPECT_FLOAT_EQ(sz->m_fEps, 0.3f);
    EXPECT_EQ(sz->m_strBasicText, "第一段");
    EXPECT_EQ(sz->m_strAdvice, "第二段");
    // Five characters: skipped.
    ApplyCompanyBasicsLine("00002 9 9 9 9 x a b");
    EXPECT_FLOAT_EQ(sz->m_fTotalShares, 1.5f);
    // The first text is cut to 63 characters when more follows.
    ApplyCompanyBasicsLine("000002 1 2 3 4 x " + std::string(80, 'a') + " end");
    EXPECT_EQ(sz->m_strBasicText.GetLength(), 63);
}

TEST_F(DownloadHttp, VersionPackageFilesAndTheOffer)
{
    ASSERT_TRUE(StartSim());
    Run({new CUpdateCheckJob});
    // The description the offer reads: the version's name and number.
    UpdateDescription desc;
    ASSERT_TRUE(ReadUpdateDescription("Update\\Update.des", desc));
    EXPECT_EQ(GetUpdateName(desc), "TavrinOrlesk证券分析系统");
    EXPECT_FLOAT_EQ(desc.fVersion, 3.10f);
    EXPECT_GT(GetFileSize("Update\\readme.txt"), 0);
    EXPECT_EQ(view->m_nNewVersions, 1);
}

struct FaultCase
{
    const char* name;
    const char* fault;
    const char* match;
    int jobType;
};

class DownloadFault : public DownloadHttp, public ::testing::WithParamInterface<FaultCase>
{
};

// Every HTTP failure of a step: nothing half-written where the data goes,
// the step ends and the next one runs.
TEST_P(DownloadFault, TheStepEndsCleanlyAndTheQueueGoesOn)
{
    const FaultCase& c = GetParam();
    ASSERT_TRUE(StartSim({"--http-fault", c.fault, "--http-fault-match", c.match}));
    CGoods* g = GetDataTables().FindStock(600000);
    CDownloadJob* job = nullptr;
    CString strTarget;
    switch (c.jobType) {
    case JOB_STOCK_INFO:
        job = InfoJob({600000, 600001});
        strTarget = g->GetInfoTextPath();
        break;
    case JOB_DAY_BARS: {
        auto* p = new CDayBarJob;
        p->m_codes = {600000};
        p->m_nFromDate = 20231201;
        job = p;
        strTarget = g->GetHisDayFilePath(1);
        break;
    }
    case JOB_TODAY_TREND: {
        auto* p = new CTodayTrendJob;
        p->m_codes = {600000};
        job = p;
        strTarget = g->GetMinuteFilePath();
        break;
    }
    case JOB_NEWS: {
        auto* p = new CNewsJob;
        p->m_nFromDate = p->m_nToDate = 20240103;
        job = p;
        strTarget = "data\\news\\0103001.txt";
        break;
    }
    }
    // The user's file of yesterday: replaced only by a whole new one.
    const std::string yesterday = "昨日的资料";
    if (c.jobType == JOB_STOCK_INFO) testsupport::WriteFileBytes(ToRealPath(strTarget), yesterday);
    Run({job, new CUpdateCheckJob});
    // What came whole before the failure may stay; nothing half-written does.
    const std::string kept = testsupport::ReadFileBytes(ToRealPath(strTarget));
    if (c.jobType == JOB_STOCK_INFO) {
        const std::string tail = "元.\r\n";
        EXPECT_TRUE(kept == yesterday || (kept.size() > tail.size() && kept.compare(kept.size() - tail.size(), tail.size(), tail) == 0))
            << c.name << " " << testsupport::U8(kept.c_str());
    }
    else if (c.jobType == JOB_DAY_BARS)
        EXPECT_EQ(kept.size() % 56, 0u) << c.name;
    else
        EXPECT_LT(GetFileSize(strTarget), 0) << c.name;
    if (std::string(c.fault) == "cut") {
        EXPECT_LT(GetFileSize(GetDataTables().FindStock(600001)->GetInfoTextPath()), 0) << "nothing after the cut";
    }
    EXPECT_LT(GetFileSize(strTarget + ".part"), 0);
    EXPECT_TRUE(ListFolder("data\\news", "*").empty()) << "no item and no temporary archive";
    EXPECT_TRUE(news.m_records.empty());
    EXPECT_EQ(view->m_nNewVersions, 1) << "the queue went on to the last step";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFault,
    ::testing::Values(FaultCase{"InfoNotFound", "404", "GetTXTFiles", JOB_STOCK_INFO},
                      FaultCase{"InfoServerError", "500", "GetTXTFiles", JOB_STOCK_INFO},
                      FaultCase{"InfoCut", "cut", "GetTXTFiles", JOB_STOCK_INFO},
                      FaultCase{"InfoLongerLength", "length", "GetTXTFiles", JOB_STOCK_INFO},
                      FaultCase{"BarsNotFound", "404", "GetDayData1", JOB_DAY_BARS},
                      FaultCase{"BarsCut", "cut", "GetDayData1", JOB_DAY_BARS},
                      FaultCase{"TrendServerError", "500", "getfile&MIN", JOB_TODAY_TREND},
                      FaultCase{"TrendCut", "cut", "getfile&MIN", JOB_TODAY_TREND},
                      FaultCase{"NewsNotFound", "404", "QueryNewsID", JOB_NEWS},
                      FaultCase{"NewsCut", "cut", "QueryNewsID", JOB_NEWS},
                      FaultCase{"NewsLongerLength", "length", "QueryNewsID", JOB_NEWS}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
