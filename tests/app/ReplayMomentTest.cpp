// The replay of a ten-level subscriber's stock page against the simulator of
// a session in progress, through the frame's commands and the view's replay
// timer. ">|" puts the clock at the newest record the client took (not past
// it, at 15:00): every pane shows that record's moment. Paused, the page stays at that moment
// while the market goes on, and a tab or side panel chosen meanwhile shows it
// too; running, each step's panes show one moment, which a pane built between
// two steps shows as well.
#include <QApplication>
#include <QImage>
#include <QWindow>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "BlockTestHost.h"
#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "dialogs/KeyWizardDlg.h"
#include "data/TradingTime.h"
#include "level2/L2Common.h"
#include "level2/L2RankBlock.h"
#include "level2/L2RankReplies.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/SockData.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"
#include "pages/PicTabBlock.h"
#include "platform/BackingImage.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

class ReplayMoment : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        // A ten-level subscriber's own account, the window maximised.
        GetAppSession().m_strUser = "trader";
        PlaceFrameForLayout(m_pFrame.get(), kLayoutPlacements[3]);
    }
    CPicBlock* Page() { return dynamic_cast<CPicBlock*>(View()->m_pBlock); }
    // A fresh stock page of the typed code in the frame placed as
    // kLayoutPlacements[nPlacement], any replay ended first.
    CPicBlock* OpenPageAt(int nPlacement, const char* pszCode)
    {
        View()->EndReplay();
        View()->CloseScreen(TRUE);
        PlaceFrameForLayout(m_pFrame.get(), kLayoutPlacements[nPlacement]);
        View()->RunKeyCommand(pszCode);
        return Page();
    }
    // The page's morning minutes in, then the replay begun and playing.
    ::testing::AssertionResult BeginReplayAfterMorning(CPicBlock* pPage)
    {
        const bool bIn = Pump([&] {
            auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
            return pChart && pChart->m_nMinuteCount > 30;
        }, 20000);
        if (!bIn) return ::testing::AssertionFailure() << "the morning's minutes";
        m_pFrame->SendCommand(32815);
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        return ::testing::AssertionSuccess();
    }
    // A fresh page of 600000 (as OpenPageAt 3) in a replay begun after its
    // morning, paused after its first step.
    ::testing::AssertionResult OpenPausedReplay(CPicBlock*& pPage)
    {
        pPage = OpenPageAt(3, "0600000");
        if (!pPage) return ::testing::AssertionFailure() << "the page";
        if (::testing::AssertionResult r = BeginReplayAfterMorning(pPage); !r) return r;
        if (!Pump([&] { return View()->m_nReplayTime > 0; }, 20000)) return ::testing::AssertionFailure() << "a replay step";
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        if (!View()->m_bReplay || View()->m_bReplayTimer) return ::testing::AssertionFailure() << "paused in the replay";
        return ::testing::AssertionSuccess();
    }
    // The panes of the page the replay reaches.
    struct Panes
    {
        CQuoteBoardBlock* pBoard = nullptr;
        CMinuteChartBlock* pChart = nullptr;
        CInOutVolBlock* pTrades = nullptr;
        CSBarBlock2* pTicks = nullptr;
        CL2RankBlock* pQueue = nullptr;
    };
    Panes Find()
    {
        CPicBlock* pPage = Page();
        Panes p;
        if (!pPage) return p;
        p.pBoard = dynamic_cast<CQuoteBoardBlock*>(pPage->m_quote10.get());
        p.pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        p.pTrades = dynamic_cast<CInOutVolBlock*>(pPage->m_pTabPanel);
        p.pTicks = dynamic_cast<CSBarBlock2*>(pPage->m_pSidePanel);
        p.pQueue = pPage->m_pRankPanel;
        return p;
    }
    // Each pane's area as the view painted it.
    std::vector<QImage> Pictures(const std::string& strName)
    {
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        const QImage& image = View()->GetBackingImage()->GetImage();
        image.save(QString::fromStdString(blocktest::TestOutputFolder() + "/replay_moment_" + strName + ".png"));
        const Panes p = Find();
        std::vector<QImage> out;
        const BOOL bIntraday = Page()->m_nChartMode == 0;
        for (const CBlockBase* pBlock : {static_cast<const CBlockBase*>(p.pBoard), static_cast<const CBlockBase*>(p.pChart),
                                         static_cast<const CBlockBase*>(p.pTrades), static_cast<const CBlockBase*>(p.pTicks),
                                         static_cast<const CBlockBase*>(p.pQueue)}) {
            // Beside the K-line chart neither the intraday chart nor the
            // ranking panel shows.
            if (!pBlock || (!bIntraday && pBlock == p.pQueue)) {
                out.emplace_back();
                continue;
            }
            const CRect& rc = pBlock->m_rect;
            out.push_back(image.copy(QRect(rc.left, rc.top, rc.Width(), rc.Height())));
        }
        return out;
    }
    // Every pane shows the moment of the replay step's newest record: the
    // board its quote, the chart its minute as the running one at its price,
    // the 成交 tab, the tick list and the order queue nothing later.
    void ExpectOneMoment(const char* pszWhen);
};

