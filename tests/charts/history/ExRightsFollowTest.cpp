// Every K-line chart follows a change of the ex-rights table at once: 除权管理's
// 新增 and 删除 with 退出, the download's new events (on the UI thread, as
// the socket gives them, and from a worker thread) reach a chart on the
// screen and one of a page kept for Back - the mark, the 前复权 prices and
// what the chart draws.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/ExRightManageDlg.h"
#include "net/DownloadExRightJob.h"
#include "net/ReqHeader.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

using namespace charttest;

namespace {

constexpr int kEventDate = 20231201;  // a Friday
constexpr float kClose = 58.52f;

class ExRightsFollowTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        CGoods* pStock = AddStock(600000, "浦发银行", kClose);
        ASSERT_NE(pStock, nullptr);
        // Weekdays from 2023-10-09 on, every bar closing at 58.52.
        std::vector<BarRecord> bars = MakeBars(std::vector<float>(80, kClose));
        QDate d(2023, 10, 9);
        for (BarRecord& b : bars) {
            while (d.dayOfWeek() > 5) d = d.addDays(1);
            b.m_nDate = d.year() * 10000 + d.month() * 100 + d.day();
            if (b.m_nDate == kEventDate) m_nEventBar = static_cast<int>(&b - bars.data());
            d = d.addDays(1);
        }
        ASSERT_GT(m_nEventBar, 30);
        WriteBarFile(pStock, PERIOD_DAY, bars);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        ChartTest::TearDown();
    }
    // A chart of the stock in 前复权; off the screen (its page kept for
    // Back) with bKept.
    std::unique_ptr<CHisPic> Chart(bool bKept)
    {
        auto chart = std::make_unique<CHisPic>();
        chart->SetStockId(600000);
        chart->Init();
        chart->SetRect(0, 0, 1000, 700);
        chart->AddData();
        chart->SetAdjustMode(1);
        chart->m_bOffScreen = bKept;
        return chart;
    }
    // The steps run in 除权管理 once it shows; each record dialog it opens
    // is given the date and 送股 and closed with OK.
    void Manage(const std::function<void(CExRightManageDlg*)>& steps, int nDate = 0, const char* pszBonus = nullptr)
    {
        SetDialogShownHook([&](CDialog* p) {
            if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(p)) {
                const CTime t(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0);
                static_cast<CDateTimeCtrl*>(pEdit->GetDlgItem(CExRightEditDlg::IDC_DATE))->SetTime(t);
                pEdit->GetDlgItem(CExRightEditDlg::IDC_BONUS_SHARES)->SetWindowText(pszBonus);
                static_cast<CButton*>(pEdit->GetDlgItem(IDOK))->Click();
            } else if (auto* pManage = dynamic_cast<CExRightManageDlg*>(p)) {
                steps(pManage);
                if (pManage->IsWindow() && pManage->IsWindowVisible()) pManage->EndDialog(IDCANCEL);
            }
        });
        CExRightManageDlg dlg;
        dlg.DoModal();
        SetDialogShownHook(nullptr);
    }
    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    // The bars before the event read half the close (10送10) when bAdjusted,
    // the others the close; the mark stands on the event's bar or nowhere.
    void ExpectFollowed(CHisPic& chart, bool bAdjusted, const char* pszChart)
    {
        SCOPED_TRACE(pszChart);
        ASSERT_LT(chart.m_nDataFirst, m_nEventBar);
        ASSERT_GT(chart.m_nDataEnd, m_nEventBar);
        EXPECT_NEAR(chart.m_pAdjBars[m_nEventBar - 1].m_fClose, bAdjusted ? kClose / 2 : kClose, 1e-3f);
        EXPECT_NEAR(chart.m_pAdjBars[m_nEventBar].m_fClose, kClose, 1e-3f);
        // The mark's record, on a bar drawn.
        ASSERT_EQ(chart.m_exRights.GetSize(), bAdjusted ? 1 : 0);
        int x = 0;
        if (bAdjusted) {
            EXPECT_TRUE(chart.ExRightsMarkX(chart.m_exRights.ElementAt(0)->m_nDate, &x));
        }
    }
    // The mark in the price pane's bottom strip at the event's bar (its
    // 16-pixel icon, the strip's background elsewhere), as the host's image
    // holds it now.
    bool MarkOnScreen(CHisPic& chart) const
    {
        const CTechPic& pane = *chart.m_charts.front();
        const int x = chart.IndexToX(static_cast<short>(m_nEventBar));
        const COLORREF crBack = ChartColor(0);
        int nInked = 0;
        for (int dx = -7; dx < 8; ++dx)
            for (int y = pane.m_rect.bottom - 15; y < pane.m_rect.bottom - 1; ++y)
                if (host->Pixel(x + dx, y) != crBack) ++nInked;
        return nInked > 20;
    }
    void Draw(CHisPic& chart)
    {
        CDC* pDC = host->GetDC();
        chart.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    // An ex-rights reply of the download carrying the lines, whole.
    static std::vector<BYTE> ExRightReply(const std::vector<std::string>& lines)
    {
        std::vector<BYTE> body(10);
        const DWORD dwTotal = static_cast<DWORD>(lines.size()), dwDone = 0;
        const short nLines = static_cast<short>(lines.size());
        PutNetField(body.data(), &dwTotal, 4);
        PutNetField(body.data() + 4, &dwDone, 4);
        PutNetField(body.data() + 8, &nLines, 2);
        for (const std::string& s : lines) {
            const WORD wLen = static_cast<WORD>(s.size());
            BYTE len[2];
            PutNetField(len, &wLen, 2);
            body.insert(body.end(), len, len + 2);
            body.insert(body.end(), s.begin(), s.end());
        }
        return body;
    }

    int m_nEventBar = -1;
};

