// Every screen the text walk opens, kept for Back while the user changes
// what is stored - a formula's parameter through 公式平台 and through a K-line
// pane's own menu, a formula renamed (one another formula reads) and one
// deleted, the colours, a list's columns, the user's sector class renamed
// and a sector edited, the indicator buttons - and the 金股扫描 window
// floating over the screens meanwhile: each draws the same texts (in the
// same colours, at the same places) as the same screen opened afresh. Then
// the program is killed as it stands and started again on what its folder
// holds: every screen opened then draws what it drew before the kill. The
// market stands still meanwhile (the simulator's clock held), so whatever
// differs is a screen that keeps, or a file that lacks, a stored thing.
// CTest runs it once per group of the walk's screens (TVORK_FRESHKEPT set).
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../dialogs/GroupFixture.h"
#include "LayoutFixture.h"
#include "PopupDriver.h"
#include "TextCheck.h"
#include "WalkScreens.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/ColumnSetupDlg.h"
#include "blocks/QuoteListBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SmallDlgs.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/RadarWnd.h"
#include "net/AppSession.h"
#include "news/NewsTabBlock.h"
#include "news/UrlList.h"
#include "pages/ButtonBarBlock.h"
#include "pages/CompositePage.h"
#include "pages/PageHost.h"
#include "pages/PicBlock.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"
#include "screening_ui/TargetSetBlock.h"

using namespace shelltest;

namespace {

namespace fs = std::filesystem;

// The screens the changes are made on (the list's columns; the K-line
// page's indicator buttons and a pane's parameter), kept too.
const char* const kColumnsScreen = "list 61 first page";
const std::string kPaneScreen = "K-line period " + std::to_string(PERIOD_DAY);
// The stocks that carry their day history (the list's first rows, 自选股).
const int kHistoryStocks[] = {600000, 600001, 600002, 600004, 600005, 600006, 600007, 600008, 600009, 600010,
                              1000001, 1000002};
// How long a screen may take to settle (its replies in, its drawing alike
// from one look to the next), on a loaded machine too.
constexpr int kSettleLimitMs = 60000;
// Added to 自选股 one a round.
const int kAddedStocks[] = {600016, 600019, 600028};

const WalkScreen& ScreenNamed(const std::string& strName)
{
    for (const WalkScreen& s : WalkScreens())
        if (s.strName == strName) return s;
    ADD_FAILURE() << "no walk screen " << strName;
    return WalkScreens().front();
}

// What one record drew and the other did not, a few lines of each.
std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> sa = a, sb = b, onlyA, onlyB;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    std::set_difference(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(onlyA));
    std::set_difference(sb.begin(), sb.end(), sa.begin(), sa.end(), std::back_inserter(onlyB));
    std::string out = "\n  " + std::to_string(a.size()) + " texts against " + std::to_string(b.size());
    for (size_t i = 0; i < onlyA.size() && i < 300; ++i) out += "\n  before only: " + onlyA[i];
    for (size_t i = 0; i < onlyB.size() && i < 300; ++i) out += "\n  fresh only:  " + onlyB[i];
    return out;
}

// The clock's time of day (F10's "下午19:55:49") as "hh:mm:ss": no stored
// thing, and a second apart from one drawing to the next.
std::vector<std::string> WithoutTimesOfDay(std::vector<std::string> lines)
{
    static const std::regex time("[0-9]{1,2}:[0-9]{2}:[0-9]{2}$");
    for (std::string& line : lines) line = std::regex_replace(line, time, "hh:mm:ss");
    return lines;
}

void Press(CDialog* p, int nId)
{
    static_cast<CButton*>(p->GetDlgItem(nId))->Click();
    QApplication::processEvents();
}

// What a stock page shows of its own choices.
struct PageState
{
    bool bPage = false;
    short nMode = 0, nTab = 0, nSide = 0;
    int nRankTab = -1;
    short nPeriod = 0;  // the K-line's period; 0 on the intraday chart
    int nListStock = 0;  // a quote list's chosen row's stock
    int nNewsMarket = -1;  // 个股综合分析's news pane: 1 on 市场, 0 on 个股
    BOOL bMaximized = FALSE, bSideExpanded = FALSE;
    bool operator==(const PageState&) const = default;
};

PageState StateOf(const CBlockBase* pBlock)
{
    PageState state;
    if (const auto* pList = dynamic_cast<const CQuoteListBlock*>(pBlock))
        state.nListStock = std::max(0, pList->GetCurrentStock());
    if (const auto* pComposite = dynamic_cast<const CStockPageBlock*>(pBlock); pComposite && pComposite->m_pNews)
        state.nNewsMarket = pComposite->m_pNews->m_bMarket;
    const auto* pPage = dynamic_cast<const CPicBlock*>(pBlock);
    if (!pPage) return state;
    state.bPage = true;
    state.nMode = pPage->m_nChartMode;
    state.nTab = pPage->m_nTab;
    state.nSide = pPage->m_nSidePanel;
    state.nRankTab = pPage->m_pRankPanel ? pPage->m_pRankPanel->m_nCurTab : -1;
    state.bMaximized = pPage->m_bMaximized;
    state.bSideExpanded = pPage->m_bSideExpanded;
    if (const auto* pK = pPage->m_nChartMode == 1 ? dynamic_cast<const CHisPic*>(pPage->GetChart()) : nullptr)
        state.nPeriod = pK->m_nPeriod;
    return state;
}

