// The update list's second pass, as the download dialog's timer runs it once
// the list file alone has arrived: the list read, a row made per file and the
// transfers started; then one report per row, as the transfer threads send
// while the files come. Over a 95-byte list that claims 5226 files and has
// none of their sections, and over a list of 1000 files in their usual shape.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/HttpDownloadTask.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

std::string ClaimingList()
{
    std::string list = "[system]\r\nFileCount=5226\r\n";
    // The rest of the 95 bytes: a comment, as a hand-made list may carry.
    list += ";" + std::string(95 - list.size() - 3, 'x') + "\r\n";
    return list;
}

std::string RealShapedList(int nFiles)
{
    std::string list = "[system]\r\nFileCount=" + std::to_string(nFiles) + "\r\n";
    for (int i = 1; i <= nFiles; ++i) {
        const std::string name = "part" + std::to_string(i) + ".dat";
        list += "[File" + std::to_string(i) + "]\r\nSrc=" + name + "\r\nTarget=Update\\" + name + "\r\nExec=0\r\n";
    }
    return list;
}

struct Setup
{
    testsupport::TempDir dir;
    CDownLoadDlg dlg;

    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "update_list_bench";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        SetAppFolder(CString(dir.path().c_str()));
        // Nothing listens there: each transfer ends at once.
        GetAppSession().m_strServer = "127.0.0.1:9";
        dlg.Create();
    }
};

void RunPass(benchmark::State& state, const std::string& list)
{
    Setup s;
    SaveFileAtomically("INDEX.ini", list);
    int nRows = 0;
    for (auto _ : state) {
        s.dlg.AddFileTask(TASK_UPDATE, "INDEX", "127.0.0.1:9/version/INDEX.update", GetAppFolder() + "INDEX.ini", 0);
        s.dlg.GetTask(0)->m_nState = TASK_DONE;
        s.dlg.SendMessage(WM_TIMER, CDownLoadDlg::TIMER_FILE_TASKS, 0);
        nRows = s.dlg.GetTaskCount();
        for (int i = 0; i < nRows; ++i) s.dlg.UpdateTaskRow(s.dlg.GetTask(i));
        state.PauseTiming();
        s.dlg.CancelAll();
        state.ResumeTiming();
    }
    state.counters["rows"] = nRows;
}

void BM_UpdatePassClaimingList(benchmark::State& state)
{
    RunPass(state, ClaimingList());
}
BENCHMARK(BM_UpdatePassClaimingList)->Unit(benchmark::kMillisecond);

void BM_UpdatePassThousandFiles(benchmark::State& state)
{
    RunPass(state, RealShapedList(1000));
}
BENCHMARK(BM_UpdatePassThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace
