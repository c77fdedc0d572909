// A replayed moment against the live one, pane by pane. A client follows a
// morning of the simulated market on a stock page, and at a dozen moments,
// the market's clock standing there, it paints the page once for every pane
// its bars offer (each side panel, each lower pane, each tab, each ranking
// tab, taken from the page's own bars and clicked as a user clicks them) and
// keeps what every block drew. After the morning it replays the day with the
// replay bar's buttons (|<, the timer, >>, <<, >|), chooses the same panes at
// each replayed moment and compares. The client records the stock's pushes
// from a moment in the middle of the morning on, as a replay begun then does,
// so the moments before it come from the server's minutes sent with the
// subscription and those after it from the client's own records.
//
// What a replay shows differently on purpose is left out: the replay bar and
// its clock (a window of their own), the K-line charts, which stay live (F5
// shows the page's at the last moment, where the market stands while it is
// replayed: it is compared there), and the panes of figures the records do
// not hold (the market's rankings, the price table and the order sizes),
// which show none of their own during a replay.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "TextCheck.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockTextRecord.h"
#include "blocks/ReplaySpeedBar.h"
#include "charts/history/HisPic.h"
#include "charts/history/MinuteRecord.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/L2RankBlock.h"
#include "level2/L2RankReplies.h"
#include "level2/tick/InOutVolBlock.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "net/SecretSetting.h"
#include "net/SockData.h"
#include "pages/ButtonBarBlock.h"
#include "pages/PicBlock.h"
#include "pages/PicTabBlock.h"
#include "platform/ControlsBasic.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

// The moments of the live morning (HHMMSS), each the last second of its
// minute (before the open, the minute before it): a minute's record holds
// its last second, so these are the moments a replay can show whole. The
// client records pushes from after the fifth.
const int kMoments[] = {92959, 93059, 93959, 94959, 95959, 100959, 101959, 102959, 103959, 104959};
constexpr int kRecordingFrom = 95959;

// A case follows the whole morning and replays it with every button, and
// compares the panes at half of the moments: those from the server's
// minutes (up to the moment the recording starts) or those from the
// client's own records, so that no case runs near the watchdog's limit.
enum class Half { FromTheServer, FromTheRecords };
bool InHalf(Half half, int nMoment)
{
    return (nMoment <= kRecordingFrom) == (half == Half::FromTheServer);
}

// One pane a page's bar offers: what is clicked, and where.
struct Choice
{
    std::string strName;  // "side 逐笔", "lower 大单流向", "tab 大势", "rank 委托队列"
    CPoint pt;
    BOOL bReplayed = TRUE;  // FALSE: the pane shows no records of its own
};

// What every block of the page drew, one line a text: "block x,y text".
using Capture = std::vector<std::string>;

// Blocks whose figures a replay leaves live or without records on purpose,
// and the ranking panel, which in a replay draws the order queue's recorded
// best levels in a form of its own (compared apart, QueueLevels).
bool IsLeftLive(const std::string& strBlock)
{
    return strBlock == "CHisPicChart" || strBlock == "CHisPic" || strBlock == "CTechPic" || strBlock == "CPriceBarBlock" ||
           strBlock == "COrderSizeBlock" || strBlock == "CL2RankBlock";
}

