// The database import steps queued in the download dialog: the application
// keeps no open database, so each step reports it once and the queue goes
// on with the next step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>

#include "DownloadTestSupport.h"
#include "net/DownloadJob.h"
#include "net/HttpDownloadWorker.h"

namespace {

// Counts the boxes shown on another thread than the widgets' one (a box
// there would never reach the user), then hands each to the recorder.
class BoxThreadCheck
{
public:
    BoxThreadCheck()
    {
        m_previous = SetMessageBoxHook([this](const CString& text, const CString& caption, UINT type) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++m_nOffThread;
            return m_previous(text, caption, type);
        });
    }
    ~BoxThreadCheck() { SetMessageBoxHook(m_previous); }
    int OffThread() const { return m_nOffThread; }

private:
    MessageBoxHook m_previous;
    std::atomic<int> m_nOffThread{0};
};

TEST(DbImportQueueTest, EachStepReportsTheClosedDatabaseOnTheDialogThreadAndTheQueueGoesOn)
{
    dltest::DownloadFixture f;
    ASSERT_TRUE(f.StartSim());
    BoxThreadCheck check;
    f.dlg->AddJob(new CHolderJob);
    f.dlg->AddJob(new CMainForceJob);
    f.dlg->StartNextJob(FALSE);
    ASSERT_TRUE(f.WaitQueueIdle());
    ASSERT_TRUE(nettest::PumpUntil([&] { return f.boxes.Count() >= 2; }, 5000));
    nettest::PumpFor(100);
    const std::vector<CString> texts = f.boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const CString& s : texts) EXPECT_EQ(s, CString("初始化数据库错误!"));
    EXPECT_EQ(check.OffThread(), 0) << "the workers' messages are shown by the dialog";
    EXPECT_FALSE(f.dlg->IsWindowVisible());
}

// The thread procedures of the two steps, each run for its own step.
TEST(DbImportQueueTest, ImportProceduresHandTheirMessageToTheDialog)
{
    dltest::DownloadFixture f;
    ASSERT_TRUE(f.StartSim());
    const struct
    {
        CDownloadJob* pJob;
        void (*pfnProc)(CHttpWorker&);
    } steps[] = {{new CHolderJob, &HolderImportProc}, {new CMainForceJob, &MainForceImportProc}};
    for (const auto& step : steps) {
        std::unique_ptr<CDownloadJob> job(step.pJob);
        f.boxes.Clear();
        CHttpWorker worker(*f.dlg, 1, *job);
        step.pfnProc(worker);
        EXPECT_EQ(f.boxes.Count(), 0u) << "not shown from inside the step";
        ASSERT_TRUE(nettest::PumpUntil([&] { return f.boxes.Count() >= 1; }, 5000)) << job->GetKind();
        EXPECT_EQ(f.boxes.Texts(), (std::vector<CString>{"初始化数据库错误!"}));
    }
}

}  // namespace