const char* const kPaneNames[] = {"the quote board", "the chart", "the 成交 tab", "the tick list", "the order queue"};

float RecordValue(const ReviewRecord& r, int nField)
{
    float f = 0;
    std::memcpy(&f, reinterpret_cast<const BYTE*>(&r) + 20 + 4 * nField, 4);
    return f;
}

std::vector<std::pair<int, float>> Rows(const CInOutVolBlock& tab)
{
    std::vector<std::pair<int, float>> rows;
    for (const InOutTradeRow& row : tab.m_trades.m_rows) rows.emplace_back(row.m_nTime, row.m_fVolume);
    return rows;
}

std::vector<std::pair<int, float>> Ticks(const CSBarBlock2& list)
{
    std::vector<std::pair<int, float>> ticks;
    for (const TickTradeRecord& t : list.m_tickList.m_ticks) ticks.emplace_back(t.m_nTime, t.m_fPrice);
    return ticks;
}

// Two pictures of the same texts: a text drawn again over itself darkens
// the edges of its strokes a little; another text differs by whole strokes.
bool SameGlyphs(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 128 || std::abs(qGreen(p) - qGreen(q)) > 128 ||
                std::abs(qBlue(p) - qBlue(q)) > 128)
                return false;
        }
    return true;
}

}  // namespace

