// The view's download dialog after an interactive login against the
// simulator: the first steps (stock codes, the information package, the
// ex-rights text) run one after the other and the queue ends. A screening
// screen opened while the history is being fetched waits for it. What the
// user did in 除权管理 stays through the ex-rights download and restarts.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <tuple>

#include "DialogDriver.h"
#include "NetTestSupport.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/DownloadExRightJob.h"
#include "net/LoginDlg.h"
#include "net/SecretSetting.h"
#include "controls/PercentProgressCtrl.h"
#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/ExRightManageDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "data/IndexDayData.h"
#include "platform/ControlsBasic.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

constexpr char kUser[] = "demo";
constexpr char kPassword[] = "pw-Secret-42";

class DownloadWiring : public ShellFixture
{
protected:
    // A saved user logged in against the simulator and its file server; the
    // first steps and the sector update have ended.
    // nDate is the server's trading date; systemKeys are further lines of
    // the settings' section System.
    void LogInSaved(std::vector<std::string> extra = {}, int nDate = 20240103, const std::string& systemKeys = {})
    {
        std::vector<std::string> args{"--date", std::to_string(nDate), "--time", "100000", "--push-ms", "1000",
                                      "--http-port", "0", "--http-root", m_serverDir.path(), "--user",
                                      std::string("guest:") + DEFAULT_INIT_PASSWORD};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
        const int nHttpPort = m_sim.HttpPort();
        ASSERT_GT(nHttpPort, 0);
        WriteIni("[System]\r\nAuthPort=" + std::to_string(m_sim.AuthPort()) + "\r\nHttpPort=" +
                 std::to_string(nHttpPort) + "\r\nUserName=guest\r\nAddress=127.0.0.1\r\nLock=0\r\n" +
                 systemKeys + "[Host]\r\nHosttotal=1\r\nIP1=本地主站(127.0.0.1)\r\n");
        ASSERT_NE(MakeFrame(), nullptr);
        CChildView* pView = View();
        ASSERT_TRUE(Pump(
            [&] {
                return pView->m_bGroupUpdateDone && pView->m_rDataSocket.m_bConnected &&
                       !pView->m_downloadDlg.GetCurrentJob() && pView->m_downloadDlg.GetQueuedCount() == 0;
            },
            30000));
        ASSERT_GT(theApp.GetStockCount(), 1000);
        // The day files lie ready in the server's folder: the simulator
        // need not make the bars of the whole market.
        const std::string bytes(250 * 56, '\0');
        for (int i = 0; i < theApp.GetStockCount(); ++i) {
            const int nFullCode = theApp.GetStockAt(i)->GetFullCode();
            char szPath[32];
            std::snprintf(szPath, sizeof(szPath), "/%s/%06d.day", nFullCode >= 1000000 ? "SZDay" : "SHDay",
                          nFullCode % 1000000);
            testsupport::WriteFileBytes(m_serverDir.path() + szPath, bytes);
        }
    }

    // Watches the modal windows while a command runs: calls onWait with the
    // wait's progress dialog whenever it is up.
    void WatchWait(std::function<void(CWorkerProgressDlg*)> onWait)
    {
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [onWait] {
            if (auto* pWait = dynamic_cast<CWorkerProgressDlg*>(QApplication::activeModalWidget())) onWait(pWait);
        });
        m_watch.start();
    }

    nettest::Simulator m_sim;
    testsupport::TempDir m_serverDir;
    QTimer m_watch;
};

TEST_F(DownloadWiring, TheFirstStepsRunAfterTheLoginAndTheQueueEnds)
{
    std::vector<std::string> args{"--date", "20240103", "--time", "100000", "--push-ms", "100", "--user"};
    args.push_back(std::string(kUser).append(":").append(kPassword));
    ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
    m_onDialog = [](CDialog* pDlg) {
        auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
        if (!pLogin) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        pLogin->SetDlgItemText(CLoginDlg::IDC_USER, kUser);
        pLogin->SetDlgItemText(CLoginDlg::IDC_PASSWORD, kPassword);
        pLogin->m_comboHost.SetCurSel(0);
        static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN))->Click();
    };
    WriteIni("[System]\r\nAuthPort=" + std::to_string(m_sim.AuthPort()) +
             "\r\nCQ_UpDate=20231229\r\n[Host]\r\nHosttotal=1\r\nIP1=本地主站(127.0.0.1)\r\n");
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* pView = View();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_downloadDlg.m_pView, static_cast<CDownloadOwner*>(pView));
    ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && pView->m_rDataSocket.m_bConnected; }, 15000));
    // Made hidden after the first paint, or by the first steps queued before it.
    EXPECT_TRUE(pView->m_downloadDlg.IsWindow());

    // The steps are queued at the login; wait until the last one has ended.
    ASSERT_TRUE(Pump(
        [&] {
            return theApp.m_nCqUpDate == 20240103 && pView->m_downloadDlg.GetCurrentJob() == nullptr &&
                   pView->m_downloadDlg.GetQueuedCount() == 0;
        },
        30000))
        << "current step " << pView->m_downloadDlg.GetCurrentJob() << ", waiting "
        << pView->m_downloadDlg.GetQueuedCount() << ", ex-rights date " << theApp.m_nCqUpDate;
    // The stock codes came and the ex-rights text was stored.
    EXPECT_GT(theApp.GetStockCount(), 1000);
    EXPECT_TRUE(FileExists(EXRIGHT_TEXT_FILE));
    EXPECT_FALSE(pView->m_downloadDlg.IsWindowVisible()) << "the login's steps run hidden";
}

}  // namespace

