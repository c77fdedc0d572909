// The market's day files from the simulator's file server on loopback,
// fetched by the download dialog's file tasks as the after-hours dialog
// queues them (上海日线 and 深圳日线 ticked, OK): the time from the start of
// the tasks to the last file installed, on a plain Qt event loop as the
// program runs it.
//
//   build/bench/history_download_bench [stocks] [--from-disk]
//
// Without a count the simulator lists its whole market. With --from-disk
// every day file lies ready in the server's folder, so the simulator does
// not make the bars and what is measured is the client's own share. Prints
// the files, the seconds and the files per second; asserts nothing.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DownloadTestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/DownloadAfterHoursDlg.h"
#include "platform/Controls.h"
#include "platform/SystemPath.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int nStocks = 0;
    bool bFromDisk = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--from-disk")
            bFromDisk = true;
        else
            nStocks = std::atoi(argv[i]);
    }
    dltest::DownloadFixture fx;
    std::vector<std::string> extra;
    if (nStocks > 0) extra = {"--stocks", std::to_string(nStocks)};
    if (!fx.StartSim(extra)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    if (bFromDisk) {
        const std::string bytes(250 * 56, '\0');
        for (int i = 0; i < GetDataTables().GetStockCount(); ++i) {
            const CGoods* pGoods = GetDataTables().GetStockAt(i);
            if (!pGoods) continue;
            char szPath[32];
            std::snprintf(szPath, sizeof(szPath), "/%s/%06d.day", pGoods->GetFullCode() >= 1000000 ? "SZDay" : "SHDay",
                          pGoods->GetFullCode() % 1000000);
            testsupport::WriteFileBytes(fx.serverDir.path() + szPath, bytes);
        }
    }
    CString strHost;
    strHost.Format("主站(127.0.0.1:%d)", fx.httpPort);
    GetAppSession().m_hosts = {strHost};
    const DialogShownHook old = SetDialogShownHook([](CDialog* pDlg) {
        for (UINT nId : {CAfterHoursDownloadDlg::IDC_SH_DAY, CAfterHoursDownloadDlg::IDC_SZ_DAY})
            static_cast<CButton*>(pDlg->GetDlgItem(nId))->Click();
        pDlg->SendCommand(IDOK);
    });
    CAfterHoursDownloadDlg after(fx.dlg);
    const int nResult = after.DoModal();
    SetDialogShownHook(old);
    const int nFiles = fx.dlg->GetTaskCount();
    if (nResult != IDOK || nFiles == 0) {
        std::fprintf(stderr, "no day file was queued\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    fx.dlg->StartFileTasks(FALSE);
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (fx.dlg->GetTaskCount() == 0) loop.quit();
    });
    watch.start(20);
    loop.exec();
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int nPresent = 0;
    for (int i = 0; i < GetDataTables().GetStockCount(); ++i)
        if (const CGoods* pGoods = GetDataTables().GetStockAt(i); pGoods && GetFileSize(pGoods->GetHisDayFilePath(1)) > 0)
            ++nPresent;
    std::printf("%d day files queued, %d on disk, %.1f s, %.1f files/s\n", nFiles, nPresent, dSeconds,
                dSeconds > 0 ? nFiles / dSeconds : 0.0);
    return 0;
}