std::string Describe(const PageState& s)
{
    if (s.nNewsMarket >= 0) return s.nNewsMarket ? "news on 市场" : "news on 个股";
    if (!s.bPage) return s.nListStock ? "a list on row of " + std::to_string(s.nListStock) : "no stock page";
    return "mode " + std::to_string(s.nMode) + " tab " + std::to_string(s.nTab) + " side " + std::to_string(s.nSide) +
           " rank tab " + std::to_string(s.nRankTab) + (s.nPeriod ? " period " + std::to_string(s.nPeriod) : "") +
           (s.bMaximized ? " maximised" : "") +
           (s.bSideExpanded ? " side expanded" : "");
}

// A screen as it was kept, and what its page showed of its own choices.
struct Kept
{
    const WalkScreen* pScreen;
    const CBlockBase* pBlock;
    std::vector<std::string> texts;
    PageState state;
};

class FreshKept : public LayoutFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("TVORK_FRESHKEPT")) GTEST_SKIP() << "run by CTest once per group (TVORK_FRESHKEPT)";
        ShellFixture::SetUp();
        std::copy(std::begin(g_colorTable), std::end(g_colorTable), m_heldColors);
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        AddFormulas();
        // Two colour schemes the changes switch between.
        COLORREF table[COLOR_TABLE_SIZE] = {};
        DefaultColorScheme(table);
        ASSERT_TRUE(SaveColorScheme("测试一", table));
        table[0] = RGB(0, 40, 60);
        table[COLORIDX_SYSTEM_TEXT] = RGB(250, 200, 0);
        ASSERT_TRUE(SaveColorScheme("测试二", table));
        // Beside the folder: the kill below leaves the folder as it was, not
        // the clock.
        m_pClock = std::make_unique<nettest::HeldClock>(m_clockDir.path());
        ASSERT_TRUE(m_pClock->Held());
        ASSERT_NO_FATAL_FAILURE(StartWalkMarket(m_pClock->Args()));
        ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选二", {600001, 600002}));
        // The day history of the first rows, as an earlier download left it:
        // the indicator columns have figures.
        for (const int nFullCode : kHistoryStocks)
            ASSERT_NO_FATAL_FAILURE(StoreDayFileFromSimulator(m_sim.HttpPort(), nFullCode));
        blocks_testing::NameBlocksInTextRecord(true);
    }
    void TearDown() override
    {
        blocks_testing::NameBlocksInTextRecord(false);
        m_onDialog = nullptr;
        std::copy(std::begin(m_heldColors), std::end(m_heldColors), std::begin(g_colorTable));
        LayoutFixture::TearDown();
    }

    // The simulator answers for the web service too (F10's documents), as
    // the program is set up to use it.
    // MYA with two averages, MYB reading both of its lines, MYC alone.
    static void AddFormulas()
    {
        CFormulaList& list = GetDataTables().GetFormulas();
        auto add = [&](const char* pszName, std::vector<std::pair<const char*, short>> params,
                       std::vector<std::pair<const char*, const char*>> lines) {
            auto def = std::make_unique<CIndicatorDef>();
            def->m_strName = pszName;
            for (const auto& [name, value] : params) def->AddParam(name, value);
            for (const auto& [name, expr] : lines) def->AddLine(name, expr);
            ASSERT_GE(list.AddFormula(def.get()), 0);
            def.release();
        };
        add("MYA", {{"N1", 5}, {"N2", 10}}, {{"A1", "MA(CLOSE,N1)"}, {"A2", "MA(CLOSE,N2)"}});
        add("MYB", {}, {{"D", "MYA#A1-MYA#A2"}});
        add("MYC", {}, {{"C", "CLOSE*2"}});
        ASSERT_TRUE(list.SaveFormulas());
    }

    // How long a screen is waited for: until it stands, to be set beside
    // another; or only until it has shown what it asked for, to be left.
    enum class Wait { Settled, Shown };

    // The texts the view draws on its screen's area, once its rows or bars
    // are in, no request is on its way and three paints a moment apart draw
    // the same (eight with a dash; two paints for a screen only shown).
    std::vector<std::string> ScreenTexts(Wait wait = Wait::Settled)
    {
        if (auto* pList = dynamic_cast<CQuoteListBlock*>(View()->m_pBlock))
            Pump([&] { return !pList->IsPageDue() && !pList->m_visibleRows.empty(); }, 20000);
        if (auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock))
            if (auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart())) Pump([&] { return pK->m_nDataEnd > 0; }, 20000);
        std::vector<std::string> last;
        const QRect area(View()->m_rcBlock.left, View()->m_rcBlock.top, View()->m_rcBlock.Width(),
                         View()->m_rcBlock.Height());
        int nSame = 0;
        // Taken once no request is on its way besides.
        std::vector<CQuoteSocket::AwaitedRequest> pending;
        const bool bSettled = Pump([&] {
            PumpFor(300);
            testsupport::TextCheck check;
            View()->Invalidate(FALSE);
            View()->UpdateWindow();
            std::vector<std::string> now = WithoutTimesOfDay(check.ShownTextLines(area));
            const bool bIn = WalkFiguresMissing(check).empty() && WalkListsHaveTheirPages();
            // Only a screen of no block (the start page's menus) may show
            // few texts; none at all is no screen drawn yet.
            nSame = bIn && (!now.empty() || !View()->m_pBlock) && now == last ? nSame + 1 : 0;
            pending = PendingRequests();
            // A figure's dash may be one whose reply is still coming: such a
            // screen is taken only once it has stood a while longer.
            const bool bDashes = std::any_of(now.begin(), now.end(),
                                             [](const std::string& t) { return t.find("—") != std::string::npos; });
            last = std::move(now);
            return nSame >= (wait == Wait::Shown ? 2 : bDashes ? 8 : 3) && pending.empty();
        }, kSettleLimitMs);
        if (!bSettled) ReportUnsettled("a screen", nSame, pending);
        return last;
    }

    static void ReportUnsettled(const char* pszWhat, int nSame, const std::vector<CQuoteSocket::AwaitedRequest>& pending)
    {
        std::string strPending;
        for (const CQuoteSocket::AwaitedRequest& r : pending)
            strPending += " " + std::to_string(r.wType) + " (serial " + std::to_string(r.dwSerial) + ")";
        std::printf("fresh-kept: %s taken unsettled at the limit (%d drawings alike; awaited:%s)\n", pszWhat, nSame,
                    strPending.c_str());
        std::fflush(stdout);
    }

    // A list draws a row in the 自选股 colour when its stock is in the
    // 自选股 it holds; the chosen rows (set aside below) show no such colour,
    // so the sector itself is held against the stored one, kept or fresh.
    static void ExpectStoredSelfSector(const CBlockBase* pBlock, const std::string& strWhere)
    {
        const auto* pList = dynamic_cast<const CQuoteListBlock*>(pBlock);
        if (!pList) return;
        CStockGroup stored;
        stored.m_nTypeMask = 0;
        stored.m_strClass = GetUserGroupClass();
        stored.m_strName = "自选股";
        stored.LoadGroup();
        EXPECT_EQ(pList->m_selfGroup.m_arCodes, stored.m_arCodes) << strWhere << ": the 自选股 its rows are coloured by";
    }

    // No screen kept, a list shown (whatever the walk's first screen types
    // or commands, it reaches from there), the pages' choices those of a new
    // run.
    void StartFromTheStartPage()
    {
        View()->ClearScreens();
        View()->RunKeyCommand("60");
        (void)ScreenTexts(Wait::Shown);
        GetPicPageSetup() = PicPageSetup();
    }

    // The stock page shown takes the choices the kept one shows, through
    // its own switches (F5's mode, the tab, the side panel, the ranking tab).
    void TakeState(const PageState& state)
    {
        // 个股综合分析 shown again shows its news on 市场 (the pane's AddData).
        if (auto* pComposite = dynamic_cast<CStockPageBlock*>(View()->m_pBlock);
            pComposite && pComposite->m_pNews && state.nNewsMarket >= 0 &&
            pComposite->m_pNews->m_bMarket != state.nNewsMarket) {
            EXPECT_TRUE(ClickNewsTab(*m_pFrame, *pComposite->m_pNews, state.nNewsMarket != 0));
        }
        auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
        if (!pPage || !state.bPage) return;
        if (pPage->m_nChartMode != state.nMode) m_pFrame->SendCommand(32857);
        pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
        if (!pPage) return;
        if (pPage->m_nTab != state.nTab) pPage->SetViewTab(state.nTab);
        if (pPage->m_nSidePanel != state.nSide) pPage->SetSidePanel(state.nSide);
        if (pPage->m_pRankPanel && state.nRankTab >= 0 && pPage->m_pRankPanel->m_nCurTab != state.nRankTab)
            pPage->m_pRankPanel->SelectTab(state.nRankTab);
        // The K-line's period is page-wide too: a page shown again by Esc
        // takes the one chosen last.
        if (auto* pK = state.nPeriod ? dynamic_cast<CHisPic*>(pPage->GetChart()) : nullptr;
            pK && pK->m_nPeriod != state.nPeriod) {
            pK->SetPeriod(state.nPeriod);
            Pump([&] { return pK->m_nDataEnd > 0; }, 20000);
        }
    }

    CRadarWnd* RadarWindow()
    {
        for (QWidget* w : View()->GetSafeHwnd()->findChildren<QWidget*>())
            if (auto* p = dynamic_cast<CRadarWnd*>(CWnd::FromHandlePermanent(w)); p && w->isVisible()) return p;
        return nullptr;
    }
    // 金股扫描 over the stock page of 600000, its chart's bars in.
    CRadarWnd* OpenRadar()
    {
        View()->RunKeyCommand("0600000");
        m_pFrame->SendCommand(32935);
        CRadarWnd* pRadar = nullptr;
        Pump([&] { return (pRadar = RadarWindow()) != nullptr; }, 10000);
        return pRadar;
    }
    // What the window's charts draw, once its list has the server's picks
    // and a stock chosen, both charts hold that stock's minutes and the
    // server's bars, two drawings a moment apart agree and no request is on
    // its way (started again, the list's request goes out a moment after
    // the window shows: nothing was awaited meanwhile). The charts open on
    // the page's stock and ask again under the same serials for the stock
    // chosen: the first stock's answer, come after that ask, reads as its
    // answer while the chosen stock's is still on its way, the K-line on
    // its file's bars meanwhile.
    std::vector<std::string> WindowTexts(CRadarWnd* pRadar)
    {
        const auto listIn = [&] {
            if (!pRadar->m_pListView || pRadar->m_pListView->m_list.GetItemCount() <= 0) return false;
            const int nCode = pRadar->m_pListView->m_nSelectedCode;
            const auto* pMinute = dynamic_cast<const CMinuteChartBlock*>(pRadar->m_pChartView->GetChart(0));
            const auto* pKLine = dynamic_cast<const CHisPic*>(pRadar->m_pChartView->GetChart(1));
            return nCode != -1 && pMinute && pKLine && pMinute->m_nStockId == nCode && pKLine->m_nStockId == nCode &&
                   pMinute->m_nMinuteCount > 0 && !pKLine->m_bLocalData && pKLine->m_nBarCount > 0;
        };
        std::vector<std::string> last;
        int nSame = 0;
        std::vector<CQuoteSocket::AwaitedRequest> pending;
        QWidget* w = pRadar->m_pChartView->GetSafeHwnd();
        const bool bSettled = Pump([&] {
            PumpFor(200);
            testsupport::TextCheck check;
            pRadar->m_pChartView->Invalidate(FALSE);
            (void)w->grab();
            std::vector<std::string> now = check.ShownTextLines();
            nSame = !now.empty() && now == last ? nSame + 1 : 0;
            last = std::move(now);
            pending = PendingRequests();
            return listIn() && nSame >= 2 && pending.empty();
        }, kSettleLimitMs);
        if (!bSettled) ReportUnsettled("金股扫描", nSame, pending);
        return last;
    }

    // -- the changes, each through the program's own screens and dialogs

    // 科目设置 on the list shown: round 0 adds the formula columns, later
    // rounds move MACD's first line in or out.
    void ChangeColumns(int nRound)
    {
        auto* pList = dynamic_cast<CQuoteListBlock*>(View()->m_pBlock);
        ASSERT_NE(pList, nullptr);
        std::vector<CString> add, remove;
        if (nRound == 0) add = {"MYA-A1", "MYB-D", "MYC-C", "VOL-MAVOL1"};
        else if (nRound % 2) add = {"MACD-DIFF"};
        else remove = {"MACD-DIFF"};
        bool bShown = false;
        m_onDialog = [&](CDialog* p) {
            auto* pDlg = dynamic_cast<CColumnSetupDlg*>(p);
            if (!pDlg) return p->EndDialog(IDCANCEL);
            bShown = true;
            auto* pAvailable = static_cast<CListBox*>(p->GetDlgItem(CColumnSetupDlg::IDC_AVAILABLE));
            auto* pShown = static_cast<CListBox*>(p->GetDlgItem(CColumnSetupDlg::IDC_SHOWN));
            for (const CString& s : add) {
                EXPECT_GE(pAvailable->SelectString(-1, s), 0) << GbkToUtf8(s);
                Press(p, CColumnSetupDlg::IDC_ADD);
            }
            for (const CString& s : remove) {
                EXPECT_GE(pShown->SelectString(-1, s), 0) << GbkToUtf8(s);
                Press(p, CColumnSetupDlg::IDC_REMOVE);
            }
            Press(p, IDOK);
        };
        const CRect rc = pList->m_rect;
        const testsupport::PopupRun run = testsupport::RunPopup(
            [&] { Click(View()->GetSafeHwnd(), QPoint(rc.left + rc.Width() / 2, rc.top + 60), Qt::RightButton); },
            CMD_COLUMN_SETUP);
        // The menu's command runs once the menu has gone.
        Pump([&] { return bShown; }, 5000);
        m_onDialog = nullptr;
        EXPECT_TRUE(run.bChosen) << "科目设置 in the list's menu";
        EXPECT_TRUE(bShown) << "the column setup";
    }

    // "+" on the stock page's indicator bar, an entry clicked, 确定.
    void ChangeButtons(int nRound)
    {
        auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        CButtonBarBlock* pBar = pPage->m_pIndicatorBar;
        ASSERT_NE(pBar, nullptr);
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        ASSERT_FALSE(pBar->m_rcAdd.IsRectEmpty()) << "the bar was drawn";
        const CString strFlip = nRound % 2 ? "ASI" : "CR";
        bool bShown = false;
        m_onDialog = [&](CDialog* p) {
            auto* pDlg = dynamic_cast<CSelectTargetDlg*>(p);
            if (!pDlg) return p->EndDialog(IDCANCEL);
            bShown = true;
            QWidget* w = p->GetSafeHwnd();
            (void)w->grab();  // laid out as it shows
            for (const F9TagItem& t : pDlg->m_block.m_tagItems)
                if (t.m_nLevel == 1 && t.m_strName == strFlip) Click(w, QPoint(t.m_rcText.CenterPoint().x, t.m_rcText.CenterPoint().y), Qt::LeftButton);
            Click(w, QPoint(pDlg->m_block.m_rcOk.CenterPoint().x, pDlg->m_block.m_rcOk.CenterPoint().y), Qt::LeftButton);
            Pump([&] { return !w->isVisible(); }, 5000);
        };
        Click(View()->GetSafeHwnd(), QPoint(pBar->m_rcAdd.CenterPoint().x, pBar->m_rcAdd.CenterPoint().y), Qt::LeftButton);
        m_onDialog = nullptr;
        EXPECT_TRUE(bShown) << "我的指标定制";
    }

    // 设置VOL参数 from a K-line's volume pane menu (the chart drawn on the
    // widget): M1 of the day period one more.
    void ChangePaneParameter(const CHisPic* pK, QWidget* pWidget)
    {
        ASSERT_NE(pK, nullptr);
        const CTechPic* pVol = nullptr;
        for (const CTechPic* p : pK->m_charts)
            if (p->m_strIndicator == "VOL") pVol = p;
        ASSERT_NE(pVol, nullptr) << "the volume pane";
        bool bEdited = false;
        m_onDialog = [&](CDialog* p) {
            if (auto* pParams = dynamic_cast<CParamSetDlg*>(p)) {
                pParams->m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                Press(p, CParamSetDlg::IDC_EDIT);
                Press(p, IDOK);
                return;
            }
            if (auto* pVar = dynamic_cast<CVariableDlg*>(p)) {
                CString strValue;
                strValue.Format("%d", pVar->m_nValue + 1);
                p->GetDlgItem(CVariableDlg::IDC_VALUE)->SetWindowText(strValue);
                bEdited = true;
                Press(p, IDOK);
                return;
            }
            p->EndDialog(IDCANCEL);
        };
        const CRect rc = pVol->m_rect;
        const testsupport::PopupRun run = testsupport::RunPopup(
            [&] { Click(pWidget, QPoint(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2), Qt::RightButton); },
            34302);
        Pump([&] { return bEdited; }, 5000);
        m_onDialog = nullptr;
        std::string strItems;
        for (const testsupport::PopupItem& item : run.items) strItems += " " + std::to_string(item.nID);
        EXPECT_TRUE(run.bChosen) << "设置VOL参数 in the pane's menu: " << run.nShown << " shown," << strItems;
        EXPECT_TRUE(bEdited) << "the parameter dialog";
    }

    // 公式平台 (Alt+F): MYA's first parameter one more and the name swapped
    // with MYZ by 修改, MYC deleted (the first round), 确认.
    void ChangeFormulas(int nRound)
    {
        const CFormulaList& list = GetDataTables().GetFormulas();
        const CString strFrom = nRound % 2 ? "MYZ" : "MYA";
        const CString strTo = nRound % 2 ? "MYA" : "MYZ";
        ASSERT_NE(list.FindFormula(strFrom), nullptr);
        auto rowOf = [&](const CString& strName) {
            for (int i = 0; i < list.GetCount(); ++i)
                if (list.GetAt(i)->m_strName == strName) return i;
            return -1;
        };
        int nPlatforms = 0;
        m_onDialog = [&](CDialog* p) {
            if (auto* pPlatform = dynamic_cast<CFormulaPlatformDlg*>(p)) {
                // Shown a second time, the platform closes at once.
                if (nPlatforms++ > 0) return p->EndDialog(IDOK);
                auto select = [&](int nRow) {
                    pPlatform->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    QApplication::processEvents();
                };
                select(rowOf(strFrom));
                Press(p, CFormulaPlatformDlg::IDC_MODIFY);
                if (nRound == 0) {
                    select(rowOf("MYC"));
                    Press(p, CFormulaPlatformDlg::IDC_DELETE);
                }
                Press(p, IDOK);
                return;
            }
            if (auto* pEdit = dynamic_cast<CFormulaEditDlg*>(p)) {
                pEdit->m_lcParams.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                Press(p, CFormulaEditDlg::IDC_PARAM_EDIT);
                p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText(strTo);
                Press(p, IDOK);
                return;
            }
            if (dynamic_cast<CFormulaVariableDlg*>(p)) {
                CString strValue = p->GetDlgItem(CFormulaVariableDlg::IDC_DEFAULT)->GetWindowText();
                strValue.Format("%d", atoi(strValue) + 1);
                p->GetDlgItem(CFormulaVariableDlg::IDC_DEFAULT)->SetWindowText(strValue);
                Press(p, IDOK);
                return;
            }
            p->EndDialog(IDCANCEL);
        };
        m_pFrame->SendCommand(33804);
        m_onDialog = nullptr;
        EXPECT_NE(list.FindFormula(strTo), nullptr) << "renamed";
        EXPECT_EQ(list.FindFormula(strFrom), nullptr);
        EXPECT_EQ(list.FindFormula("MYC"), nullptr) << "deleted";
    }

    // 外观设置: the other scheme.
    void ChangeColours(int nRound)
    {
        const CString strScheme = nRound % 2 ? "测试一" : "测试二";
        m_onDialog = [&](CDialog* p) {
            auto* pDlg = dynamic_cast<CAppearanceDlg*>(p);
            if (!pDlg) return p->EndDialog(IDCANCEL);
            auto* pCombo = qobject_cast<QComboBox*>(pDlg->m_schemes.GetSafeHwnd());
            ASSERT_NE(pCombo, nullptr);
            const int n = pCombo->findText(GbkToQString(strScheme));
            ASSERT_GE(n, 0);
            pCombo->setCurrentIndex(n);
            emit pCombo->activated(n);
            Press(p, IDOK);
        };
        m_pFrame->SendCommand(32814);
        m_onDialog = nullptr;
        EXPECT_EQ(g_strColorScheme, strScheme);
    }

    // 自选股设定: the user's class renamed (its name swapped with Zdy2), and a
    // stock typed into its 自选股.
    void ChangeSectors(int nRound)
    {
        const CString strFrom = GetUserGroupClass();
        const CString strTo = strFrom == "Zdy2" ? CString(SELF_GROUP_CLASS) : CString("Zdy2");
        const int nAdded = kAddedStocks[nRound % 3];
        bool bShown = false;
        m_onDialog = [&](CDialog* p) {
            if (auto* pWizard = dynamic_cast<CKeyWizardDlg*>(p)) {
                const std::string code = std::to_string(nAdded % 1000000 + 1000000).substr(1);
                for (size_t i = 1; i < code.size(); ++i) pWizard->AppendInputChar(code[i]);
                return p->EndDialog(pWizard->m_pSelEntry ? IDOK : IDCANCEL);
            }
            auto* pDlg = dynamic_cast<CGroupDefineDlg*>(p);
            if (!pDlg) return p->EndDialog(IDCANCEL);
            bShown = true;
            grouptest::Pump();
            HTREEITEM hClass = grouptest::Child(pDlg->m_tree, nullptr, strFrom);
            ASSERT_NE(hClass, nullptr);
            grouptest::ClickItem(pDlg->m_tree, hClass);
            grouptest::PressButton(pDlg, CGroupDefineDlg::IDC_RENAME);
            grouptest::TypeName(pDlg->m_tree, strTo);
            grouptest::Pump();
            hClass = grouptest::Child(pDlg->m_tree, nullptr, strTo);
            ASSERT_NE(hClass, nullptr);
            pDlg->m_tree.Expand(hClass, TVE_EXPAND);
            const HTREEITEM hSelf = grouptest::Child(pDlg->m_tree, hClass, "自选股");
            ASSERT_NE(hSelf, nullptr);
            grouptest::ClickItem(pDlg->m_tree, hSelf);
            grouptest::Pump();
            const std::string code = std::to_string(nAdded % 1000000 + 1000000).substr(1);
            grouptest::TypeChar(pDlg, code[0]);
            grouptest::PressButton(pDlg, CGroupDefineDlg::IDC_CLOSE);
        };
        m_pFrame->SendCommand(33801);
        m_onDialog = nullptr;
        EXPECT_TRUE(bShown) << "自选股设定";
        EXPECT_EQ(GetUserGroupClass(), strTo);
    }

    // The changes made in dialogs, over whatever is shown.
    void ChangeInDialogs(int nRound)
    {
        ASSERT_NO_FATAL_FAILURE(ChangeFormulas(nRound));
        ASSERT_NO_FATAL_FAILURE(ChangeColours(nRound));
        ASSERT_NO_FATAL_FAILURE(ChangeSectors(nRound));
    }

    // Every stored change, each where a user makes it: those made on a
    // screen open that screen (kept then with the others; noted in opened),
    // the others are made in their dialogs.
    void MakeChanges(int nRound, std::vector<std::pair<const WalkScreen*, CBlockBase*>>& opened)
    {
        for (const std::string& strScreen : {std::string(kColumnsScreen), kPaneScreen}) {
            const WalkScreen& s = ScreenNamed(strScreen);
            ASSERT_EQ(s.open(*m_pFrame), ScreenOpened::Yes) << strScreen;
            (void)ScreenTexts(Wait::Shown);
            opened.emplace_back(&s, View()->m_pBlock);
            if (strScreen == kColumnsScreen) {
                ASSERT_NO_FATAL_FAILURE(ChangeColumns(nRound));
            } else {
                ASSERT_NO_FATAL_FAILURE(ChangeButtons(nRound));
                auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
                ASSERT_NE(pPage, nullptr);
                ASSERT_NO_FATAL_FAILURE(
                    ChangePaneParameter(dynamic_cast<CHisPic*>(pPage->GetChart()), View()->GetSafeHwnd()));
            }
        }
        ASSERT_NO_FATAL_FAILURE(ChangeInDialogs(nRound));
    }

    // 金股扫描's window (a window of its own in place of the screens) with
    // the dialogs' changes made over it: its charts draw as the window
    // opened afresh. (Its charts have no menu of their own.)
    void CompareFloatingWithFresh(int nRound)
    {
        StartFromTheStartPage();
        CRadarWnd* pRadar = OpenRadar();
        ASSERT_NE(pRadar, nullptr) << "金股扫描";
        (void)WindowTexts(pRadar);
        ASSERT_NO_FATAL_FAILURE(ChangeInDialogs(nRound));
        pRadar = RadarWindow();
        ASSERT_NE(pRadar, nullptr) << "金股扫描 stays open";
        const std::vector<std::string> kept = WindowTexts(pRadar);
        CloseRadarWindow();
        pRadar = OpenRadar();
        ASSERT_NE(pRadar, nullptr);
        const std::vector<std::string> fresh = WindowTexts(pRadar);
        EXPECT_TRUE(kept == fresh) << "金股扫描" << Difference(kept, fresh);
        CloseRadarWindow();
    }

    // The walk's screens of the group in rounds of a few (the back history
    // keeps eleven): each round opens them, makes every change, then takes
    // each kept screen back with Esc and sets it beside the same screen
    // opened afresh.
    // The rounds made; the next one's changes follow them.
    int CompareKeptWithFresh(const std::vector<const WalkScreen*>& screens)
    {
        constexpr size_t kPerRound = 6;
        size_t nRound = 0;
        for (size_t nFirst = 0; nFirst < screens.size(); nFirst += kPerRound, ++nRound) {
            StartFromTheStartPage();
            std::vector<std::pair<const WalkScreen*, CBlockBase*>> opened;
            for (size_t i = nFirst; i < std::min(screens.size(), nFirst + kPerRound); ++i) {
                const ScreenOpened result = screens[i]->open(*m_pFrame);
                if (result == ScreenOpened::Absent) continue;
                EXPECT_EQ(result, ScreenOpened::Yes) << GbkToUtf8(CString(screens[i]->strName.c_str()));
                if (result != ScreenOpened::Yes) return -1;
                (void)ScreenTexts(Wait::Shown);
                opened.emplace_back(screens[i], View()->m_pBlock);
            }
            MakeChanges(static_cast<int>(nRound), opened);
            if (HasFatalFailure()) return -1;
            // Back through the kept screens: each block as the screen last
            // opened on it left it.
            std::vector<Kept> kept;
            std::vector<CBlockBase*> seen;
            for (int nStep = 0; nStep < 40; ++nStep) {
                CBlockBase* pShown = View()->m_pBlock;
                const auto it = std::find_if(opened.rbegin(), opened.rend(),
                                             [&](const auto& o) { return o.second == pShown; });
                if (it != opened.rend() && std::find(seen.begin(), seen.end(), pShown) == seen.end()) {
                    seen.push_back(pShown);
                    kept.push_back({it->first, pShown, ScreenTexts(), StateOf(pShown)});
                    ExpectStoredSelfSector(pShown, GbkToUtf8(CString(it->first->strName.c_str())) + " kept for Back");
                }
                if (View()->GetHistoryCount() == 0) break;
                View()->KeyDown(VK_ESCAPE);
                QApplication::processEvents();
            }
            EXPECT_GE(kept.size(), std::min<size_t>(opened.size(), 2)) << "screens kept for Back";
            // The same screens opened afresh in the same order from the same
            // start (a typed code may be the shown screen's to take), each
            // kept one set beside its fresh twin.
            StartFromTheStartPage();
            for (const auto& [pScreen, pBlock] : opened) {
                const std::string strName = GbkToUtf8(CString(pScreen->strName.c_str()));
                EXPECT_EQ(pScreen->open(*m_pFrame), ScreenOpened::Yes) << strName;
                const auto k = std::find_if(kept.begin(), kept.end(), [&, pOld = pBlock](const Kept& e) {
                    return e.pScreen == pScreen && e.pBlock == pOld;
                });
                if (k == kept.end()) continue;
                // A page shown again takes the page-wide choices of the
                // moment (tab, side panel, ranking tab); the fresh one is
                // given what the kept one shows.
                TakeState(k->state);
                std::vector<std::string> fresh = ScreenTexts();
                ExpectStoredSelfSector(View()->m_pBlock, strName + " opened afresh");
                // A list keeps its chosen row's stock (a stock added before it
                // moves it down), a fresh one chooses the view's stock of the
                // moment: the names of the two chosen rows, drawn in the chosen
                // face on one side and the row's own on the other, are set
                // aside on both.
                std::vector<std::string> keptTexts = k->texts;
                if (k->state.nListStock > 0)
                    for (const int nChosen : {k->state.nListStock, StateOf(View()->m_pBlock).nListStock})
                        if (const CGoods* pChosen = nChosen > 0 ? theApp.FindStock(nChosen) : nullptr) {
                            const std::string strName = " " + GbkToUtf8(pChosen->GetName());
                            const auto isChosenName = [&](const std::string& t) {
                                return t.rfind("C", 0) == 0 && t.find("ListBlock ") != std::string::npos &&
                                       t.size() > strName.size() &&
                                       t.compare(t.size() - strName.size(), strName.size(), strName) == 0;
                            };
                            std::erase_if(keptTexts, isChosenName);
                            std::erase_if(fresh, isChosenName);
                        }
                EXPECT_TRUE(keptTexts == fresh) << strName << " kept for Back, round " << nRound << ", kept "
                                                << Describe(k->state) << ", fresh " << Describe(StateOf(View()->m_pBlock))
                                                << Difference(keptTexts, fresh);
            }
        }
        return static_cast<int>(nRound);
    }

    // Every screen opened afresh, on the page-wide choices of a new run.
    std::map<std::string, std::vector<std::string>> FreshTexts(const std::vector<const WalkScreen*>& screens)
    {
        // The market indexes' pages first, which bring their quotes: the
        // K-line's 心电图 reads the index's price on its newest bar.
        for (const char* pszIndex : {"0000001", "1399001"}) {
            View()->RunKeyCommand(pszIndex);
            const CGoods* pIndex = theApp.FindStock(pszIndex[0] == '0' ? FULLCODE_SH_INDEX : FULLCODE_SZ_INDEX);
            EXPECT_TRUE(Pump([&] { return pIndex && pIndex->GetFieldValue(FIELD_LAST) > 0; }, 15000)) << pszIndex;
            (void)ScreenTexts(Wait::Shown);
        }
        std::map<std::string, std::vector<std::string>> out;
        for (const WalkScreen* s : screens) {
            StartFromTheStartPage();
            const ScreenOpened result = s->open(*m_pFrame);
            if (result == ScreenOpened::Absent) continue;
            EXPECT_EQ(result, ScreenOpened::Yes) << GbkToUtf8(CString(s->strName.c_str()));
            out[s->strName] = ScreenTexts();
        }
        StartFromTheStartPage();
        if (CRadarWnd* pRadar = OpenRadar()) out["金股扫描"] = WindowTexts(pRadar);
        CloseRadarWindow();
        return out;
    }

    // The program killed as it stands (its folder as the kill leaves it)
    // and started again there, logged in to the same market.
    void KillAndStartAgain()
    {
        const fs::path folder(m_dir.path());
        const fs::path kept = folder.parent_path() / (folder.filename().string() + "-killed");
        fs::remove_all(kept);
        fs::copy(folder, kept, fs::copy_options::recursive);
        DestroyFrame();
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.path().filename() != "key") fs::remove_all(e.path());
        for (const fs::directory_entry& e : fs::directory_iterator(kept))
            if (e.path().filename() != "key") fs::copy(e.path(), folder / e.path().filename(), fs::copy_options::recursive);
        fs::remove_all(kept);
        // As the program's start does.
        app_testing::ResetApp();
        GetPicPageSetup() = PicPageSetup();
        theApp.InitAppFolder(FALSE);
        theApp.ReadStartupSettings();
        theApp.CreateFolderTree();
        theApp.LoadTables();
        char buffer[100] = {};
        GetPrivateProfileString("User", "Color", DEFAULT_COLOR_SCHEME, buffer, sizeof(buffer), theApp.GetIniFile());
        g_strColorScheme = buffer;
        LoadColorScheme(g_strColorScheme, g_colorTable);
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && View()->m_rDataSocket.m_bConnected; }, 15000));
        ASSERT_TRUE(Pump([&] { return GetDataTables().m_nTradeDate > 0; }, 15000));
        SetWebService();
        GetAppSession().m_bFree = FALSE;
        // The web content thread's first pass.
        LoadWebLists();
    }

    // The group's screens kept for Back against fresh ones (bRestart false),
    // or opened afresh before and after a kill and a start again (true): two
    // cases, so that neither runs for many minutes.
    void CheckGroup(const char* pszGroup, bool bRestart)
    {
        std::vector<const WalkScreen*> screens = WalkScreensOf(pszGroup);
        ASSERT_FALSE(screens.empty());
        // TVORK_FRESHKEPT_PART (0 .. TVORK_FRESHKEPT_PARTS - 1, two parts
        // unless it says) takes that part of the group's screens, in the
        // walk's order.
        if (const char* pszPart = std::getenv("TVORK_FRESHKEPT_PART"); pszPart && *pszPart) {
            const char* pszParts = std::getenv("TVORK_FRESHKEPT_PARTS");
            const int nParts = pszParts && *pszParts ? std::atoi(pszParts) : 2;
            const int nPart = std::atoi(pszPart);
            ASSERT_TRUE(nParts > 0 && nPart >= 0 && nPart < nParts) << pszPart << " of " << nParts;
            const size_t n = screens.size();
            const auto first = static_cast<std::ptrdiff_t>(n * static_cast<size_t>(nPart) / static_cast<size_t>(nParts));
            const auto end = static_cast<std::ptrdiff_t>(n * static_cast<size_t>(nPart + 1) / static_cast<size_t>(nParts));
            screens = std::vector<const WalkScreen*>(screens.begin() + first, screens.begin() + end);
            if (screens.empty()) GTEST_SKIP() << "no screen in this part";
        }
        if (!bRestart) {
            const int nRounds = CompareKeptWithFresh(screens);
            ASSERT_GE(nRounds, 0);
            ASSERT_NO_FATAL_FAILURE(CompareFloatingWithFresh(nRounds));
            return;
        }
        // The dialogs' stored changes made first (formulas, colours, sectors
        // and the user's class): the start again must read them back.
        StartFromTheStartPage();
        ASSERT_NO_FATAL_FAILURE(ChangeInDialogs(0));
        // The screens the changes were made on belong to every group.
        for (const std::string& strScreen : {std::string(kColumnsScreen), kPaneScreen})
            if (std::none_of(screens.begin(), screens.end(), [&](const WalkScreen* s) { return s->strName == strScreen; }))
                screens.push_back(&ScreenNamed(strScreen));
        const auto before = FreshTexts(screens);
        ASSERT_NO_FATAL_FAILURE(KillAndStartAgain());
        const auto after = FreshTexts(screens);
        for (const auto& [strName, texts] : before) {
            const auto it = after.find(strName);
            ASSERT_NE(it, after.end()) << GbkToUtf8(CString(strName.c_str()));
            EXPECT_TRUE(texts == it->second) << GbkToUtf8(CString(strName.c_str())) << " after a kill and a start again"
                                             << Difference(texts, it->second);
        }
    }

    testsupport::TempDir m_clockDir;
    std::unique_ptr<nettest::HeldClock> m_pClock;
    COLORREF m_heldColors[COLOR_TABLE_SIZE] = {};
};

}  // namespace