namespace {

TEST_F(DownloadWiring, AScreenOpenedWhileTheHistoryDownloadsWaitsForIt)
{
    LogInSaved();
    CChildView* pView = View();
    std::set<std::string> captions, lines;
    // The wait opens beside the download dialog: over it, it hid the list
    // of the files it waits for.
    int nBeside = 0, nOver = 0;
    WatchWait([&](CWorkerProgressDlg* pWait) {
        captions.insert(pWait->GetWindowText().str());
        lines.insert(pWait->m_stLine.GetWindowText().str());
        if (!pView->m_downloadDlg.IsWindowVisible()) return;
        CRect rcList;
        pView->m_downloadDlg.GetWindowRect(&rcList);
        const QRect rcWait = pWait->frameGeometry();
        if (rcWait.intersects(QRect(rcList.left, rcList.top, rcList.Width(), rcList.Height()))) ++nOver;
        else ++nBeside;
    });
    int nTotalAtScreen = -1, nEndedAtScreen = -1;
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CQuickSelectDlg::IDD) {
            nTotalAtScreen = pView->m_downloadDlg.GetDayFileCount();
            nEndedAtScreen = pView->m_downloadDlg.GetDayFilesEnded();
        }
        pDlg->EndDialog(IDCANCEL);
    };
    m_boxes.QueueAnswer(IDYES);
    m_pFrame->SendCommand(32905);
    EXPECT_TRUE(m_boxes.Shown("需要下载历史数据,要下载吗?"));
    ASSERT_GE(nTotalAtScreen, 0) << "the screen opened";
    // The screen came once every day file had ended (or the list was
    // already installed and gone).
    EXPECT_EQ(nEndedAtScreen, nTotalAtScreen);
    EXPECT_EQ(captions, std::set<std::string>{CString("等待历史数据下载").str()});
    bool bProgress = false;
    for (const std::string& line : lines) {
        int nEnded = 0, nTotal = 0;
        if (std::sscanf(line.c_str(), CString("已下载日线 %d/%d 个股票").GetString(), &nEnded, &nTotal) == 2 &&
            nTotal > 1000 && nEnded < nTotal)
            bProgress = true;
    }
    EXPECT_TRUE(bProgress) << lines.size() << " lines seen";
    EXPECT_GT(nBeside, 0) << "the download dialog shown with the wait";
    EXPECT_EQ(nOver, 0) << "the wait over the download dialog";
    const CGoods* pStock = theApp.FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    EXPECT_TRUE(Pump([&] { return GetFileSize(pStock->GetHisDayFilePath(1)) > 0; }));
}

TEST_F(DownloadWiring, StoppingTheWaitSaysHowManyStocksHaveHistory)
{
    // One file fails on every try. Stopped, the wait leaves the list
    // fetching, which gives that file up and ends by itself later: its
    // count is taken when the wait stops.
    LogInSaved({"--http-fault", "500", "--http-fault-match", "600000.day"});
    CChildView* pView = View();
    BOOL bStopped = FALSE;
    int nListed = 0;
    WatchWait([&](CWorkerProgressDlg* pWait) {
        if (!bStopped && pView->m_downloadDlg.GetDayFilesEnded() > 0) {
            bStopped = TRUE;
            nListed = pView->m_downloadDlg.GetDayFileCount();
            pWait->reject();
        }
    });
    BOOL bScreen = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        bScreen = bScreen || pDlg->GetTemplateID() == CQuickSelectDlg::IDD;
        pDlg->EndDialog(IDCANCEL);
    };
    m_boxes.QueueAnswer(IDYES);
    m_pFrame->SendCommand(32905);
    EXPECT_TRUE(bStopped);
    EXPECT_TRUE(bScreen) << "the screen opens on what is there";
    int nWithHistory = -1, nTold = 0;
    for (const CString& text : m_boxes.Texts())
        if (std::sscanf(text.GetString(), CString("历史数据尚未下载完成,只有%d个股票的日线数据可用.").GetString(),
                        &nWithHistory) == 1)
            ++nTold;
    EXPECT_EQ(nTold, 1);
    EXPECT_GT(nWithHistory, 0);
    EXPECT_LT(nWithHistory, nListed);
    pView->m_downloadDlg.CancelAll();
}

