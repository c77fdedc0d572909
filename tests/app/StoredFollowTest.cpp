// What is stored against where it is shown: a change made in one place - the
// page on the screen, a page kept for Back, a panel inside a page, a floating
// window - shows in every other place at once, and what the file holds is
// what they show; a page opened later and a start again read the same, and a
// write from any place never brings back an older value. Through the
// program's own commands, dialogs and pages.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/IndexTickerBlock.h"
#include "charts/draw/BoxTool.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "dialogs/AppearanceDlg.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula/QuickButtonFile.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "news/BroadcastBlock.h"
#include "news/NewsTags.h"
#include "news/SelectNewsDlg.h"
#include "news/WebContent.h"
#include "level2/tick/RadarWnd.h"
#include "net/AppSession.h"
#include "pages/ButtonBarBlock.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"
#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "screening_ui/TargetSetBlock.h"
#include "DialogDriver.h"

using namespace shelltest;

namespace {

class StoredFollow : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (int nCode : {600000, 600001, 600036}) testsupport::AddStock(nCode, "测试股");
        GetAppSession().m_strUser = "trader";
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); })) << "the login dialog of the start, cancelled";
    }
    void TearDown() override
    {
        GetAppSession().m_strUser = "guest";
        ShellFixture::TearDown();
    }
    // The stock's page typed, on its intraday (nMode 0) or K-line chart.
    CPicBlock* OpenPage(const char* pszCode, int nMode)
    {
        CChildView* v = View();
        v->RunKeyCommand(pszCode);
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        if (pPage && pPage->m_nChartMode != nMode) v->RunKeyCommand("05");
        return pPage && pPage->m_nChartMode == nMode ? pPage : nullptr;
    }
    // The ticker made tall: its broadcast pane, tabbed.
    CLBtInfoBlock* TallTickerPane()
    {
        View()->LayoutTickerBlock(0);
        auto* pTicker = dynamic_cast<CIndexTickerBlock*>(View()->m_tickerBlock.get());
        return pTicker ? dynamic_cast<CLBtInfoBlock*>(pTicker->m_pBroadcast) : nullptr;
    }
    RadarPicView* OpenRadarPane()
    {
        m_pFrame->OnGoldStockScan();
        for (QWidget* w : View()->GetSafeHwnd()->findChildren<QWidget*>())
            if (auto* p = dynamic_cast<RadarPicView*>(CWnd::FromHandlePermanent(w))) return p;
        return nullptr;
    }
    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    // 公式平台 (Alt+F): 修改 on the indicator's row, then 确认. edit answers the
    // dialogs 修改 opens, FALSE for one it leaves to be cancelled; open (when
    // given) looks at the program after 修改, the platform still open.
    void ModifyInPlatform(const CString& strName, const std::function<BOOL(CDialog*)>& edit,
                          const std::function<void()>& open = nullptr)
    {
        const CFormulaList& list = GetDataTables().GetFormulas();
        int nPlatformShown = 0;
        m_onDialog = [&](CDialog* p) {
            if (auto* pPlatform = dynamic_cast<CFormulaPlatformDlg*>(p)) {
                // Shown a second time, the platform closes at once.
                if (nPlatformShown++ > 0) {
                    p->EndDialog(IDOK);
                    return;
                }
                int nRow = 0;
                while (nRow < list.GetCount() && list.GetAt(nRow)->m_strName != strName) ++nRow;
                pPlatform->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                Press(p, CFormulaPlatformDlg::IDC_MODIFY);
                if (open) open();
                Press(p, IDOK);
            } else if (!edit(p)) {
                p->EndDialog(IDCANCEL);
            }
        };
        m_pFrame->SendCommand(33804);
        m_onDialog = nullptr;
    }
};

// -- formulas

// The first parameter's default of the indicator a chart's panes evaluate,
// -1 when no pane shows it.
int ParamOnChart(const CHisPic* pChart, const CString& strName)
{
    if (!pChart) return -1;
    for (const CTechPic* p : pChart->m_charts)
        if (p->m_strIndicator == strName && p->m_pIndicator && !p->m_pIndicator->m_params.empty())
            return p->m_pIndicator->m_params[0]->m_nDefault;
    return -1;
}

// Shows the indicator in the chart's last pane.
void ShowIndicatorOn(CHisPic* pChart, const CString& strName)
{
    ASSERT_NE(pChart, nullptr);
    ASSERT_FALSE(pChart->m_charts.empty());
    if (ParamOnChart(pChart, strName) < 0) {
        ASSERT_TRUE(pChart->ChooseIndicatorOn(pChart->m_charts.back(), strName));
    }
    ASSERT_GE(ParamOnChart(pChart, strName), 0);
}

}  // namespace

