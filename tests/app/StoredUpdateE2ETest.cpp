// What the server's data changes under a running client, against the
// simulator: a day's sector update that renames a sector shows its new name
// at once on the screen that lists the sector indexes (as after a start
// again), and a breadth formula (the market's advancing and declining
// shares) reads today's counts on the first screen the user opens, a quote
// list's indicator column or a stock's K-line, before any index page.
#include <QApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "WalkScreens.h"
#include "app/StockApp.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockListBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "blocks/GridField.h"
#include "blocks/IndexQuoteBlock.h"
#include "pages/PicBlock.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

constexpr int kToday = 20240103;
constexpr int kNextDay = 20240104;
// How late the simulator answers the market's statistics in the breadth
// column's case: longer than the list takes to show its pages.
constexpr int kStatsDelayMs = 8000;

class StoredUpdateE2E : public ShellFixture
{
protected:
    static std::vector<std::string> SimArgs(int nDate, const char* pszTime, const char* pszSpeed)
    {
        return {"--date", std::to_string(nDate), "--time", pszTime, "--speed", pszSpeed, "--push-ms", "50",
                "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD, "--hold-clock"};
    }
    CStockListBlock* List() { return dynamic_cast<CStockListBlock*>(View()->m_pBlock); }

    // Every text the view draws in one whole paint, with its rectangle.
    struct PaintedText
    {
        CString strText;
        CRect rc;
    };
    std::vector<PaintedText> PaintView()
    {
        std::vector<PaintedText> texts;
        blocks_testing::SetTextRecorder(
            [&](const CString& s, const CRect& rc, UINT, COLORREF, CFont*) { texts.push_back({s, rc}); });
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        blocks_testing::SetTextRecorder(nullptr);
        return texts;
    }
    bool IsPainted(const char* pszText)
    {
        const std::vector<PaintedText> texts = PaintView();
        return std::any_of(texts.begin(), texts.end(), [&](const PaintedText& p) { return p.strText == pszText; });
    }

    nettest::Simulator m_sim;
};

// The first line of an indicator the chart's panes compute, or NULL.
const CIndicatorLine* LineOnChart(const CHisPic* pChart, const CString& strIndicator, const CString& strLine)
{
    if (!pChart) return nullptr;
    for (const CTechPic* p : pChart->m_charts) {
        if (p->m_strIndicator != strIndicator || !p->m_pIndicator) continue;
        for (const auto& pLine : p->m_pIndicator->m_lines)
            if (pLine->m_strName == strLine) return pLine.get();
    }
    return nullptr;
}

void AddBreadthFormula()
{
    auto def = std::make_unique<CIndicatorDef>();
    def->m_strName = "BRD";
    def->AddLine("ADV", "INDEXADV");
    def->AddLine("DEC", "INDEXDEC");
    ASSERT_GE(GetDataTables().GetFormulas().AddFormula(def.get()), 0);
    def.release();
}

}  // namespace