// The day download, from either dialog, brings the market indexes the
// indicators measure a stock against, and a complete one is the download of
// the date: the screens do not ask for it again.
TEST_F(DownloadWiring, ACompleteDayDownloadBringsTheIndexesAndCountsForTheDate)
{
    LogInSaved();
    CChildView* pView = View();
    // The indexes' files are the simulator's own bars.
    for (const char* pszPath : {"/SHDay/000001.day", "/SZDay/399001.day"})
        std::remove((m_serverDir.path() + pszPath).c_str());
    const CGoods* pShIndex = theApp.FindStock(1);
    const CGoods* pSzIndex = theApp.FindStock(1399001);
    ASSERT_TRUE(pShIndex && pSzIndex);
    ASSERT_EQ(GetFileSize(pShIndex->GetHisDayFilePath(1)), -1);
    const int nTradeDate = GetDataTables().GetTradeDateInt();
    ASSERT_GT(theApp.m_nDownLoadDate, 0);
    ASSERT_LT(theApp.m_nDownLoadDate, nTradeDate);

    // 盘后数据下载 (Alt+F8) with both markets' day files.
    int nQueued = 0;
    const auto queueBoth = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CAfterHoursDownloadDlg::IDD) {
            for (UINT nId : {CAfterHoursDownloadDlg::IDC_SH_DAY, CAfterHoursDownloadDlg::IDC_SZ_DAY})
                static_cast<CButton*>(pDlg->GetDlgItem(nId))->Click();
            pDlg->SendCommand(IDOK);
            nQueued = pView->m_downloadDlg.GetTaskCount();
            return;
        }
        pDlg->EndDialog(IDCANCEL);
    };
    m_onDialog = queueBoth;
    m_pFrame->SendCommand(33803);
    ASSERT_GT(nQueued, 1000);
    // Installed when every file has come: the rows go.
    ASSERT_TRUE(Pump([&] { return pView->m_downloadDlg.GetTaskCount() == 0; }, 120000))
        << pView->m_downloadDlg.GetDayFilesEnded() << " of " << nQueued << " ended";
    EXPECT_GT(GetFileSize(pShIndex->GetHisDayFilePath(1)), 0) << pShIndex->GetHisDayFilePath(1);
    EXPECT_GT(GetFileSize(pSzIndex->GetHisDayFilePath(1)), 0) << pSzIndex->GetHisDayFilePath(1);
    EXPECT_GT(theApp.m_indexBarsSH.m_nBarCount, 200) << "the indicators read the index's bars at once";
    EXPECT_GT(theApp.m_indexBarsSZ.m_nBarCount, 200);
    // Fetched while the session runs, the files end on the day before.
    EXPECT_EQ(theApp.m_nDownLoadDate, nTradeDate - 1);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(nTradeDate - 1));

    // A screen opened now finds the day's history there.
    BOOL bScreen = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        bScreen = bScreen || pDlg->GetTemplateID() == CQuickSelectDlg::IDD;
        pDlg->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(32905);
    EXPECT_TRUE(bScreen);
    EXPECT_FALSE(m_boxes.Shown("需要下载历史数据,要下载吗?"));
    EXPECT_EQ(pView->m_downloadDlg.GetTaskCount(), 0) << "nothing is queued again";

    // The same download once the day has closed counts for the closed day.
    testsupport::ServerClockAt clock(nTradeDate, 160000);
    nQueued = 0;
    m_onDialog = queueBoth;
    m_pFrame->SendCommand(33803);
    ASSERT_GT(nQueued, 1000);
    ASSERT_TRUE(Pump([&] { return pView->m_downloadDlg.GetTaskCount() == 0; }, 120000));
    EXPECT_EQ(theApp.m_nDownLoadDate, nTradeDate);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(nTradeDate));
}