void Press(QWidget* w, CPoint pt)
{
    const QPointF pf(pt.x, pt.y);
    QMouseEvent down(QEvent::MouseButtonPress, pf, w->mapToGlobal(pf), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, pf, w->mapToGlobal(pf), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

std::string Hhmmss(int n)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", n / 10000, n / 100 % 100, n % 100);
    return sz;
}

class ReplayEqualsLive : public ShellFixture
{
protected:
    void TearDown() override
    {
        blocks_testing::NameBlocksInTextRecord(false);
        for (auto& [nCode, pSet] : m_held)
            if (CGoods* pStock = GetDataTables().FindStock(nCode)) pStock->ReleaseDataSet(pSet);
        m_held.clear();
        if (m_pPing && View()) {
            WithdrawRequest(kPingSerial);
        }
        ShellFixture::TearDown();
    }

    // The market at 09:28:30 of its day, its clock standing until the first
    // moment is asked, and the frame logged in to it as a subscriber of the
    // placement's levels; the page of the typed code with the replay bar
    // open (use under ASSERT_NO_FATAL_FAILURE).
    void StartMorning(int nPlacement, const char* pszCode)
    {
        m_clock = std::make_unique<nettest::HeldClock>(m_dir.path());
        ASSERT_TRUE(m_clock->Held());
        std::vector<std::string> args = {"--date", "20240103", "--time", "092830", "--speed", "120", "--push-ms", "50",
                                         "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD};
        for (const std::string& a : m_clock->Args()) args.push_back(a);
        for (const std::string& a : m_simArgs) args.push_back(a);
        ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        GetAppSession().m_strUser = "trader";
        PlaceFrameForLayout(m_pFrame.get(), kLayoutPlacements[nPlacement]);
        blocks_testing::NameBlocksInTextRecord(true);
        View()->RunKeyCommand(pszCode);
        ASSERT_NE(Page(), nullptr);
        m_nStock = Page()->m_nStockId;
        // Pellan重现 opens the replay bar (the chart leaves it its strip)
        // without starting the replay: the live page as a replay lays it out.
        // Before the open it needs the day's first record, which a replay
        // begun now would have: the stock's pushes are taken until the bar
        // shows, and let go again.
        CGoods* pStock = GetDataTables().FindStock(m_nStock);
        ASSERT_NE(pStock, nullptr);
        CHisDataSet* pEarly = pStock->GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_TRUE(Pump([&] { return pEarly->m_nCount > 0; }, 20000)) << "the figures before the open";
        m_pFrame->SendCommand(32815);
        pStock->ReleaseDataSet(pEarly);
        ASSERT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
        ASSERT_FALSE(View()->m_bReplay);
    }

    CPicBlock* Page() { return dynamic_cast<CPicBlock*>(View()->m_pBlock); }

    // A request the server answers at once: once its answer is in, every
    // answer and push the server sent before it is in too.
    static constexpr DWORD kPingSerial = 0x7E000001;
    CSockData* m_pPing = nullptr;
    bool ServerRound()
    {
        CSockData* p = GetOrAddRequest(kPingSerial, 11005);
        if (!p) return false;
        m_pPing = p;
        p->m_bReply = 0;
        // The market index's last price.
        p->m_pBody[0] = p->m_pBody[1] = p->m_pBody[2] = 0;
        p->m_pBody[3] = 1;
        p->m_pBody[4] = 0;
        p->m_pBody[5] = 1;
        p->m_pBody[6] = 0;
        p->m_pBody[7] = 2;
        p->m_nBodyLen = 8;
        View()->m_rDataSocket.SendSockData(kPingSerial);
        const bool bIn = Pump([&] { return p->m_bReply != 0; }, 20000);
        // The view hands what came to its blocks as it drains its queue.
        PumpFor(120);
        return bIn;
    }

    // The market's clock runs on to the moment and stands there; the page
    // has everything the server sent of it.
    void LiveAt(int nMoment)
    {
        ASSERT_TRUE(m_clock->StopAt(nMoment));
        ASSERT_TRUE(Pump([&] { return g_nServerTime == nMoment; }, 60000))
            << "the market at " << Hhmmss(nMoment) << " (it is at " << g_nServerTime << ")";
        ASSERT_TRUE(ServerRound());
    }

    // The panes the page's bars offer now, in the bars' order; the first of
    // each bar is its pane shown when the page opens.
    std::vector<Choice> Choices()
    {
        std::vector<Choice> out;
        CPicBlock* pPage = Page();
        auto shown = [](const CBlockBase* p) { return p && !p->m_bHide && !p->m_rect.IsRectEmpty(); };
        if (shown(pPage->m_pSideBar))
            for (const CBarButtonItem* b : pPage->m_pSideBar->m_buttons)
                out.push_back({"side " + GbkToUtf8(b->caption), b->rect.CenterPoint(), TRUE});
        if (shown(&pPage->m_paneBar))
            for (const CBarButtonItem* b : pPage->m_paneBar.m_buttons)
                out.push_back({"lower " + GbkToUtf8(b->caption), b->rect.CenterPoint(), TRUE});
        if (shown(pPage->m_pTabBar))
            for (const CPicTabItem* t : pPage->m_pTabBar->m_tabs)
                if (!t->rect.IsRectEmpty()) out.push_back({"tab " + GbkToUtf8(t->caption), t->rect.CenterPoint(), TRUE});
        if (CL2RankBlock* pRank = pPage->m_pRankPanel; shown(pRank))
            for (int i = 0; i < pRank->m_nVisibleTabs; ++i) {
                const int nTab = i + pRank->m_nFirstTab;
                // The market's rankings and the order-book statistics have no
                // records: a replay shows their tabs without figures.
                out.push_back({"rank " + GbkToUtf8(pRank->m_tabPictures[i].m_strCaption), pRank->m_rcTabs[i].CenterPoint(),
                               nTab == L2_TAB_QUEUE});
            }
        return out;
    }

    // The order queue's best level of each side: its row as the live grid
    // has it, or the replay's snapshot of it (a replay draws the snapshot in
    // a form of its own), with the first orders' volumes in lots.
    Capture QueueLevels()
    {
        Capture out;
        CL2RankBlock* p = Page()->m_pRankPanel;
        if (!p || p->m_bHide || p->m_nCurTab != L2_TAB_QUEUE) return out;
        for (int k = 0; k < 2; ++k) {
            std::array<std::string, 4> level;
            std::vector<std::string> volumes;
            if (View()->m_bReplay) {
                const QueueSnapshotSide& side = p->m_replaySnapshot.sides[static_cast<size_t>(k)];
                level = SnapshotLevelTexts(side, k == 0, p->m_bPrice3 != FALSE);
                const std::array<std::string, 56> all = SnapshotVolumeTexts(side);
                for (const std::string& v : all)
                    if (!v.empty()) volumes.push_back(v);
            } else if (p->m_grid[static_cast<size_t>(k)].size() > 1) {
                const std::vector<QueueGridRow>& grid = p->m_grid[static_cast<size_t>(k)];
                for (size_t c = 0; c < 4; ++c) level[c] = grid[1][c];
                for (size_t g = 2; g < grid.size() && grid[g][0].find(k == 0 ? "卖" : "买") == std::string::npos; ++g)
                    for (size_t c = 0; c < 6; ++c)
                        if (!grid[g][c].empty()) volumes.push_back(grid[g][c]);
            }
            if (level[1].empty() && level[2].empty() && level[3].empty()) continue;
            if (volumes.size() > 48) volumes.resize(48);
            std::string strLine = "queue " + GbkToUtf8(CString(level[0].c_str()));
            for (size_t c = 1; c < 4; ++c) strLine += " " + GbkToUtf8(CString(level[c].c_str()));
            for (const std::string& v : volumes) strLine += " " + v;
            out.push_back(strLine);
        }
        return out;
    }

    // What every block of the page drew, painted whole (bKLine: the K-line
    // chart's blocks alone, which the other panes leave out).
    Capture Paint(bool bKLine = false)
    {
        testsupport::TextCheck check;
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        const CRect rcPage = Page()->m_rect;
        const QSize view = View()->GetBackingImage()->GetImage().size();
        const auto* pTrades = dynamic_cast<const CInOutVolBlock*>(Page()->m_pTabPanel);
        const int nHeading = pTrades && pTrades->m_bHeading ? pTrades->m_nRowHeight : 0;
        Capture out;
        for (const testsupport::TextCheck::ShownText& t : check.TextsShown()) {
            if (t.surfaceSize != view || t.blockRect.isEmpty()) continue;
            const QRect& b = t.blockRect;
            // The K-line chart's frame may stand a pixel left of the page.
            const QRect page(rcPage.left, rcPage.top, rcPage.Width(), rcPage.Height());
            if (bKLine ? !page.intersects(b)
                       : b.left() < rcPage.left || b.top() < rcPage.top || b.right() >= rcPage.right ||
                             b.bottom() >= rcPage.bottom)
                continue;
            const bool bChart = t.strBlock == "CHisPicChart" || t.strBlock == "CHisPic" || t.strBlock == "CTechPic";
            if (bKLine ? !bChart : IsLeftLive(t.strBlock)) continue;
            // The 成交 tab's count column: a replayed trade carries none.
            if (t.strBlock == "CInOutVolBlock" && t.ink.right() >= b.right() - 8 && t.ink.top() > b.top() + nHeading)
                continue;
            out.push_back(t.strBlock + " " + std::to_string(t.ink.left()) + "," + std::to_string(t.ink.top()) + " " +
                          t.strText);
        }
        if (!bKLine)
            for (const std::string& strLevel : QueueLevels()) out.push_back(strLevel);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The page's K-line chart as F5 on the window shows it, then F5 back to
    // the intraday chart.
    Capture KLine()
    {
        QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
        View()->SetFocus();
        QTest::keyClick(pWindow, Qt::Key_F5);
        const auto kline = [&] { return dynamic_cast<CHisPic*>(Page()->GetChart()); };
        EXPECT_TRUE(Pump([&] { return kline() && kline()->m_nDataEnd > kline()->m_nDataFirst; }, 30000)) << "the K-line";
        EXPECT_TRUE(ServerRound());
        EXPECT_TRUE(ServerRound());
        Capture out = Paint(true);
        EXPECT_FALSE(out.empty()) << "the K-line's texts";
        QTest::keyClick(pWindow, Qt::Key_F5);
        EXPECT_TRUE(Pump([&] { return dynamic_cast<CMinuteChartBlock*>(Page()->GetChart()) != nullptr; }, 30000));
        EXPECT_TRUE(ServerRound());
        return out;
    }

    // Each pane chosen in turn, the page painted after each; the bars'
    // first panes chosen before and after (the page keeps what was chosen).
    std::map<std::string, Capture> CaptureEveryPane()
    {
        std::map<std::string, Capture> out;
        QWidget* w = View()->GetSafeHwnd();
        const std::vector<Choice> choices = Choices();
        EXPECT_FALSE(choices.empty()) << "the page's bars";
        std::map<std::string, CPoint> firsts;
        // The ranking panel's is its order queue, the tab a replay shows.
        for (const Choice& c : choices) {
            const std::string strBar = c.strName.substr(0, c.strName.find(' '));
            if (!firsts.count(strBar) && (strBar != "rank" || c.bReplayed)) firsts[strBar] = c.pt;
        }
        auto reset = [&] {
            for (const auto& [strBar, pt] : firsts) {
                Press(w, pt);
                PumpFor(100);
            }
            ServerRound();
        };
        reset();
        for (const Choice& c : choices) {
            if (!m_bars.empty() && !m_bars.count(c.strName.substr(0, c.strName.find(' ')))) continue;
            Press(w, c.pt);
            // A bar's click reaches the page as a posted message: the pane
            // it builds asks for its figures once that is handled, so the
            // server's round is waited for after it. On a loaded machine the
            // message may come only while the first round is waited for
            // (the pane's request then follows the round's), and what the
            // pane asks on its first figures follows them: a second round
            // has the answers to both in.
            PumpFor(100);
            EXPECT_TRUE(ServerRound()) << c.strName;
            EXPECT_TRUE(ServerRound()) << c.strName;
            out[c.strName] = Paint();
        }
        EXPECT_FALSE(out.empty()) << "the panes of the case's bars";
        reset();
        return out;
    }

    // The replay bar's clock and buttons.
    CString ClockText()
    {
        m_pFrame->m_wndReplayBar.UpdateControls();
        CString s;
        m_pFrame->m_wndReplayBar.GetDlgItemText(IDC_REPLAY_CLOCK, s);
        return s;
    }
    void PressBar(UINT nID)
    {
        auto* pButton = dynamic_cast<CButton*>(m_pFrame->m_wndReplayBar.GetDlgItem(static_cast<int>(nID)));
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->IsWindowEnabled()) << nID;
        pButton->Click();
    }

    // Every pane at the replay's moment against the page at the live one.
    void ExpectLiveMoment(int nLive, const char* pszHow)
    {
        // The other half's moments are passed through, not compared.
        if (!InHalf(m_half, nLive)) return;
        const std::string strWhere = std::string(pszHow) + ", the clock at " + Hhmmss(View()->m_nReplayTime) +
                                     " against the live " + Hhmmss(nLive);
        SCOPED_TRACE(strWhere);
        ASSERT_TRUE(View()->m_bReplay);
        ASSERT_FALSE(View()->m_bReplayTimer) << "paused";
        ASSERT_TRUE(ServerRound());
        const std::map<std::string, Capture> replayed = CaptureEveryPane();
        const std::map<std::string, Capture>& live = m_live[nLive];
        ASSERT_FALSE(live.empty());
        for (const auto& [strChoice, liveTexts] : live) {
            const auto it = replayed.find(strChoice);
            if (it == replayed.end()) {
                ADD_FAILURE() << strChoice << ": not offered in the replay";
                continue;
            }
            if (it->second == liveTexts) continue;
            std::vector<std::string> onlyLive, onlyReplay;
            std::set_difference(liveTexts.begin(), liveTexts.end(), it->second.begin(), it->second.end(),
                                std::back_inserter(onlyLive));
            std::set_difference(it->second.begin(), it->second.end(), liveTexts.begin(), liveTexts.end(),
                                std::back_inserter(onlyReplay));
            std::string strDiff;
            for (size_t i = 0; i < onlyLive.size() && i < 30; ++i) strDiff += "\n  live:   " + onlyLive[i];
            for (size_t i = 0; i < onlyReplay.size() && i < 30; ++i) strDiff += "\n  replay: " + onlyReplay[i];
            ADD_FAILURE() << strChoice << ": " << onlyLive.size() << " texts only live, " << onlyReplay.size()
                          << " only replayed" << strDiff;
            // TVORK_REPLAY_DEBUG=1 prints both pages whole.
            if (std::getenv("TVORK_REPLAY_DEBUG")) {
                for (const std::string& t : liveTexts) std::printf("LIVE %s\n", t.c_str());
                for (const std::string& t : it->second) std::printf("REPL %s\n", t.c_str());
            }
        }
    }

    // The whole run: the live morning, then the replay of its moments.
    void RunMorningAndReplay(int nPlacement, const char* pszCode, Half half, std::set<std::string> bars = {})
    {
        m_half = half;
        m_bars = std::move(bars);
        ASSERT_NO_FATAL_FAILURE(StartMorning(nPlacement, pszCode));
        for (const int nMoment : kMoments) {
            ASSERT_NO_FATAL_FAILURE(LiveAt(nMoment));
            if (InHalf(half, nMoment)) {
                m_live[nMoment] = CaptureEveryPane();
                size_t nTexts = 0;
                for (const auto& [strChoice, texts] : m_live[nMoment]) nTexts += texts.size();
                std::printf("live %s: %zu panes chosen, %zu texts\n", Hhmmss(nMoment).c_str(), m_live[nMoment].size(),
                            nTexts);
                // The K-line chart, live through a replay: at the last
                // moment, where the market stands while it is replayed.
                if (nMoment == kMoments[std::size(kMoments) - 1]) {
                    m_liveKLine = KLine();
                    std::printf("live %s: the K-line, %zu texts\n", Hhmmss(nMoment).c_str(), m_liveKLine.size());
                }
            }
            if (nMoment == kRecordingFrom) {
                // From here on the client records the stock's pushes (and
                // the market index's, which the 大势 tab replays), as a
                // replay begun now does.
                for (const int nCode : {m_nStock, m_nStock <= 999999 ? 1 : 1399001}) {
                    CGoods* pStock = GetDataTables().FindStock(nCode);
                    ASSERT_NE(pStock, nullptr);
                    m_held.emplace_back(nCode, pStock->GetDataSet(DATASET_INTRADAY, 0));
                }
            }
        }
        // The market stands at the morning's last moment while it is
        // replayed: ">|" and a clock past it show that moment.
        const int nLast = kMoments[std::size(kMoments) - 1];
        CChildView* v = View();
        // ">" and at once "||", before the timer's first step: the panes
        // show the clock's moment (Pellan重现 put it at 09:30:00).
        PressBar(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplay && v->m_bReplayTimer);
        PressBar(IDC_REPLAY_PLAY);
        ASSERT_FALSE(v->m_bReplayTimer);
        ASSERT_EQ(v->m_nReplayTime, 93000);
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(92959, "> and || before the first step"));
        // The records of the day, from the server and those taken since.
        ASSERT_TRUE(Pump([&] {
            auto* pSet = dynamic_cast<CMinuteDataSet*>(Page()->GetChart()->m_pReplayData);
            return pSet && pSet->FindRecordAt(nLast) >= 0 &&
                   pSet->GetRecords()[pSet->FindRecordAt(nLast)].m_nTime == nLast;
        }, 30000)) << "the records up to the last moment";

        PressBar(IDC_REPLAY_START);
        ASSERT_EQ(v->m_nReplayTime, 93000);
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(92959, "|<: the figures before the open"));
        // The timer's steps of ten seconds to 09:31:00: the opening minute.
        PressBar(IDC_REPLAY_PLAY);
        ASSERT_TRUE(Pump([&] { return v->m_nReplayTime >= 93100; }, 30000));
        PressBar(IDC_REPLAY_PLAY);
        ASSERT_EQ(v->m_nReplayTime, 93100);
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(93059, "the timer"));
        PressBar(IDC_REPLAY_START);
        for (const int nLive : {93959, 94959, 95959, 100959, 101959, 102959, 103959}) {
            PressBar(IDC_REPLAY_FORWARD);
            ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(nLive, ">>"));
        }
        // 10:50:00 is past what the day holds: the clock stops at it.
        PressBar(IDC_REPLAY_FORWARD);
        EXPECT_EQ(v->m_nReplayTime, nLast);
        EXPECT_EQ(GbkToUtf8(ClockText()), "10:49:59") << "the clock names the moment the panes show";
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(nLast, ">> past the day so far"));
        PressBar(IDC_REPLAY_BACK);
        EXPECT_EQ(v->m_nReplayTime, 103959);
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(103959, "<<"));
        PressBar(IDC_REPLAY_END);
        EXPECT_EQ(GbkToUtf8(ClockText()), "10:49:59") << ">| names the moment the panes show";
        ASSERT_NO_FATAL_FAILURE(ExpectLiveMoment(nLast, ">|"));
        if (InHalf(m_half, nLast)) {
            // The K-line chart in the replay: the live day, to the market's
            // moment, as it was live there.
            const Capture replayed = KLine();
            EXPECT_TRUE(v->m_bReplay) << "F5 keeps the replay";
            EXPECT_EQ(replayed, m_liveKLine) << "the K-line chart in the replay against the live one at "
                                             << Hhmmss(nLast);
        }
    }

    // More of the simulator's options (before StartMorning).
    std::vector<std::string> m_simArgs;
    Half m_half = Half::FromTheServer;
    // The bars whose panes are compared ("side", "lower", "tab", "rank");
    // empty: all.
    std::set<std::string> m_bars;
    nettest::Simulator m_sim;
    std::unique_ptr<nettest::HeldClock> m_clock;
    int m_nStock = 0;
    std::vector<std::pair<int, CHisDataSet*>> m_held;
    std::map<int, std::map<std::string, Capture>> m_live;
    Capture m_liveKLine;
};