// The simulator's package of the next day renames the sector of index
// 991001 (发展 -> 创新): the client left running logs in again, the update
// comes, and the sector-index list on the screen names the index anew at
// once, as the names a start again reads; the industry menu offers the
// sector under its new name only.
TEST_F(StoredUpdateE2E, ASectorUpdateThatRenamesShowsTheNewNameAtOnce)
{
    ASSERT_TRUE(m_sim.Start(m_dir.path(), SimArgs(kToday, "150500", "1")));
    ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
    CChildView* v = View();
    v->RunKeyCommand("61");
    ASSERT_TRUE(Pump([&] { return List() && List()->m_nRowCount > 0; }, 15000));
    ASSERT_TRUE(List()->OnContextCommand(CMD_MENU_SECTOR_INDEX)) << "板块指数: the first index list";
    ASSERT_EQ(List()->m_nListSource, 6);
    const std::vector<DWORD> codes = List()->m_group.m_arCodes;
    ASSERT_TRUE(std::find(codes.begin(), codes.end(), 991001u) != codes.end());
    ASSERT_TRUE(Pump([&] { return IsPainted("发展行业"); }, 15000)) << "the index's name from the day's package";

    // The server goes down after the close and comes back the next day
    // with the renamed sector.
    m_sim.Stop();
    ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
    std::vector<std::string> args = SimArgs(kNextDay, "091600", "1");
    args.insert(args.end(), {"--sector-name", "991001:创新"});
    ASSERT_TRUE(m_sim.Restart(m_dir.path(), args));
    ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && v->m_rDataSocket.m_bConnected; }, 30000))
        << "the watchdog logs in again";
    std::string stamp;
    ASSERT_TRUE(Pump([&] {
        stamp = testsupport::ReadFileBytes(m_dir.file("Group/UpdateTime.txt"));
        return stamp.compare(0, 10, "2024-01-04") == 0 && v->m_bGroupUpdateDone;
    }, 30000)) << "the next day's package installed: " << stamp;
    ASSERT_EQ(List(), v->m_pBlock);
    EXPECT_TRUE(Pump([&] { return IsPainted("创新行业"); }, 10000)) << "the new name on the list on screen";
    EXPECT_FALSE(IsPainted("发展行业"));

    // As a start again reads the names: the same.
    CString strName;
    ASSERT_TRUE(m_pFrame->LoadSectorIndexTable());
    ASSERT_TRUE(m_pFrame->GetSectorIndexName(991001, strName));
    EXPECT_EQ(strName, "创新行业");
    // The industry menu, built when it opens, lists the renamed sector once.
    List()->BuildIndustryMenu();
    int nNew = 0, nOld = 0;
    for (const CString& strPath : List()->m_menuIndustry.paths) {
        nNew += strPath.Find("创新") >= 0;
        nOld += strPath.Find("发展") >= 0;
    }
    EXPECT_EQ(nNew, 1);
    EXPECT_EQ(nOld, 0);
}

