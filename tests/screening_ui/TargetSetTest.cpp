// The indicator catalogue of the customise dialog: categories, ticks from the
// quick-button file, the row layout and the clicks; the Pellan review's bar
// range and stock choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "AppFolderFixture.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/BackingImage.h"
#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "screening_ui/PellanReviewDlg.h"
#include "screening_ui/TargetSetBlock.h"

namespace {

void AddFormula(CFormulaList& list, const char* name, const char* desc)
{
    auto* p = new CIndicatorDef;
    p->m_strName = name;
    p->m_strDesc = desc;
    p->AddLine(name, "CLOSE");
    if (list.AddFormula(p) < 0) delete p;
}

const F9TagItem* Find(const std::vector<F9TagItem>& items, const char* name)
{
    for (const F9TagItem& t : items)
        if (t.m_strName == name) return &t;
    return nullptr;
}

TEST(IndicatorCatalogue, CategoriesParentsAndTicks)
{
    CFormulaList list;
    for (const char* n : {"MACD", "DDI", "DDX", "NDB", "KDJ", "WR", "UNKNOWN", "VOL"}) AddFormula(list, n, "说明");
    const std::vector<F9TagItem> items = BuildIndicatorCatalogue(list, {"KDJ", "趋势类型", "NOPE"});
    ASSERT_GE(items.size(), 9u);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(items[c].m_nLevel, 0);
        EXPECT_EQ(items[c].m_nId, c + 1);
        EXPECT_EQ(items[c].m_strScript, CString("介绍大概内容"));
    }
    EXPECT_EQ(items[6].m_strName, CString("Tavrin特色"));
    struct Row
    {
        const char* name;
        int parent;
    } rows[] = {{"MACD", 4}, {"DDI", 4}, {"DDX", 9}, {"NDB", 7}, {"KDJ", 2}, {"WR", 2}, {"VOL", 8}};
    for (const Row& r : rows) {
        const F9TagItem* p = Find(items, r.name);
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->m_nParentId, r.parent) << r.name;
        EXPECT_EQ(p->m_nLevel, 1);
        EXPECT_EQ(p->m_strScript, CString("说明"));
    }
    EXPECT_EQ(Find(items, "UNKNOWN"), nullptr) << "a name in no category is left out";
    EXPECT_EQ(items.size(), 9u + 7u);
    EXPECT_EQ(Find(items, "KDJ")->m_nChosen, 1);
    EXPECT_EQ(Find(items, "MACD")->m_nChosen, 0);
    EXPECT_EQ(Find(items, "趋势类型")->m_nChosen, 1) << "a line naming a category ticks it";
}

class TargetSetTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        CFormulaList& list = GetDataTables().GetFormulas();
        list.ClearFormulas();
        // Six short names in one category make a double row.
        for (const char* n : {"ASI", "BBI", "DMA", "DMI", "EMA", "MA", "KDJ", "VOL"}) AddFormula(list, n, "趋势说明");
    }
    void TearDown() override
    {
        GetDataTables().GetFormulas().ClearFormulas();
        AppFolderTest::TearDown();
    }
};