// 公式平台 (Alt+F), an indicator's first parameter changed by 修改 and 确认:
// the K-line of the page kept for Back, 个股综合分析's K-line, the stock page's
// 日线 tab chart and the 金股扫描 window's K-line (also after another stock
// is picked in it) compute with the new value, and the formula file read
// again holds it.
TEST_F(StoredFollow, AFormulaChangeReachesEveryChartThatEvaluatesIt)
{
    CFormulaList& list = GetDataTables().GetFormulas();
    const CString strName = "KDJ";
    ASSERT_NE(list.FindFormula(strName), nullptr);
    ASSERT_FALSE(list.FindFormula(strName)->m_params.empty());
    auto showOn = [&](CHisPic* pChart) { ShowIndicatorOn(pChart, strName); };
    // 修改 on the indicator's row, its first parameter set to nValue, 确认.
    auto changeParam = [&](short nValue) {
        ModifyInPlatform(strName, [&](CDialog* p) {
            if (auto* pEdit = dynamic_cast<CFormulaEditDlg*>(p)) {
                pEdit->m_lcParams.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                Press(p, CFormulaEditDlg::IDC_PARAM_EDIT);
                Press(p, IDOK);
                return TRUE;
            }
            if (!dynamic_cast<CFormulaVariableDlg*>(p)) return FALSE;
            CString strValue;
            strValue.Format("%d", nValue);
            p->GetDlgItem(CFormulaVariableDlg::IDC_DEFAULT)->SetWindowText(strValue);
            Press(p, IDOK);
            return TRUE;
        });
        ASSERT_EQ(list.FindFormula(strName)->m_params[0]->m_nDefault, nValue) << "the list took the change";
    };
    const short nOld = list.FindFormula(strName)->m_params[0]->m_nDefault;

    CPicBlock* pKept = OpenPage("0600000", 1);
    ASSERT_NE(pKept, nullptr);
    auto* pKeptChart = dynamic_cast<CHisPic*>(pKept->GetChart());
    ASSERT_NO_FATAL_FAILURE(showOn(pKeptChart));
    m_pFrame->SendCommand(32925);
    auto* pComposite = dynamic_cast<CStockPageBlock*>(View()->m_pBlock);
    ASSERT_NE(pComposite, nullptr);
    ASSERT_NO_FATAL_FAILURE(showOn(pComposite->m_pKLine.get()));
    CPicBlock* pShown = OpenPage("0600001", 0);
    ASSERT_NE(pShown, nullptr);
    ASSERT_GE(View()->GetHistoryCount(), 2);
    pShown->SetViewTab(1);
    auto* pTabChart = dynamic_cast<CHisPicChart*>(pShown->m_pTabPanel);
    ASSERT_NO_FATAL_FAILURE(showOn(pTabChart));

    const short nNew = static_cast<short>(nOld + 2);
    ASSERT_NO_FATAL_FAILURE(changeParam(nNew));
    const struct
    {
        const char* pszWhere;
        const CHisPic* pChart;
    } places[] = {
        {"the page kept for Back", pKeptChart},
        {"个股综合分析's K-line, kept for Back", pComposite->m_pKLine.get()},
        {"the 日线 tab chart of the page on the screen", pTabChart},
    };
    for (const auto& place : places) EXPECT_EQ(ParamOnChart(place.pChart, strName), nNew) << place.pszWhere;

    // The floating window: 金股扫描 shows its own K-line.
    RadarPicView* pPane = OpenRadarPane();
    ASSERT_NE(pPane, nullptr);
    auto* pRadarChart = dynamic_cast<CHisPic*>(pPane->GetChart(1));
    ASSERT_NO_FATAL_FAILURE(showOn(pRadarChart));
    EXPECT_EQ(ParamOnChart(pRadarChart, strName), nNew) << "the 金股扫描 window, opened after the change";
    const short nLater = static_cast<short>(nOld + 3);
    ASSERT_NO_FATAL_FAILURE(changeParam(nLater));
    EXPECT_EQ(ParamOnChart(pRadarChart, strName), nLater) << "the 金股扫描 window";
    pPane->SetStock(600001);
    EXPECT_EQ(ParamOnChart(dynamic_cast<CHisPic*>(pPane->GetChart(1)), strName), nLater)
        << "the 金股扫描 window, another stock picked";
    CloseRadarWindow();

    // A start again: the formula file holds what the charts showed.
    list.ClearFormulas();
    list.LoadFormulas();
    ASSERT_NE(list.FindFormula(strName), nullptr);
    EXPECT_EQ(list.FindFormula(strName)->m_params[0]->m_nDefault, nLater);
}

namespace {

std::vector<CString> ButtonsInFile()
{
    std::string bytes;
    if (!ReadWholeFile(".\\Group\\DefaultZB.txt", bytes)) return {};
    return SplitIndicatorLines(bytes);
}

std::vector<CString> Sorted(std::vector<CString> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The indicator's place in the formula list, -1 without one.
int FormulaIndex(const CString& strName)
{
    const CFormulaList& list = GetDataTables().GetFormulas();
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->m_strName == strName) return i;
    return -1;
}

}  // namespace

// 公式平台 (Alt+F), KDJ renamed by 修改 and 确认 with KDJ on the K-line and the
// indicator bar of the page on the screen and of the page kept for Back, then
// renamed again in the 金股扫描 window's K-line: every chart shows and
// computes the new name, every bar shows it in the old name's place (the
// order kept), the button file names it on the old line, and a start again
// shows it.
TEST_F(StoredFollow, ARenameReachesEveryChartAndBarWhereverItIsShown)
{
    CFormulaList& list = GetDataTables().GetFormulas();
    ASSERT_NE(list.FindFormula("KDJ"), nullptr);
    const std::vector<CString> ten = {"MACD", "KDJ", "BOLL", "CCI", "DMI", "EMA", "MA", "OBV", "PSY", "WR"};
    CreateDirectory(".\\Group");
    std::string file;
    for (const CString& s : ten) file += std::string(s.GetString()) + "\r\n";
    ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", file));
    // 修改 on the indicator's row, the name box given the new name, 确认.
    auto rename = [&](const CString& strOld, const CString& strNew) {
        ModifyInPlatform(strOld, [&](CDialog* p) {
            if (!dynamic_cast<CFormulaEditDlg*>(p)) return FALSE;
            p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText(strNew);
            Press(p, IDOK);
            return TRUE;
        });
        ASSERT_NE(list.FindFormula(strNew), nullptr) << "the list took the new name";
        ASSERT_EQ(list.FindFormula(strOld), nullptr);
    };
    struct Place
    {
        const char* pszWhere;
        const CHisPic* pChart;
        const CButtonBarBlock* pBar;
    };
    // Each place computes the new name, none the old; each bar shows the
    // captions it had with the new name in place; the file likewise.
    auto expectRenamed = [&](const std::vector<Place>& places, const CString& strOld, const CString& strNew,
                             const std::vector<CString>& barBefore, std::vector<CString>& fileNames) {
        std::vector<CString> barAfter = barBefore;
        std::replace(barAfter.begin(), barAfter.end(), strOld, strNew);
        for (const Place& place : places) {
            SCOPED_TRACE(place.pszWhere);
            EXPECT_GE(ParamOnChart(place.pChart, strNew), 0) << "the chart computes the renamed indicator";
            EXPECT_LT(ParamOnChart(place.pChart, strOld), 0);
            if (!place.pBar) continue;
            EXPECT_EQ(place.pBar->Captions(), barAfter) << "the bar keeps its order";
            for (const CBarButtonItem* pButton : place.pBar->m_buttons)
                EXPECT_EQ(pButton->index, FormulaIndex(pButton->caption)) << pButton->caption.GetString();
        }
        std::replace(fileNames.begin(), fileNames.end(), strOld, strNew);
        EXPECT_EQ(ButtonsInFile(), fileNames) << "the button file";
    };
    std::vector<CString> fileNames = ten;

    CPicBlock* pKept = OpenPage("0600000", 1);
    ASSERT_NE(pKept, nullptr);
    auto* pKeptChart = dynamic_cast<CHisPic*>(pKept->GetChart());
    ASSERT_NO_FATAL_FAILURE(ShowIndicatorOn(pKeptChart, "KDJ"));
    CPicBlock* pShown = OpenPage("0600036", 1);
    ASSERT_NE(pShown, nullptr);
    ASSERT_NE(pShown, pKept);
    ASSERT_NO_FATAL_FAILURE(ShowIndicatorOn(dynamic_cast<CHisPic*>(pShown->GetChart()), "KDJ"));
    const std::vector<CString> barBefore = pShown->m_pIndicatorBar->Captions();
    ASSERT_EQ(pKept->m_pIndicatorBar->Captions(), barBefore);
    ASSERT_NE(std::find(barBefore.begin(), barBefore.end(), CString("KDJ")), barBefore.end());
    ASSERT_NO_FATAL_FAILURE(rename("KDJ", "ZKDJ"));
    expectRenamed({{"the page on the screen", dynamic_cast<CHisPic*>(pShown->GetChart()), pShown->m_pIndicatorBar},
                   {"the page kept for Back", pKeptChart, pKept->m_pIndicatorBar}},
                  "KDJ", "ZKDJ", barBefore, fileNames);

    // The floating window (which closes the pages): 金股扫描's K-line.
    RadarPicView* pPane = OpenRadarPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowIndicatorOn(dynamic_cast<CHisPic*>(pPane->GetChart(1)), "ZKDJ"));
    ASSERT_NO_FATAL_FAILURE(rename("ZKDJ", "YKDJ"));
    expectRenamed({{"the 金股扫描 window", dynamic_cast<CHisPic*>(pPane->GetChart(1)), nullptr}}, "ZKDJ", "YKDJ", {},
                  fileNames);
    pPane->SetStock(600001);
    EXPECT_GE(ParamOnChart(dynamic_cast<CHisPic*>(pPane->GetChart(1)), "YKDJ"), 0)
        << "the 金股扫描 window, another stock picked";
    CloseRadarWindow();

    // A start again: the bar and the formula list show it.
    const std::vector<CString> restarted = CButtonBarBlock(BAR_KIND_INDICATOR).Captions();
    EXPECT_NE(std::find(restarted.begin(), restarted.end(), CString("YKDJ")), restarted.end()) << "a start again";
    list.ClearFormulas();
    list.LoadFormulas();
    EXPECT_NE(list.FindFormula("YKDJ"), nullptr) << "the formula file";
}

// MYB reads both lines of MYA. 公式平台, MYA renamed MYZ by 修改: at once, the
// platform still open over the charts, MYB's pane on the page shown and on the
// page kept for Back reads MYZ's lines as the formula list does (it read the
// old name and drew "D=---" until the platform closed), and so after 确认.
TEST_F(StoredFollow, ARenameReachesThePanesOfTheIndicatorsThatReadIt)
{
    CFormulaList& list = GetDataTables().GetFormulas();
    auto add = [&](const char* pszName, std::vector<std::pair<const char*, const char*>> lines) {
        auto def = std::make_unique<CIndicatorDef>();
        def->m_strName = pszName;
        def->m_bStored = 1;
        for (const auto& [name, expr] : lines) def->AddLine(name, expr);
        ASSERT_GE(list.AddFormula(def.get()), 0);
        def.release();
    };
    ASSERT_NO_FATAL_FAILURE(add("MYA", {{"A1", "MA(CLOSE,5)"}, {"A2", "MA(CLOSE,10)"}}));
    ASSERT_NO_FATAL_FAILURE(add("MYB", {{"D", "MYA#A1-MYA#A2"}}));
    ASSERT_TRUE(list.SaveFormulas());
    // The text MYB's pane evaluates; empty when no pane shows MYB.
    auto readOn = [](const CHisPic* pChart) {
        for (const CTechPic* p : pChart->m_charts)
            if (p->m_strIndicator == "MYB" && p->m_pIndicator && !p->m_pIndicator->m_lines.empty())
                return CString(p->m_pIndicator->m_lines[0]->m_strExpr);
        return CString();
    };
    CPicBlock* pKept = OpenPage("0600000", 1);
    ASSERT_NE(pKept, nullptr);
    auto* pKeptChart = dynamic_cast<CHisPic*>(pKept->GetChart());
    ASSERT_FALSE(pKeptChart->m_charts.empty());
    ASSERT_TRUE(pKeptChart->ChooseIndicatorOn(pKeptChart->m_charts.back(), "MYB"));
    CPicBlock* pShown = OpenPage("0600036", 1);
    ASSERT_NE(pShown, nullptr);
    auto* pShownChart = dynamic_cast<CHisPic*>(pShown->GetChart());
    ASSERT_FALSE(pShownChart->m_charts.empty());
    ASSERT_TRUE(pShownChart->ChooseIndicatorOn(pShownChart->m_charts.back(), "MYB"));
    ASSERT_EQ(readOn(pKeptChart), "MYA#A1-MYA#A2");
    ASSERT_EQ(readOn(pShownChart), "MYA#A1-MYA#A2");
    CString strShownOpen, strKeptOpen;
    ModifyInPlatform(
        "MYA",
        [&](CDialog* p) {
            if (!dynamic_cast<CFormulaEditDlg*>(p)) return FALSE;
            p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("MYZ");
            Press(p, IDOK);
            return TRUE;
        },
        [&] {
            strShownOpen = readOn(pShownChart);
            strKeptOpen = readOn(pKeptChart);
        });
    ASSERT_NE(list.FindFormula("MYZ"), nullptr);
    ASSERT_EQ(list.FindFormula("MYB")->m_lines[0]->m_strExpr, "MYZ#A1-MYZ#A2") << "the list carried the rename";
    EXPECT_EQ(strShownOpen, "MYZ#A1-MYZ#A2") << "the page shown, the platform open";
    EXPECT_EQ(strKeptOpen, "MYZ#A1-MYZ#A2") << "the page kept for Back, the platform open";
    EXPECT_EQ(readOn(pShownChart), "MYZ#A1-MYZ#A2") << "the page shown, after 确认";
    EXPECT_EQ(readOn(pKeptChart), "MYZ#A1-MYZ#A2") << "the page kept for Back, after 确认";
}