void ReplayMoment::ExpectOneMoment(const char* pszWhen)
{
    SCOPED_TRACE(pszWhen);
    CPicBlock* pPage = Page();
    ASSERT_NE(pPage, nullptr);
    // Beside the K-line chart, which stays live, the ranking panel is not
    // shown; the board, the tick list and the 成交 tab are.
    const BOOL bIntraday = pPage->m_nChartMode == 0;
    const Panes p = Find();
    ASSERT_TRUE(p.pBoard && p.pTrades && p.pTicks && p.pQueue);
    ASSERT_EQ(p.pChart != nullptr, bIntraday);
    for (const CBlockBase* pPane : {static_cast<const CBlockBase*>(p.pBoard), static_cast<const CBlockBase*>(p.pTrades),
                                    static_cast<const CBlockBase*>(p.pTicks)})
        ASSERT_TRUE(pPane->m_bReplay);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(p.pBoard->m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    // The records of the last step and the moment of its clock, which goes
    // no further than the newest of them; the market goes on.
    const int nClock = View()->m_nReplayTime;
    const std::span<const ReviewRecord> records = pSet->ReplayRecords(nClock);
    const int k = NewestRecordAt(records, nClock);
    ASSERT_GE(k, 0);
    const ReviewRecord& newest = records[static_cast<size_t>(k)];
    const int nMoment = newest.m_nTime;
    ASSERT_EQ(ReplayedMomentAt(records, nClock).nTime, nMoment);
    ASSERT_LT(nMoment, 113000) << "the session's morning";
    SCOPED_TRACE("the moment " + std::to_string(nMoment));
    const float fLast = RecordValue(newest, FIELD_LAST);

    const CQuoteCell* pLast = nullptr;
    for (const CQuoteCell& c : p.pBoard->m_cells)
        if (c.m_nFieldId == FIELD_LAST) pLast = &c;
    ASSERT_NE(pLast, nullptr);
    EXPECT_FLOAT_EQ(pLast->m_fValue, fLast) << kPaneNames[0];
    if (bIntraday) {
        ASSERT_TRUE(p.pChart->m_bReplay && p.pQueue->m_bReplay);
        const int nMinute = TimeToMinuteIndex(nMoment);
        EXPECT_EQ(p.pChart->m_nMinuteCount, nMinute + 1) << kPaneNames[1] << ": its minutes end with the moment's";
        EXPECT_FLOAT_EQ(p.pChart->m_pMinutes[nMinute].price, fLast) << kPaneNames[1];
        const int nQueue = SnapshotTakenAt(p.pQueue->m_replaySnapshot, 0);
        EXPECT_GT(nQueue, 0) << kPaneNames[4];
        EXPECT_LE(nQueue, nMoment) << kPaneNames[4];
    }
    ASSERT_GT(p.pTrades->m_trades.Count(), 0) << kPaneNames[2];
    for (const InOutTradeRow& row : p.pTrades->m_trades.m_rows) EXPECT_LE(row.m_nTime, nMoment) << kPaneNames[2];
    EXPECT_EQ(p.pTrades->m_trades.m_rows.back().m_nTime, nMoment) << kPaneNames[2] << ": the moment's own row";
    ASSERT_FALSE(p.pTicks->m_tickList.m_ticks.empty()) << kPaneNames[3];
    for (const TickTradeRecord& t : p.pTicks->m_tickList.m_ticks) EXPECT_LE(t.m_nTime, nMoment) << kPaneNames[3];

    // The 成交 tab and the tick list chosen again show what the ones that
    // followed the replay show.
    const auto rows = Rows(*p.pTrades);
    const auto ticks = Ticks(*p.pTicks);
    pPage->SetViewTab(0);
    pPage->SetSidePanel(pPage->m_nSidePanel);
    const Panes again = Find();
    ASSERT_TRUE(again.pTrades && again.pTicks);
    EXPECT_EQ(Rows(*again.pTrades), rows) << kPaneNames[2];
    EXPECT_EQ(Ticks(*again.pTicks), ticks) << kPaneNames[3];
}

TEST_F(ReplayMoment, EveryPaneShowsOneMomentPausedAndRunningAtTheLiveEdge)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    CPicBlock* pPage = Page();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(pPage->IsLevel2Layout());
    pPage->SetViewTab(0);
    ASSERT_TRUE(Pump([&] {
        const Panes p = Find();
        return p.pChart && p.pChart->m_nMinuteCount > 30 && p.pTrades && p.pTrades->m_trades.Count() > 0;
    }, 20000)) << "the morning's minutes and trades";

    // Pellan重现, ">" and ">|": the client records from now on.
    m_pFrame->SendCommand(32815);
    ASSERT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_TRUE(v->m_bReplayTimer);
    m_pFrame->SendCommand(IDC_REPLAY_END);
    // No further than the day so far, once the client has its records.
    ASSERT_TRUE(Pump([&] { return v->m_nReplayTime < REPLAY_CLOSE; }, 30000)) << "the clock at the newest record";
    auto* pSet = dynamic_cast<CMinuteDataSet*>(Find().pChart->m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    // Two minutes recorded, and steps of the timer after them.
    ASSERT_TRUE(Pump([&] {
        return pSet->m_nCount >= 3 && ReviewMinute(pSet->GetRecords()[pSet->m_nCount - 1].m_nTime) >
                                          ReviewMinute(pSet->GetRecords()[0].m_nTime) + 1;
    }, 30000)) << "records of the running session";
    PumpFor(2500);

    // Paused: the market goes on for minutes of its own, the page not.
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_FALSE(v->m_bReplayTimer);
    ASSERT_TRUE(v->m_bReplay);
    ASSERT_NO_FATAL_FAILURE(ExpectOneMoment("paused"));
    const std::vector<QImage> paused = Pictures("paused");
    const int nRecords = pSet->m_nCount;
    const int nNewest = pSet->GetRecords()[nRecords - 1].m_nTime;
    ASSERT_TRUE(Pump([&] {
        return pSet->m_nCount > nRecords + 1 && pSet->GetRecords()[pSet->m_nCount - 1].m_nTime > nNewest + 200;
    }, 30000)) << "two more minutes of the market";
    PumpFor(1000);
    {
        const std::vector<QImage> later = Pictures("paused_later");
        for (size_t i = 0; i < paused.size(); ++i) EXPECT_TRUE(later[i] == paused[i]) << kPaneNames[i] << " moved";
    }
    ASSERT_NO_FATAL_FAILURE(ExpectOneMoment("paused, the market minutes on"));
    // Tabs and side panels chosen meanwhile.
    pPage->SetViewTab(1);
    pPage->SetSidePanel(1);
    pPage->SetViewTab(0);
    pPage->SetSidePanel(0);
    {
        const std::vector<QImage> chosen = Pictures("paused_chosen_again");
        for (size_t i = 0; i < paused.size(); ++i) EXPECT_TRUE(chosen[i] == paused[i]) << kPaneNames[i] << " chosen again";
    }

    // Running at the live edge: every step shows the newest moment, the
    // panes together; between two steps panes built anew show it too. Play
    // goes on from the pause: the chart keeps the server's day it holds (the
    // market went on meanwhile), not the moment it showed taken for the day.
    const size_t nServerMinutes = Find().pChart->m_replayBase.size();
    ASSERT_GT(nServerMinutes, static_cast<size_t>(Find().pChart->m_nMinuteCount));
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_TRUE(v->m_bReplayTimer);
    EXPECT_GE(Find().pChart->m_replayBase.size(), nServerMinutes) << "the server's day kept through Play";
    for (int nStep = 0; nStep < 4; ++nStep) {
        PumpFor(1700);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMoment(("running, look " + std::to_string(nStep)).c_str()));
        if (nStep == 1) {
            pPage->SetViewTab(2);
            pPage->SetViewTab(0);
        }
    }
    Pictures("running");

    // F5 as the replay runs: the K-line chart, live, beside the board, the
    // tick list and the 成交 tab of one moment, running and paused; the
    // ranking panel, which the K-line page does not show, draws nothing
    // over the chart. F5 again: the intraday chart and the order queue join
    // at the moment.
    v->RunKeyCommand("05");
    ASSERT_EQ(pPage, Page());
    ASSERT_EQ(pPage->m_nChartMode, 1);
    ASSERT_TRUE(v->m_bReplay);
    for (int nStep = 0; nStep < 2; ++nStep) {
        PumpFor(1700);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMoment(("the K-line running, look " + std::to_string(nStep)).c_str()));
    }
    {
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        PumpFor(1500);
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            EXPECT_FALSE(drawn.texts[i] == "全景" && pPage->GetChart()->m_rect.PtInRect(drawn.rects[i].CenterPoint()))
                << "the order queue over the K-line";
    }
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_FALSE(v->m_bReplayTimer);
    const std::vector<QImage> klinePaused = Pictures("kline_paused");
    const int nKLineRecords = pSet->m_nCount;
    ASSERT_TRUE(Pump([&] { return pSet->m_nCount > nKLineRecords + 1; }, 30000)) << "two more minutes of the market";
    {
        const std::vector<QImage> later = Pictures("kline_paused_later");
        for (size_t i = 0; i < later.size(); ++i) EXPECT_TRUE(later[i] == klinePaused[i]) << kPaneNames[i] << " moved";
    }
    ASSERT_NO_FATAL_FAILURE(ExpectOneMoment("the K-line paused, the market minutes on"));
    v->RunKeyCommand("05");
    ASSERT_EQ(pPage->m_nChartMode, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectOneMoment("back beside the intraday chart, paused"));
}