// The ten-level page of a Shanghai stock offers the most panes: its side
// panels and lower panes, and its tabs and ranking tabs, are cases apart.
TEST_F(ReplayEqualsLive, ShanghaiTenLevelsMomentsFromTheServerSidePanelsAndLowerPanes)
{
    RunMorningAndReplay(3, "0600000", Half::FromTheServer, {"side", "lower"});
}

TEST_F(ReplayEqualsLive, ShanghaiTenLevelsMomentsFromTheServerTabsAndRankings)
{
    RunMorningAndReplay(3, "0600000", Half::FromTheServer, {"tab", "rank"});
}

TEST_F(ReplayEqualsLive, ShanghaiTenLevelsMomentsFromTheRecordsSidePanelsAndLowerPanes)
{
    RunMorningAndReplay(3, "0600000", Half::FromTheRecords, {"side", "lower"});
}

TEST_F(ReplayEqualsLive, ShanghaiTenLevelsMomentsFromTheRecordsTabsAndRankings)
{
    RunMorningAndReplay(3, "0600000", Half::FromTheRecords, {"tab", "rank"});
}

TEST_F(ReplayEqualsLive, ShanghaiFiveLevelsMomentsFromTheServer)
{
    RunMorningAndReplay(0, "0600000", Half::FromTheServer);
}

