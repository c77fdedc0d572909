// The database import steps queued in the download dialog: the application
// keeps no open database, so each step reports it once and the queue goes
// on with the next step.
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "net/DownloadJob.h"

namespace {

TEST(DbImportQueueTest, EachStepReportsTheClosedDatabaseAndTheQueueGoesOn)
{
    dltest::DownloadFixture f;
    ASSERT_TRUE(f.StartSim());
    f.dlg->AddJob(new CHolderJob);
    f.dlg->AddJob(new CMainForceJob);
    f.dlg->StartNextJob(FALSE);
    ASSERT_TRUE(f.WaitQueueIdle());
    ASSERT_TRUE(nettest::PumpUntil([&] { return f.boxes.Count() >= 2; }, 5000));
    nettest::PumpFor(100);
    const std::vector<CString> texts = f.boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const CString& s : texts) EXPECT_EQ(s, CString("初始化数据库错误!"));
    EXPECT_FALSE(f.dlg->IsWindowVisible());
}

}  // namespace
