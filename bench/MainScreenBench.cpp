// The main view's per-reply fan-out (OnDataArrived) in the running frame:
// with the start screen, the toolbar and the connection-status block shown,
// and with a full list page of 2000 Shanghai A shares on a 1920x1080 view;
// a reply applied and the view painted, per iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>

#include "QuoteListReply.h"
#include "SentRequest.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/StockListBlock.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "net/SockData.h"
#include "platform/Dialog.h"
#include "platform/SingleInstance.h"
#include "platform/SystemPath.h"

namespace {

// Brings up the whole application once, offscreen and offline, and lets the benchmarks deliver
// replies to its view. The dialog hook captures this, so the object must stay at one address.
struct MainScreen
{
    MainScreen()
    {
        // The last argument 0 keeps a platform already chosen in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication refers to argc and argv for its whole life, so they have to be static like
        // the application itself.
        static int argc = 1;
        static char name[] = "main_screen_bench";
        static char* argv[] = {name, nullptr};
        // Finishes construction before the static MainScreen does and is therefore destroyed after
        // it, so the windows go while the application still exists.
        static QApplication app(argc, argv);
        setenv("TVORK_KEY_FILE", (dir.path() + "/key/secret.key").c_str(), 1);
        SetSingleInstanceFolder(dir.path().c_str());
        SetAppFolder(CString(dir.path().c_str()));
        app_testing::ResetApp();
        theApp.InitAppFolder(FALSE);
        theApp.CreateFolderTree();
        // Every dialog (the login) is answered with Cancel: the view stays
        // offline and only what the benchmark delivers arrives.
        SetDialogShownHook([this](CDialog* pDlg) {
            // These two belong to the view and the frame and must not be cancelled. pFrame is
            // still null while the CMainFrame constructor runs, hence the test before it is used.
            if (pFrame && (pDlg == &pFrame->GetChildView()->m_downloadDlg || pDlg == &pFrame->m_wndReplayBar)) return;
            pDlg->EndDialog(IDCANCEL);
        });
        DefaultColorScheme(g_colorTable);
        for (int i = 0; i < 2000; ++i) testsupport::AddStock(600000 + i, "浦发银行");
        theApp.ReadStartupSettings();
        pFrame = std::make_unique<CMainFrame>();
        pFrame->LoadFrame();
        theApp.m_pMainWnd = pFrame.get();
        pFrame->InstallMenu();
        pFrame->ShowWindow(SW_SHOWNORMAL);
        pFrame->MoveWindow(0, 0, 1920, 1080);
        // The condition is never true, so events are pumped for the full wait and startup work is
        // not left for the first measurement.
        testsupport::PumpUntil([] { return false; }, 300);
    }
    ~MainScreen()
    {
        // Cleared first so that theApp does not point to a frame being destroyed.
        theApp.m_pMainWnd = nullptr;
        pFrame.reset();
    }
    CChildView* View() { return pFrame->GetChildView(); }
    // Null when the current block is not a stock list. Reply and Deliver use the result unchecked,
    // so a benchmark tests it once after switching pages.
    CStockListBlock* List() { return dynamic_cast<CStockListBlock*>(View()->m_pBlock); }

    // Takes the fields, key and first row from the list as it stands now, so a body has to be
    // built after the page is opened and again if any of these change.
    std::vector<BYTE> Reply(BYTE cKind, int n, int nSeed)
    {
        return benchreply::QuoteListReply(List()->m_fields, List()->RequestKey(),
                                         static_cast<WORD>(List()->m_nFirstRow), cKind, n, nSeed);
    }
    // The reply into the list's record, then the view's fan-out and paint.
    void Deliver(const std::vector<BYTE>& body)
    {
        // Comes before OnReply so that the record's request counts as sent when the reply reaches
        // it.
        testsupport::SendQueuedRequest(View()->m_rDataSocket, List()->m_dwDataID);
        if (CSockData* pData = View()->m_rDataSocket.GetSockData(List()->m_dwDataID))
            pData->OnReply(body.data(), static_cast<short>(body.size()));
        View()->OnDataArrived();
        View()->UpdateWindow();
    }

    testsupport::TempDir dir;
    std::unique_ptr<CMainFrame> pFrame;
};

// Built on first use and shared by the benchmarks, so the page left by one is still open for the
// next. Each one selects its own page before measuring.
MainScreen& Fixture()
{
    static MainScreen screen;
    return screen;
}

void BM_StartScreenDataArrived(benchmark::State& state)
{
    MainScreen& f = Fixture();
    f.View()->RunKeyCommand("0");
    for (auto _ : state) {
        f.View()->OnDataArrived();
        // Marks the whole view for painting, so each iteration has a paint to time even if the
        // fan-out itself invalidates nothing.
        f.View()->Invalidate(FALSE);
        f.View()->UpdateWindow();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartScreenDataArrived)->Unit(benchmark::kMicrosecond);

void BM_ListPageFullReplyAppliedAndPainted(benchmark::State& state)
{
    MainScreen& f = Fixture();
    f.View()->RunKeyCommand("61");
    if (!f.List()) {
        state.SkipWithError("no list page");
        return;
    }
    // Built outside the timed loop; every iteration delivers the same bytes.
    const std::vector<BYTE> page = f.Reply(0, f.List()->m_nRowsPerPage, 1);
    for (auto _ : state) f.Deliver(page);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListPageFullReplyAppliedAndPainted)->Unit(benchmark::kMillisecond);

void BM_ListPagePushAppliedAndPainted(benchmark::State& state)
{
    MainScreen& f = Fixture();
    f.View()->RunKeyCommand("61");
    if (!f.List()) {
        state.SkipWithError("no list page");
        return;
    }
    // Fills the page first, so the pushes change rows that already hold values.
    f.Deliver(f.Reply(0, f.List()->m_nRowsPerPage, 1));
    std::vector<std::vector<BYTE>> pushes;
    // The pushes carry 1 to 5 rows in turn, each with its own seed, 300 rows over the 100 pushes.
    for (int k = 0; k < 100; ++k) pushes.push_back(f.Reply(1, 1 + k % 5, k));
    // One iteration delivers all 100 pushes, so the reported time is for the hundred; the item
    // rate counts single pushes.
    for (auto _ : state)
        for (const auto& push : pushes) f.Deliver(push);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pushes.size()));
}
BENCHMARK(BM_ListPagePushAppliedAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace
