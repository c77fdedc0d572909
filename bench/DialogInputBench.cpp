// An operation dialog of the account book as a user works it: opened over an
// account of many records and closed, Tab walked through its fields (every
// field telling the dialog it takes and loses the keyboard), and Enter
// pressed in a field (the dialog's default button looked up and refusing).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "MessageBoxRecorder.h"
#include "QtTestApp.h"
#include "portfolio/AccountFile.h"
#include "portfolio/CashDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/TradeDlg.h"

namespace {

std::vector<AccountRecord> Deposits(int nCount)
{
    std::vector<AccountRecord> records;
    for (int i = 0; i < nCount; ++i) {
        AccountRecord rec = MakeEmptyRecord();
        rec.sequence = i + 1;
        rec.date = 1262563200 + i * 86400;
        rec.type = OP_DEPOSIT;
        rec.amount = 1000;
        records.push_back(rec);
    }
    return records;
}

// Runs the buy dialog over the owner; the step works it while it shows.
void RunBuy(CPortfolioDlg& owner, const std::function<void(CDialog*)>& step)
{
    CBuyDlg dlg;
    dlg.m_pOwner = &owner;
    SetDialogShownHook([&](CDialog* p) {
        step(p);
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

void BM_OpenBuyDialog(benchmark::State& state)
{
    testsupport::EnsureQtApp("dialog_input_bench");
    CPortfolioDlg owner;
    owner.m_records = Deposits(static_cast<int>(state.range(0)));
    for (auto _ : state) RunBuy(owner, [](CDialog*) {});
}
BENCHMARK(BM_OpenBuyDialog)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_TabAndEnter(benchmark::State& state)
{
    testsupport::EnsureQtApp("dialog_input_bench");
    testsupport::MessageBoxRecorder boxes;
    CPortfolioDlg owner;
    owner.m_records = Deposits(100);
    RunBuy(owner, [&](CDialog* p) {
        p->m_hWnd->activateWindow();
        QWindow* window = p->m_hWnd->windowHandle();
        for (auto _ : state) {
            for (int i = 0; i < 10; ++i) QTest::keyClick(window, Qt::Key_Tab);
            QTest::keyClick(window, Qt::Key_Return);
            boxes.Clear();
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 11);
}
BENCHMARK(BM_TabAndEnter)->Unit(benchmark::kMicrosecond);

}  // namespace