// Group\DefaultZB.txt holds ten names. 600000's K-line page, then 600036's:
// "+" on the page in front with five indicators ticked and confirmed writes
// them; the bar of the page kept for Back shows them at once, and there "+"
// and 取消 writes nothing back: the file, every bar, a page opened later and
// a start again show the five.
TEST_F(StoredFollow, TheIndicatorBarShowsTheFileAndACancelWritesNothingBack)
{
    const std::vector<CString> ten = {"BOLL", "CCI", "DMI", "EMA", "KDJ", "MACD", "MA", "OBV", "PSY", "WR"};
    const std::vector<CString> five = {"ASI", "BOLL", "CCI", "KDJ", "MA"};
    CFormulaList& list = GetDataTables().GetFormulas();
    for (const CString& s : five) ASSERT_NE(list.FindFormula(s), nullptr) << s.GetString();
    CreateDirectory(".\\Group");
    std::string file;
    for (const CString& s : ten) file += std::string(s.GetString()) + "\r\n";
    ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", file));

    CPicBlock* pKept = OpenPage("0600000", 1);
    ASSERT_NE(pKept, nullptr);
    CButtonBarBlock* pKeptBar = pKept->m_pIndicatorBar;
    ASSERT_NE(pKeptBar, nullptr);
    const std::vector<CString> before = pKeptBar->Captions();
    ASSERT_FALSE(before.empty());
    CPicBlock* pShown = OpenPage("0600036", 1);
    ASSERT_NE(pShown, nullptr);
    ASSERT_NE(pShown, pKept);
    // "+" on a bar with the catalogue's answer.
    auto plus = [&](CPicBlock* pPage, bool bConfirm) {
        View()->Invalidate(FALSE);
        QApplication::processEvents();
        CButtonBarBlock* pBar = pPage->m_pIndicatorBar;
        ASSERT_FALSE(pBar->m_rcAdd.IsRectEmpty()) << "the bar was drawn";
        m_onDialog = [&](CDialog* p) {
            auto* pTargets = dynamic_cast<CSelectTargetDlg*>(p);
            if (pTargets && bConfirm) {
                for (F9TagItem& t : pTargets->m_block.m_tagItems)
                    t.m_nChosen = t.m_nLevel == 1 && std::find(five.begin(), five.end(), t.m_strName) != five.end();
                pTargets->m_block.m_bTargetsChosen = TRUE;
            }
            p->EndDialog(IDCANCEL);
        };
        pBar->LButtonUp(pBar->m_rcAdd.CenterPoint());
        m_onDialog = nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(plus(pShown, true));
    EXPECT_EQ(Sorted(ButtonsInFile()), five) << "the file";
    EXPECT_EQ(Sorted(pShown->m_pIndicatorBar->Captions()), five) << "the page on the screen";
    EXPECT_EQ(Sorted(pKeptBar->Captions()), five) << "the page kept for Back";

    View()->KeyDown(VK_ESCAPE);
    ASSERT_EQ(View()->m_pBlock, pKept);
    ASSERT_NO_FATAL_FAILURE(plus(pKept, false));
    EXPECT_EQ(Sorted(ButtonsInFile()), five) << "the file after 取消";
    EXPECT_EQ(Sorted(pKept->m_pIndicatorBar->Captions()), five) << "the page taken back";
    CPicBlock* pLater = OpenPage("0600001", 1);
    ASSERT_NE(pLater, nullptr);
    EXPECT_EQ(Sorted(pLater->m_pIndicatorBar->Captions()), five) << "a page opened later";
    EXPECT_EQ(Sorted(CButtonBarBlock(BAR_KIND_INDICATOR).Captions()), five) << "a start again";
}

namespace {

std::vector<std::string> ToolNames(const std::vector<std::unique_ptr<BoxTool>>& tools)
{
    std::vector<std::string> out;
    for (const auto& p : tools) out.emplace_back(p->GetName().GetString());
    return out;
}

std::vector<std::string> ToolsInFile(int nCode)
{
    const CGoods* pStock = GetDataTables().FindStock(nCode);
    std::string bytes;
    if (!pStock || !ReadWholeFile(pStock->GetToolFilePath(0), bytes)) return {};
    return ToolNames(ParseToolFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}

// A rectangle dragged over the middle of the chart's price area.
void DrawRectangle(CDrawToolBlock* pChart)
{
    CRect rc;
    pChart->GetPriceRect(&rc);
    const CPoint a(rc.left + rc.Width() / 4, rc.top + rc.Height() / 4);
    const CPoint b(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    pChart->m_nToolCmd = 33966;
    pChart->LButtonDown(a);
    pChart->MouseMove(b);
    pChart->LButtonUp(b);
}

}  // namespace

// 600000's intraday page typed twice: a line drawn on the page in front is in
// the tool file and on the page kept for Back at once; Esc there and a line
// drawn keeps both; the 金股扫描 window's intraday chart of the stock shows
// both, and 删除画线 with all its lines deleted there leaves every chart and
// the file without any.
TEST_F(StoredFollow, DrawnLinesAreTheToolFileOnEveryChartOfTheStock)
{
    CPicBlock* pKept = OpenPage("0600000", 0);
    ASSERT_NE(pKept, nullptr);
    auto* pKeptChart = dynamic_cast<CMinuteChartBlock*>(pKept->GetChart());
    ASSERT_NE(pKeptChart, nullptr);
    CPicBlock* pShown = OpenPage("0600000", 0);
    ASSERT_NE(pShown, nullptr);
    ASSERT_NE(pShown, pKept);
    auto* pShownChart = dynamic_cast<CMinuteChartBlock*>(pShown->GetChart());
    ASSERT_NE(pShownChart, nullptr);
    ASSERT_TRUE(ToolsInFile(600000).empty());

    DrawRectangle(pShownChart);
    const std::vector<std::string> one = {"BoxTool"};
    EXPECT_EQ(ToolsInFile(600000), one);
    EXPECT_EQ(ToolNames(pKeptChart->m_tools), one) << "the page kept for Back";

    View()->KeyDown(VK_ESCAPE);
    ASSERT_EQ(View()->m_pBlock, pKept);
    DrawRectangle(pKeptChart);
    const std::vector<std::string> two = {"BoxTool", "BoxTool"};
    EXPECT_EQ(ToolsInFile(600000), two) << "the line drawn on the other page stays";
    EXPECT_EQ(ToolNames(pKeptChart->m_tools), two);

    RadarPicView* pPane = OpenRadarPane();
    ASSERT_NE(pPane, nullptr);
    pPane->SetStock(600000);
    auto* pRadarChart = dynamic_cast<CDrawToolBlock*>(pPane->GetChart(0));
    ASSERT_NE(pRadarChart, nullptr);
    EXPECT_EQ(ToolNames(pRadarChart->m_tools), two) << "the 金股扫描 window";
    m_boxes.QueueAnswer(IDYES);
    pRadarChart->m_tracker.m_pTool = nullptr;
    pRadarChart->OnCommand(ID_TOOL_DELETE);
    EXPECT_TRUE(ToolsInFile(600000).empty());
    CloseRadarWindow();
    CPicBlock* pLater = OpenPage("0600000", 0);
    ASSERT_NE(pLater, nullptr);
    auto* pLaterChart = dynamic_cast<CMinuteChartBlock*>(pLater->GetChart());
    ASSERT_NE(pLaterChart, nullptr);
    EXPECT_TRUE(pLaterChart->m_tools.empty()) << "a page opened later";
}

namespace {

std::vector<CString> TabCaptions(const CLBtInfoBlock* pPane)
{
    std::vector<CString> out;
    if (pPane)
        for (const auto& p : pPane->m_tabs) out.push_back(p->m_strCaption);
    return out;
}

}  // namespace

// The enlarged broadcast page with its news columns, kept for Back behind a
// stock page, and another one shown after it; a column closed on the page in
// front: the column file lacks it at once, the page kept for Back, the
// ticker's pane and the kept page shown again by Esc show the columns left,
// and so does a page opened later.
TEST_F(StoredFollow, TheNewsColumnsAreTheFileOnEveryBroadcastPane)
{
    CChildView* v = View();
    CLBtInfoBlock* pPane = TallTickerPane();
    ASSERT_NE(pPane, nullptr);
    const std::vector<CString> before = TabCaptions(pPane);
    ASSERT_NE(std::find(before.begin(), before.end(), CString("大盘资讯")), before.end()) << "the ticker's tall pane";
    v->ShowBroadcastPage();
    auto* pKept = dynamic_cast<CLBtInfoBlock*>(v->m_pBlock);
    ASSERT_NE(pKept, nullptr);
    ASSERT_EQ(TabCaptions(pKept), before);
    ASSERT_NE(OpenPage("0600000", 0), nullptr);
    v->ShowBroadcastPage();
    auto* pShown = dynamic_cast<CLBtInfoBlock*>(v->m_pBlock);
    ASSERT_NE(pShown, nullptr);
    ASSERT_NE(pShown, pKept);
    ASSERT_EQ(v->GetHistoryCount(), 2) << "the first page kept for Back";
    v->Invalidate(FALSE);
    ASSERT_TRUE(Pump([&] {
        return std::any_of(pShown->m_tabs.begin(), pShown->m_tabs.end(),
                           [](const auto& p) { return p->m_strCaption == "大盘资讯" && !p->m_rcClose.IsRectEmpty(); });
    })) << "the page drew its tabs";
    for (const auto& p : pShown->m_tabs)
        if (p->m_strCaption == "大盘资讯") {
            const CPoint pt = p->m_rcClose.CenterPoint();
            pShown->LButtonDown(pt);
            pShown->LButtonUp(pt);
            break;
        }
    std::vector<CString> after = before;
    std::erase(after, CString("大盘资讯"));
    EXPECT_EQ(TabCaptions(pShown), after) << "the page on the screen";
    EXPECT_EQ(LoadChosenColumns("Group\\DefaultTagF9.txt"), after) << "the column file, at once";
    EXPECT_EQ(TabCaptions(pKept), after) << "the page kept for Back";
    EXPECT_EQ(TabCaptions(pPane), after) << "the ticker's pane";
    v->KeyDown(VK_ESCAPE);
    v->KeyDown(VK_ESCAPE);
    ASSERT_EQ(v->m_pBlock, pKept);
    EXPECT_EQ(TabCaptions(pKept), after) << "the page shown again";
    v->ShowBroadcastPage();
    EXPECT_EQ(TabCaptions(dynamic_cast<CLBtInfoBlock*>(v->m_pBlock)), after) << "a page opened later";
}

namespace {

// The provider's column list as the web-content thread keeps it: two
// top-level columns with their sub-columns and one alone; no name is part
// of another.
const char kColumnList[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><NewDataSet>"
    "<taginfo><name>财经早报</name><id>1</id><level>0</level><parentid>0</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>宏观</name><id>11</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>行业</name><id>12</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>公司公告</name><id>2</id><level>0</level><parentid>0</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>业绩</name><id>21</id><level>1</level><parentid>2</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>分红</name><id>22</id><level>1</level><parentid>2</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>证券要闻</name><id>3</id><level>0</level><parentid>0</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "</NewDataSet>";

CInfoZoomDlg* FindBroadcastPopup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<CInfoZoomDlg*>(CWnd::FromHandlePermanent(w)); p && p->IsWindowVisible()) return p;
    return nullptr;
}

// The pane drew its tabs after they were made (a drawing lays out those
// that fit, the first always).
BOOL TabsDrawn(const CLBtInfoBlock* pPane)
{
    return !pPane->m_tabs.empty() && !pPane->m_tabs.front()->m_rcTab.IsRectEmpty();
}

// How the user ends 我的资讯定制.
enum class TagDlgEnd { Enter, OkButton, Esc, CancelButton, CloseBox };

// 我的资讯定制 as the user answers it: a click on each named column (its
// box), then the given end.
std::function<void(CDialog*)> AnswerTagDialog(std::vector<CString> clicks, TagDlgEnd end)
{
    return [clicks = std::move(clicks), end](CDialog* p) {
        auto* pDlg = dynamic_cast<CSelectNewsDlg*>(p);
        if (!pDlg) {
            p->EndDialog(IDCANCEL);
            return;
        }
        QWidget* w = pDlg->GetSafeHwnd();
        auto tag = [](const CString& strName) -> const F9TagItem* {
            for (const F9TagItem& t : GetF9Tags())
                if (t.m_strName == strName) return &t;
            return nullptr;
        };
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            return !GetF9Tags().empty() && !GetF9Tags().back().m_rcIcon.IsRectEmpty();
        })) << "the dialog drew its columns";
        auto click = [&](const CPoint& pt) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(pt.x, pt.y)); };
        for (const CString& strName : clicks) {
            const F9TagItem* pTag = tag(strName);
            ASSERT_NE(pTag, nullptr) << strName.str();
            click(pTag->m_rcIcon.CenterPoint());
        }
        switch (end) {
        case TagDlgEnd::Enter: testsupport::PressKey(pDlg, Qt::Key_Return); break;
        case TagDlgEnd::Esc: testsupport::PressKey(pDlg, Qt::Key_Escape); break;
        case TagDlgEnd::OkButton: click(pDlg->m_block.m_rcOK.CenterPoint()); break;
        case TagDlgEnd::CancelButton: click(pDlg->m_block.m_rcCancel.CenterPoint()); break;
        case TagDlgEnd::CloseBox: click(pDlg->m_block.m_rcClose.CenterPoint()); break;
        }
    };
}