// 确定 keeps every name the catalogue cannot show (an indicator of no
// category, one the list lacks) in its place, and the Williams %R the
// default buttons and the formula list name WR is shown and ticked; without
// a file the bar's ten defaults are the choice, all of them kept.
TEST_F(TargetSetTest, TheChoiceKeepsWhatTheCatalogueCannotShow)
{
    AddFormula(GetDataTables().GetFormulas(), "WR", "威廉指标");
    struct Case
    {
        const char* pszFile;  // nullptr: no file
        std::vector<const char*> clicked;
        std::vector<CString> chosen;
    } cases[] = {
        {"WR\r\nDMI\r\n我的指标\r\nVOL\r\nNOPE\r\n", {"DMI", "MA"}, {"WR", "我的指标", "VOL", "NOPE", "MA"}},
        {nullptr, {}, {"BOLL", "CCI", "DMI", "EMA", "KDJ", "MACD", "MA", "OBV", "PSY", "WR"}},
        {nullptr, {"WR"}, {"BOLL", "CCI", "DMI", "EMA", "KDJ", "MACD", "MA", "OBV", "PSY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile ? c.pszFile : "no file");
        DeleteFile(".\\Group\\DefaultZB.txt");
        if (c.pszFile) {
            CreateDirectory(".\\Group");
            ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", std::string(c.pszFile)));
        }
        CTargetSetBlock block;
        block.Init();
        block.SetRect(0, 0, 465, 426);
        block.LayoutCatalogue(nullptr);
        ASSERT_NE(Find(block.m_tagItems, "WR"), nullptr) << "WR in the catalogue";
        for (const char* pszName : c.clicked) block.LButtonUp(Find(block.m_tagItems, pszName)->m_rcText.CenterPoint());
        EXPECT_EQ(block.ChosenIndicators(), c.chosen);
    }
}

TEST_F(TargetSetTest, FileTicksLayoutTipsAndClicks)
{
    CreateDirectory(".\\Group");
    // The last line has no line end and keeps its last character.
    ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", std::string("DMI\r\nVOL")));
    CTargetSetBlock block;
    block.Init();
    block.SetRect(0, 0, 465, 426);
    block.LayoutCatalogue(nullptr);
    const std::vector<CString> chosen = block.ChosenIndicators();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], CString("DMI"));
    EXPECT_EQ(chosen[1], CString("VOL"));

    // Category rows from y 55: 量价 and 反趋势 single (30), 能量 single, 趋势 double.
    const F9TagItem& trend = block.m_tagItems[3];
    EXPECT_EQ(trend.m_rcText, CRect(25, 145, 100, 205));
    EXPECT_EQ(trend.m_rcIcon, CRect(3, 170, 25, 180));
    const F9TagItem* pAsi = Find(block.m_tagItems, "ASI");
    const F9TagItem* pMa = Find(block.m_tagItems, "MA");
    ASSERT_TRUE(pAsi && pMa);
    EXPECT_EQ(pAsi->m_rcText, CRect(150, 145, 220, 175)) << "first line, upper half of the double row";
    EXPECT_EQ(pMa->m_rcText, CRect(150, 175, 220, 205)) << "the sixth entry opens the second line";
    EXPECT_EQ(pMa->m_rcIcon, CRect(130, 185, 220, 205));

    // Drawn: the grey title band, the dark catalogue, a separator under the
    // first row, and the ticked box of DMI (yellow tick) against MA's empty one.
    CBackingImage image(465, 426);
    CDC* pDC = image.GetDC();
    block.Draw(pDC, TRUE);
    image.ReleaseDC(pDC);
    auto pixel = [&](int x, int y) { return image.GetImage().pixelColor(x, y); };
    EXPECT_EQ(pixel(300, 12), QColor(122, 122, 122));
    EXPECT_EQ(pixel(300, 60), QColor(30, 30, 30));
    EXPECT_EQ(pixel(300, 85), QColor(73, 73, 73));
    auto hasTick = [&](const CRect& rc) {
        for (int y = rc.top; y < rc.top + 13; ++y)
            for (int x = rc.left; x < rc.left + 13; ++x)
                if (pixel(x, y).red() > 200 && pixel(x, y).blue() < 120) return true;
        return false;
    };
    EXPECT_TRUE(hasTick(Find(block.m_tagItems, "DMI")->m_rcIcon));
    EXPECT_FALSE(hasTick(Find(block.m_tagItems, "MA")->m_rcIcon));

    std::vector<CString> lines;
    EXPECT_TRUE(block.GetTipLines(160, 150, &lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], CString("趋势说明"));
    lines.clear();
    EXPECT_TRUE(block.GetTipLines(30, 150, &lines));
    EXPECT_EQ(lines[0], CString("介绍大概内容"));
    EXPECT_FALSE(block.GetTipLines(460, 40, &lines));

    // A click on the name or the box flips the tick; 确定 sets the flag.
    block.LButtonUp(CPoint(160, 190));
    EXPECT_EQ(Find(block.m_tagItems, "MA")->m_nChosen, 1);
    block.LButtonUp(CPoint(135, 190));
    EXPECT_EQ(Find(block.m_tagItems, "MA")->m_nChosen, 0);
    EXPECT_FALSE(block.m_bTargetsChosen);
    block.LButtonUp(block.m_rcCancel.CenterPoint());
    EXPECT_FALSE(block.m_bTargetsChosen);
    block.LButtonUp(block.m_rcOk.CenterPoint());
    EXPECT_TRUE(block.m_bTargetsChosen);
    EXPECT_EQ(block.m_rcOk, CRect(132, 392, 196, 416));
    EXPECT_EQ(block.m_rcClose, CRect(443, 2, 465, 20));
}

TEST_F(TargetSetTest, DialogClosesOnOkWithTheFlagAndDrawsTheCatalogue)
{
    CSelectTargetDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        QApplication::processEvents();
        CRect rc;
        dlg.GetClientRect(&rc);
        EXPECT_GT(rc.Width(), 400);
        EXPECT_FALSE(dlg.m_block.m_tagItems.empty());
        const CRect ok = dlg.m_block.m_rcOk;
        dlg.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(ok.CenterPoint().x, ok.CenterPoint().y));
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_TRUE(dlg.m_block.m_bTargetsChosen);
}

// Every entry of a full catalogue lies inside the dialog, and a click at its
// centre in the dialog window picks it (and a second one drops it): with the
// names of every category, two lines of the trend category reach far right.
TEST_F(TargetSetTest, EveryEntryShowsInsideTheDialogAndTakesItsClick)
{
    CFormulaList& list = GetDataTables().GetFormulas();
    for (const char* n : {"AD", "EMV", "MFI", "OBV", "WVAD", "ADTM", "B3612", "BIAS", "DBCD", "KDJ", "LWR", "ROC",
                          "RSI", "SLOWKD", "WR", "ARBR", "BRAR", "CR", "PSY", "VR", "ASI", "BBI", "DDI", "DMA",
                          "DMI", "EMA", "MA", "MACD", "MTM", "SAR", "TRIX", "TWR", "VMACD", "ATR", "MI", "MICD",
                          "RC", "RCCD", "SRDM", "SRMI", "BBIBOLL", "BOLL", "CCI", "CDP", "ENV", "MIKE", "DXHQ",
                          "MMFY", "NDB", "SMX", "XDT", "VOL", "VROC", "VRSI", "VSTD", "DDX", "DDY"})
        AddFormula(list, n, "说明");
    CSelectTargetDlg dlg;
    int nChecked = 0;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        QApplication::processEvents();
        CRect rcClient;
        dlg.GetClientRect(&rcClient);
        std::vector<F9TagItem>& items = dlg.m_block.m_tagItems;
        ASSERT_EQ(items.size(), 9u + 57u);
        const CRect rcButtons(dlg.m_block.m_rcOk.left, dlg.m_block.m_rcOk.top, dlg.m_block.m_rcCancel.right,
                              dlg.m_block.m_rcCancel.bottom);
        for (size_t i = 0; i < items.size(); ++i) {
            const F9TagItem& t = items[i];
            SCOPED_TRACE(testsupport::U8(t.m_strName));
            CRect inside;
            inside.IntersectRect(&rcClient, &t.m_rcText);
            EXPECT_EQ(inside, t.m_rcText) << "cut by the dialog's edge";
            EXPECT_LE(t.m_rcText.bottom, rcButtons.top) << "under the buttons";
            const CPoint pt = t.m_rcText.CenterPoint();
            const int nBefore = t.m_nChosen;
            QTest::mouseClick(dlg.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
            EXPECT_EQ(items[i].m_nChosen, !nBefore) << "at " << pt.x << "," << pt.y;
            QTest::mouseClick(dlg.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
            EXPECT_EQ(items[i].m_nChosen, nBefore);
            ++nChecked;
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_EQ(nChecked, 66);
}

class PellanReviewTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        ASSERT_NE(testsupport::AddStock(600000, "浦发银行"), nullptr);
        // Dates 20240102 .. 20240106.
        screeningtest::WriteDayFile(600000, screeningtest::MakeBars({10, 11, 12, 13, 14}));
    }
    void TearDown() override
    {
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
};

TEST_F(PellanReviewTest, RangeIndexesFromTheDates)
{
    struct Case
    {
        int nStart, nEnd;
        short nFirst, nLast;
    } cases[] = {
        {20240101, 20240110, 0, 4},  // before the second bar: 0; after the newest: the newest
        {20240103, 20240104, 1, 2},
        {20240105, 20240103, 3, 1},  // no check compares the two
        {20240102, 20240102, 0, 0},  // the first bar is never chosen by date
    };
    for (const Case& c : cases) {
        std::vector<BarRecord> bars;
        short nFirst = -1, nLast = -1;
        ASSERT_TRUE(CPellanReviewDlg::PrepareReview(600000, c.nStart, c.nEnd, bars, nFirst, nLast));
        EXPECT_EQ(bars.size(), 5u);
        EXPECT_EQ(nFirst, c.nFirst) << c.nStart;
        EXPECT_EQ(nLast, c.nLast) << c.nEnd;
    }
    std::vector<BarRecord> bars;
    short a = 0, b = 0;
    EXPECT_FALSE(CPellanReviewDlg::PrepareReview(0, 20240101, 20240110, bars, a, b)) << "no stock chosen";
    EXPECT_FALSE(CPellanReviewDlg::PrepareReview(600001, 20240101, 20240110, bars, a, b)) << "unknown code";
    ASSERT_NE(testsupport::AddStock(600002, "无数据"), nullptr);
    EXPECT_FALSE(CPellanReviewDlg::PrepareReview(600002, 20240101, 20240110, bars, a, b)) << "no bars";
}

TEST_F(PellanReviewTest, WizardStockFillsTheCodeField)
{
    CPellanReviewDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        dlg.OnWizardEntry(1, "0600000");  // a command code changes nothing
        EXPECT_EQ(dlg.m_nFullCode, 0);
        dlg.OnWizardEntry(2, "0600000");
        EXPECT_EQ(dlg.m_nFullCode, 600000);
        CString text;
        dlg.m_edCode.GetWindowText(text);
        EXPECT_EQ(text, CString("600000 浦发银行"));
        // An indicator (also kind 2) or a code of no stock keeps the stock
        // the field shows; read as a number, KDJ chose the stock of code 0.
        for (const char* pszEntry : {"KDJ", "0600009"}) {
            dlg.OnWizardEntry(2, pszEntry);
            EXPECT_EQ(dlg.m_nFullCode, 600000) << pszEntry;
            dlg.m_edCode.GetWindowText(text);
            EXPECT_EQ(text, CString("600000 浦发银行")) << pszEntry;
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

}  // namespace