// The market-wide rankings are not in a stock's records: paused in a replay,
// 行业排名 shows its headers and no figure, also chosen again while the
// market's rankings move on; the replay ended, the live rankings come back.
TEST_F(ReplayMoment, TheRankingsShowNoLiveFigureDuringAReplay)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    CPicBlock* pPage = Page();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(pPage->IsLevel2Layout());
    CL2RankBlock* pRank = pPage->m_pRankPanel;
    ASSERT_NE(pRank, nullptr);
    pRank->SelectTab(0);
    ASSERT_TRUE(Pump([&] { return pRank->m_bArrived[0] && !g_strIndustryRank[0].IsEmpty(); }, 20000))
        << "the industry ranking";
    ASSERT_TRUE(Pump([&] {
        const Panes p = Find();
        return p.pChart && p.pChart->m_nMinuteCount > 30;
    }, 20000));
    // The industries' names the view paints in the panel (each paint with
    // its own recorder: another one's end stops recording).
    auto rankTexts = [&] {
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        std::vector<std::string> found;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (!pRank->m_rect.PtInRect(drawn.rects[i].CenterPoint())) continue;
            for (size_t j = 0; j < 2 * L2_MAX_INDUSTRIES; j += 2)
                if (!g_strIndustryRank[j].IsEmpty() && drawn.texts[i] == g_strIndustryRank[j])
                    found.push_back(GbkToUtf8(drawn.texts[i]));
        }
        return found;
    };
    ASSERT_FALSE(rankTexts().empty()) << "the live panel names the industries";
    // Pellan重现, ">" and ">|" once a record is taken, then paused.
    m_pFrame->SendCommand(32815);
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    m_pFrame->SendCommand(IDC_REPLAY_END);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(Find().pChart->m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    ASSERT_TRUE(Pump([&] { return pSet->m_nCount >= 1; }, 30000));
    PumpFor(1500);
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_TRUE(v->m_bReplay && !v->m_bReplayTimer);
    ASSERT_TRUE(pRank->m_bReplay);
    // Chosen again meanwhile, the tab asks the server for the live ranking.
    pRank->SelectTab(1);
    pRank->SelectTab(0);
    const QImage before = Pictures("rankings_paused")[4];
    EXPECT_EQ(rankTexts(), std::vector<std::string>()) << "no live industry during the replay";
    // The market's ranking changes; the panel does not.
    const CString strTurnover = g_strIndustryRank[1];
    ASSERT_TRUE(Pump([&] { return g_strIndustryRank[1] != strTurnover; }, 30000)) << "the market's ranking moved";
    PumpFor(500);
    EXPECT_TRUE(Pictures("rankings_paused_later")[4] == before) << "行业排名 moved during the replay";
    EXPECT_EQ(rankTexts(), std::vector<std::string>());

    // The replay ended: the live rankings again.
    v->EndReplay();
    ASSERT_FALSE(v->m_bReplay);
    EXPECT_FALSE(rankTexts().empty()) << "the live rankings after the replay";
}