void ClickButton(CLBtInfoBlock* pPane, CImageButton& button)
{
    const CPoint pt = button.GetRect().CenterPoint();
    pPane->LButtonDown(pt);
    pPane->LButtonUp(pt);
}

}  // namespace

// 我的资讯定制 through its own controls, with the broadcast popup (Alt+F9)
// floating over the screens: a choice ended by Enter from the tall ticker's
// 定制 while a stock page is shown and an enlarged broadcast page is kept for
// Back, then one ended by 确定 from that page's 定制 once Esc brought it
// back, then one of no column. Each shows at once on every news pane, drawn
// where it is on the screen, and the column file holds it; before each, 取消,
// the close box and Esc write nothing and change no pane. The default columns
// a page opened later takes are stored and shown alike.
TEST_F(StoredFollow, TheColumnsChosenInTheTagDialogShowOnEveryNewsPaneAndInTheFile)
{
    ASSERT_TRUE(MakeSureDirectoryPathExists(WEB_F9LIST_LOCAL));
    ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, kColumnList));
    CChildView* v = View();
    CLBtInfoBlock* pPane = TallTickerPane();
    ASSERT_NE(pPane, nullptr);
    v->ShowBroadcastPage();
    auto* pKept = dynamic_cast<CLBtInfoBlock*>(v->m_pBlock);
    ASSERT_NE(pKept, nullptr);
    ASSERT_NE(OpenPage("0600000", 0), nullptr);
    v->LayoutTickerBlock(0);
    ASSERT_EQ(pPane->m_nLayout, 1) << "the tall ticker over the stock page";
    // The popup is a window of its own that stays open (no dialog to answer).
    m_onDialog = [](CDialog* p) {
        if (!dynamic_cast<CInfoZoomDlg*>(p)) p->EndDialog(IDCANCEL);
    };
    QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), Qt::Key_F9, Qt::AltModifier);
    m_onDialog = nullptr;
    CInfoZoomDlg* pPopup = nullptr;
    ASSERT_TRUE(Pump([&] { return (pPopup = FindBroadcastPopup()) != nullptr; })) << "Alt+F9";
    CLBtInfoBlock* pFloating = &pPopup->m_block;
    v->Invalidate(FALSE);
    ASSERT_TRUE(Pump([&] { return TabsDrawn(pPane) && TabsDrawn(pFloating); }));
    std::vector<CString> shown = TabCaptions(pPane);
    ASSERT_EQ(shown.size(), 4u) << "the default columns";

    // The dialog opened from the pane's 定制 and answered; every pane shows
    // the columns, and those on the screen draw them.
    auto choose = [&](CLBtInfoBlock* pFrom, const std::vector<CString>& clicks, TagDlgEnd end,
                      const std::vector<CString>& columns, const std::vector<CLBtInfoBlock*>& onScreen) {
        for (TagDlgEnd cancel : {TagDlgEnd::Esc, TagDlgEnd::CancelButton, TagDlgEnd::CloseBox}) {
            SCOPED_TRACE(static_cast<int>(cancel));
            std::string before = "(none)";
            ReadWholeFile(F9_TAGS_FILE, before);
            m_onDialog = AnswerTagDialog(clicks, cancel);
            m_dialogs.clear();
            ClickButton(pFrom, pFrom->m_btnCustom);
            ASSERT_EQ(m_dialogs, std::vector<UINT>{IDD_SELECT_NEWS});
            std::string after = "(none)";
            ReadWholeFile(F9_TAGS_FILE, after);
            EXPECT_EQ(after, before) << "the column file";
            for (const CLBtInfoBlock* p : {pPane, pKept, pFloating}) EXPECT_EQ(TabCaptions(p), shown);
        }
        m_onDialog = AnswerTagDialog(clicks, end);
        ClickButton(pFrom, pFrom->m_btnCustom);
        m_onDialog = nullptr;
        shown = columns;
        EXPECT_EQ(LoadChosenColumns(F9_TAGS_FILE), columns) << "the column file, at once";
        EXPECT_EQ(v->m_newsColumns, columns);
        EXPECT_EQ(TabCaptions(pPane), columns) << "the ticker's pane";
        EXPECT_EQ(TabCaptions(pKept), columns) << "the enlarged page";
        EXPECT_EQ(TabCaptions(pFloating), columns) << "the broadcast popup";
        for (const CLBtInfoBlock* p : onScreen)
            EXPECT_TRUE(Pump([&] { return TabsDrawn(p); }, 5000))
                << (p == pFloating ? "the popup" : p == pPane ? "the ticker's pane" : "the page") << " drew them";
    };
    // The first dialog marks 证券要闻 from the default columns.
    {
        SCOPED_TRACE("Enter, from the ticker's 定制");
        choose(pPane, {"公司公告", "证券要闻"}, TagDlgEnd::Enter, {"公司公告", "业绩", "分红"}, {pPane, pFloating});
    }
    v->KeyDown(VK_ESCAPE);
    ASSERT_EQ(v->m_pBlock, pKept);
    EXPECT_TRUE(Pump([&] { return TabsDrawn(pKept); })) << "the page shown again drew its tabs";
    {
        SCOPED_TRACE("确定, from the page's 定制");
        choose(pKept, {"财经早报", "分红"}, TagDlgEnd::OkButton, {"财经早报", "宏观", "行业", "公司公告", "业绩"},
               {pKept, pFloating});
    }
    // Nothing chosen: no pane keeps a column. A page opened later takes the
    // default columns; they are the file's and every pane's then.
    {
        SCOPED_TRACE("nothing chosen");
        choose(pKept, {"财经早报", "公司公告"}, TagDlgEnd::Enter, {}, {});
    }
    v->KeyDown(VK_ESCAPE);
    v->ShowBroadcastPage();
    auto* pLater = dynamic_cast<CLBtInfoBlock*>(v->m_pBlock);
    ASSERT_NE(pLater, nullptr);
    const std::vector<CString> defaults = TabCaptions(pLater);
    ASSERT_EQ(defaults.size(), 4u);
    EXPECT_EQ(LoadChosenColumns(F9_TAGS_FILE), defaults) << "the column file";
    EXPECT_EQ(TabCaptions(pFloating), defaults) << "the broadcast popup";
    EXPECT_TRUE(Pump([&] { return TabsDrawn(pFloating) && TabsDrawn(pLater); }, 5000)) << "drawn";
    DestroyNewsPopups();
    // The application's column list lives as long as the process.
    GetF9Tags().clear();
}

