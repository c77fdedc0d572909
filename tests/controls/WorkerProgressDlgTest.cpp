#include "controls/WorkerProgressDlg.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"

namespace {

// Waits for the test to resume the worker; the limit (scaled, following the
// load) only keeps a lost resume from hanging the test.
void WaitForResume(CEvent& resume)
{
    testsupport::ScaledLimit limit(10000);
    while (WaitForSingleObject(resume, 100) != WAIT_OBJECT_0 && !limit.Passed()) {
    }
}

// What a test's worker does; the worker reaches it through m_pOwner.
struct Job
{
    int nRecords = 10;
    int nPauseAfter = -1;  // record after which the worker stops until resumed
    bool bWaitBeforeLoop = false;
    int nCloseId = IDCANCEL;
    bool bHoldBeforeClose = false;  // waits between clearing the flag and posting
    std::atomic<int> nProcessed{0};
    CEvent paused;
    CEvent resume;
    CEvent cleared;  // running flag cleared, closing command not yet posted
};

UINT TestWorker(void* p)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(p);
    auto* pJob = pDlg ? static_cast<Job*>(pDlg->m_pOwner) : nullptr;
    if (!pJob) return 1;
    pDlg->m_progress.SetRange(0, pJob->nRecords - 1);
    if (pJob->bWaitBeforeLoop) {
        pJob->paused.SetEvent();
        WaitForResume(pJob->resume);
    }
    for (int i = 0; i < pJob->nRecords; ++i) {
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 1) == WAIT_OBJECT_0) break;
        pDlg->SetWindowText("计算指标值");
        CString strLine;
        strLine.Format("正在处理 %06d 测试", i);
        pDlg->m_stLine.SetWindowText(strLine);
        pDlg->m_progress.SetPos(i);
        ++pJob->nProcessed;
        if (i == pJob->nPauseAfter) {
            pJob->paused.SetEvent();
            WaitForResume(pJob->resume);
        }
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    pDlg->m_hDoneEvent.SetEvent();
    pDlg->m_nRunning = 0;
    if (pJob->bHoldBeforeClose) {
        pJob->cleared.SetEvent();
        WaitForResume(pJob->resume);
    }
    pDlg->PostCommand(pJob->nCloseId);
    return 0;
}

QPushButton* CancelButton(CWorkerProgressDlg& dlg) { return dlg.findChild<QPushButton*>(QStringLiteral("2")); }

// Polls `ready` on the UI thread (so the modal loop keeps running) and runs
// `then` once it is signalled.
void WhenSignalled(CEvent& ready, std::function<void()> then)
{
    auto* pTimer = new QTimer;
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, &ready, then] {
        if (WaitForSingleObject(ready, 0) != WAIT_OBJECT_0) return;
        pTimer->deleteLater();
        pTimer->stop();
        then();
    });
    pTimer->start(5);
}

// Fails the test instead of hanging when a dialog never closes.
void ArmWatchdog(CWorkerProgressDlg& dlg)
{
    testsupport::AtLimit(&dlg, 20000, [&dlg] {
        ADD_FAILURE() << "dialog did not close";
        dlg.m_hCancelEvent.SetEvent();
        dlg.done(-1);
    });
}

// Gives the dialog the test worker and the job, and arms the watchdog.
void Attach(CWorkerProgressDlg& dlg, Job& job)
{
    dlg.m_pfnWorker = TestWorker;
    dlg.m_pOwner = &job;
    ArmWatchdog(dlg);
}

QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

}  // namespace

