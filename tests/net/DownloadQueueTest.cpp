// The step queue of the download dialog against the simulator: the first
// steps after a login, their order and progress, cancel, the time-out of a
// step the server leaves unanswered, and a worker that a cancel left behind.
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "net/DownloadJob.h"
#include "net/DownloadSetDlg.h"
#include "net/HttpDownloadWorker.h"
#include "net/QuoteServerSocket.h"
#include "platform/SystemPath.h"

using namespace dltest;
using nettest::PumpUntil;

namespace {

// GoogleTest builds a new object for each test, so each one starts from the fixture's clean
// session with a dialog and a view, but with no simulator running until it calls StartSim.
class DownloadQueue : public ::testing::Test, public DownloadFixture
{
};

TEST_F(DownloadQueue, FirstStepsAfterLoginRunHiddenInOrder)
{
    ASSERT_TRUE(StartSim());
    // StartSim has just loaded the stock list, so the table is emptied here; otherwise the count
    // of 3200 below would prove nothing about the stock code step.
    GetDataTables().ClearStocks();
    // A heading line without rows, so this file brings no ex-rights records of its own to the
    // count checked below.
    testsupport::WriteFileBytes(dir.file("tvcq.txt"), "代码,日期,配股,配股价,红利,送股\r\n");
    ASSERT_TRUE(LogIn());
    // The fixture dates the ex-rights data 20230101 against a trading date of 20240103, hence one
    // call with TRUE.
    ASSERT_EQ(view->m_firstJobs, (std::vector<BOOL>{TRUE})) << "the ex-rights date differs from the trading date";
    // Right after the login: the stock codes run, package and ex-rights wait.
    EXPECT_EQ(view->m_firstKinds, (std::vector<int>{JOB_STOCK_CODES, JOB_PACKAGE, JOB_EX_RIGHTS}));
    EXPECT_FALSE(view->m_bShownAtFirstSteps) << "the first steps run hidden";
    // The caption counts the waiting steps and leaves out the running one: three kinds queued, one
    // of them running, 2 left.
    EXPECT_EQ(view->m_strFirstCaption, "数据下载 : 还剩 2 项未下载...");
    ASSERT_TRUE(WaitQueueIdle());
    EXPECT_GT(GetAppSession().m_nJobTotal, 0);
    EXPECT_TRUE(GetAppSession().m_bFirstJobDone) << "set when the first step ended with another waiting";
    EXPECT_GE(GetDataTables().GetStockCount(), 3200) << "the stock codes filled the table";
    EXPECT_NE(GetDataTables().FindStock(600000), nullptr);
    EXPECT_EQ(view->m_packages, (std::vector<int>{0})) << "the notice package went to the view";
    EXPECT_GT(GetAppSession().m_pPackage.size(), 4000u) << "the package came in several chunks";
    EXPECT_GT(GetDataTables().GetExRightCount(), 10);
    EXPECT_EQ(GetAppSession().m_nCqUpDate, kTradeDate);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetWindowText(), "数据下载");
}

TEST_F(DownloadQueue, NoExRightsStepWhenTheDateIsCurrent)
{
    ASSERT_TRUE(StartSim());
    // Must come before LogIn, because the login decides whether an ex-rights step is queued.
    GetAppSession().m_nCqUpDate = kTradeDate;
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(view->m_firstJobs, (std::vector<BOOL>{FALSE}));
    EXPECT_EQ(view->m_firstKinds, (std::vector<int>{JOB_STOCK_CODES, JOB_PACKAGE}));
    ASSERT_TRUE(WaitQueueIdle());
}

TEST_F(DownloadQueue, CancelWithdrawsTheRunningSocketStepAndEmptiesTheQueue)
{
    // The package step is never answered.
    ASSERT_TRUE(StartSim({"--silent", "11250"}));
    ASSERT_TRUE(LogIn());
    // The stock code step runs first, so the package step becomes current only after a while. The
    // null check covers moments with no current step.
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetCurrentJob() && dlg->GetCurrentJob()->GetKind() == JOB_PACKAGE; }));
    // Copied now, because no current job is left after CancelAll and the socket's record can then
    // be found only by this serial.
    const DWORD serial = dlg->GetCurrentJob()->m_header.dwSerial;
    dlg->CancelAll();
    EXPECT_EQ(dlg->GetCurrentJob(), nullptr);
    EXPECT_EQ(dlg->GetQueuedCount(), 0);
    EXPECT_FALSE(dlg->IsWindowVisible());
    // The withdrawal goes out as a type-0 message and the socket drops the
    // record after sending it.
    EXPECT_TRUE(PumpUntil([&] { return view->m_data.GetSockData(serial) == nullptr; }));
    EXPECT_NE(GetAppSession().m_nCqUpDate, kTradeDate) << "the ex-rights step never ran";
}

TEST_F(DownloadQueue, AnUnansweredStepTimesOutAndTheQueueGoesOn)
{
    ASSERT_TRUE(StartSim({"--silent", "11250"}));
    // Set before LogIn, since the login itself queues and starts the steps.
    dlg->m_dwJobTimeout = 1500;
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(WaitQueueIdle(15000));
    // No package reached the view, so the step ended without its reply and the queue still moved
    // on to the next one.
    EXPECT_TRUE(view->m_packages.empty());
    EXPECT_EQ(GetAppSession().m_nCqUpDate, kTradeDate) << "the ex-rights step after it ran";
}