// The screens' offer counts the day that has closed since the last download:
// one taken while the session runs is offered again after 15:00, and one
// taken after the close is not offered again until the next day closes.
TEST_F(DownloadWiring, ADownloadInTheSessionIsOfferedAgainOnceTheDayHasClosed)
{
    LogInSaved();
    CChildView* pView = View();
    const int nTradeDate = GetDataTables().GetTradeDateInt();
    m_onDialog = [](CDialog* pDlg) { pDlg->EndDialog(IDCANCEL); };
    const CString strOffer = "需要下载历史数据,要下载吗?";
    // Asks for the screen at the server's clock and says whether the offer
    // came (taken when bTake).
    const auto screenOffers = [&](int nDate, int nTime, BOOL bTake) {
        GetDataTables().SetServerClock(nDate, nTime);
        m_boxes.Clear();
        m_boxes.QueueAnswer(bTake ? IDYES : IDNO);
        m_pFrame->SendCommand(32905);
        return m_boxes.Shown(strOffer);
    };
    const auto installed = [&] { return Pump([&] { return pView->m_downloadDlg.GetTaskCount() == 0; }, 120000); };
    testsupport::ServerClockAt clock(nTradeDate, 103000);

    ASSERT_TRUE(screenOffers(nTradeDate, 103000, TRUE));
    ASSERT_TRUE(installed());
    EXPECT_EQ(theApp.m_nDownLoadDate, nTradeDate - 1);
    EXPECT_FALSE(screenOffers(nTradeDate, 145900, FALSE)) << "the session still runs";

    EXPECT_TRUE(screenOffers(nTradeDate, 150500, TRUE)) << "the day has closed";
    // The screen waits for the last file, and the list's timer may install
    // it before the command returns: the date the install records is what
    // tells that the offer fetched the closed day.
    ASSERT_TRUE(installed());
    EXPECT_EQ(theApp.m_nDownLoadDate, nTradeDate) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(nTradeDate));

    // The evening, after midnight, the next morning before the open (the
    // server tells the new trading date), then the next close.
    const int nNextDate = nTradeDate + 1;
    const struct
    {
        int nTradeDate, nDate, nTime;
        BOOL bOffer;
    } rows[] = {
        {nTradeDate, nTradeDate, 200000, FALSE},
        {nTradeDate, nNextDate, 20000, FALSE},
        {nNextDate, nNextDate, 80000, FALSE},
        {nNextDate, nNextDate, 103000, FALSE},
        {nNextDate, nNextDate, 150500, TRUE},
    };
    const auto setTradeDate = [](int nDate) {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = nDate;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.nTradeDate << " at " << r.nDate << " " << r.nTime);
        setTradeDate(r.nTradeDate);
        EXPECT_EQ(screenOffers(r.nDate, r.nTime, FALSE), r.bOffer);
        EXPECT_EQ(pView->m_downloadDlg.GetTaskCount(), 0);
    }
    setTradeDate(nTradeDate);
}

// The screens' offer at the edges of the calendar: on a Monday the day
// before is Friday, on the 1st of a month the last day of the month before,
// after a holiday the last day before it; a download taken in the session
// records that day, a date.
struct OfferDay
{
    const char* pszCase;
    int nTradeDate;
    int nDownLoadDate;  // in the settings at the start
    BOOL bOffer;        // at 10:30
    int nRecorded;      // after the offered download, taken in the session
};

void PrintTo(const OfferDay& day, std::ostream* os)
{
    *os << day.pszCase;
}

class DownloadOfferDays : public DownloadWiring, public ::testing::WithParamInterface<OfferDay>
{
};

TEST_P(DownloadOfferDays, TheDayBeforeIsTheTradingDayBefore)
{
    const OfferDay& day = GetParam();
    LogInSaved({}, day.nTradeDate, "DownLoadDate=" + std::to_string(day.nDownLoadDate) + "\r\n");
    CChildView* pView = View();
    ASSERT_EQ(GetDataTables().GetTradeDateInt(), day.nTradeDate);
    ASSERT_EQ(theApp.m_nDownLoadDate, day.nDownLoadDate);
    // The indexes' files are the simulator's own bars, the days it dealt on.
    for (const char* pszPath : {"/SHDay/000001.day", "/SZDay/399001.day"})
        std::remove((m_serverDir.path() + pszPath).c_str());
    m_onDialog = [](CDialog* pDlg) { pDlg->EndDialog(IDCANCEL); };
    testsupport::ServerClockAt clock(day.nTradeDate, 103000);
    m_boxes.QueueAnswer(IDYES);
    m_pFrame->SendCommand(32905);
    EXPECT_EQ(m_boxes.Shown("需要下载历史数据,要下载吗?"), day.bOffer);
    if (!day.bOffer) {
        EXPECT_EQ(pView->m_downloadDlg.GetTaskCount(), 0) << "nothing is queued";
        return;
    }
    ASSERT_TRUE(Pump([&] { return pView->m_downloadDlg.GetTaskCount() == 0; }, 120000));
    EXPECT_EQ(theApp.m_nDownLoadDate, day.nRecorded);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(day.nRecorded));
    // The index files came with it: they end on the day recorded.
    ASSERT_GT(theApp.m_indexBarsSH.m_nBarCount, 1);
    EXPECT_EQ(theApp.m_indexBarsSH.m_pBars[theApp.m_indexBarsSH.m_nBarCount - 2].m_nDate, day.nRecorded);
    // Asked again in the session, the screen does not offer it again.
    m_boxes.Clear();
    m_pFrame->SendCommand(32905);
    EXPECT_FALSE(m_boxes.Shown("需要下载历史数据,要下载吗?"));
}

INSTANTIATE_TEST_SUITE_P(Edges, DownloadOfferDays,
                         ::testing::Values(OfferDay{"Monday after Friday's download", 20240108, 20240105, FALSE, 0},
                                           OfferDay{"the 1st of a month", 20240301, 20240228, TRUE, 20240229},
                                           OfferDay{"after National Day", 20241008, 20240930, FALSE, 0},
                                           OfferDay{"after New Year's Day", 20240102, 20231228, TRUE, 20231229}));

// A day download cancelled before its install is not the day's, from the
// after-hours dialog or from the screens' own offer: the screens ask for the
// history again instead of running on missing day files.
TEST_F(DownloadWiring, ACancelledDayDownloadIsOfferedAgain)
{
    // The first try of one day file in each of the two downloads stalls, so
    // neither can finish before the test cancels it, however fast the others
    // come (a slow build fetched every file before the cancel).
    LogInSaved({"--http-fault", "stall", "--http-fault-match", "600000.day", "--http-fault-count", "2"});
    CChildView* pView = View();
    const int nBefore = theApp.m_nDownLoadDate;
    ASSERT_LT(nBefore, GetDataTables().GetTradeDateInt());
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CAfterHoursDownloadDlg::IDD) {
            for (UINT nId : {CAfterHoursDownloadDlg::IDC_SH_DAY, CAfterHoursDownloadDlg::IDC_SZ_DAY})
                static_cast<CButton*>(pDlg->GetDlgItem(nId))->Click();
            pDlg->SendCommand(IDOK);
            return;
        }
        pDlg->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(33803);
    ASSERT_GT(pView->m_downloadDlg.GetTaskCount(), 1000);
    pView->m_downloadDlg.CancelAll();
    EXPECT_EQ(theApp.m_nDownLoadDate, nBefore);

    // The screen's offer, taken, then the wait stopped and the list cancelled.
    m_onDialog = [](CDialog* pDlg) { pDlg->EndDialog(IDCANCEL); };
    BOOL bStopped = FALSE;
    WatchWait([&](CWorkerProgressDlg* pWait) {
        if (!bStopped) {
            bStopped = TRUE;
            pWait->reject();
        }
    });
    m_boxes.QueueAnswer(IDYES);
    m_pFrame->SendCommand(32905);
    EXPECT_TRUE(m_boxes.Shown("需要下载历史数据,要下载吗?"));
    // The tasks themselves: the day-file count follows with the progress display.
    ASSERT_GT(pView->m_downloadDlg.GetTaskCount(), 1000);
    // Asked again while the files come, the screen waits instead of queuing
    // them twice.
    const int nQueued = pView->m_downloadDlg.GetTaskCount();
    m_boxes.Clear();
    bStopped = FALSE;
    m_pFrame->SendCommand(32905);
    EXPECT_FALSE(m_boxes.Shown("需要下载历史数据,要下载吗?"));
    EXPECT_LE(pView->m_downloadDlg.GetTaskCount(), nQueued);
    pView->m_downloadDlg.CancelAll();
    m_watch.stop();
    EXPECT_EQ(theApp.m_nDownLoadDate, nBefore);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), 0u);
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDNO);
    m_pFrame->SendCommand(32905);
    EXPECT_TRUE(m_boxes.Shown("需要下载历史数据,要下载吗?")) << "offered again";
}