// 外观设置 with the 金股扫描 window open: its K-line takes the new background
// at once, without new data, and the settings keep the scheme for the next
// start.
TEST_F(StoredFollow, ANewColourSchemeReachesTheFloatingWindow)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    const COLORREF crNew = RGB(0, 90, 40);
    table[0] = crNew;
    ASSERT_TRUE(SaveColorScheme("绿底", table));
    RadarPicView* pPane = OpenRadarPane();
    ASSERT_NE(pPane, nullptr);
    auto* pChart = dynamic_cast<CHisPic*>(pPane->GetChart(1));
    ASSERT_NE(pChart, nullptr);
    ASSERT_FALSE(pChart->m_rect.IsRectEmpty());
    const CPoint pt = pChart->m_rect.CenterPoint();
    QWidget* pWidget = pPane->GetSafeHwnd();
    ASSERT_TRUE(Pump([&] { return !pWidget->grab().toImage().isNull(); }));
    ASSERT_NE(pWidget->grab().toImage().pixel(pt.x, pt.y), qRgb(0, 90, 40));

    m_onDialog = [](CDialog* p) {
        if (auto* pDlg = dynamic_cast<CAppearanceDlg*>(p)) {
            pDlg->m_strScheme = "绿底";
            p->EndDialog(IDOK);
        } else {
            p->EndDialog(IDCANCEL);
        }
    };
    m_pFrame->SendCommand(32814);
    m_onDialog = nullptr;
    ASSERT_EQ(g_colorTable[0], crNew);
    EXPECT_TRUE(Pump([&] { return pWidget->grab().toImage().pixel(pt.x, pt.y) == qRgb(0, 90, 40); }, 5000))
        << "the window's K-line keeps the old background";
    char buf[100] = {};
    GetPrivateProfileString("User", "Color", "", buf, sizeof(buf), "TVORK.ini");
    EXPECT_EQ(CString(buf), CString("绿底")) << "kept for the next start";
    CloseRadarWindow();
}
