// The frame online against a simulator at 10:30 of its trading day, for the
// tests that lay the screens out and check what the view drew where.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/StockApp.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "net/SecretSetting.h"

namespace shelltest {

class LayoutFixture : public ShellFixture
{
protected:
    // The simulator of the session in progress and the frame logged in to
    // it (use under ASSERT_NO_FATAL_FAILURE).
    void StartMarketOnline()
    {
        ASSERT_TRUE(m_sim.Start(m_dir.path(), MarketArgs()));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
    }
    static std::vector<std::string> MarketArgs()
    {
        return {"--date", "20240103", "--time", "103000", "--speed", "30", "--push-ms", "50",
                "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD};
    }
    // The quote server goes down and comes back on the same ports; the
    // view's watchdog logs in again by itself (use under
    // ASSERT_NO_FATAL_FAILURE).
    void RestartMarket()
    {
        CChildView* v = View();
        m_sim.Stop();
        ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
        ASSERT_TRUE(m_sim.Restart(m_dir.path(), MarketArgs()));
        ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && v->m_rDataSocket.m_bConnected; }, 30000))
            << "the watchdog logs in again";
    }
    // The view paints itself whole; the texts it drew.
    void PaintView(blocktest::DrawnTexts& drawn)
    {
        drawn.Clear();
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
    }

    nettest::Simulator m_sim;
};

}  // namespace shelltest