// 盘后数据下载 with nothing ticked and Enter shows the download window
// without the figures of the set it ran before (its 100 % and "已下载 1/1").
TEST_F(DownloadWiring, NothingTickedShowsNoneOfTheLastSetsFigures)
{
    LogInSaved();
    CChildView* pView = View();
    CDownLoadDlg& dlg = pView->m_downloadDlg;
    BOOL bAsked = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() != CAfterHoursDownloadDlg::IDD) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        bAsked = TRUE;
        static_cast<CButton*>(pDlg->GetDlgItem(CAfterHoursDownloadDlg::IDC_SH_INFO))->Click();
        ASSERT_TRUE(testsupport::ActivateDialog(pDlg));
        testsupport::PressKey(pDlg, Qt::Key_Return);
        if (pDlg->GetResult() == 0) pDlg->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(33803);
    ASSERT_TRUE(bAsked);
    ASSERT_TRUE(Pump([&] { return dlg.GetTaskCount() == 0; }, 60000)) << "the archive's set ends";
    ASSERT_NE(dlg.m_pProgress, nullptr);
    EXPECT_EQ(dlg.m_pProgress->GetPos(), dlg.m_pProgress->GetUpper()) << "the set ran to its end";
    CString strMessage;
    dlg.GetDlgItemText(CDownLoadDlg::IDC_MESSAGE, strMessage);
    EXPECT_NE(strMessage.Find("1/1"), -1) << strMessage.GetString();

    // Nothing ticked, Enter: the window shows, with none of that.
    bAsked = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() != CAfterHoursDownloadDlg::IDD) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        bAsked = TRUE;
        ASSERT_TRUE(testsupport::ActivateDialog(pDlg));
        testsupport::PressKey(pDlg, Qt::Key_Return);
        if (pDlg->GetResult() == 0) pDlg->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(33803);
    ASSERT_TRUE(bAsked);
    EXPECT_TRUE(dlg.IsWindowVisible()) << "the window shows, as the Part has it";
    EXPECT_EQ(dlg.GetTaskCount(), 0);
    EXPECT_EQ(dlg.m_pProgress->GetPos(), dlg.m_pProgress->GetLower()) << "not the last set's 100 %";
    dlg.GetDlgItemText(CDownLoadDlg::IDC_MESSAGE, strMessage);
    EXPECT_EQ(strMessage.Find("1/1"), -1) << strMessage.GetString();
    CString strState;
    dlg.GetDlgItemText(CDownLoadDlg::IDC_STATE, strState);
    EXPECT_EQ(strState.Find("安装"), -1) << strState.GetString();
}

// Only one market's day files are not the day's download.
TEST_F(DownloadWiring, OneMarketsDayFilesLeaveTheDateToFetch)
{
    LogInSaved();
    CChildView* pView = View();
    const int nBefore = theApp.m_nDownLoadDate;
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CAfterHoursDownloadDlg::IDD) {
            static_cast<CButton*>(pDlg->GetDlgItem(CAfterHoursDownloadDlg::IDC_SH_DAY))->Click();
            pDlg->SendCommand(IDOK);
            return;
        }
        pDlg->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(33803);
    ASSERT_TRUE(Pump([&] { return pView->m_downloadDlg.GetTaskCount() == 0; }, 120000));
    EXPECT_GT(GetFileSize(theApp.FindStock(1)->GetHisDayFilePath(1)), 0) << "the Shanghai index comes with its market";
    EXPECT_EQ(GetFileSize(theApp.FindStock(1399001)->GetHisDayFilePath(1)), -1);
    EXPECT_EQ(theApp.m_nDownLoadDate, nBefore);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), 0u);
}

}  // namespace

