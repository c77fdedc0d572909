// The frame online against a simulator at 10:30 of its trading day, for the
// tests that lay the screens out and check what the view drew where.
#pragma once

#include <string>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/StockApp.h"
#include "net/SecretSetting.h"

namespace shelltest {

class LayoutFixture : public ShellFixture
{
protected:
    // The simulator of the session in progress and the frame logged in to
    // it (use under ASSERT_NO_FATAL_FAILURE).
    void StartMarketOnline()
    {
        ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", "20240103", "--time", "103000", "--speed", "30", "--push-ms",
                                               "50", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD}));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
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