// After the close, on a fresh client whose first screen is the Shanghai
// list (day files of the stocks on its first pages fetched before, a few
// left without):
// the BRD-ADV and BRD-DEC columns paint the day's advancing and declining
// shares of the market on every row that has the day's bar - the rows
// painted before the counts came, repainted by the list itself, as those
// painted first after - and the
// dash on a row without a day file.
TEST_F(StoredUpdateE2E, ABreadthColumnOnTheFirstListReadsTodaysCounts)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    ASSERT_NO_FATAL_FAILURE(AddBreadthFormula());
    // The market's statistics (today's counts) come late, so that the first
    // page is painted before them, as on a slow line.
    std::vector<std::string> args = SimArgs(kToday, "150500", "1");
    args.insert(args.end(), {"--slow", std::to_string(MSG_MARKET_STATS) + ":" + std::to_string(kStatsDelayMs)});
    ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
    ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
    CChildView* v = View();
    v->RunKeyCommand("61");
    ASSERT_TRUE(Pump([&] { return List() && List()->m_nRowCount > 0 && !List()->m_visibleRows.empty(); }, 15000));
    // The stocks of the list's first three pages, in the server's order,
    // seen with no indicator column yet (nothing computed for them).
    auto pageKey = [&](UINT nKey, const char* pszWhat) {
        const int nTop = List()->m_nTopRow;
        List()->KeyDown(nKey);
        return Pump([&] { return List()->m_nTopRow != nTop && List()->IsRowHeld(List()->m_nTopRow); }, 10000)
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << pszWhat << " from row " << nTop + 1;
    };
    std::vector<int> onPages;
    for (int nPage = 0; nPage < 3; ++nPage) {
        if (nPage > 0) {
            ASSERT_TRUE(pageKey(VK_NEXT, "Page Down"));
        }
        ASSERT_TRUE(Pump([&] { return List()->IsRowHeld(List()->m_nTopRow); }, 10000));
        for (const CQuoteRow* pRow : List()->m_visibleRows) onPages.push_back(pRow->m_nFullCode);
    }
    // Back to the first page (Home moves to another list here).
    for (int nPage = 2; nPage > 0; --nPage) ASSERT_TRUE(pageKey(VK_PRIOR, "Page Up"));
    ASSERT_EQ(List()->m_nTopRow, 0);
    // The day files an earlier download left (today's bar is in them), for
    // those stocks but every ninth.
    std::vector<int> stored, unstored;
    for (const int nCode : onPages) {
        if ((stored.size() + unstored.size()) % 9 == 4) {
            unstored.push_back(nCode);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(StoreDayFileFromSimulator(m_sim.HttpPort(), nCode));
        stored.push_back(nCode);
    }
    ASSERT_GE(stored.size(), 40u);
    // 科目设置's two columns added, as the dialog stores them.
    CGridFieldArray fields;
    CopyGridFields(fields, List()->m_fields);
    for (const char* pszCaption : {"BRD-DEC", "BRD-ADV"}) {
        auto* pField = new CGridField;
        pField->m_nFieldId = GRID_FIELD_INDICATOR;
        pField->m_bIndicator = 1;
        pField->SetCaption(pszCaption);
        fields.insert(fields.begin() + 2, pField);
    }
    ASSERT_TRUE(SaveChosenColumns(List()->GetColumnFilePath(), fields, nullptr));
    ClearGridFields(fields);
    ASSERT_TRUE(Pump([&] { return List()->m_fields.size() > 3 && List()->m_fields[2]->m_bIndicator; }, 5000));
    CIndexDayData& sh = GetDataTables().m_indexBarsSH;
    const int nRowsPerPage = List()->m_nRowsPerPage;
    ASSERT_GE(nRowsPerPage, 10);
    // What the program itself paints from here on (no paint the test
    // forces): the last text drawn at each place is what the screen shows.
    std::map<std::pair<int, int>, PaintedText> onScreen;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect& rc, UINT, COLORREF, CFont*) {
        onScreen[{rc.left, rc.top}] = {s, rc};
    });
    struct RecorderOff
    {
        ~RecorderOff() { blocks_testing::SetTextRecorder(nullptr); }
    } recorderOff;
    // What each row of a column shows, by row number (from 1), on the page
    // the list shows.
    auto columnTexts = [&](const char* pszCaption) {
        std::map<int, std::vector<CString>> byRow;
        const auto it = std::find_if(List()->m_fields.begin(), List()->m_fields.end(),
                                     [&](const CGridField* f) { return f->m_bIndicator && f->GetCaption() == pszCaption; });
        if (it == List()->m_fields.end() || !(*it)->m_bShown) return byRow;
        for (const CQuoteRow* pRow : List()->m_visibleRows) {
            std::vector<CString>& cell = byRow[pRow->m_nIndex + 1];
            for (const auto& [at, t] : onScreen)
                if (t.rc.left >= (*it)->m_nLeft && t.rc.right <= (*it)->m_nRight && t.rc.top >= pRow->m_rect.top &&
                    t.rc.bottom <= pRow->m_rect.bottom)
                    cell.push_back(t.strText);
        }
        return byRow;
    };
    // The first page painted as it stands (the counts may not be in yet).
    View()->Invalidate(FALSE);
    View()->UpdateWindow();
    const bool bBeforeCounts = sh.m_nUpCount + sh.m_nDownCount == 0;
    RecordProperty("painted_before_counts", bBeforeCounts ? "yes" : "no");

    // Before today's counts a row with today's bar has no breadth figure:
    // it shows the dash, as a row without a day file, never "0.00" (the
    // rows are painted whole once their quotes are in).
    if (bBeforeCounts) {
        for (const char* pszCaption : {"BRD-ADV", "BRD-DEC"}) {
            std::map<int, std::vector<CString>> cells;
            auto whole = [&] {
                cells = columnTexts(pszCaption);
                return cells.size() >= 10 && std::all_of(cells.begin(), cells.end(), [](const auto& c) {
                           return c.second.size() == 1;
                       });
            };
            Pump([&] {
                View()->Invalidate(FALSE);
                View()->UpdateWindow();
                return whole() || sh.m_nUpCount + sh.m_nDownCount > 0;
            }, kStatsDelayMs / 2);
            if (sh.m_nUpCount + sh.m_nDownCount > 0) break;
            EXPECT_TRUE(whole()) << pszCaption << " rows painted: " << cells.size();
            std::string wrong;
            for (const auto& [nRow, cell] : cells)
                if (cell.size() != 1 || cell[0] != CString(CELL_DASH_TEXT))
                    wrong += " row " + std::to_string(nRow) + ": " +
                             ::testing::PrintToString(std::vector<std::string>(cell.begin(), cell.end())) + ";";
            EXPECT_TRUE(wrong.empty()) << pszCaption << " before today's counts:" << wrong;
        }
        RecordProperty("checked_before_counts", sh.m_nUpCount + sh.m_nDownCount == 0 ? "yes" : "no");
    }
    ASSERT_TRUE(Pump([&] { return sh.m_nUpCount + sh.m_nDownCount > 0; }, 15000 + kStatsDelayMs))
        << "today's counts arrive";
    // Every row on two pages and a half: the first painted before the
    // counts came, the others painted first now.
    std::map<int, int> codeOfRow;
    for (int nPage = 0; nPage < 3; ++nPage) {
        if (nPage > 0) {
            ASSERT_TRUE(pageKey(VK_NEXT, "Page Down"));
        }
        for (const auto& [pszCaption, nCount] : {std::pair<const char*, int>{"BRD-ADV", sh.m_nUpCount},
                                                 std::pair<const char*, int>{"BRD-DEC", sh.m_nDownCount}}) {
            SCOPED_TRACE(std::string(pszCaption) + " page " + std::to_string(nPage + 1));
            const CString strCount = QuotePriceText(static_cast<float>(nCount), FALSE);
            std::map<int, std::vector<CString>> byRow;
            std::string wrong;
            // The rows wait for their page's quotes; the figure is there at
            // the first paint that shows the row.
            const bool bAll = Pump([&] {
                byRow = columnTexts(pszCaption);
                wrong.clear();
                for (const CQuoteRow* pRow : List()->m_visibleRows) {
                    const int nRow = pRow->m_nIndex + 1;
                    codeOfRow[nRow] = pRow->m_nFullCode;
                    const bool bStored =
                        std::find(stored.begin(), stored.end(), pRow->m_nFullCode) != stored.end();
                    const std::vector<CString>& cell = byRow[nRow];
                    const CString strWanted = bStored ? strCount : CString(CELL_DASH_TEXT);
                    if (cell.size() != 1 || cell[0] != strWanted)
                        wrong += " row " + std::to_string(nRow) + " (" + std::to_string(pRow->m_nFullCode) + "): " +
                                 ::testing::PrintToString(std::vector<std::string>(cell.begin(), cell.end())) +
                                 " not " + std::string(strWanted) + ";";
                }
                return wrong.empty() && !List()->m_visibleRows.empty();
            }, 10000);
            EXPECT_TRUE(bAll) << wrong;
        }
    }
    // The pages covered rows 1-31 and those after, with rows of both kinds.
    ASSERT_GE(codeOfRow.size(), static_cast<size_t>(2 * nRowsPerPage));
    EXPECT_GT(codeOfRow.rbegin()->first, 31);
    int nStoredRows = 0, nDashRows = 0;
    for (const auto& [nRow, nCode] : codeOfRow) {
        (void)nRow;
        if (std::find(stored.begin(), stored.end(), nCode) != stored.end()) ++nStoredRows;
        else if (std::find(unstored.begin(), unstored.end(), nCode) != unstored.end()) ++nDashRows;
    }
    EXPECT_GE(nStoredRows, nRowsPerPage) << "rows with the day's bar";
    EXPECT_GE(nDashRows, 2) << "rows without a day file";
}