namespace {

// One record of the ex-rights table as the test compares it.
using ExRightRow = std::tuple<int, int, int, int>;  // code, date, dividend, bonus

std::vector<ExRightRow> ExRightRows(const CExRightArray& records)
{
    std::vector<ExRightRow> rows;
    for (int i = 0; i < records.GetSize(); ++i) {
        const ExRightRecord* p = records.ElementAt(i);
        rows.emplace_back(p->m_nCode, p->m_nDate, p->m_nDividend, p->m_nBonusShares);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class ExRightsOverDownloads : public DownloadWiring
{
protected:
    // The saved user's login with the ex-rights date given; ends once the
    // first steps have ended (the stocks are known) and the ex-rights date
    // is the trading date.
    void LogIn(int nCqUpDate)
    {
        WriteIni("[System]\r\nAuthPort=" + std::to_string(m_sim.AuthPort()) +
                 "\r\nUserName=guest\r\nAddress=127.0.0.1\r\nLock=0\r\nCQ_UpDate=" + std::to_string(nCqUpDate) +
                 "\r\n[Host]\r\nHosttotal=1\r\nIP1=本地主站(127.0.0.1)\r\n");
        ASSERT_NE(MakeFrame(), nullptr);
        CChildView* pView = View();
        ASSERT_TRUE(Pump(
            [&] {
                return pView->m_rDataSocket.m_bConnected && theApp.GetStockCount() > 1000 &&
                       theApp.m_nCqUpDate == kTradeDate && !pView->m_downloadDlg.GetCurrentJob() &&
                       pView->m_downloadDlg.GetQueuedCount() == 0;
            },
            30000))
            << "ex-rights date " << theApp.m_nCqUpDate;
    }
    // The program ends and starts again in the same folder, loading its
    // tables as a start does.
    void Restart()
    {
        DestroyFrame();
        app_testing::ResetApp();
        theApp.InitAppFolder(FALSE);
        theApp.CreateFolderTree();
        theApp.LoadTables();
    }
    // The full code of a stock of the table's six-digit code.
    static int FullCodeOf(int nCode)
    {
        CGoods* pStock = theApp.FindStock(nCode);
        return pStock && !pStock->IsIndex() ? nCode : 1000000 + nCode;
    }
    // Fills the record dialog: the date when given, then 红利 per ten shares.
    static void FillRecord(CExRightEditDlg* pEdit, int nDate, const char* pszDividend)
    {
        if (nDate) {
            const CTime t(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0);
            static_cast<CDateTimeCtrl*>(pEdit->GetDlgItem(CExRightEditDlg::IDC_DATE))->SetTime(t);
        }
        pEdit->GetDlgItem(CExRightEditDlg::IDC_DIVIDEND)->SetWindowText(pszDividend);
        static_cast<CButton*>(pEdit->GetDlgItem(IDOK))->Click();
    }

    static constexpr int kTradeDate = 20240103;
};

// 除权管理: a record added to the stock it opens on, a server event's
// dividend changed, one moved to another day and one deleted; 退出. The next
// login with an older ex-rights date fetches those events again and more:
// the table is the server's events with what the user did over them, each
// event once. A restart on the same day (nothing fetched) has that table.
TEST_F(ExRightsOverDownloads, WhatTheUserDidStaysThroughTheDownloadAndARestart)
{
    ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", std::to_string(kTradeDate), "--time", "100000", "--push-ms",
                                           "1000", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD}));
    ASSERT_NO_FATAL_FAILURE(LogIn(20231225));
    const CExRightArray first = GetDataTables().m_exRights;
    ASSERT_GE(first.GetSize(), 4) << "events since 2023-12-25";

    // The user's work, as the dialog shows it; an edit dialog takes the next
    // of edits.
    std::vector<std::function<void(CExRightEditDlg*)>> edits;
    int nOpened = 0, nAddDate = 20240102;
    std::vector<ExRightRecord> events;  // the server's to change, move and delete
    BOOL bDone = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(pDlg)) {
            ASSERT_FALSE(edits.empty());
            auto edit = edits.front();
            edits.erase(edits.begin());
            edit(pEdit);
            return;
        }
        auto* p = dynamic_cast<CExRightManageDlg*>(pDlg);
        if (!p) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        nOpened = p->m_nStockCode;
        ASSERT_GT(nOpened, 0);
        while (p->m_records.Find(ExRightRecord{nOpened % 1000000, nAddDate, 0, 0, 0, 0, {}}) >= 0) --nAddDate;
        edits.push_back([&](CExRightEditDlg* e) { FillRecord(e, nAddDate, "8"); });
        static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_ADD))->Click();
        // Three events of stocks of the dialog's grid, picked by code as a
        // user types them.
        for (int i = 0; i < first.GetSize() && events.size() < 3; ++i) {
            const ExRightRecord ev = *first.ElementAt(i);
            if (ev.m_nCode == nOpened % 1000000) continue;
            p->OnKeyWizardChoice(std::to_string(FullCodeOf(ev.m_nCode)).c_str());
            if (p->m_nStockCode % 1000000 != ev.m_nCode) continue;
            const size_t k = events.size();
            events.push_back(ev);
            p->OnClickRecordList(p->m_records.Find(ev));
            if (k == 0) {
                edits.push_back([](CExRightEditDlg* e) { FillRecord(e, 0, "6.6"); });
                static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_MODIFY))->Click();
            } else if (k == 1) {
                edits.push_back([&](CExRightEditDlg* e) { FillRecord(e, 20240103, "7"); });
                static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_MODIFY))->Click();
            } else {
                static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_DELETE))->Click();
            }
        }
        ASSERT_EQ(events.size(), 3u);
        EXPECT_TRUE(edits.empty());
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        bDone = TRUE;
    };
    m_pFrame->SendCommand(32818);
    m_onDialog = nullptr;
    ASSERT_TRUE(bDone);
    EXPECT_FALSE(m_boxes.Shown("保存除权文件出错，操作失败！"));

    // What the table should hold once the server's events are read again:
    // those of the text file with the user's work over them.
    const auto Expected = [&] {
        CExRightArray table;
        EXPECT_GT(ImportExRightText(EXRIGHT_TEXT_FILE, table, TRUE), 0);
        ExRightRecord added{nOpened % 1000000, nAddDate, 0, 0, 0, 800, {}};
        ExRightRecord changed = events[0];
        changed.m_nDividend = 660;
        ExRightRecord moved = events[1];
        moved.m_nDate = 20240103;
        moved.m_nDividend = 700;
        table.RemoveAt(table.Find(events[1]));
        table.RemoveAt(table.Find(events[2]));
        for (const ExRightRecord& r : {added, changed, moved}) {
            const int nAt = table.Find(r);
            if (nAt >= 0) table.RemoveAt(nAt);
            table.InsertSorted(r);
        }
        return ExRightRows(table);
    };
    const std::vector<ExRightRow> afterExit = Expected();
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), afterExit);

    // The next login with an older ex-rights date: the events since
    // 2023-12-01 come, the user's among them.
    Restart();
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), afterExit) << "the start loads what 退出 saved";
    ASSERT_NO_FATAL_FAILURE(LogIn(20231201));
    const std::vector<ExRightRow> expected = Expected();
    EXPECT_GT(expected.size(), afterExit.size()) << "the download brought events the table lacked";
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), expected);

    // A start on the same trading day fetches nothing: the table is what the
    // download left.
    Restart();
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), expected);
    ASSERT_NO_FATAL_FAILURE(LogIn(kTradeDate));
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), expected);
    EXPECT_FALSE(m_boxes.Shown("保存除权文件出错，操作失败！"));
}