TEST_F(DownloadQueue, StartNextJobWaitsForTheView)
{
    dlg->m_pView = nullptr;
    // The dialog gets a raw pointer from new and the test never deletes it.
    dlg->AddJob(new CStockCodeJob);
    dlg->StartNextJob(FALSE);
    EXPECT_EQ(dlg->GetCurrentJob(), nullptr);
    EXPECT_EQ(dlg->GetQueuedCount(), 1);
    // The same call with a view in place shows the dialog, as the stale worker test checks; here
    // the step stays queued and nothing appears.
    EXPECT_FALSE(dlg->IsWindowVisible());
    // Restores the pointer the fixture had set, so that the dialog is torn down with its view
    // attached.
    dlg->m_pView = view.get();
}

TEST_F(DownloadQueue, AStaleWorkerNeverEndsANewerStep)
{
    ASSERT_TRUE(StartSim());
    // A step cancelled while its worker runs, then another one.
    auto* first = new CStockInfoJob;
    // No login is needed: the codes come from the list StartSim loaded. Up to 300 of them give the
    // worker enough to do that the cancel below falls into its run.
    for (CGoods* g : GetDataTables().GetStocks())
        if (g->m_cMarket == 0 && g->m_nCode >= 600000 && first->m_codes.size() < 300) first->m_codes.push_back(g->GetFullCode());
    dlg->AddJob(first);
    dlg->StartNextJob(FALSE);
    EXPECT_TRUE(dlg->IsWindowVisible());
    dlg->CancelAll();
    EXPECT_EQ(dlg->GetCurrentJob(), nullptr);

    auto* second = new CDayBarJob;
    // Kept apart from the job's own list, because the files are checked after the step has ended,
    // when the job may no longer be used.
    std::vector<int> codes;
    for (CGoods* g : GetDataTables().GetStocks())
        if (g->m_cMarket == 1 && !g->IsIndex() && codes.size() < 150) codes.push_back(g->GetFullCode());
    for (int c : codes) second->m_codes.push_back(static_cast<DWORD>(c));
    second->m_nFromDate = 20231201;
    second->m_nToDate = 20231231;
    dlg->AddJob(second);
    dlg->StartNextJob(FALSE);
    // When the second step ends, every file of it is there: the first
    // worker's end did not cut it short.
    bool bAllThere = true;
    // The files are checked in the same call that first sees no current step, so files arriving
    // later cannot hide a step that ended too early. A missing file still returns true: the wait
    // ends and the expectation after it reports the failure.
    ASSERT_TRUE(PumpUntil([&] {
        if (dlg->GetCurrentJob()) return false;
        for (int c : codes)
            if (GetFileSize(GetDataTables().FindStock(c)->GetHisDayFilePath(1)) <= 0) bAllThere = false;
        return true;
    }, 30000));
    EXPECT_TRUE(bAllThere);
}

TEST_F(DownloadQueue, CloseWaitsForTheRunningStep)
{
    ASSERT_TRUE(StartSim());
    auto* job = new CAnnualReportJob;
    job->m_codes = {600000, 1000001};
    dlg->AddJob(job);
    // A second step without codes, there only to wait behind the first, so that the count of 0
    // shows that closing empties the queue too.
    dlg->AddJob(new CAnnualReportJob);
    dlg->StartNextJob(FALSE);
    // SendMessage returns only when the message has been handled, so the checks follow at once
    // without pumping events.
    dlg->SendMessage(WM_CLOSE);
    EXPECT_EQ(dlg->GetCurrentJob(), nullptr);
    EXPECT_EQ(dlg->GetQueuedCount(), 0);
    EXPECT_TRUE(dlg->IsStopped());
    EXPECT_FALSE(dlg->IsWindowVisible());
}

}  // namespace

namespace {

TEST_F(DownloadQueue, SettingsDialogEnablesItsRangesAndReturnsTheTexts)
{
    CDownloadSetDlg set;
    set.m_bCodes = TRUE;
    set.m_bDates = FALSE;
    set.m_strFromCode = "600000";
    // Starts as TRUE, so the check below also fails if the hook never ran.
    BOOL bFromDateEnabled = TRUE;
    CString strHint;
    // DoModal blocks, so the hook has to be in place beforehand and do the user's part. It fills
    // in the upper code first and then sends IDOK, which ends the dialog and hands the texts back
    // to the members.
    DialogShownHook old = SetDialogShownHook([&](CDialog* d) {
        bFromDateEnabled = d->GetDlgItem(CDownloadSetDlg::IDC_FROM_DATE)->IsWindowEnabled();
        d->GetDlgItemText(CDownloadSetDlg::IDC_HINT, strHint);
        d->SetDlgItemText(CDownloadSetDlg::IDC_TO_CODE, "600100");
        d->SendCommand(IDOK);
    });
    ASSERT_EQ(set.DoModal(), IDOK);
    // The hook refers to local variables of this test and must not outlive them.
    SetDialogShownHook(old);
    EXPECT_FALSE(bFromDateEnabled);
    EXPECT_EQ(strHint, "0表示不限制;\r\n代码:上海6位,深圳4位.");
    EXPECT_EQ(CDownloadSetDlg::ToNumber(set.m_strFromCode), 600000);
    EXPECT_EQ(CDownloadSetDlg::ToNumber(set.m_strToCode), 600100);
    EXPECT_EQ(CDownloadSetDlg::ToNumber(set.m_strToDate), 0) << "an empty text is no bound";
    EXPECT_EQ(CDownloadSetDlg::ToNumber("abc"), 0);
}

}  // namespace