TEST_F(FreshKept, QuoteLists) { CheckGroup("QuoteLists", false); }
TEST_F(FreshKept, QuoteListsAfterRestart) { CheckGroup("QuoteLists", true); }
TEST_F(FreshKept, StockPageTabsAndPanes) { CheckGroup("StockPageTabsAndPanes", false); }
TEST_F(FreshKept, StockPageTabsAndPanesAfterRestart) { CheckGroup("StockPageTabsAndPanes", true); }
TEST_F(FreshKept, KLineEveryPeriod) { CheckGroup("KLineEveryPeriod", false); }
TEST_F(FreshKept, KLineEveryPeriodAfterRestart) { CheckGroup("KLineEveryPeriod", true); }
TEST_F(FreshKept, CompositePages) { CheckGroup("CompositePages", false); }
TEST_F(FreshKept, CompositePagesAfterRestart) { CheckGroup("CompositePages", true); }
TEST_F(FreshKept, F10AndNews) { CheckGroup("F10AndNews", false); }
TEST_F(FreshKept, F10AndNewsAfterRestart) { CheckGroup("F10AndNews", true); }
TEST_F(FreshKept, StartPageAndLists) { CheckGroup("StartPageAndLists", false); }
TEST_F(FreshKept, StartPageAndListsAfterRestart) { CheckGroup("StartPageAndLists", true); }
TEST_F(FreshKept, MarketPages) { CheckGroup("MarketPages", false); }
TEST_F(FreshKept, MarketPagesAfterRestart) { CheckGroup("MarketPages", true); }
TEST_F(FreshKept, ChipsAndDetails) { CheckGroup("ChipsAndDetails", false); }
TEST_F(FreshKept, ChipsAndDetailsAfterRestart) { CheckGroup("ChipsAndDetails", true); }