// 除权管理 as the user met it: 新增 红利 8 on the stock it opens on, 退出; the
// program started again, the record selected, 删除, 退出; started again: the
// record is gone from the table and its file, and a download of the
// server's events since before that day does not bring it back.
TEST_F(ExRightsOverDownloads, ARecordOfTheUsersOwnDeletedOnALaterVisitStaysGone)
{
    ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", std::to_string(kTradeDate), "--time", "100000", "--push-ms",
                                           "1000", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD}));
    ASSERT_NO_FATAL_FAILURE(LogIn(kTradeDate));
    ExRightRecord mine{0, 20240102, 0, 0, 0, 800, {}};
    BOOL bDone = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(pDlg)) {
            FillRecord(pEdit, mine.m_nDate, "8");
            return;
        }
        auto* p = dynamic_cast<CExRightManageDlg*>(pDlg);
        if (!p) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        mine.m_nCode = p->m_nStockCode % 1000000;
        while (p->m_records.Find(mine) >= 0) --mine.m_nDate;
        static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_ADD))->Click();
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        bDone = TRUE;
    };
    m_pFrame->SendCommand(32818);
    ASSERT_TRUE(bDone);
    const CExRightArray withMine = GetDataTables().m_exRights;
    ASSERT_GE(withMine.Find(mine), 0);

    Restart();
    ASSERT_NO_FATAL_FAILURE(LogIn(kTradeDate));
    bDone = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        auto* p = dynamic_cast<CExRightManageDlg*>(pDlg);
        if (!p) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        ASSERT_EQ(p->m_nStockCode % 1000000, mine.m_nCode);
        p->OnClickRecordList(p->m_records.Find(mine));
        static_cast<CButton*>(p->GetDlgItem(CExRightManageDlg::IDC_DELETE))->Click();
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        bDone = TRUE;
    };
    m_pFrame->SendCommand(32818);
    m_onDialog = nullptr;
    ASSERT_TRUE(bDone);
    CExRightArray without = withMine;
    without.RemoveAt(without.Find(mine));
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), ExRightRows(without));

    Restart();
    EXPECT_EQ(ExRightRows(GetDataTables().m_exRights), ExRightRows(without)) << "the next start";
    CExRightArray stored;
    ASSERT_TRUE(LoadExRightFile(EXRIGHT_TABLE_FILE, stored));
    EXPECT_EQ(ExRightRows(stored), ExRightRows(without));
    ASSERT_NO_FATAL_FAILURE(LogIn(20231201));
    EXPECT_LT(GetDataTables().m_exRights.Find(mine), 0) << "after a download";
    EXPECT_FALSE(m_boxes.Shown("保存除权文件出错，操作失败！"));
}

}  // namespace