// Page Down in a replay, running and paused, for a ten-level and a
// five-level user: from the key on, the board's title row names the new
// stock with its own code (never the stock left), and every pane shows the
// new stock, replayed from its own records, at the replay's moment; a paused
// replay stays paused and shows the new stock's moment at once.
TEST_F(ReplayMoment, PageDownInAReplayShowsTheNewStockOnEveryPane)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    for (int nPlacement : {3, 0}) {
        const BOOL bLevel2 = kLayoutPlacements[nPlacement].bLevel2;
        SCOPED_TRACE(bLevel2 ? "ten levels" : "five levels");
        CPicBlock* pPage = OpenPageAt(nPlacement, "0600000");
        ASSERT_NE(pPage, nullptr);
        ASSERT_EQ(pPage->IsLevel2Layout(), bLevel2);
        pPage->SetViewTab(0);
        ASSERT_TRUE(Pump([&] {
            auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
            auto* pTrades = dynamic_cast<CInOutVolBlock*>(pPage->m_pTabPanel);
            return pChart && pChart->m_nMinuteCount > 30 && pTrades && pTrades->m_trades.Count() > 0;
        }, 20000)) << "the morning's minutes and trades";
        m_pFrame->SendCommand(32815);
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplayTimer);
        auto board = [&] {
            return dynamic_cast<CQuoteBoardBlock*>(bLevel2 ? pPage->m_quote10.get() : pPage->m_quote5.get());
        };
        ASSERT_NE(board(), nullptr);
        ASSERT_TRUE(Pump([&] { return board()->m_nReplayTime > 0; }, 20000)) << "a replay step";
        v->SetFocus();

        // Every pane the new stock's at the replay's moment.
        auto expectNewStockAtTheMoment = [&](int nNew) {
            CQuoteBoardBlock* pBoard = board();
            ASSERT_NE(pBoard, nullptr);
            std::vector<const CBlockBase*> panes = {pBoard, pPage->GetChart(), pPage->m_pTabPanel};
            if (bLevel2) panes.insert(panes.end(), {pPage->m_pSidePanel, pPage->m_pRankPanel});
            const CGoods* pNew = GetDataTables().FindStock(nNew);
            for (const CBlockBase* pPane : panes) {
                ASSERT_NE(pPane, nullptr);
                SCOPED_TRACE(typeid(*pPane).name());
                EXPECT_EQ(pPane->m_nStockId, nNew);
                EXPECT_TRUE(pPane->m_bReplay);
                ASSERT_NE(pPane->m_pReplayData, nullptr);
                EXPECT_EQ(pPane->m_pReplayData->m_pOwner, pNew) << "the new stock's records";
            }
            auto* pSet = dynamic_cast<CMinuteDataSet*>(pBoard->m_pReplayData);
            ASSERT_NE(pSet, nullptr);
            const std::span<const ReviewRecord> records = pSet->ReplayRecords(v->m_nReplayTime);
            const int k = NewestRecordAt(records, v->m_nReplayTime);
            ASSERT_GE(k, 0) << "the new stock's day from its start";
            const ReviewRecord& r = records[static_cast<size_t>(k)];
            for (const CQuoteCell& c : pBoard->m_cells) {
                if (c.m_nFieldId == FIELD_LAST) {
                    EXPECT_FLOAT_EQ(c.m_fValue, RecordValue(r, FIELD_LAST)) << "the board";
                }
            }
            auto* pChart = dynamic_cast<const CMinuteChartBlock*>(pPage->GetChart());
            ASSERT_NE(pChart, nullptr);
            EXPECT_EQ(pChart->m_nMinuteCount, TimeToMinuteIndex(r.m_nTime) + 1) << "the chart's minutes";
        };
        for (const BOOL bRunning : {TRUE, FALSE}) {
            SCOPED_TRACE(bRunning ? "running" : "paused");
            if (!bRunning) m_pFrame->SendCommand(IDC_REPLAY_PLAY);
            ASSERT_EQ(v->m_bReplayTimer, bRunning);
            const int nOld = pPage->m_nStockId;
            blocktest::DrawnTexts drawn;
            QTest::keyClick(pWindow, Qt::Key_PageDown);
            const int nNew = pPage->m_nStockId;
            ASSERT_NE(nNew, nOld) << "Page Down took the next stock";
            ASSERT_EQ(Page(), pPage);
            EXPECT_TRUE(v->m_bReplay);
            EXPECT_EQ(v->m_bReplayTimer, bRunning) << "the replay goes on as it was";
            if (!bRunning) {
                // Paused: the new stock's records come, and the board shows
                // them at the moment without a step of the clock.
                const int nMoment = v->m_nReplayTime;
                ASSERT_TRUE(Pump([&] { return board()->m_nReplayTime == nMoment; }, 20000))
                    << "the new stock at the paused moment";
                EXPECT_EQ(v->m_nReplayTime, nMoment);
                ASSERT_NO_FATAL_FAILURE(expectNewStockAtTheMoment(nNew));
            }
            // Three steps of the replay's clock after the key (a paused
            // replay: three seconds of the market), the view painted after
            // each.
            for (int nStep = 0; nStep < 3; ++nStep) {
                const int nBefore = v->m_nReplayTime;
                const int nRecords = board()->m_pReplayData ? board()->m_pReplayData->m_nCount : 0;
                ASSERT_TRUE(Pump([&] {
                    return bRunning ? v->m_nReplayTime != nBefore : board()->m_pReplayData->m_nCount > nRecords;
                }, 20000)) << "a replay step";
                View()->UpdateWindow();
            }
            if (bRunning) {
                // A running replay shows the new stock's day once its records
                // came (on a slow machine after more steps): the step after
                // they came is the one checked.
                ASSERT_TRUE(Pump([&] {
                    auto* pSet = dynamic_cast<CMinuteDataSet*>(board()->m_pReplayData);
                    return pSet && NewestRecordAt(pSet->ReplayRecords(v->m_nReplayTime), v->m_nReplayTime) >= 0;
                }, 60000)) << "the new stock's day from its start";
                const int nCame = v->m_nReplayTime;
                ASSERT_TRUE(Pump([&] { return v->m_nReplayTime != nCame; }, 20000)) << "a replay step";
                View()->UpdateWindow();
            }
            CQuoteBoardBlock* pBoard = board();
            const CRect rcTitle(pBoard->m_rect.left, pBoard->m_rect.top, pBoard->m_rect.right,
                                pBoard->m_rect.top + L2TitleCellHeight() + 2);
            CString strOldCode, strNewCode;
            strOldCode.Format("%06d", nOld % 1000000);
            strNewCode.Format("%06d", nNew % 1000000);
            int nNames = 0, nCodes = 0;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!rcTitle.PtInRect(drawn.rects[i].CenterPoint())) continue;
                CString strText = drawn.texts[i];
                strText.Trim();
                EXPECT_NE(strText, strOldCode) << "the stock left's code in the board's title, draw " << i;
                EXPECT_NE(strText, GetDataTables().FindStock(nOld)->GetName()) << "the stock left's name, draw " << i;
                nNames += strText == GetDataTables().FindStock(nNew)->GetName();
                nCodes += strText == strNewCode;
            }
            EXPECT_GT(nNames, 0) << "the new stock's name in the title";
            EXPECT_GT(nCodes, 0) << "the new stock's code in the title";
            ASSERT_NO_FATAL_FAILURE(expectNewStockAtTheMoment(nNew));
        }
    }
}