// During the day, on a fresh client whose first screen is a stock's K-line:
// the breadth lines of today's bar are the market's counts of the moment,
// and the bars before have the days' counts (not 0).
TEST_F(StoredUpdateE2E, ABreadthLineOnTheFirstKLineReadsTodaysCounts)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    ASSERT_NO_FATAL_FAILURE(AddBreadthFormula());
    // The market's statistics come late: the chart shows today's bar first.
    std::vector<std::string> args = SimArgs(kToday, "103000", "0.001");
    args.insert(args.end(), {"--slow", std::to_string(MSG_MARKET_STATS) + ":" + std::to_string(kStatsDelayMs)});
    ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
    ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    v->RunKeyCommand("05");
    ASSERT_EQ(pPage->m_nChartMode, 1) << "F5: the K-line";
    auto kline = [&] { return dynamic_cast<CHisPic*>(pPage->GetChart()); };
    ASSERT_TRUE(Pump([&] {
        CHisPic* k = kline();
        return k && k->m_nDataEnd > 100 && k->m_nDataEnd == k->m_nBarCount &&
               k->m_pBars[k->m_nDataEnd - 1].m_nDate == kToday;
    }, 20000)) << "the chart's bars, today's last";
    CHisPic* pK = kline();
    ASSERT_FALSE(pK->m_charts.empty());
    ASSERT_TRUE(pK->ChooseIndicatorOn(pK->m_charts.back(), "BRD"));
    CIndexDayData& sh = GetDataTables().m_indexBarsSH;
    // Before today's counts the breadth lines end at yesterday's bar: the
    // pane draws no 0 for today, its title no figure of today.
    if (sh.m_nUpCount + sh.m_nDownCount == 0) {
        const std::vector<PaintedText> texts = PaintView();
        const bool bBefore = sh.m_nUpCount + sh.m_nDownCount == 0;
        RecordProperty("kline_before_counts", bBefore ? "yes" : "no");
        for (const char* pszLine : {"ADV", "DEC"}) {
            const CIndicatorLine* pLine = LineOnChart(kline(), "BRD", pszLine);
            ASSERT_NE(pLine, nullptr) << pszLine;
            if (bBefore) {
                EXPECT_EQ(pLine->m_nLineEnd, kline()->m_nBarCount - 1) << pszLine << " ends before today";
            }
            for (const PaintedText& t : texts) {
                if (t.strText.Find(pszLine) < 0) continue;
                RecordProperty(pszLine, std::string(t.strText));
                if (bBefore) {
                    EXPECT_EQ(t.strText, CString(pszLine) + "=---") << "the title's figure of today";
                }
            }
        }
    }
    ASSERT_TRUE(Pump([&] { return sh.m_nUpCount + sh.m_nDownCount > 0; }, 15000 + kStatsDelayMs))
        << "today's counts arrive";
    for (const auto& [pszLine, pCount] : {std::pair<const char*, const short*>{"ADV", &sh.m_nUpCount},
                                          std::pair<const char*, const short*>{"DEC", &sh.m_nDownCount}}) {
        SCOPED_TRACE(pszLine);
        float fToday = -1;
        EXPECT_TRUE(Pump([&] {
            v->Invalidate(FALSE);
            v->UpdateWindow();
            const CIndicatorLine* pLine = LineOnChart(kline(), "BRD", pszLine);
            if (!pLine || !pLine->m_bValid || pLine->m_nLineEnd != kline()->m_nBarCount) return false;
            fToday = pLine->m_pValues[pLine->m_nLineEnd - 1];
            return fToday == static_cast<float>(*pCount);
        }, 15000)) << fToday << " against " << *pCount;
        const CIndicatorLine* pLine = LineOnChart(kline(), "BRD", pszLine);
        ASSERT_NE(pLine, nullptr);
        int nCounted = 0;
        for (int i = std::max(pLine->m_nLineFirst, pLine->m_nLineEnd - 30); i < pLine->m_nLineEnd - 1; ++i)
            nCounted += pLine->m_pValues[i] > 0;
        EXPECT_GE(nCounted, 25) << "the days before have their counts";
    }
}
