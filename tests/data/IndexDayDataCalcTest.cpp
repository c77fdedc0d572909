// The index store's calculators follow its bars: computed over the loaded
// bars and again over today's bar. (Apart from IndexDayDataTest.cpp: the
// formula headers and the stock record's header do not go together.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/IndexDayData.h"
#include "formula/PellanLineCalc.h"
#include "formula/VolPriceFlowCalc.h"
#include "platform/SystemPath.h"

namespace {

TEST(IndexDayDataCalc, CalculatorsFollowTheBars)
{
    testsupport::TempDir dir;
    SetAppFolder(CString(dir.path().c_str()));
    GetDataTables().m_nTradeDate = 20100506;
    std::vector<BarFileRecord> bars(40);
    std::memset(bars.data(), 0, bars.size() * sizeof(BarFileRecord));
    for (int i = 0; i < 40; ++i) {
        bars[i].m_nDate = 20100101 + i;
        bars[i].m_nOpen = 10000 + i * 100;
        bars[i].m_nClose = 10500 + i * 100;
        bars[i].m_nHigh = 11000 + i * 100;
        bars[i].m_nLow = 9500 + i * 100;
        bars[i].m_nVolume = 400;
    }
    testsupport::WriteFileBytes(dir.path() + "/data/shanghai/hisday/000001.1day",
                                std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(bars[0])));
    CIndexDayData store;
    store.Load(1, 1);
    ASSERT_EQ(store.m_nBarCount, 41);

    const CVolPriceFlowCalc& flow = *store.m_flowCalc;
    ASSERT_NE(flow.m_pFlow, nullptr);
    EXPECT_EQ(flow.m_nCapacity, store.m_nBarCapacity);
    EXPECT_EQ(flow.m_pBars, reinterpret_cast<const FormulaBar*>(store.m_pBars));
    // sqrt(volume) * (close - middle) / middle with middle = (open + close) / 2
    for (int i : {0, 20, 39}) {
        const float open = (10000 + i * 100) / 1000.0f, close = (10500 + i * 100) / 1000.0f;
        const float mid = (open + close) / 2;
        EXPECT_NEAR(flow.m_pFlow[i], 20.0f * (close - mid) / mid, 1e-4) << i;
    }
    EXPECT_NE(store.m_trendCalc->m_pSar, nullptr);
    EXPECT_NE(store.m_trendCalc->m_pSar[39], 0.0f);

    // Today's bar from the index quote is computed on its own: the smoothing
    // goes on from the bar before it.
    const BarRecord& today = store.m_pBars[40];
    const float mid = (today.m_fOpen + today.m_fClose) / 2;
    const float flowToday = mid != 0 ? std::sqrt(std::fabs(today.m_fVolume)) * (today.m_fClose - mid) / mid : 0.0f;
    EXPECT_NEAR(flow.m_pFlow[40], flowToday, 1e-4);
    ASSERT_NE(flow.m_pFlowEma1[39], 0.0f);
    EXPECT_NEAR(flow.m_pFlowEma1[40], (17.0f * flow.m_pFlowEma1[39] + 2.0f * flowToday) / 19.0f, 1e-4);
    EXPECT_EQ(store.m_trendCalc->m_nEnd, 41);
}

}  // namespace