// The board's title row as the window shows it, sampled every 200 ms for
// three seconds after Page Down (once, twice at once, Page Up) in a running
// replay, beside the intraday chart and the K-line chart, for a ten-level
// and a five-level user: from the first sample the new stock shows, every
// sample is the title as a whole repaint draws it (the new stock's name with
// its own code), never pixels left from the stock before, from 400 ms on.
TEST_F(ReplayMoment, TheBoardsTitleOnScreenFollowsPageKeysAtOnce)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    struct Keys
    {
        const char* pszName;
        std::vector<Qt::Key> keys;
    };
    const Keys kKeys[] = {{"PgDn", {Qt::Key_PageDown}},
                          {"PgDn PgDn", {Qt::Key_PageDown, Qt::Key_PageDown}},
                          {"PgUp", {Qt::Key_PageUp}}};
    for (int nPlacement : {3, 0}) {
        const BOOL bLevel2 = kLayoutPlacements[nPlacement].bLevel2;
        SCOPED_TRACE(bLevel2 ? "ten levels" : "five levels");
        CPicBlock* pPage = OpenPageAt(nPlacement, "0600002");
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(BeginReplayAfterMorning(pPage));
        ASSERT_TRUE(v->m_bReplayTimer);
        auto board = [&] {
            return dynamic_cast<CQuoteBoardBlock*>(bLevel2 ? pPage->m_quote10.get() : pPage->m_quote5.get());
        };
        ASSERT_TRUE(Pump([&] { return board() && board()->m_nReplayTime > 0; }, 20000)) << "a replay step";
        v->SetFocus();
        for (const int nMode : {0, 1}) {
            SCOPED_TRACE(nMode == 0 ? "intraday" : "K-line");
            if (pPage->m_nChartMode != nMode) pPage->ToggleChartMode();
            ASSERT_EQ(pPage->m_nChartMode, nMode);
            for (const Keys& k : kKeys) {
                SCOPED_TRACE(k.pszName);
                // The title row above the last price's row (and its arrow).
                auto titleRow = [&] {
                    const CRect& rc = board()->m_rect;
                    return View()->GetBackingImage()->GetImage().copy(
                        QRect(rc.left + 1, rc.top + 1, rc.Width() - 2, L2TitleCellHeight() - 4));
                };
                PumpFor(300);
                const QImage before = titleRow();
                const int nOld = pPage->m_nStockId;
                for (Qt::Key key : k.keys) QTest::keyClick(pWindow, key);
                ASSERT_NE(pPage->m_nStockId, nOld);
                ASSERT_TRUE(v->m_bReplayTimer);
                std::vector<QImage> samples;
                for (int i = 0; i < 15; ++i) {
                    PumpFor(200);
                    samples.push_back(titleRow());
                }
                blocktest::DrawnTexts drawn;
                PaintView(drawn);
                const QImage clean = titleRow();
                ASSERT_FALSE(SameGlyphs(clean, before)) << "the title changed with the stock";
                // The first 200 ms may still show the repaint under way.
                for (size_t i = 1; i < samples.size(); ++i) {
                    if (SameGlyphs(samples[i], clean)) continue;
                    const std::string strFile = blocktest::TestOutputFolder() + "/replay_title_" +
                                                std::to_string(nPlacement) + std::to_string(nMode) + "_" +
                                                std::to_string(&k - kKeys);
                    samples[i].save(QString::fromStdString(strFile + "_sample.png"));
                    clean.save(QString::fromStdString(strFile + "_clean.png"));
                    before.save(QString::fromStdString(strFile + "_before.png"));
                    int nDiff = 0, nX = -1, nY = -1;
                    for (int y = 0; y < clean.height(); ++y)
                        for (int x = 0; x < clean.width(); ++x)
                            if (samples[i].pixel(x, y) != clean.pixel(x, y)) {
                                ++nDiff;
                                if (nX < 0) nX = x, nY = y;
                            }
                    ADD_FAILURE() << nDiff << " pixels first " << nX << "," << nY << " of " << clean.width() << "x"
                                  << clean.height() << " " << std::hex << samples[i].pixel(nX, nY) << " vs "
                                  << clean.pixel(nX, nY) << std::dec << " sample " << i << " (" << 200 * (i + 1) << " ms) is not the new title";
                    break;
                }
            }
        }
    }
}