// 600000's day K-line on the screen and another kept for Back, both in
// 前复权: 新增 2023-12-01 送股 10 and 退出 halve the closes before that day
// (29.26) and mark it in both at once, the one on the screen drawn with the
// mark without anything else happening; 删除 and 退出 give the closes back
// (58.52) and take the mark away. The kept chart, shown again, draws what
// the table holds.
TEST_F(ExRightsFollowTest, ManageDialogsExitReachesTheChartShownAndTheOneKeptForBack)
{
    auto shown = Chart(false);
    auto kept = Chart(true);
    ExpectFollowed(*shown, false, "before");
    Draw(*shown);
    ASSERT_FALSE(MarkOnScreen(*shown));
    const int nDrawn = host->m_nDCs;

    Manage(
        [&](CExRightManageDlg* p) {
            p->SetStock(600000);
            Press(p, CExRightManageDlg::IDC_ADD);
            ASSERT_EQ(p->m_records.GetSize(), 1);
            Press(p, IDOK);
        },
        kEventDate, "10");
    ExpectFollowed(*shown, true, "added, on the screen");
    ExpectFollowed(*kept, true, "added, kept for Back");
    EXPECT_GT(host->m_nDCs, nDrawn) << "the chart on the screen drawn again at once";
    EXPECT_TRUE(MarkOnScreen(*shown));
    // The kept page shown again draws the mark; back it goes.
    kept->m_bOffScreen = FALSE;
    Draw(*kept);
    EXPECT_TRUE(MarkOnScreen(*kept));
    kept->m_bOffScreen = TRUE;

    Manage([&](CExRightManageDlg* p) {
        p->SetStock(600000);
        ASSERT_EQ(p->m_records.GetSize(), 1);
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_DELETE);
        ASSERT_EQ(p->m_records.GetSize(), 0);
        Press(p, IDOK);
    });
    ExpectFollowed(*shown, false, "deleted, on the screen");
    ExpectFollowed(*kept, false, "deleted, kept for Back");
    EXPECT_FALSE(MarkOnScreen(*shown));
    kept->m_bOffScreen = FALSE;
    Draw(*kept);
    EXPECT_FALSE(MarkOnScreen(*kept));
}

// The download at login: its events reach every chart as the table is made
// again, from the socket's reply on the UI thread and from a worker thread,
// whose change reaches the charts through the UI thread's queue.
TEST_F(ExRightsFollowTest, DownloadedEventsReachEveryChart)
{
    auto shown = Chart(false);
    auto kept = Chart(true);
    CExRightJob job;
    const std::vector<BYTE> reply = ExRightReply({"600000,2023-12-01,0,0,0,1"});
    job.OnReply(reply.data(), static_cast<short>(reply.size()));
    ASSERT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    ExpectFollowed(*shown, true, "downloaded, on the screen");
    ExpectFollowed(*kept, true, "downloaded, kept for Back");

    std::thread worker([] { GetDataTables().RebuildExRights(CExRightArray()); });
    worker.join();
    EXPECT_EQ(shown->m_exRights.GetSize(), 1) << "told on the UI thread only";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((shown->m_exRights.GetSize() > 0 || kept->m_exRights.GetSize() > 0) &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ExpectFollowed(*shown, false, "rebuilt on a worker, on the screen");
    ExpectFollowed(*kept, false, "rebuilt on a worker, kept for Back");
}

}  // namespace