TEST_F(ReplayEqualsLive, ShanghaiFiveLevelsMomentsFromTheRecords)
{
    RunMorningAndReplay(0, "0600000", Half::FromTheRecords);
}

TEST_F(ReplayEqualsLive, ShenzhenForATenLevelUserMomentsFromTheServer)
{
    RunMorningAndReplay(3, "1000001", Half::FromTheServer);
}

TEST_F(ReplayEqualsLive, ShenzhenForATenLevelUserMomentsFromTheRecords)
{
    RunMorningAndReplay(3, "1000001", Half::FromTheRecords);
}

// Before the open the intraday charts, the stock's and the 大势 tab's index,
// show one scale from their first paint, their minutes still on their way
// (the server holds them a while, as a loaded machine may) or in, and the
// replay at 09:30:00 shows it too. The charts took the stored list's range
// (the previous close as high and low) until their minutes came, and a paint
// in between, live, stood at a scale a few hundredths wide.
TEST_F(ReplayEqualsLive, TheChartsBeforeTheOpenKeepOneScaleWhileTheirMinutesAreOnTheirWay)
{
    constexpr int kMinutesHeldMs = 6000;
    m_simArgs = {"--slow", std::to_string(MSG_MINUTES) + ":" + std::to_string(kMinutesHeldMs)};
    ASSERT_NO_FATAL_FAILURE(StartMorning(0, "0600000"));
    ASSERT_NO_FATAL_FAILURE(LiveAt(92959));
    const std::vector<Choice> choices = Choices();
    const std::string strTab = "tab " + GbkToUtf8(CString("大势"));
    const auto tab = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.strName == strTab; });
    ASSERT_NE(tab, choices.end()) << "the 大势 tab";
    Press(View()->GetSafeHwnd(), tab->pt);
    PumpFor(100);
    ASSERT_TRUE(ServerRound());
    auto* pStockChart = dynamic_cast<CMinuteChartBlock*>(Page()->GetChart());
    auto* pIndexChart = dynamic_cast<CMinuteChartBlock*>(Page()->m_pTabPanel);
    ASSERT_TRUE(pStockChart && pIndexChart);
    ASSERT_EQ(pIndexChart->m_nStockId, 1);
    // What the two charts drew.
    const auto charts = [&] {
        Capture out;
        for (const std::string& t : Paint())
            if (t.rfind("CMinuteChartBlock ", 0) == 0) out.push_back(t);
        return out;
    };
    const bool bEarly = pIndexChart->m_bFresh && pStockChart->m_bFresh;
    const Capture early = charts();
    const auto minutesIn = [&] { return !pStockChart->m_bFresh && !pIndexChart->m_bFresh; };
    ASSERT_TRUE(Pump(minutesIn, 60000)) << "the charts' minutes";
    ASSERT_TRUE(ServerRound());
    const Capture late = charts();
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(early, late) << "painted before the minutes came and after"
                           << (bEarly ? "" : " (on this run the minutes came before the first paint)");
    // The same moment replayed.
    ASSERT_NO_FATAL_FAILURE(LiveAt(93059));
    PressBar(IDC_REPLAY_PLAY);
    PressBar(IDC_REPLAY_PLAY);
    ASSERT_TRUE(View()->m_bReplay);
    ASSERT_EQ(View()->m_nReplayTime, 93000);
    ASSERT_TRUE(Pump(minutesIn, 60000)) << "the replay's minutes";
    ASSERT_TRUE(ServerRound());
    EXPECT_EQ(charts(), late) << "the replay at 09:30:00";
}

}  // namespace