// A stock typed in during a replay on the K-line page: the replay goes on,
// paused, at its moment, and the K-line chart, which stays live, shows the
// new stock's bars (the page's replay begun again for the new stock had the
// chart give up its figures, and it stayed empty).
TEST_F(ReplayMoment, AStockTypedInOnTheKLinePageKeepsItsBars)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    // The keyboard wizard takes the typed codes.
    m_onDialog = [](CDialog* pDlg) {
        if (!dynamic_cast<CKeyWizardDlg*>(pDlg)) pDlg->EndDialog(IDCANCEL);
    };
    CPicBlock* pPage = nullptr;
    ASSERT_TRUE(OpenPausedReplay(pPage));
    const int nMoment = v->m_nReplayTime;
    v->SetFocus();
    const auto kline = [&] { return Page() ? dynamic_cast<CHisPic*>(Page()->GetChart()) : nullptr; };
    const auto hasBars = [&](int nStock) {
        CHisPic* p = kline();
        return p && p->m_nStockId == nStock && p->m_nDataEnd > p->m_nDataFirst;
    };
    QTest::keyClick(pWindow, Qt::Key_F5);
    ASSERT_TRUE(Pump([&] { return hasBars(600000); }, 20000)) << "the K-line page's bars";
    for (const int nCode : {600001, 600002}) {
        SCOPED_TRACE(nCode);
        v->SetFocus();
        TypeIntoWizard(pWindow, std::to_string(nCode));
        ASSERT_TRUE(Pump([&] { return Page() && Page()->m_nStockId == nCode; }, 20000))
            << "the typed stock's page; the view shows " << (Page() ? Page()->m_nStockId : -1);
        EXPECT_TRUE(v->m_bReplay) << "the replay goes on";
        EXPECT_FALSE(v->m_bReplayTimer) << "paused";
        EXPECT_EQ(v->m_nReplayTime, nMoment);
        EXPECT_TRUE(Pump([&] { return hasBars(nCode); }, 20000)) << "the new stock's K-line bars";
        ASSERT_NE(kline(), nullptr);
        EXPECT_FALSE(kline()->m_bReplay) << "the K-line chart stays live";
    }
}