TEST(WorkerProgressDlg, TemplateAndInitialState)
{
    CWorkerProgressDlg dlg;
    EXPECT_EQ(dlg.GetWindowText(), CString("Stock"));
    EXPECT_EQ(dlg.m_nRunning, 0);
    EXPECT_EQ(dlg.m_pfnWorker, nullptr);
    EXPECT_EQ(dlg.m_pOwner, nullptr);
    ASSERT_NE(CancelButton(dlg), nullptr);
    EXPECT_EQ(CancelButton(dlg)->text(), GbkToQString(CString("取消")));
    ASSERT_NE(dlg.findChild<QLabel*>(QStringLiteral("1001")), nullptr);
    EXPECT_EQ(dlg.m_progress.GetLower(), 0);
    EXPECT_EQ(dlg.m_progress.GetUpper(), 100);
    EXPECT_EQ(WaitForSingleObject(dlg.m_hCancelEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(dlg.m_hDoneEvent, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(WorkerProgressDlg, WorkerRunsEveryRecordShowsProgressAndClosesTheDialogItself)
{
    Job job;
    job.nRecords = 11;
    job.nPauseAfter = 5;
    CWorkerProgressDlg dlg;
    Attach(dlg, job);

    bool bSampled = false;
    int nTicksWhileRunning = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (dlg.m_nRunning) ++nTicksWhileRunning;
    });
    ticker.start(1);
    WhenSignalled(job.paused, [&] {
        // The worker's texts and position reach the widgets through the UI
        // thread's queue, which a loaded machine may not have got to yet.
        const QString strLine = GbkToQString(CString("正在处理 000005 测试"));
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            return dlg.findChild<QLabel*>(QStringLiteral("1001"))->text() == strLine &&
                   dlg.m_progress.GetPos() == 5 && dlg.windowTitle() == GbkToQString(CString("计算指标值"));
        }));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.m_nRunning, 1);
        EXPECT_EQ(dlg.windowTitle(), GbkToQString(CString("计算指标值")));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("1001"))->text(), GbkToQString(CString("正在处理 000005 测试")));
        EXPECT_EQ(dlg.m_progress.GetPos(), 5);
        // Five of 0..10 is half the bar: gradient on the left, background on the right.
        const QImage image = dlg.m_progress.grab().toImage();
        const QColor left = PixelAt(image, 1, image.height() / 2);
        EXPECT_GT(left.blue(), 200);
        EXPECT_LT(left.red(), 40);
        const QColor right = PixelAt(image, image.width() - 2, image.height() / 2);
        EXPECT_EQ(right, QApplication::palette().color(QPalette::Button));
        bSampled = true;
        job.resume.SetEvent();
    });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(bSampled);
    EXPECT_EQ(job.nProcessed, 11);
    EXPECT_GT(nTicksWhileRunning, 0);  // the UI thread ran while the worker did
    EXPECT_EQ(dlg.m_nRunning, 0);
    EXPECT_EQ(WaitForSingleObject(dlg.m_hDoneEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(dlg.m_stLine.GetWindowText(), CString("正在处理 000010 测试"));
    EXPECT_EQ(dlg.m_progress.GetUpper(), 0);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(WorkerProgressDlg, CancelPressedSeveralTimesStopsTheWorkerAtItsNextCheckAndClosesOnce)
{
    Job job;
    job.nRecords = 50;
    job.nPauseAfter = 3;
    CWorkerProgressDlg dlg;
    Attach(dlg, job);
    int nFinished = 0;
    QObject::connect(&dlg, &QDialog::finished, [&] { ++nFinished; });

    WhenSignalled(job.paused, [&] {
        CancelButton(dlg)->click();
        CancelButton(dlg)->click();
        QApplication::processEvents();
        // The worker runs: Cancel only raised the event.
        EXPECT_TRUE(dlg.isVisible());
        job.resume.SetEvent();
    });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(job.nProcessed, 4);
    EXPECT_EQ(nFinished, 1);
    // The worker's wait consumed the one signal the clicks made.
    EXPECT_EQ(WaitForSingleObject(dlg.m_hCancelEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(dlg.m_hDoneEvent, 0), WAIT_OBJECT_0);
}

TEST(WorkerProgressDlg, EscapeBeforeTheFirstRecordProcessesNothingAndStillCloses)
{
    Job job;
    job.bWaitBeforeLoop = true;
    CWorkerProgressDlg dlg;
    Attach(dlg, job);

    WhenSignalled(job.paused, [&] {
        dlg.reject();  // what Escape and the close request do
        job.resume.SetEvent();
    });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(job.nProcessed, 0);
    EXPECT_EQ(dlg.m_stLine.GetWindowText(), CString());
    EXPECT_EQ(dlg.GetWindowText(), CString("Stock"));
}

TEST(WorkerProgressDlg, WorkerClosingWithOkGivesIdok)
{
    Job job;
    job.nRecords = 3;
    job.nCloseId = IDOK;
    CWorkerProgressDlg dlg;
    Attach(dlg, job);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(job.nProcessed, 3);
}

TEST(WorkerProgressDlg, CancelAfterTheWorkerEndedClosesAtOnceAndTheLateCommandIsHarmless)
{
    Job job;
    job.nRecords = 2;
    job.bHoldBeforeClose = true;
    {
        CWorkerProgressDlg dlg;
        Attach(dlg, job);
        WhenSignalled(job.cleared, [&] { CancelButton(dlg)->click(); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(job.nProcessed, 2);
        // The worker posts its command only now, while the dialog goes.
        job.resume.SetEvent();
    }
    QApplication::processEvents();
}

TEST(WorkerProgressDlg, WithoutAWorkerCancelClosesTheDialog)
{
    CWorkerProgressDlg dlg;
    ArmWatchdog(dlg);
    QTimer::singleShot(10, &dlg, [&] { CancelButton(dlg)->click(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(PercentProgressCtrl, PaintsBackgroundAtTheLowerBoundAndAGradientWithPercentageAtHalf)
{
    CPercentProgressCtrl bar;
    const QColor bk = QApplication::palette().color(QPalette::Button);
    QImage image(200, 20, QImage::Format_RGB32);
    auto paint = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        bar.Paint(painter, image.width(), image.height());
    };

    bar.SetRange(0, 100);
    EXPECT_EQ(bar.GetPos(), 0);
    paint();
    for (int x : {0, 50, 100, 199}) EXPECT_EQ(PixelAt(image, x, 10), bk) << x;

    bar.SetPos(50);
    paint();
    const QColor first = PixelAt(image, 0, 1);                // gradient starts blue
    EXPECT_LT(first.red(), 5);
    EXPECT_GT(first.blue(), 250);
    const QColor mid = PixelAt(image, 90, 1);                  // and runs towards red
    EXPECT_GT(mid.red(), 100);
    EXPECT_LT(mid.blue(), 160);
    EXPECT_EQ(PixelAt(image, 101, 1), bk);
    EXPECT_EQ(PixelAt(image, 199, 1), bk);
    int nWhite = 0;  // "50% " drawn in white around the centre
    for (int x = 70; x < 130; ++x)
        for (int y = 0; y < 20; ++y)
            if (PixelAt(image, x, y) == QColor(Qt::white)) ++nWhite;
    EXPECT_GT(nWhite, 5);

    bar.SetPos(101);  // past the upper bound: background only
    paint();
    EXPECT_EQ(PixelAt(image, 0, 1), bk);
    bar.SetRange(-5, 0);  // no proportion to draw, no division by zero
    bar.SetPos(0);
    paint();
    EXPECT_EQ(PixelAt(image, 0, 1), bk);
}

// The percentage reads where the bar is still empty: at 2% and 21% the text
// stands over the unfilled background (white on the login window, the button
// colour on the download dialog) and must stand out from it there, while the
// part over the gradient stays white.
TEST(PercentProgressCtrl, PercentageReadsOverTheUnfilledPart)
{
    const QColor buttonColour = QApplication::palette().color(QPalette::Button);
    const COLORREF backgrounds[] = {0xFFFFFF, RGB(buttonColour.red(), buttonColour.green(), buttonColour.blue())};
    auto luminance = [](QColor c) { return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000; };
    for (COLORREF crBk : backgrounds)
        for (int nPos : {2, 21, 60}) {
            CPercentProgressCtrl bar;
            bar.SetBkColour(crBk);
            bar.SetRange(0, 100);
            bar.SetPos(nPos);
            QImage image(300, 18, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                bar.Paint(painter, image.width(), image.height());
            }
            const QColor bk(GetRValue(crBk), GetGValue(crBk), GetBValue(crBk));
            const int nFilled = image.width() * nPos / 100;
            int nInk = 0, nWhiteOverGradient = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = PixelAt(image, x, y);
                    if (x > nFilled + 1 && std::abs(luminance(c) - luminance(bk)) >= 96) ++nInk;
                    if (x < nFilled - 1 && luminance(c) > 160) ++nWhiteOverGradient;
                }
            // At 60% the figures stand over the gradient, in white; the
            // sign's last stroke may reach past it.
            if (nPos == 60) {
                EXPECT_GT(nWhiteOverGradient, 10);
            } else {
                EXPECT_GT(nInk, 10) << "background " << crBk << " at " << nPos << "%";
            }
        }
}