// The index page on its K-line chart during a replay: the chart stays live as
// a stock page's K-line does, its request standing. The replay begun on the
// intraday chart, paused, F5 to the K-line and the replay bar's play pressed
// there: the page began whatever chart it showed, and the K-line gave up its
// request, its day bar standing still until the replay ended. F5 back to the
// intraday chart joins the replay at its moment.
TEST_F(ReplayMoment, TheIndexPagesKLineStaysLiveThroughAReplay)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    v->EndReplay();
    v->CloseScreen(TRUE);
    v->RunKeyCommand("03");
    auto* pIndex = dynamic_cast<CIndexTrendBlock*>(v->m_pBlock);
    ASSERT_NE(pIndex, nullptr);
    const auto minutes = [&] { return dynamic_cast<CMinuteChartBlock*>(pIndex->GetMainChart()); };
    const auto kline = [&] { return dynamic_cast<CHisPic*>(pIndex->GetMainChart()); };
    ASSERT_TRUE(Pump([&] { return minutes() && minutes()->m_nMinuteCount > 30; }, 20000)) << "the index's minutes";
    // The replay bar, the replay begun and paused on the intraday chart.
    m_pFrame->SendCommand(32815);
    ASSERT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_TRUE(v->m_bReplay);
    ASSERT_TRUE(Pump([&] { return v->m_nReplayTime > 0; }, 20000)) << "a replay step";
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_FALSE(v->m_bReplayTimer);
    EXPECT_TRUE(minutes()->m_bReplay);
    const auto standing = [&](const CHisPic* p) {
        const CSockData* pData = v->m_rDataSocket.GetSockData(p->m_dwDataID);
        return pData && pData->m_header.wType != 0;
    };
    const auto expectLive = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        CHisPic* pK = kline();
        ASSERT_NE(pK, nullptr);
        EXPECT_TRUE(v->m_bReplay);
        EXPECT_FALSE(pK->m_bReplay) << "the K-line chart stays live";
        EXPECT_TRUE(standing(pK)) << "its request stands";
        EXPECT_TRUE(Pump([&] { return pK->m_nDataEnd > pK->m_nDataFirst; }, 20000)) << "its bars";
    };
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound == 0 ? "first F5" : "F5 twice more");
        v->SetFocus();
        QTest::keyClick(pWindow, Qt::Key_F5);
        ASSERT_TRUE(Pump([&] { return kline() != nullptr; }, 20000));
        expectLive("F5 in the paused replay");
        // Play and pause on the replay bar beside the K-line.
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplayTimer);
        expectLive("playing");
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        expectLive("paused again");
        // F5: the intraday chart, in the replay.
        v->SetFocus();
        QTest::keyClick(pWindow, Qt::Key_F5);
        ASSERT_TRUE(Pump([&] { return minutes() != nullptr; }, 20000));
        EXPECT_TRUE(minutes()->m_bReplay) << "the intraday chart joins the replay";
    }
    v->EndReplay();
}

// The 大势 tab chosen with a click in a paused replay: its index chart, whose
// minutes are asked for only then, shows those finished by the replay's
// moment once they come, as the stock's own chart beside it does, and none
// of the market after it. It stayed empty on a scale around the previous
// close until the next step.
TEST_F(ReplayMoment, TheTrendTabChosenInAPausedReplayShowsTheIndexAtItsMoment)
{
    CChildView* v = View();
    CPicBlock* pPage = nullptr;
    ASSERT_TRUE(OpenPausedReplay(pPage));
    // A moment of the morning, well before the market's: |< and >> twice.
    m_pFrame->SendCommand(IDC_REPLAY_START);
    m_pFrame->SendCommand(IDC_REPLAY_FORWARD);
    m_pFrame->SendCommand(IDC_REPLAY_FORWARD);
    ASSERT_EQ(v->m_nReplayTime, 95000);
    auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
    ASSERT_NE(pChart, nullptr);
    // The stock's records of the moment in and shown: nothing more is
    // awaited for the page (a user comes back to a replay paused long ago).
    ASSERT_TRUE(Pump([&] { return pChart->m_nMinuteCount > 10 && !v->m_bReplayAwaitsRecords; }, 20000))
        << "the stock's chart at the moment";
    PumpFor(1000);
    const int nStockMinutes = pChart->m_nMinuteCount;

    blocktest::DrawnTexts drawn;
    PaintView(drawn);
    ASSERT_NE(pPage->m_pTabBar, nullptr);
    QWidget* pView = v->GetSafeHwnd();
    for (const CPicTabItem* p : pPage->m_pTabBar->m_tabs) {
        if (p->index != 2) continue;
        const QPoint pt(p->rect.CenterPoint().x, p->rect.CenterPoint().y);
        QWidget* pUnder = pView->childAt(pt);
        QWidget* pTarget = pUnder ? pUnder : pView;
        QTest::mouseClick(pTarget, Qt::LeftButton, Qt::NoModifier, pTarget->mapFrom(pView, pt));
    }
    ASSERT_TRUE(Pump([&] { return pPage->m_nTab == 2; }, 10000)) << "the 大势 tab chosen";
    auto* pIndex = dynamic_cast<CMinuteChartBlock*>(pPage->m_pTabPanel);
    ASSERT_NE(pIndex, nullptr);
    EXPECT_TRUE(pIndex->m_bReplay) << "the index chart joins the replay";
    EXPECT_TRUE(Pump([&] { return pIndex->m_nMinuteCount > 10; }, 20000))
        << "the index's minutes up to the moment; it shows " << pIndex->m_nMinuteCount;
    PumpFor(1500);
    EXPECT_FALSE(v->m_bReplayTimer);
    EXPECT_EQ(v->m_nReplayTime, 95000);
    EXPECT_LE(pIndex->m_nMinuteCount, nStockMinutes + 1) << "no minute of the market after the moment";
    EXPECT_GE(pIndex->m_nMinuteCount, nStockMinutes - 1);
    v->EndReplay();
}
