// The account book's main dialog under the offscreen platform: the ledger
// and its sort, new, changed and deleted records with the file behind them,
// the views, the record popup, the account commands, the text export and
// import, and every save that fails.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PopupDriver.h"
#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "blocks/MenuEx.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/CashDlg.h"
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/FeeRate.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/QueryRangeDlg.h"
#include "portfolio/TaxRateDlg.h"
#include "portfolio/TradeDlg.h"
#include "portfolio/TradeMoney.h"

using namespace portfolio_test;
using testsupport::ReadFileBytes;

using testsupport::WriteFileBytes;

namespace {

class PortfolioDlgTest : public PortfolioTest
{
protected:
    void SetUp() override
    {
        PortfolioTest::SetUp();
        SetLastBar(kPufa, 10.00, 9.80);
    }
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        blocks_testing::SetMenuTrackHook(nullptr);
        PortfolioTest::TearDown();
    }

    // Ten records: deposits numbered 1 to 9 and a buy numbered 10.
    void WriteTenRecords(const char* pszName)
    {
        std::vector<AccountRecord> records;
        for (int i = 1; i <= 9; ++i) {
            records.push_back(Record(OP_DEPOSIT, 20100100 + i, "", 0, 0, 0, 0, i * 1000.0));
            records.back().sequence = i;
        }
        records.push_back(Trade(OP_BUY, 20100111, "0600000", 10, 1000, 0.003f, 5));
        records.back().sequence = 10;
        WriteAccount(pszName, records, "pw", 0);
    }

    // Runs the book on an account; the step works it, then it is closed.
    void RunBook(const char* pszName, DialogScript& script, std::function<void(CPortfolioDlg*)> step)
    {
        CPortfolioDlg dlg;
        dlg.m_strAccount = pszName;
        script.Then<CPortfolioDlg>([step](CPortfolioDlg* p) {
            step(p);
            if (p->IsWindow() && p->IsWindowVisible()) Click(p, CPortfolioDlg::IDC_EXIT);
        });
        dlg.DoModal();
    }

    static std::vector<CString> Column(const CListCtrl* pList, int nColumn)
    {
        std::vector<CString> out;
        for (int i = 0; i < pList->GetItemCount(); ++i) out.push_back(CString(pList->GetItemText(i, nColumn)));
        return out;
    }
    static void Select(CListCtrl* pList, std::initializer_list<int> rows)
    {
        for (int i = 0; i < pList->GetItemCount(); ++i) pList->SetItemState(i, 0, LVIS_SELECTED);
        for (int r : rows) pList->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    static void RightClick(CPortfolioDlg* p)
    {
        NMLISTVIEW nm{};
        nm.hdr.code = NM_RCLICK;
        nm.iItem = 0;
        p->m_pListLedger->NotifyParent(&nm.hdr);
    }
    std::vector<CString> Texts() const
    {
        std::vector<CString> out;
        for (const CString& s : m_boxes.Texts()) out.push_back(CString(s));
        return out;
    }
};

TEST_F(PortfolioDlgTest, TopButtonWidthFollowsTheClientWidth)
{
    EXPECT_EQ(CPortfolioDlg::TopButtonWidth(630), 38);
    EXPECT_EQ(CPortfolioDlg::TopButtonWidth(646), 39);
    EXPECT_EQ(CPortfolioDlg::TopButtonWidth(1290), 80);
}

TEST_F(PortfolioDlgTest, MissingAccountShowsAnEmptyLedgerAndRefusesChanges)
{
    DialogScript script;
    RunBook("ghost", script, [&](CPortfolioDlg* p) {
        EXPECT_EQ(Texts(), std::vector<CString>{"不存在此用户！"});
        EXPECT_EQ(CString(p->GetWindowText()), "股票管理 -- ghost");
        EXPECT_EQ(CString(Text(p, CPortfolioDlg::IDC_ACCOUNT_LABEL)), "当前帐号(人民币)：ghost");
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 0);
        EXPECT_EQ(p->m_pListLedger->GetColumnCount(), 11);
        EXPECT_TRUE(p->IsZoomed());
        p->ShowWindow(SW_RESTORE);  // the restore command is ignored while maximised
        EXPECT_TRUE(testsupport::PumpUntil([&] { return p->IsZoomed() != FALSE; }, 3000));
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_DEPOSIT);  // no dialog: the file was never read
        EXPECT_EQ(Texts(), std::vector<CString>{CString(kAccountFileErrorText)});
    });
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "ghost")));
    EXPECT_EQ(CString(GetProfileText("GPGL", "CurrentAccount", "", "TVORK.ini")), "ghost");
}

TEST_F(PortfolioDlgTest, ACurrentAccountThatCannotBeWrittenIsToldAtExit)
{
    WriteTenRecords("acc");
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        ASSERT_TRUE(WritePrivateProfileString("GPGL", "CurrentAccount", "other", "TVORK.ini"));
        DialogScript script;
        std::unique_ptr<ScopedWriteFault> failing;
        RunBook("acc", script, [&](CPortfolioDlg*) {
            m_boxes.Clear();
            failing = std::make_unique<ScopedWriteFault>(fault, m_dir.file("TVORK.ini"));
        });
        failing.reset();
        EXPECT_EQ(script.Unexpected(), 0);
        EXPECT_EQ(Texts(), std::vector<CString>{"保存设置出错，操作失败！"});
        EXPECT_EQ(CString(GetProfileText("GPGL", "CurrentAccount", "", "TVORK.ini")), "other");
    }
    // Written: nothing to tell.
    DialogScript script;
    RunBook("acc", script, [&](CPortfolioDlg*) { m_boxes.Clear(); });
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(CString(GetProfileText("GPGL", "CurrentAccount", "", "TVORK.ini")), "acc");
}

TEST_F(PortfolioDlgTest, OpensMaximisedWithTheAccountLabelOnTheDialogFace)
{
    WriteTenRecords("acc");
    DialogScript script;
    RunBook("acc", script, [&](CPortfolioDlg* p) {
        QWidget* w = p->GetSafeHwnd();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(p->IsZoomed());
        ASSERT_NE(w->screen(), nullptr);
        const QSize avail = w->screen()->availableGeometry().size();
        EXPECT_GE(w->frameGeometry().width(), avail.width()) << "the screen's work area";
        EXPECT_GE(w->frameGeometry().height(), avail.height());
        CWnd* pLabel = p->GetDlgItem(CPortfolioDlg::IDC_ACCOUNT_LABEL);
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(CString(Text(p, CPortfolioDlg::IDC_ACCOUNT_LABEL)), "当前帐号(人民币)：acc");
        const QRect rcLabel = pLabel->GetSafeHwnd()->geometry();
        ASSERT_GT(rcLabel.width(), 200);
        const QImage image = w->grab().toImage();
        const QColor face = w->palette().color(QPalette::Window);
        ASSERT_NE(face, w->palette().color(QPalette::WindowText));
        // The label's far end and the face above it are the dialog's colour;
        // its text shows in other pixels at its left.
        EXPECT_EQ(image.pixelColor(rcLabel.right() - 2, rcLabel.center().y()), face);
        EXPECT_EQ(image.pixelColor(rcLabel.left() + 10, rcLabel.top() - 3), face);
        int nText = 0;
        for (int y = rcLabel.top(); y <= rcLabel.bottom(); ++y)
            for (int x = rcLabel.left(); x < rcLabel.left() + 200; ++x)
                if (image.pixelColor(x, y) != face) ++nText;
        EXPECT_GT(nText, 50) << "the account's name is readable";
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// Millions of yuan, a hundred thousand shares and losses: every figure of
// the ledger, holdings and profit views shows whole in the book as it opens,
// maximised; a column too narrow for its figures is widened and the list
// scrolls. So is one for a row added later, or for prices that came.
TEST_F(PortfolioDlgTest, LargeFiguresShowWholeInEveryView)
{
    std::vector<AccountRecord> records = {
        Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 12345678.90),
        Trade(OP_BUY, 20100105, "0600000", 99.99f, 100000, 0.003f, 5),
        Trade(OP_BUY, 20100106, "1000001", 50.00f, 200000, 0.003f, 5),
        Trade(OP_SELL, 20100201, "1000001", 10.00f, 100000, 0.003f, 5),
        Record(OP_WITHDRAW, 20100301, "", 0, 0, 0, 0, 1234567.89),
    };
    for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
    WriteAccount("big", records, "", 0);
    DialogScript script;
    RunBook("big", script, [&](CPortfolioDlg* p) {
        ASSERT_TRUE(p->IsZoomed());
        auto* pList = qobject_cast<QTreeView*>(p->m_pListLedger->GetSafeHwnd());
        ASSERT_NE(pList, nullptr);
        auto cutOff = [&](const char* pszView) {
            p->GetSafeHwnd()->grab();  // painted as shown
            EXPECT_EQ(testsupport::ListCellsCutOff(pList), std::vector<std::string>{}) << pszView;
        };
        cutOff("ledger");
        // A dividend of 123.45 yuan per ten shares, booked now: "10派123.45".
        AccountRecord dividend = Record(OP_DIVIDEND, 20100401, "0600000", 0, 0, 123.45f);
        ASSERT_TRUE(p->AppendRecord(dividend));
        p->ShowNewRecord(dividend);
        EXPECT_EQ(RowTexts(p->m_pListLedger, p->m_pListLedger->GetItemCount() - 1)[4], "10派123.45");
        cutOff("ledger with a row added");

        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        ASSERT_EQ(p->m_pListLedger->GetItemCount(), 2);
        cutOff("holdings");

        script.Then<CQueryRangeDlg>([](CQueryRangeDlg* d) {
            static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 1, 1, 0, 0, 0));
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        ASSERT_EQ(p->m_pListLedger->GetItemCount(), 2);
        // 浮动盈亏 and 历史收益: eleven characters each.
        const auto pufa = RowTexts(p->m_pListLedger, CString(RowTexts(p->m_pListLedger, 0)[0]) == "600000" ? 0 : 1);
        EXPECT_EQ(pufa[7].GetLength(), 11) << pufa[7];
        cutOff("profit");
        // Prices that come keep the columns, and the figures they make show whole.
        SetLastBar(kPufa, 0.01, 0.02);
        p->m_bKeepColumns = 1;
        p->ShowProfit();
        cutOff("profit at new prices");
        // A column the user narrowed keeps the width dragged, through new prices.
        p->m_pListLedger->SetColumnWidth(7, 30);
        p->m_bKeepColumns = 1;
        p->ShowProfit();
        EXPECT_EQ(p->m_pListLedger->GetColumnWidth(7), 30) << "a width the user dragged stays";
        EXPECT_EQ(testsupport::ListCellsCutOff(qobject_cast<QTreeView*>(p->m_pListSummary->GetSafeHwnd())),
                  std::vector<std::string>{});
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(PortfolioDlgTest, LedgerSortsByShorterTextFirstAndByColumnClicks)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        CListCtrl* list = p->m_pListLedger;
        EXPECT_EQ(Column(list, 0),
                  (std::vector<CString>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        EXPECT_FALSE(p->m_pListSummary->IsWindowVisible());
        // 操作金额(元): ascending, shorter texts first.
        p->OnColumnClick(8);
        EXPECT_EQ(Column(list, 8).front(), "1000.00");
        EXPECT_EQ(Column(list, 8).back(), "10035.00");
        EXPECT_EQ(list->GetColumnCount(), 11);
        p->OnColumnClick(8);  // again: descending
        EXPECT_EQ(Column(list, 8).front(), "10035.00");
        EXPECT_EQ(list->GetItemData(0), 10u);
    });
}

// 存款 worked by keyboard alone: the year clicked, "2009" Right "12" Right
// "25", Enter, the amount, Enter: the book holds the deposit on the day
// typed, and shows it.
TEST_F(PortfolioDlgTest, ADepositTypedByKeyboardIsBookedOnTheDayTyped)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        script.Then<CDepositDlg>([](CDepositDlg* d) {
            d->m_hWnd->activateWindow();
            ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == d->m_hWnd; }, 3000));
            ClickYear(d, CDepositDlg::IDC_DATE);
            TypeIntoDate(d, CDepositDlg::IDC_DATE, "2009R12R25E");
            EXPECT_EQ(Text(d, CDepositDlg::IDC_DATE), CString("2009年12月25日"));
            ASSERT_EQ(QApplication::focusWidget(), d->GetDlgItem(CDepositDlg::IDC_AMOUNT)->m_hWnd);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Click(p, CPortfolioDlg::IDC_DEPOSIT);
        const auto records = ReadAccount("a");
        ASSERT_EQ(records.size(), 11u);
        EXPECT_EQ(records[10].type, OP_DEPOSIT);
        EXPECT_EQ(records[10].date, Day(20091225));
        EXPECT_DOUBLE_EQ(records[10].amount, 500);
        const std::vector<CString> days = Column(p->m_pListLedger, 1);
        EXPECT_EQ(std::count(days.begin(), days.end(), CString("2009-12-25")), 1);
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(PortfolioDlgTest, NewRecordsAreWrittenAndShown)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        script.Then<CDepositDlg>([](CDepositDlg* d) {
            Type(d, CDepositDlg::IDC_AMOUNT, "500");
            Type(d, COperationDlg::IDC_REMARK, "奖金");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_DEPOSIT);
        ASSERT_EQ(p->m_pListLedger->GetItemCount(), 11);
        EXPECT_EQ(RowTexts(p->m_pListLedger, 10),
                  (std::vector<CString>{"11", "2010-05-06", "", "", "存款", "", "", "", "500.00", "", "奖金"}));
        const auto records = ReadAccount("a");
        ASSERT_EQ(records.size(), 11u);
        EXPECT_EQ(records[10].sequence, 11);
        EXPECT_EQ(records[10].date, Day(20100506));
        EXPECT_EQ(CString(GetRecordRemark(records[10])), "奖金");

        // A buy: the code is cut after seven characters, the rate is a
        // fraction and the amount is computed here.
        script.Then<CBuyDlg>([](CBuyDlg* d) {
            ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
            Type(d, CBuyDlg::IDC_QUANTITY, "200");
            Type(d, COperationDlg::IDC_FEE, "5");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_BUY);
        const auto after = ReadAccount("a");
        ASSERT_EQ(after.size(), 12u);
        EXPECT_EQ(CString(GetRecordCode(after[11])), "0600000");
        EXPECT_FLOAT_EQ(after[11].rate, 0.0075f);
        EXPECT_EQ(FormatMoney(after[11].amount), CString("2020.00"));  // 2000 + 15 tax + 5 fee

        // While the holdings view shows, a new record goes back to the ledger.
        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_HOLDINGS);
        EXPECT_TRUE(p->m_pListSummary->IsWindowVisible());
        script.Then<CDepositDlg>([](CDepositDlg* d) {
            Type(d, CDepositDlg::IDC_AMOUNT, "1");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_DEPOSIT);
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_LEDGER);
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 13);
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// A dividend, bonus or rights issue entered on the day of a sale and a buy
// (all on the default date, so at one midnight), before them or after them,
// is owed to the 1000 shares held before the day: its dialog shows them and
// the book counts what it showed, in either order of entry. The sale keeps
// the entitlement, the buy brings none.
TEST_F(PortfolioDlgTest, AnExDatesTradesLeaveTheActionItsEntitlement)
{
    const struct
    {
        int nButton;
        const char* pszFigure;   // the dialog's own figure
        int nLedgerColumn;       // where the ledger shows it
        const char* pszHeld;     // 持仓数量 of the holdings view after the day
        const char* pszCash;     // 现金余额 of the holdings view after the day
    } cases[] = {
        {CPortfolioDlg::IDC_DIVIDEND, "250.00", 8, "900", "91250.00"},  // 1000 x 2.5 / 10
        {CPortfolioDlg::IDC_BONUS, "300", 6, "1200", "91000.00"},       // 1000 x 3 / 10
        {CPortfolioDlg::IDC_RIGHTS, "1000.00", 8, "1100", "90000.00"},  // 200 at 5.00
    };
    for (const auto& c : cases)
        for (const bool bActionFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(c.nButton) + (bActionFirst ? " entered before the trades" : " after them"));
            std::vector<AccountRecord> records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000),
                                                  Trade(OP_BUY, 20100505, "0600000", 10, 1000, 0, 0)};
            if (!bActionFirst) {
                records.push_back(Trade(OP_SELL, 20100506, "0600000", 10, 400, 0, 0));
                records.push_back(Trade(OP_BUY, 20100506, "0600000", 10, 300, 0, 0));
            }
            for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
            WriteAccount("a", records);
            CString figure;
            DialogScript script;
            RunBook("a", script, [&](CPortfolioDlg* p) {
                auto act = [&](CCorporateActionDlg* d, int nHoldingID, const char* pszRatio, int nFigureID) {
                    ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
                    EXPECT_EQ(CString(Text(d, nHoldingID)), "1000");
                    if (auto* r = dynamic_cast<CRightsIssueDlg*>(d)) Type(r, CRightsIssueDlg::IDC_PRICE, "5");
                    Type(d, CCorporateActionDlg::IDC_RATIO, pszRatio);
                    if (dynamic_cast<CRightsIssueDlg*>(d)) {
                        EXPECT_EQ(CString(Text(d, CRightsIssueDlg::IDC_MAX)), "200");
                    }
                    figure = Text(d, nFigureID);
                    Click(d, IDOK);
                };
                if (c.nButton == CPortfolioDlg::IDC_DIVIDEND)
                    script.Then<CDividendDlg>([&](CDividendDlg* d) {
                        act(d, CDividendDlg::IDC_HOLDING, "2.5", CDividendDlg::IDC_RECEIVED);
                    });
                else if (c.nButton == CPortfolioDlg::IDC_BONUS)
                    script.Then<CBonusShareDlg>([&](CBonusShareDlg* d) {
                        act(d, CBonusShareDlg::IDC_HOLDING, "3", CBonusShareDlg::IDC_OBTAINED);
                    });
                else
                    script.Then<CRightsIssueDlg>([&](CRightsIssueDlg* d) {
                        act(d, CRightsIssueDlg::IDC_HOLDING, "2", CRightsIssueDlg::IDC_AMOUNT);
                    });
                Click(p, c.nButton);
                EXPECT_EQ(CString(figure), c.pszFigure);
                const int nActionRow = p->m_pListLedger->GetItemCount() - 1;
                if (bActionFirst) {
                    // Then the day's sale and buy, through their dialogs.
                    auto trade = [&](CTradeDlg* d, int nQuantityID, const char* pszQuantity) {
                        ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
                        Type(d, nQuantityID, pszQuantity);
                        Type(d, COperationDlg::IDC_TAX, "0");
                        Type(d, COperationDlg::IDC_FEE, "0");
                        Click(d, IDOK);
                    };
                    script.Then<CSellDlg>([&](CSellDlg* d) {
                        Type(d, CSellDlg::IDC_PRICE, "10");
                        trade(d, CSellDlg::IDC_QUANTITY, "400");
                    });
                    Click(p, CPortfolioDlg::IDC_SELL);
                    script.Then<CBuyDlg>([&](CBuyDlg* d) {
                        Type(d, CBuyDlg::IDC_PRICE, "10");
                        trade(d, CBuyDlg::IDC_QUANTITY, "300");
                    });
                    Click(p, CPortfolioDlg::IDC_BUY);
                }
                ASSERT_EQ(p->m_pListLedger->GetItemCount(), 5);
                EXPECT_EQ(RowTexts(p->m_pListLedger, nActionRow)[c.nLedgerColumn], c.pszFigure);
                // And the same once the ledger is built again from the file.
                p->ShowLedger();
                EXPECT_EQ(RowTexts(p->m_pListLedger, nActionRow)[c.nLedgerColumn], c.pszFigure);
                Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
                ASSERT_EQ(p->m_pListLedger->GetItemCount(), 1);
                EXPECT_EQ(RowTexts(p->m_pListLedger, 0)[2], c.pszHeld);
                EXPECT_EQ(CString(p->m_pListSummary->GetItemText(1, 3)), c.pszCash);
            });
            EXPECT_EQ(script.Unexpected(), 0);
            EXPECT_EQ(script.Remaining(), 0u);
        }
}

// One day's buy, sale, dividend, bonus and rights issue in every order of
// entry, against the hand computation: 1000 shares of 600000 held before the
// day (bought at 10.00, cash 90000.00 left), then 买入 500 at 12.00, 卖出 400
// at 11.00, 10派3, 10送2 and 10配2 at 5.00 for the whole entitlement. Each
// action is owed to the 1000: 300.00, 200 shares and 200 shares for
// 1000.00, in the ledger, the cash, the 持仓 and 收益 views and the holding
// the 分红, 送股 and 配股 dialogs show, new or editing. The day leaves 1500
// shares and 90000 - 6000 + 4400 + 300 - 1000 = 87700.00.
TEST_F(PortfolioDlgTest, EveryOrderOfADaysTradesAndActionsBooksTheSameActions)
{
    SetLastBar(kPufa, 10.00, 10.00);
    const std::vector<AccountRecord> before = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000),
                                               Trade(OP_BUY, 20100505, "0600000", 10, 1000, 0, 0)};
    const std::vector<AccountRecord> day = {
        Trade(OP_BUY, 20100506, "0600000", 12, 500, 0, 0), Trade(OP_SELL, 20100506, "0600000", 11, 400, 0, 0),
        Record(OP_DIVIDEND, 20100506, "0600000", 0, 0, 3), Record(OP_BONUS, 20100506, "0600000", 0, 200, 2),
        Record(OP_RIGHTS, 20100506, "0600000", 5, 0, 2)};
    const CTime exDate(2010, 5, 6, 0, 0, 0);
    auto views = [](const std::vector<AccountRecord>& records, BOOL bProfit, std::vector<std::vector<CString>>& rows) {
        PortfolioQuery query;
        query.bProfit = bProfit;
        query.nFrom = INT32_MIN;
        query.nTo = INT32_MAX;
        PortfolioTotals totals;
        WalkPortfolio(records, query, rows, totals);
        return SummaryTexts(totals);
    };
    std::vector<size_t> order = {0, 1, 2, 3, 4};
    do {
        std::vector<AccountRecord> records = before;
        for (size_t i : order) records.push_back(day[i]);
        for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
        std::string strOrder;
        for (size_t i : order) strOrder += std::to_string(i);
        SCOPED_TRACE("order " + strOrder);

        CPortfolioDlg owner;
        owner.m_records = records;
        for (const AccountRecord& rec : records) {
            const std::vector<CString> row = owner.LedgerRowTexts(rec);
            if (rec.type == OP_DIVIDEND) {
                EXPECT_EQ(row[8], "300.00");
            } else if (rec.type == OP_BONUS) {
                EXPECT_EQ(row[6], "200");
            } else if (rec.type == OP_RIGHTS) {
                EXPECT_EQ(row[6], "200.00");
                EXPECT_EQ(row[8], "1000.00");
            }
        }
        std::vector<std::vector<CString>> rows;
        const auto summary = views(records, FALSE, rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][2], "1500");
        EXPECT_EQ(summary[1][3], "87700.00");
        // The dividend adds its 300.00 to 历史收益 and 总收益, whatever else of
        // the day came before it.
        std::vector<AccountRecord> withoutDividend = records;
        std::erase_if(withoutDividend, [](const AccountRecord& rec) { return rec.type == OP_DIVIDEND; });
        std::vector<std::vector<CString>> profit, profitWithout, rowsWithout;
        views(records, TRUE, profit);
        views(withoutDividend, TRUE, profitWithout);
        const auto summaryWithout = views(withoutDividend, FALSE, rowsWithout);
        ASSERT_EQ(profit.size(), 1u);
        ASSERT_EQ(profitWithout.size(), 1u);
        EXPECT_EQ(FormatMoney(atof(profit[0][9]) - atof(profitWithout[0][9])), "300.00");
        EXPECT_EQ(FormatMoney(atof(summary[2][5]) - atof(summaryWithout[2][5])), "300.00");

        // The dialogs: a new entry of the day, and each action edited.
        CDividendDlg dividend;
        CBonusShareDlg bonus;
        CRightsIssueDlg rights;
        for (CCorporateActionDlg* d : std::initializer_list<CCorporateActionDlg*>{&dividend, &bonus, &rights}) {
            d->m_pOwner = &owner;
            d->m_bEdit = 0;
            EXPECT_EQ(d->GetHolding("0600000", exDate), 1000);
        }
        for (const AccountRecord& rec : records) {
            CCorporateActionDlg* d = rec.type == OP_DIVIDEND ? static_cast<CCorporateActionDlg*>(&dividend)
                                     : rec.type == OP_BONUS  ? static_cast<CCorporateActionDlg*>(&bonus)
                                     : rec.type == OP_RIGHTS ? static_cast<CCorporateActionDlg*>(&rights)
                                                             : nullptr;
            if (!d) continue;
            d->m_bEdit = 1;
            d->m_nEditSequence = rec.sequence;
            EXPECT_EQ(d->GetHolding("0600000", exDate), 1000) << "editing type " << rec.type;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// One day's dividend, bonus and rights issue, entered in either order, then
// changed or deleted, against the hand computation: 6000 shares of 000001
// bought for 78000.00, cash 22000.00 left, a price of 10.00 and no tax. On
// the trading date 10送3 brings 6000 x 3 / 10 = 1800 shares and 10派1.5 pays
// 6000 x 0.15 = 900.00: each works from the 6000 held before the day's
// actions, whichever came first. 总收益 = held x 10.00 - cost + dividend.
TEST_F(PortfolioDlgTest, OneDaysCorporateActionsWorkFromTheHoldingBeforeThem)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHENZHEN_A", "0", "TVORK.ini"));
    SetLastBar(kPingan, 10.00, 10.00);
    enum Kind { BONUS, DIVIDEND, RIGHTS, EDIT_BONUS, EDIT_DIVIDEND, BONUS_DAY_BEFORE, DELETE_BONUS, DELETE_DIVIDEND };
    struct Step
    {
        Kind kind;
        const char* pszRatio;   // typed into the dialog
        const char* pszFigure;  // the dialog's 获取股数, 收回金额 or 投入金额 after it
    };
    struct Ledger
    {
        const char* pszType;    // the row whose 操作类型 begins so
        const char* pszShares;  // 操作量(股)
        const char* pszAmount;  // 操作金额(元)
    };
    const struct
    {
        const char* pszName;
        std::vector<Step> steps;
        std::vector<Ledger> ledger;
        const char* pszHeld;      // 持仓数量
        const char* pszCash;      // 现金余额(元)
        const char* pszRealised;  // 历史收益 of the profit view
        const char* pszTotal;     // 总收益(元)
    } cases[] = {
        {"bonus, then dividend",
         {{BONUS, "3", "1800"}, {DIVIDEND, "1.5", "900.00"}},
         {{"10送", "1800", ""}, {"10派", "", "900.00"}},
         "7800", "22900.00", "900.00", "900.00"},
        {"dividend, then bonus",
         {{DIVIDEND, "1.5", "900.00"}, {BONUS, "3", "1800"}},
         {{"10送", "1800", ""}, {"10派", "", "900.00"}},
         "7800", "22900.00", "900.00", "900.00"},
        // 7200 x 10 - 78000 + 900
        {"the bonus changed to 10送2",
         {{BONUS, "3", "1800"}, {DIVIDEND, "1.5", "900.00"}, {EDIT_BONUS, "2", "1200"}},
         {{"10送", "1200", ""}, {"10派", "", "900.00"}},
         "7200", "22900.00", "900.00", "-5100.00"},
        // 6000 x 0.2
        {"the dividend changed to 10派2",
         {{DIVIDEND, "1.5", "900.00"}, {BONUS, "3", "1800"}, {EDIT_DIVIDEND, "2", "1200.00"}},
         {{"10送", "1800", ""}, {"10派", "", "1200.00"}},
         "7800", "23200.00", "1200.00", "1200.00"},
        // The bonus moved to the day before: the dividend is paid on 7800.
        {"the bonus moved a day earlier",
         {{DIVIDEND, "1.5", "900.00"}, {BONUS, "3", "1800"}, {BONUS_DAY_BEFORE, "3", "1800"}},
         {{"10送", "1800", ""}, {"10派", "", "1170.00"}},
         "7800", "23170.00", "1170.00", "1170.00"},
        // 6000 x 10 - 78000 + 900
        {"the bonus deleted",
         {{BONUS, "3", "1800"}, {DIVIDEND, "1.5", "900.00"}, {DELETE_BONUS, "", ""}},
         {{"10派", "", "900.00"}},
         "6000", "22900.00", "900.00", "-17100.00"},
        {"the dividend deleted",
         {{DIVIDEND, "1.5", "900.00"}, {BONUS, "3", "1800"}, {DELETE_DIVIDEND, "", ""}},
         {{"10送", "1800", ""}},
         "7800", "22000.00", "0.00", "0.00"},
        // 10配2 at 5.00 on 6000: 1200 shares for 6000.00; 9000 held at a cost
        // of 84000.00: 90000 - 84000 + 900.
        {"bonus, rights issue, dividend",
         {{BONUS, "3", "1800"}, {RIGHTS, "2", "6000.00"}, {DIVIDEND, "1.5", "900.00"}},
         {{"10送", "1800", ""}, {"10配", "1200", "6000.00"}, {"10派", "", "900.00"}},
         "9000", "16900.00", "900.00", "6900.00"},
        {"rights issue, then bonus",
         {{RIGHTS, "2", "6000.00"}, {BONUS, "3", "1800"}},
         {{"10送", "1800", ""}, {"10配", "1200", "6000.00"}},
         "9000", "16000.00", "0.00", "6000.00"},
    };
    auto rowOf = [](CListCtrl* pList, const char* pszType) {
        for (int i = 0; i < pList->GetItemCount(); ++i)
            if (pList->GetItemText(i, 4).Find(pszType) == 0) return i;
        return -1;
    };
    auto checkLedger = [&](CPortfolioDlg* p, const std::vector<Ledger>& ledger) {
        ASSERT_EQ(p->m_pListLedger->GetItemCount(), static_cast<int>(2 + ledger.size()));
        for (const Ledger& l : ledger) {
            const int nRow = rowOf(p->m_pListLedger, l.pszType);
            ASSERT_GE(nRow, 0) << l.pszType;
            EXPECT_EQ(CString(p->m_pListLedger->GetItemText(nRow, 6)), l.pszShares) << l.pszType;
            EXPECT_EQ(CString(p->m_pListLedger->GetItemText(nRow, 8)), l.pszAmount) << l.pszType;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<AccountRecord> records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000),
                                              Record(OP_BUY, 20100503, "1000001", 13, 6000, 0, 0, 78000)};
        records[0].sequence = 1;
        records[1].sequence = 2;
        WriteAccount("a", records);
        DialogScript script;
        RunBook("a", script, [&](CPortfolioDlg* p) {
            CListCtrl* list = p->m_pListLedger;
            for (const Step& s : c.steps) {
                SCOPED_TRACE(s.kind);
                // Every dialog works from the 6000 held before the day's actions.
                auto act = [&](CCorporateActionDlg* d, int nHoldingID, int nFigureID) {
                    if (s.kind < EDIT_BONUS) ChooseStock(d, COperationDlg::IDC_STOCK, "000001");
                    EXPECT_EQ(CString(Text(d, nHoldingID)), "6000");
                    if (auto* r = dynamic_cast<CRightsIssueDlg*>(d)) Type(r, CRightsIssueDlg::IDC_PRICE, "5");
                    Type(d, CCorporateActionDlg::IDC_RATIO, s.pszRatio);
                    if (s.kind == BONUS_DAY_BEFORE)
                        static_cast<CDateTimeCtrl*>(d->GetDlgItem(CCorporateActionDlg::IDC_DATE))
                            ->SetTime(CTime(2010, 5, 5, 0, 0, 0));
                    EXPECT_EQ(CString(Text(d, nFigureID)), s.pszFigure);
                    Click(d, IDOK);
                };
                auto bonus = [&] {
                    script.Then<CBonusShareDlg>(
                        [&](CBonusShareDlg* d) { act(d, CBonusShareDlg::IDC_HOLDING, CBonusShareDlg::IDC_OBTAINED); });
                };
                auto dividend = [&] {
                    script.Then<CDividendDlg>(
                        [&](CDividendDlg* d) { act(d, CDividendDlg::IDC_HOLDING, CDividendDlg::IDC_RECEIVED); });
                };
                auto select = [&](const char* pszType) {
                    for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, LVIS_SELECTED);
                    const int nRow = rowOf(list, pszType);
                    ASSERT_GE(nRow, 0) << pszType;
                    list->SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
                };
                switch (s.kind) {
                case BONUS: bonus(); Click(p, CPortfolioDlg::IDC_BONUS); break;
                case DIVIDEND: dividend(); Click(p, CPortfolioDlg::IDC_DIVIDEND); break;
                case RIGHTS:
                    script.Then<CRightsIssueDlg>(
                        [&](CRightsIssueDlg* d) { act(d, CRightsIssueDlg::IDC_HOLDING, CRightsIssueDlg::IDC_AMOUNT); });
                    Click(p, CPortfolioDlg::IDC_RIGHTS);
                    break;
                case EDIT_BONUS:
                case BONUS_DAY_BEFORE: select("10送"); bonus(); Click(p, CPortfolioDlg::IDC_MODIFY); break;
                case EDIT_DIVIDEND: select("10派"); dividend(); Click(p, CPortfolioDlg::IDC_MODIFY); break;
                case DELETE_BONUS: select("10送"); Click(p, CPortfolioDlg::IDC_DELETE); break;
                case DELETE_DIVIDEND: select("10派"); Click(p, CPortfolioDlg::IDC_DELETE); break;
                }
                EXPECT_EQ(script.Remaining(), 0u);
            }
            // The ledger as the entries left it, and as built again.
            checkLedger(p, c.ledger);
            p->ShowLedger();
            checkLedger(p, c.ledger);

            Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(RowTexts(list, 0)[2], c.pszHeld);
            EXPECT_EQ(CString(p->m_pListSummary->GetItemText(1, 3)), c.pszCash);
            EXPECT_EQ(CString(p->m_pListSummary->GetItemText(2, 5)), c.pszTotal);

            script.Then<CQueryRangeDlg>([](CQueryRangeDlg* d) {
                static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 1, 1, 0, 0, 0));
                Click(d, IDOK);
            });
            Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(RowTexts(list, 0)[2], c.pszHeld);
            EXPECT_EQ(RowTexts(list, 0)[9], c.pszRealised);
            EXPECT_EQ(CString(p->m_pListSummary->GetItemText(1, 3)), c.pszCash);
            EXPECT_EQ(CString(p->m_pListSummary->GetItemText(2, 5)), c.pszTotal);
        });
        // The file read again gives the same ledger.
        RunBook("a", script, [&](CPortfolioDlg* p) { checkLedger(p, c.ledger); });
        EXPECT_EQ(script.Unexpected(), 0);
        EXPECT_EQ(script.Remaining(), 0u);
    }
}

// A trade's fee is rounded once, a half fen up, and its amount is the
// principal plus (buy) or less (sale) that fee: the dialog, the ledger's
// 操作金额 and 交易费用 and the record in the file agree to the fen.
TEST_F(PortfolioDlgTest, TradeAmountAndFeeAddUpToTheFen)
{
    struct Case
    {
        BOOL bBuy;
        const char *price, *quantity, *tax, *fee;
        const char *amount, *fees;
    };
    const Case cases[] = {
        // 56470 x 0.75% + 1 = 424.525
        {TRUE, "56.47", "1000", "0.75", "1", "56894.53", "424.53"},
        {FALSE, "56.47", "1000", "0.75", "1", "56045.47", "424.53"},
        // 1005 x 0.1% = 1.005, a half fen of a price of one more decimal too
        {TRUE, "10.05", "100", "0.1", "0", "1006.01", "1.01"},
        {TRUE, "1.005", "1", "0", "0", "1.01", "0.00"},
        // 12340 x 0.123% = 15.1782 rounds down
        {TRUE, "12.34", "1000", "0.123", "0", "12355.18", "15.18"},
        {FALSE, "12.34", "1000", "0.123", "0.01", "12324.81", "15.19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bBuy ? "buy " : "sell ") + c.quantity + " at " + c.price);
        std::vector<AccountRecord> records{Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 1e7)};
        records.back().sequence = 1;
        if (!c.bBuy) {
            records.push_back(Trade(OP_BUY, 20100105, "0600000", 10, 5000, 0, 0));
            records.back().sequence = 2;
        }
        WriteAccount("a", records, "pw", 0);
        DialogScript script;
        CString shown;
        auto fill = [&](COperationDlg* d, int nPrice, int nQuantity, int nAmount) {
            ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
            Type(d, nPrice, c.price);
            Type(d, nQuantity, c.quantity);  // puts the stock's fee back: typed after
            Type(d, COperationDlg::IDC_TAX, c.tax);
            Type(d, COperationDlg::IDC_FEE, c.fee);
            shown = d->GetDlgItem(nAmount)->GetWindowText();
            Click(d, IDOK);
        };
        RunBook("a", script, [&](CPortfolioDlg* p) {
            if (c.bBuy) {
                script.Then<CBuyDlg>(
                    [&](CBuyDlg* d) { fill(d, CBuyDlg::IDC_PRICE, CBuyDlg::IDC_QUANTITY, CBuyDlg::IDC_AMOUNT); });
                Click(p, CPortfolioDlg::IDC_BUY);
            } else {
                script.Then<CSellDlg>(
                    [&](CSellDlg* d) { fill(d, CSellDlg::IDC_PRICE, CSellDlg::IDC_QUANTITY, CSellDlg::IDC_AMOUNT); });
                Click(p, CPortfolioDlg::IDC_SELL);
            }
            const int nRow = p->m_pListLedger->GetItemCount() - 1;
            ASSERT_EQ(nRow, static_cast<int>(records.size()));
            const std::vector<CString> row = RowTexts(p->m_pListLedger, nRow);
            EXPECT_EQ(row[8], CString(c.amount)) << "操作金额";
            EXPECT_EQ(row[9], CString(c.fees)) << "交易费用";
        });
        EXPECT_EQ(script.Unexpected(), 0);
        EXPECT_EQ(shown, CString(c.amount)) << "the dialog's amount";
        const auto stored = ReadAccount("a");
        ASSERT_EQ(stored.size(), records.size() + 1);
        const AccountRecord& rec = stored.back();
        EXPECT_EQ(FormatMoney(rec.amount), CString(c.amount));
        // The file holds whole fen: the amount less (or plus) the principal
        // is the fee, to a hundredth of a fen.
        const double dPrincipal = TradePrincipal(rec.quantity, rec.price);
        EXPECT_NEAR(c.bBuy ? rec.amount - dPrincipal : dPrincipal - rec.amount, TradeFee(rec), 1e-4);
        EXPECT_NEAR(rec.amount * 100, std::round(rec.amount * 100), 1e-4);
    }
}

// A save that fails as OK books (a full disk, a read-only account file) is
// told, and the 存款, 买入 or 修改 dialog stays open with what the user typed;
// the file and the ledger stay as they were. OK again, once the file can be
// written, books what is shown.
TEST_F(PortfolioDlgTest, ARecordThatCannotBeSavedKeepsItsDialogOpenForAnotherTry)
{
    struct Case
    {
        const char* pszName;
        int nButton;          // of the book
        int nRow;             // the ledger row chosen first (修改), or -1
        std::function<void(CDialog*)> fill;
        std::vector<std::pair<int, const char*>> typed;  // what the dialog shows after the failure
        int nRows;            // the ledger's rows after the booking
    };
    const std::vector<Case> cases = {
        {"存款", CPortfolioDlg::IDC_DEPOSIT, -1,
         [](CDialog* d) {
             Type(d, CDepositDlg::IDC_AMOUNT, "500");
             Type(d, COperationDlg::IDC_REMARK, "奖金");
         },
         {{CDepositDlg::IDC_AMOUNT, "500"}, {COperationDlg::IDC_REMARK, "奖金"}}, 11},
        {"买入", CPortfolioDlg::IDC_BUY, -1,
         [](CDialog* d) {
             ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
             Type(d, CBuyDlg::IDC_PRICE, "10.5");
             Type(d, CBuyDlg::IDC_QUANTITY, "200");
         },
         {{CBuyDlg::IDC_PRICE, "10.5"}, {CBuyDlg::IDC_QUANTITY, "200"}}, 11},
        {"修改", CPortfolioDlg::IDC_MODIFY, 1,
         [](CDialog* d) { Type(d, CDepositDlg::IDC_AMOUNT, "2500"); },
         {{CDepositDlg::IDC_AMOUNT, "2500"}}, 10},
    };
    for (const Case& c : cases) {
        for (WriteFault fault : AllWriteFaults()) {
            SCOPED_TRACE(std::string(c.pszName) + ", " + WriteFaultName(fault));
            WriteTenRecords("a");
            const std::string before = ReadFileBytes(AccountReal("a"));
            DialogScript script;
            int nShown = 0;
            RunBook("a", script, [&](CPortfolioDlg* p) {
                script.Then<COperationDlg>([&](COperationDlg* d) {
                    ++nShown;
                    c.fill(d);
                    {
                        ScopedWriteFault failing(fault, AccountReal("a"));
                        m_boxes.Clear();
                        Click(d, IDOK);
                        ASSERT_FALSE(Texts().empty());
                        EXPECT_EQ(Texts().back(), CString(kAccountSaveErrorText));
                        EXPECT_TRUE(d->IsWindow() && d->IsWindowVisible()) << "the dialog is there for another try";
                        for (const auto& [nID, pszText] : c.typed) EXPECT_EQ(CString(Text(d, nID)), pszText);
                        EXPECT_EQ(p->m_records.size(), 10u);
                        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 10);
                    }
                    EXPECT_EQ(ReadFileBytes(AccountReal("a")), before);
                    Click(d, IDOK);
                    EXPECT_FALSE(d->IsWindowVisible()) << "booked at the second try";
                });
                if (c.nRow >= 0) {
                    for (int i = 0; i < p->m_pListLedger->GetItemCount(); ++i)
                        p->m_pListLedger->SetItemState(i, i == c.nRow ? LVIS_SELECTED : 0, LVIS_SELECTED);
                }
                Click(p, c.nButton);
                EXPECT_EQ(p->m_pListLedger->GetItemCount(), c.nRows);
            });
            EXPECT_EQ(nShown, 1);
            EXPECT_EQ(script.Unexpected(), 0);
            const auto records = ReadAccount("a");
            ASSERT_EQ(records.size(), static_cast<size_t>(c.nRows));
            if (c.nButton == CPortfolioDlg::IDC_DEPOSIT) {
                EXPECT_EQ(double{records.back().amount}, 500);
            }
            if (c.nButton == CPortfolioDlg::IDC_BUY) {
                EXPECT_EQ(records.back().quantity, 200);
                EXPECT_FLOAT_EQ(records.back().price, 10.5f);
            }
            if (c.nButton == CPortfolioDlg::IDC_MODIFY) {
                EXPECT_EQ(double{records[1].amount}, 2500);
            }
        }
    }
}

TEST_F(PortfolioDlgTest, ModifyAndDelete)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        CListCtrl* list = p->m_pListLedger;
        m_boxes.Clear();
        Select(list, {});
        Click(p, CPortfolioDlg::IDC_MODIFY);
        Select(list, {0, 1});
        Click(p, CPortfolioDlg::IDC_MODIFY);
        Select(list, {});
        Click(p, CPortfolioDlg::IDC_DELETE);
        EXPECT_EQ(Texts(), (std::vector<CString>{"请先选择一条记录，再进行修改操作！",
                                                     "请只选择一条记录进行修改操作！",
                                                     "请先选择一条记录，再进行删除操作！"}));

        // Change the second deposit: the row is rewritten in place.
        Select(list, {1});
        script.Then<CDepositDlg>([](CDepositDlg* d) {
            EXPECT_EQ(CString(Text(d, CDepositDlg::IDC_AMOUNT)), "2000");
            EXPECT_EQ(CString(Text(d, COperationDlg::IDC_CASH)), "1000.00");  // the record left out
            Type(d, CDepositDlg::IDC_AMOUNT, "2500");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_MODIFY);
        EXPECT_EQ(CString(list->GetItemText(1, 8)), "2500.00");
        EXPECT_EQ(double{ReadAccount("a")[1].amount}, 2500);

        // Two rows: one question, the ledger rebuilt.
        m_boxes.Clear();
        Select(list, {2, 3});
        Click(p, CPortfolioDlg::IDC_DELETE);
        EXPECT_EQ(Texts(), std::vector<CString>{"请确认是否删除第3,4号操作记录？"});
        EXPECT_EQ(Column(list, 0), (std::vector<CString>{"1", "2", "5", "6", "7", "8", "9", "10"}));

        // The popup's 删除 is the button's: the real menu, its item taken as
        // a user takes it.
        m_boxes.Clear();
        Select(list, {0});
        std::vector<testsupport::PopupRun> runs;
        m_boxes.QueueAnswer(IDNO);
        runs.push_back(testsupport::RunPopup([&] { RightClick(p); }, CPortfolioDlg::IDC_DELETE));
        testsupport::PumpUntil([&] { return !m_boxes.Texts().empty(); }, 3000);
        EXPECT_EQ(Texts(), std::vector<CString>{"请确认是否删除第1号操作记录？"});
        EXPECT_EQ(list->GetItemCount(), 8);
        m_boxes.Clear();
        runs.push_back(testsupport::RunPopup([&] { RightClick(p); }, CPortfolioDlg::IDC_DELETE));
        testsupport::PumpUntil([&] { return list->GetItemCount() == 7; }, 3000);
        EXPECT_EQ(list->GetItemCount(), 7);
        for (const testsupport::PopupRun& run : runs) {
            ASSERT_EQ(run.items.size(), 2u);
            EXPECT_EQ(run.items[0].strText, QStringLiteral(u"修改"));
            EXPECT_EQ(run.items[1].nID, 1008u);
            EXPECT_TRUE(run.items[0].bEnabled && run.items[1].bEnabled);
            EXPECT_TRUE(run.bChosen);
        }
        const auto records = ReadAccount("a");
        ASSERT_EQ(records.size(), 7u);
        EXPECT_EQ(records[0].sequence, 2);

        // Not in the ledger: the buttons refuse and the popup does not open.
        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_MODIFY);
        Click(p, CPortfolioDlg::IDC_DELETE);
        EXPECT_EQ(testsupport::RunPopup([&] { RightClick(p); }, CPortfolioDlg::IDC_DELETE).nShown, 0);
        EXPECT_EQ(Texts(), (std::vector<CString>{"只能在明细列表中进行修改操作！", "只能在明细列表中进行删除操作！"}));
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// Every type of record opened with 修改 and confirmed as it was, with only
// its date changed and with only its remark changed: the file keeps every
// byte the user did not change. No figure is rounded through its field (a
// price of 9.005 or 0.456, a fee of 3.333, a rate of 0.0125 %, a rights
// price of 4.567), none is replaced by a default or the live quote as the
// date changes, an amount worked out by an older rule stays while its
// figures do, and a rights issue of the full entitlement stays one.
TEST_F(PortfolioDlgTest, AChangedRecordKeepsEveryFigureTheUserLeftAlone)
{
    // Where two account files part: the record and the byte in it.
    auto FirstDifference = [](const std::string& a, const std::string& b) {
        const size_t n = std::min(a.size(), b.size());
        size_t at = 0;
        while (at < n && a[at] == b[at]) ++at;
        if (at == n) return testing::Message() << "lengths " << a.size() << " and " << b.size();
        if (at < sizeof(AccountFileHeader)) return testing::Message() << "header byte " << at;
        const size_t nInRecords = at - sizeof(AccountFileHeader);
        return testing::Message() << "record " << nInRecords / sizeof(AccountRecord) + 1 << " byte "
                                  << nInRecords % sizeof(AccountRecord);
    };
    // The amounts as an older program booked them: not to the fen.
    auto older = [](int16_t type, float price, int quantity, float rate, float fee) {
        const double principal = quantity * static_cast<double>(price);
        return type == OP_BUY ? principal * (1 + static_cast<double>(rate)) + fee + 0.005
                              : principal * (1 - static_cast<double>(rate)) - fee + 0.005;
    };
    const int dates[] = {20100104, 20100105, 20100106, 20100107, 20100301, 20100310, 20100315, 20100320, 20100325};
    std::vector<AccountRecord> records = {
        Record(OP_DEPOSIT, dates[0], "", 0, 0, 0, 0, 1000000.125, "工资"),
        Record(OP_WITHDRAW, dates[1], "", 0, 0, 0, 0, 1234.567),
        Record(OP_BUY, dates[2], "0600000", 9.005f, 3000, 0.000125f, 3.333f,
               older(OP_BUY, 9.005f, 3000, 0.000125f, 3.333f)),
        Record(OP_BUY, dates[3], "0600000", 0.456f, 1000, 0.0075f, 1, older(OP_BUY, 0.456f, 1000, 0.0075f, 1)),
        Record(OP_SELL, dates[4], "0600000", 9.00f, 1000, 0.001f, 5, older(OP_SELL, 9.00f, 1000, 0.001f, 5)),
        Record(OP_DIVIDEND, dates[5], "0600000", 0, 0, 2.5f),
        Record(OP_BONUS, dates[6], "0600000", 0, 900, 3),
        Record(OP_RIGHTS, dates[7], "0600000", 4.567f, 500, 3, 0, 500 * 4.567),
        Record(OP_RIGHTS, dates[8], "0600000", 4.567f, 0, 1),
    };
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].sequence = static_cast<int>(i + 1);
        // What an older program left after a remark's end is kept too.
        std::memcpy(records[i].remark + 60, "left", 4);
    }
    const int dateIDs[] = {CDepositDlg::IDC_DATE, CWithdrawDlg::IDC_DATE, CBuyDlg::IDC_DATE,
                           CBuyDlg::IDC_DATE,     CSellDlg::IDC_DATE,     CCorporateActionDlg::IDC_DATE,
                           CCorporateActionDlg::IDC_DATE, CCorporateActionDlg::IDC_DATE,
                           CCorporateActionDlg::IDC_DATE};
    // What the dialogs show of the figures as booked.
    const std::vector<std::pair<int, CString>> shown[] = {
        {{CDepositDlg::IDC_AMOUNT, "1000000.125"}},
        {{CWithdrawDlg::IDC_AMOUNT, "1234.567"}},
        {{CBuyDlg::IDC_PRICE, "9.005"}, {COperationDlg::IDC_FEE, "3.333"}, {COperationDlg::IDC_TAX, "0.0125"}},
        {{CBuyDlg::IDC_PRICE, "0.456"}, {COperationDlg::IDC_FEE, "1.00"}, {COperationDlg::IDC_TAX, "0.75"}},
        {{CSellDlg::IDC_PRICE, "9.00"}, {COperationDlg::IDC_FEE, "5.00"}, {COperationDlg::IDC_TAX, "0.1"}},
        {{CCorporateActionDlg::IDC_RATIO, "2.5"}},
        {{CCorporateActionDlg::IDC_RATIO, "3"}},
        {{CRightsIssueDlg::IDC_PRICE, "4.567"}, {CRightsIssueDlg::IDC_QUANTITY, "500"}},
        {{CRightsIssueDlg::IDC_PRICE, "4.567"}, {CRightsIssueDlg::IDC_QUANTITY, "0"}},
    };
    enum Change { AS_IT_WAS, DATE_ONLY, REMARK_ONLY };
    for (size_t i = 0; i < records.size(); ++i) {
        for (const Change change : {AS_IT_WAS, DATE_ONLY, REMARK_ONLY}) {
            SCOPED_TRACE(testing::Message() << "record " << i + 1 << ", change " << change);
            WriteAccount("a", records, "pw", 0);
            std::vector<AccountRecord> want = records;
            if (change == DATE_ONLY) {
                want[i].date = Day(dates[i] + 1);
                if (want[i].type == OP_BONUS) want[i].quantity = 0;  // the count worked out when booked
            }
            if (change == REMARK_ONLY) SetRecordRemark(want[i], "改过");
            WriteAccount("want", want, "pw", 0);
            m_boxes.Clear();
            DialogScript script;
            RunBook("a", script, [&](CPortfolioDlg* p) {
                for (int row = 0; row < p->m_pListLedger->GetItemCount(); ++row)
                    if (static_cast<size_t>(p->m_pListLedger->GetItemData(row)) == i + 1)
                        Select(p->m_pListLedger, {row});
                script.Then<COperationDlg>([&](COperationDlg* d) {
                    if (change == AS_IT_WAS) {
                        for (const auto& [nID, text] : shown[i]) EXPECT_EQ(Text(d, nID), text) << nID;
                    }
                    if (change == DATE_ONLY)
                        static_cast<CDateTimeCtrl*>(d->GetDlgItem(dateIDs[i]))
                            ->SetTime(CTime(static_cast<time_t>(Day(dates[i] + 1))));
                    if (change == REMARK_ONLY) Type(d, COperationDlg::IDC_REMARK, "改过");
                    Click(d, IDOK);
                    EXPECT_FALSE(d->IsWindowVisible()) << "refused: " << (m_boxes.Count() ? m_boxes.Texts().back().GetString() : "");
                });
                Click(p, CPortfolioDlg::IDC_MODIFY);
            });
            EXPECT_EQ(script.Unexpected(), 0);
            EXPECT_EQ(m_boxes.Count(), 1u);  // the question alone
            const std::string got = ReadFileBytes(AccountReal("a")), expected = ReadFileBytes(AccountReal("want"));
            EXPECT_TRUE(got == expected) << FirstDifference(got, expected);
        }
    }

    // A figure changed: that figure and the amount it gives change, the
    // other figures booked stay (the fee too, which a new quantity sets
    // back to the default in a new entry).
    WriteAccount("a", records, "pw", 0);
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        Select(p->m_pListLedger, {2});
        script.Then<CBuyDlg>([&](CBuyDlg* d) {
            Type(d, CBuyDlg::IDC_QUANTITY, "2000");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_MODIFY);
    });
    const AccountRecord changed = ReadAccount("a")[2];
    EXPECT_EQ(changed.quantity, 2000);
    EXPECT_EQ(changed.price, 9.005f);
    EXPECT_EQ(changed.rate, 0.000125f);
    EXPECT_EQ(changed.fee, 3.333f);
    EXPECT_EQ(double{changed.amount}, TradeAmount(true, 2000, 9.005f, 0.000125f, 3.333f));
}

TEST_F(PortfolioDlgTest, ViewsAndTheQueryRange)
{
    WriteAccount("deposits", {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100)});
    DialogScript script;
    RunBook("deposits", script, [&](CPortfolioDlg* p) {
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        EXPECT_EQ(Texts(), (std::vector<CString>{"当前帐号还没有进行股票买卖操作，不能进行收益统计！",
                                                     "当前帐号还没有进行股票买卖操作，不能进行持仓统计！"}));
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_LEDGER);
    });

    WriteTenRecords("a");
    RunBook("a", script, [&](CPortfolioDlg* p) {
        script.Cancel<CQueryRangeDlg>();
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_LEDGER);
        script.Then<CQueryRangeDlg>([&](CQueryRangeDlg* d) {
            auto* box = static_cast<CComboBox*>(d->GetDlgItem(CQueryRangeDlg::IDC_STOCK));
            ASSERT_EQ(box->GetCount(), 2);
            EXPECT_EQ(CString(box->GetWindowText()), "全部股票");
            m_boxes.Clear();
            static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 5, 7, 0, 0, 0));
            Click(d, IDOK);
            EXPECT_EQ(Texts(), std::vector<CString>{"查询开始时间不能晚于查询结束时间!"});
            static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 1, 1, 0, 0, 0));
            box->SetCurSel(box->FindString(-1, "0600000"));
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_PROFIT);
        EXPECT_EQ(CString(p->m_strFilterCode), "0600000");
        EXPECT_TRUE(p->m_pListSummary->IsWindowVisible());
        EXPECT_EQ(p->m_pListLedger->GetColumnCount(), 12);
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 1);  // the one stock of the filter
        EXPECT_EQ(p->m_pListSummary->GetItemCount(), 4);

        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        EXPECT_EQ(p->m_pListLedger->GetColumnCount(), 11);
        ASSERT_EQ(p->m_pListLedger->GetItemCount(), 1);
        EXPECT_EQ(RowTexts(p->m_pListLedger, 0)[5], "10.00");
        EXPECT_EQ(CString(p->m_pListSummary->GetItemText(0, 1)), "45000.00");
        Click(p, CPortfolioDlg::IDC_SHOW_LEDGER);
        EXPECT_FALSE(p->m_pListSummary->IsWindowVisible());
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 10);
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// 税率 changed from the book while its holdings or profit view shows: the
// floating profit made with the fees shows the new ones at once, as the view
// opened anew shows it (rows and summary).
TEST_F(PortfolioDlgTest, NewTaxRatesShowAtOnceInTheHoldingsAndProfitFigures)
{
    WriteTenRecords("fees");
    DialogScript script;
    RunBook("fees", script, [&](CPortfolioDlg* p) {
        auto figures = [&] {
            std::vector<CString> out;
            for (const CListCtrl* pList : {p->m_pListLedger, p->m_pListSummary})
                for (int i = 0; i < pList->GetItemCount(); ++i) {
                    const std::vector<CString> row = RowTexts(pList, i);
                    out.insert(out.end(), row.begin(), row.end());
                }
            return out;
        };
        auto show = [&](int nView) {
            if (nView == CPortfolioDlg::IDC_SHOW_PROFIT)
                script.Then<CQueryRangeDlg>([](CQueryRangeDlg* d) {
                    static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 1, 1, 0, 0, 0));
                    Click(d, IDOK);
                });
            Click(p, nView);
        };
        const struct
        {
            int nView;
            const char* pszTax;
            const char* pszFee;
        } rows[] = {{CPortfolioDlg::IDC_SHOW_HOLDINGS, "1.5", "30"}, {CPortfolioDlg::IDC_SHOW_PROFIT, "0.5", "8"}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.nView);
            show(r.nView);
            const std::vector<CString> before = figures();
            ASSERT_FALSE(before.empty());
            script.Then<CTaxRateDlg>([&](CTaxRateDlg* d) {
                CTreeCtrl* tree = d->GetTree();
                tree->SelectItem(tree->GetChildItem(tree->GetChildItem(tree->GetRootItem())));
                Type(d, CTaxRateDlg::IDC_TAX, r.pszTax);
                Type(d, CTaxRateDlg::IDC_FEE, r.pszFee);
                Click(d, IDOK);
            });
            Click(p, CPortfolioDlg::IDC_TAX_RATE);
            const std::vector<CString> after = figures();
            EXPECT_NE(after, before) << "the figures made with the old fees";
            show(r.nView);
            EXPECT_EQ(figures(), after) << "the view opened anew";
        }
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// The summary under 收益 and 持仓 fits its six columns inside its border: no
// horizontal scroll bar, and the columns fill the width of the maximised book.
TEST_F(PortfolioDlgTest, SummaryFitsItsWidthWithoutAScrollBar)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p->m_pListSummary->GetSafeHwnd());
        ASSERT_NE(area, nullptr);
        auto check = [&](const char* pszWhen) {
            SCOPED_TRACE(pszWhen);
            QApplication::processEvents();
            int nTotal = 0;
            for (int i = 0; i < p->m_pListSummary->GetColumnCount(); ++i) nTotal += p->m_pListSummary->GetColumnWidth(i);
            EXPECT_EQ(p->m_pListSummary->GetColumnCount(), 6);
            EXPECT_LE(nTotal, area->viewport()->width());
            EXPECT_GE(nTotal, area->viewport()->width() - 1);
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        };
        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        check("holdings");
        script.Then<CQueryRangeDlg>([](CQueryRangeDlg* d) {
            static_cast<CDateTimeCtrl*>(d->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2010, 1, 1, 0, 0, 0));
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        check("profit");
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// 收益 by keyboard: the range opens in the stock box, which shows 全部股票,
// and one Enter confirms it.
TEST_F(PortfolioDlgTest, OneEnterConfirmsTheQueryRange)
{
    WriteTenRecords("a");
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        int nEnters = 0;
        script.Then<CQueryRangeDlg>([&](CQueryRangeDlg* d) {
            QWidget* box = d->GetDlgItem(CQueryRangeDlg::IDC_STOCK)->m_hWnd;
            QWidget* focus = d->m_hWnd->focusWidget();
            ASSERT_TRUE(focus == box || box->isAncestorOf(focus));
            while (d->IsWindowVisible() && nEnters < 3) {
                QTest::keyClick(d->m_hWnd->focusWidget(), Qt::Key_Return);
                ++nEnters;
            }
        });
        Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
        EXPECT_EQ(nEnters, 1);
        EXPECT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_PROFIT);
        EXPECT_EQ(CString(p->m_strFilterCode), "");
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(PortfolioDlgTest, NewAccountSwitchAndPasswords)
{
    WriteTenRecords("a");
    WriteAccount("b", {}, "old", 0);
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        // A new account that cannot be written: told, nothing else changes.
        script.Then<CAccountEditDlg>([](CAccountEditDlg* d) {
            Type(d, CAccountEditDlg::IDC_NAME, "new");
            Type(d, CAccountEditDlg::IDC_PASSWORD, "n");
            Type(d, CAccountEditDlg::IDC_CONFIRM, "n");
            Click(d, IDOK);
        });
        m_boxes.Clear();
        {
            WriteFailure failure(3);
            Click(p, CPortfolioDlg::IDC_NEW_ACCOUNT);
        }
        EXPECT_EQ(Texts(), std::vector<CString>{CString(kAccountSaveErrorText)});
        EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "new")));
        EXPECT_EQ(CString(p->m_strAccount), "a");

        script.Then<CAccountEditDlg>([](CAccountEditDlg* d) {
            Type(d, CAccountEditDlg::IDC_NAME, "b");
            Click(d, IDOK);
            static_cast<CComboBox*>(d->GetDlgItem(CAccountEditDlg::IDC_CURRENCY))->SetCurSel(3);
            Type(d, CAccountEditDlg::IDC_NAME, "new");
            Type(d, CAccountEditDlg::IDC_PASSWORD, "n");
            Click(d, IDOK);
            Type(d, CAccountEditDlg::IDC_CONFIRM, "n");
            Click(d, IDOK);
        });
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_NEW_ACCOUNT);
        EXPECT_EQ(Texts(), (std::vector<CString>{"该用户名已存在!", "密码与确认密码不一致.请重新输入!",
                                                     "新帐号建立完成！"}));
        EXPECT_EQ(CString(p->m_strAccount), "new");
        EXPECT_EQ(p->m_nCurrency, 3);
        EXPECT_EQ(CString(p->GetWindowText()), "股票管理 -- new");
        EXPECT_EQ(CString(Text(p, CPortfolioDlg::IDC_ACCOUNT_LABEL)), "当前帐号(混合币种)：new");
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 0);

        // The password of another account: that file only.
        const std::string openBefore = ReadFileBytes(AccountReal("new"));
        auto changeB = [](CChangePasswordDlg* d) {
            static_cast<CComboBox*>(d->GetDlgItem(CChangePasswordDlg::IDC_NAME))->SetWindowText("b");
            Type(d, CChangePasswordDlg::IDC_OLD, "old");
            Type(d, CChangePasswordDlg::IDC_NEW, "fresh");
            Type(d, CChangePasswordDlg::IDC_CONFIRM, "fresh");
            Click(d, IDOK);
        };
        script.Then<CChangePasswordDlg>(changeB);
        const std::string bBefore = ReadFileBytes(AccountReal("b"));
        {
            WriteFailure failure(10);
            Click(p, CPortfolioDlg::IDC_CHANGE_PASSWORD);
        }
        EXPECT_EQ(ReadFileBytes(AccountReal("b")), bBefore);
        script.Then<CChangePasswordDlg>(changeB);
        Click(p, CPortfolioDlg::IDC_CHANGE_PASSWORD);
        AccountFileHeader header;
        ReadAccount("b", &header);
        EXPECT_EQ(CString(GetHeaderPassword(header)), "fresh");
        EXPECT_EQ(ReadFileBytes(AccountReal("new")), openBefore);
        EXPECT_EQ(CString(GetHeaderPassword(p->m_header)), "n");

        // The open account's own password: the header in memory follows, so
        // the next rewrite keeps it.
        script.Then<CChangePasswordDlg>([](CChangePasswordDlg* d) {
            static_cast<CComboBox*>(d->GetDlgItem(CChangePasswordDlg::IDC_NAME))->SetWindowText("new");
            Type(d, CChangePasswordDlg::IDC_OLD, "n");
            Type(d, CChangePasswordDlg::IDC_NEW, "m");
            Type(d, CChangePasswordDlg::IDC_CONFIRM, "m");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_CHANGE_PASSWORD);
        EXPECT_EQ(CString(GetHeaderPassword(p->m_header)), "m");
        script.Then<CDepositDlg>([](CDepositDlg* d) {
            Type(d, CDepositDlg::IDC_AMOUNT, "1");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_DEPOSIT);
        ReadAccount("new", &header);
        EXPECT_EQ(CString(GetHeaderPassword(header)), "m");
        EXPECT_EQ(CurrencyIndexFromHeader(header), 3);

        // Switching to a damaged account keeps the open one, records and all.
        WriteFileBytes(AccountReal("b"), std::string(30, 'x'));
        script.Then<CAccountDlg>([](CAccountDlg* d) {
            d->m_strUserName = "b";
            d->EndDialog(IDOK);
        });
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_SWITCH_ACCOUNT);
        EXPECT_EQ(Texts(), std::vector<CString>{CString(kAccountFileErrorText)});
        EXPECT_EQ(CString(p->m_strAccount), "new");
        EXPECT_EQ(CString(Text(p, CPortfolioDlg::IDC_ACCOUNT_LABEL)), "当前帐号(混合币种)：new");
        EXPECT_EQ(p->m_records.size(), 1u);
        EXPECT_EQ(ReadFileBytes(AccountReal("b")), std::string(30, 'x'));

        // And to a good one.
        script.Then<CAccountDlg>([](CAccountDlg* d) {
            d->GetDlgItem(CAccountDlg::IDC_NAME)->SetWindowText("a");
            d->m_strUserName = "a";
            Type(d, CAccountDlg::IDC_PASSWORD, "pw");
            Click(d, IDOK);
        });
        Click(p, CPortfolioDlg::IDC_SWITCH_ACCOUNT);
        EXPECT_EQ(CString(p->m_strAccount), "a");
        EXPECT_EQ(p->m_pListLedger->GetItemCount(), 10);
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(PortfolioDlgTest, ExportAndImport)
{
    WriteTenRecords("a");
    DialogScript script;
    std::vector<CString> proposed;
    CString target = ToAbsoluteSystemPath("out");
    SetFileDialogHook([&](const CFileDialog& d, CString& path) {
        proposed.push_back(d.GetProposedName());
        path = target;
        return IDOK;
    });
    RunBook("a", script, [&](CPortfolioDlg* p) {
        m_boxes.Clear();
        {
            WriteFailure failure(10);
            Click(p, CPortfolioDlg::IDC_EXPORT);
        }
        EXPECT_EQ(Texts(), std::vector<CString>{"帐号输出失败！"});
        EXPECT_TRUE(ReadFileBytes(Real("out.txt")).empty());
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_EXPORT);
        EXPECT_EQ(Texts(), std::vector<CString>{"帐号输出完成！"});
        ASSERT_FALSE(proposed.empty());
        EXPECT_EQ(CString(proposed[0]), CString(PortfolioFolder() + "user\\account\\a20100506.txt"));

        // Import under a new name: refused when it fails, whole when it works.
        target = ToAbsoluteSystemPath("out.txt");
        auto name = [](const char* pszName) {
            return [pszName](CAccountEditDlg* d) { FillNewAccount(d, pszName); };
        };
        script.Then<CAccountEditDlg>(name("copy"));
        m_boxes.Clear();
        {
            WriteFailure failure(10);
            Click(p, CPortfolioDlg::IDC_IMPORT);
        }
        EXPECT_EQ(Texts(), std::vector<CString>{"帐号导入失败！"});
        EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "copy")));

        script.Then<CAccountEditDlg>(name("copy"));
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_IMPORT);
        EXPECT_EQ(Texts(), std::vector<CString>{"帐号导入完成！"});
        EXPECT_EQ(CString(p->m_strAccount), "a");
        const auto copy = ReadAccount("copy");
        ASSERT_EQ(copy.size(), 10u);
        EXPECT_EQ(copy[9].sequence, 10);
        EXPECT_EQ(copy[9].type, OP_BUY);
        EXPECT_EQ(CString(GetRecordCode(copy[9])), "0600000");

        target = ToAbsoluteSystemPath("missing.txt");
        script.Then<CAccountEditDlg>(name("copy2"));
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_IMPORT);
        EXPECT_EQ(Texts(), (std::vector<CString>{"文件打开错误！", "帐号导入失败！"}));
        EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "copy2")));
    });
    EXPECT_EQ(script.Unexpected(), 0);
}

// What the book shows of an account: the ledger, then the profit over the
// whole time and the holdings, each with its summary.
struct BookViews
{
    std::vector<std::vector<CString>> ledger, profit, profitSummary, holdings, holdingsSummary;
};

std::vector<std::vector<CString>> Rows(const CListCtrl* pList)
{
    std::vector<std::vector<CString>> rows;
    for (int i = 0; i < pList->GetItemCount(); ++i) rows.push_back(RowTexts(pList, i));
    return rows;
}

BookViews ViewsOf(CPortfolioDlg* p, DialogScript& script)
{
    BookViews v;
    v.ledger = Rows(p->m_pListLedger);
    script.Then<CQueryRangeDlg>([](CQueryRangeDlg* d) { Click(d, IDOK); });
    Click(p, CPortfolioDlg::IDC_SHOW_PROFIT);
    v.profit = Rows(p->m_pListLedger);
    v.profitSummary = Rows(p->m_pListSummary);
    Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
    v.holdings = Rows(p->m_pListLedger);
    v.holdingsSummary = Rows(p->m_pListSummary);
    return v;
}

// 输出 and then 导入 as a new account gives back the account that was written:
// every record, and every figure of the ledger, profit and holdings, with tax
// settings other than those the trades were booked with.
TEST_F(PortfolioDlgTest, ExportThenImportGivesBackTheAccount)
{
    SetLastBar(kShanghaiFund, 1.30, 1.25);
    const int kDay = 20100504;
    const int32_t kTen = Day(kDay) + 10 * 3600, kFifteen = Day(kDay) + 15 * 3600;
    auto at = [](AccountRecord rec, int32_t time) {
        rec.date = time;
        return rec;
    };
    const struct
    {
        const char* what;
        std::vector<AccountRecord> records;
        const char* pszShares;  // of 600000 in the holdings view
        const char* pszCash;
    } cases[] = {
        // The day's actions are owed to the 1000 held before it: 500.00 and
        // 300 shares.
        {"a sale and every action on one day, rights taking 100 of the entitlement",
         {Record(OP_DEPOSIT, kDay, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, kDay - 1, "0600000", 10, 1000, 0, 15),
          Trade(OP_SELL, kDay, "0600000", 12, 400, 0.001f, 5), Record(OP_DIVIDEND, kDay, "0600000", 0, 0, 5),
          Record(OP_BONUS, kDay, "0600000", 0, 180, 3), Record(OP_RIGHTS, kDay, "0600000", 8, 100, 2, 0, 800)},
         "1000", "94475.20"},
        // A dividend booked at 15:00 before a sale entered later at 10:00 is
        // paid on what the sale left; a fund at three decimals; figures past
        // the fen; a rights issue taken whole.
        {"times of day, three decimals, the whole entitlement",
         {Record(OP_DEPOSIT, kDay - 1, "", 0, 0, 0, 0, 50000.004, "工资"),
          Trade(OP_BUY, kDay - 1, "0600000", 9.5f, 2000, 0.002f, 3),
          Trade(OP_BUY, kDay - 1, "0500001", 1.234f, 3000, 0.0035f, 1),
          at(Record(OP_DIVIDEND, kDay, "0600000", 0, 0, 0.125f), kFifteen),
          at(Trade(OP_SELL, kDay, "0600000", 10.2f, 500, 0.002f, 3), kTen),
          Trade(OP_SELL, kDay, "0500001", 1.301f, 1000, 0, 0), at(Record(OP_WITHDRAW, kDay, "", 0, 0, 0, 0, 100, "取现"), kTen),
          Record(OP_RIGHTS, kDay + 1, "0600000", 4.555f, 0, 3)},
         "1950", "31499.84"},
    };
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AccountRecord> records = c.records;
        for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
        const CString from = CString("src") + std::to_string(nCase).c_str();
        const CString to = CString("copy") + std::to_string(nCase).c_str();
        const CString text = ToAbsoluteSystemPath(CString("round") + std::to_string(nCase++).c_str() + ".txt");
        WriteAccount(from, records, "", 0);
        SetFileDialogHook([&](const CFileDialog&, CString& path) {
            path = text;
            return IDOK;
        });
        DialogScript script;
        BookViews before, after;
        RunBook(from, script, [&](CPortfolioDlg* p) {
            before = ViewsOf(p, script);
            m_boxes.Clear();
            Click(p, CPortfolioDlg::IDC_EXPORT);
            script.Then<CAccountEditDlg>([&](CAccountEditDlg* d) { FillNewAccount(d, to); });
            Click(p, CPortfolioDlg::IDC_IMPORT);
            EXPECT_EQ(Texts(), (std::vector<CString>{"帐号输出完成！", "帐号导入完成！"}));
        });
        RunBook(to, script, [&](CPortfolioDlg* p) { after = ViewsOf(p, script); });
        EXPECT_EQ(script.Unexpected(), 0);

        const auto held = std::find_if(before.holdings.begin(), before.holdings.end(),
                                       [](const std::vector<CString>& row) { return row[0] == "600000"; });
        ASSERT_NE(held, before.holdings.end());
        EXPECT_EQ(CString((*held)[2]), CString(c.pszShares));
        ASSERT_EQ(before.holdingsSummary.size(), 4u);
        EXPECT_EQ(CString(before.holdingsSummary[1][3]), CString(c.pszCash));
        EXPECT_EQ(after.ledger, before.ledger);
        EXPECT_EQ(after.profit, before.profit);
        EXPECT_EQ(after.profitSummary, before.profitSummary);
        EXPECT_EQ(after.holdings, before.holdings);
        EXPECT_EQ(after.holdingsSummary, before.holdingsSummary);
        const std::vector<AccountRecord> copy = ReadAccount(to);
        ASSERT_EQ(copy.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::memcmp(&copy[i], &records[i], sizeof records[i]), 0);
        }
    }
}

// Lines the import cannot read make no record; the user is told how many and
// where the first one is, and the account holds the others.
TEST_F(PortfolioDlgTest, ImportTellsOfLinesItCouldNotRead)
{
    WriteTenRecords("a");
    WriteFileBytes(Real("cut.txt"),
                   "0001\t2010-05-04  存款\t100000.00元\r\n"
                   "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )\t税率0\t手续费15\r\n"
                   "\r\n"
                   "0003\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )\t数量100股\t完\r\n"
                   "0004\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回");
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = ToAbsoluteSystemPath("cut.txt");
        return IDOK;
    });
    DialogScript script;
    RunBook("a", script, [&](CPortfolioDlg* p) {
        script.Then<CAccountEditDlg>([](CAccountEditDlg* d) { FillNewAccount(d, "cut"); });
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_IMPORT);
        EXPECT_EQ(Texts(), (std::vector<CString>{"导入文件有2行无法识别(第一处在第2行),这些行没有导入。", "帐号导入完成！"}));
    });
    const std::vector<AccountRecord> records = ReadAccount("cut");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, OP_DEPOSIT);
    EXPECT_EQ(records[1].type, OP_RIGHTS);
    EXPECT_EQ(records[1].quantity, 100);
    EXPECT_EQ(double{records[1].amount}, 800);
    EXPECT_EQ(script.Unexpected(), 0);
}

// A one-record export whose remark holds " )", cut just after it as a full
// disk leaves the file: 导入 books nothing and says so (the cut read as a
// whole plain line with its remark cut, its amount rounded and its fee
// gone). The whole file brings back the remark as typed.
TEST_F(PortfolioDlgTest, AnExportCutInsideItsRemarkIsTold)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    AccountRecord buy = Trade(OP_BUY, 20100504, "0600000", 10.125f, 1000, 0.003f, 15);
    buy.sequence = 1;
    SetRecordRemark(buy, "止盈 ) 部分");
    WriteAccount("a", {buy}, "", 0);
    const CString text = ToAbsoluteSystemPath("one.txt");
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = text;
        return IDOK;
    });
    DialogScript script;
    auto importAs = [&](CPortfolioDlg* p, const char* pszName) {
        script.Then<CAccountEditDlg>([pszName](CAccountEditDlg* d) { FillNewAccount(d, pszName); });
        m_boxes.Clear();
        Click(p, CPortfolioDlg::IDC_IMPORT);
    };
    RunBook("a", script, [&](CPortfolioDlg* p) {
        Click(p, CPortfolioDlg::IDC_EXPORT);
        const std::string whole = ReadFileBytes(Real("one.txt"));
        // Just after the first closing parenthesis of the remark, as its
        // field shows it.
        const size_t nRemark = whole.find("\t( ");
        ASSERT_NE(nRemark, std::string::npos);
        size_t nCut = std::string::npos;
        for (const char* pszClose : {" )", " ）"}) {
            const size_t at = whole.find(pszClose, nRemark);
            if (at != std::string::npos) nCut = std::min(nCut, at + std::strlen(pszClose));
        }
        ASSERT_LT(nCut, whole.size());
        WriteFileBytes(Real("one.txt"), whole.substr(0, nCut));
        importAs(p, "cut");
        EXPECT_EQ(Texts(), (std::vector<CString>{"导入文件有1行无法识别(第一处在第1行),这些行没有导入。", "帐号导入完成！"}));

        WriteFileBytes(Real("one.txt"), whole);
        importAs(p, "whole");
        EXPECT_EQ(Texts(), std::vector<CString>{"帐号导入完成！"});
    });
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_TRUE(ReadAccount("cut").empty());
    const std::vector<AccountRecord> whole = ReadAccount("whole");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(std::memcmp(&whole[0], &buy, sizeof buy), 0);
}

TEST_F(PortfolioDlgTest, TaxRateSettings)
{
    CTaxRateDlg dlg;
    DialogScript script;
    script.Then<CTaxRateDlg>([&](CTaxRateDlg* p) {
        EXPECT_FALSE(p->GetDlgItem(CTaxRateDlg::IDC_TAX)->IsWindowEnabled());
        EXPECT_EQ(p->m_nClass, CTaxRateDlg::NO_CLASS);
        CTreeCtrl* tree = p->GetTree();
        HTREEITEM root = tree->GetRootItem();
        HTREEITEM shanghai = tree->GetChildItem(root);
        HTREEITEM shA = tree->GetChildItem(shanghai);
        HTREEITEM shB = tree->GetNextSiblingItem(shA);
        tree->SelectItem(shA);
        EXPECT_TRUE(p->GetDlgItem(CTaxRateDlg::IDC_TAX)->IsWindowEnabled());
        EXPECT_EQ(CString(Text(p, CTaxRateDlg::IDC_TAX)), "0.75");
        m_boxes.Clear();
        Type(p, CTaxRateDlg::IDC_FEE, "-1");
        EXPECT_EQ(Texts(), std::vector<CString>{"手续费不能为负数"});
        EXPECT_EQ(CString(Text(p, CTaxRateDlg::IDC_FEE)), "");
        Type(p, CTaxRateDlg::IDC_FEE, "2");
        Type(p, CTaxRateDlg::IDC_TAX, "2.01");
        m_boxes.Clear();
        tree->SelectItem(shB);  // refused: the edits stay with A shares
        EXPECT_EQ(Texts(), std::vector<CString>{"税率不能大于2%"});
        EXPECT_EQ(p->m_nClass, 0);
        Type(p, CTaxRateDlg::IDC_TAX, "2");
        tree->SelectItem(shanghai);
        EXPECT_FALSE(p->GetDlgItem(CTaxRateDlg::IDC_TAX)->IsWindowEnabled());
        EXPECT_FLOAT_EQ(p->m_rates[0][0], 2);
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDNO);
        Click(p, IDOK);
        EXPECT_TRUE(p->IsWindowVisible());
        EXPECT_EQ(CString(GetProfileText("TAX RATE", "SHANGHAI_A", "", "TVORK.ini")), "");
        {
            WriteFailure failure(0);
            Click(p, IDOK);
        }
        EXPECT_EQ(Texts().back(), "保存税率设置出错，操作失败！");
        EXPECT_TRUE(p->IsWindowVisible());
        Click(p, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(CString(GetProfileText("TAX RATE", "SHANGHAI_A", "", "TVORK.ini")), "0.0200");
    EXPECT_EQ(CString(GetProfileText("HANDLE CHARGE", "SHANGHAI_A", "", "TVORK.ini")), "2.0000");
    EXPECT_EQ(CString(GetProfileText("TAX RATE", "SHENZHEN_FOND", "", "TVORK.ini")), "0.0035");
    float rate = 0, charge = 0;
    GetFeeRate("0600000", &rate, &charge);
    EXPECT_FLOAT_EQ(rate, 0.02f);
    EXPECT_FLOAT_EQ(charge, 2);
}

// A rate refused as the user moves to another class leaves the tree on the
// class the edits belong to; once mended, that other class is one click
// away and shows its own figures (the tree had moved on alone, and the
// class clicked could not be clicked again).
TEST_F(PortfolioDlgTest, ARefusedTaxRateKeepsItsClassSelected)
{
    CTaxRateDlg dlg;
    DialogScript script;
    script.Then<CTaxRateDlg>([&](CTaxRateDlg* p) {
        CTreeCtrl* tree = p->GetTree();
        HTREEITEM shanghai = tree->GetChildItem(tree->GetRootItem());
        HTREEITEM shA = tree->GetChildItem(shanghai);
        HTREEITEM shB = tree->GetNextSiblingItem(shA);
        tree->SelectItem(shA);
        Type(p, CTaxRateDlg::IDC_TAX, "2.5");
        m_boxes.Clear();
        tree->SelectItem(shB);
        EXPECT_EQ(Texts(), std::vector<CString>{"税率不能大于2%"});
        EXPECT_EQ(tree->GetSelectedItem(), shA);
        EXPECT_EQ(p->m_nClass, 0);
        EXPECT_EQ(CString(Text(p, CTaxRateDlg::IDC_TAX)), "2.5");
        Type(p, CTaxRateDlg::IDC_TAX, "1.5");
        tree->SelectItem(shB);
        EXPECT_EQ(tree->GetSelectedItem(), shB);
        EXPECT_EQ(p->m_nClass, 1);
        EXPECT_EQ(CString(Text(p, CTaxRateDlg::IDC_TAX)), "0.75");
        EXPECT_FLOAT_EQ(p->m_rates[0][0], 1.5f);
        p->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A tax rate is kept as typed: 0.0125 % reopens as 0.0125 %, a commission
// of 0.025 % as 0.025 %; a text of four decimals written before reads as
// it did, and a rate that needs no more keeps its four.
TEST_F(PortfolioDlgTest, ATaxRateKeepsTheDecimalsTyped)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHENZHEN_A", "0.0075", "TVORK.ini"));
    const struct
    {
        const char* pszTyped;
        const char* pszStored;
    } cases[] = {{"0.0125", "0.000125"}, {"0.025", "0.00025"}, {"0.3", "0.0030"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        auto classItem = [](CTaxRateDlg* p, int nMarket) {
            CTreeCtrl* tree = p->GetTree();
            HTREEITEM market = tree->GetChildItem(tree->GetRootItem());
            if (nMarket == 1) market = tree->GetNextSiblingItem(market);
            return tree->GetChildItem(market);
        };
        DialogScript script;
        script.Then<CTaxRateDlg>([&](CTaxRateDlg* p) {
            p->GetTree()->SelectItem(classItem(p, 0));
            Type(p, CTaxRateDlg::IDC_TAX, c.pszTyped);
            p->GetTree()->SelectItem(classItem(p, 1));
            EXPECT_EQ(Text(p, CTaxRateDlg::IDC_TAX), CString("0.75"));
            Click(p, IDOK);
        });
        script.Then<CTaxRateDlg>([&](CTaxRateDlg* p) {
            p->GetTree()->SelectItem(classItem(p, 0));
            EXPECT_EQ(Text(p, CTaxRateDlg::IDC_TAX), CString(c.pszTyped));
            p->EndDialog(IDCANCEL);
        });
        CTaxRateDlg first;
        EXPECT_EQ(first.DoModal(), IDOK);
        EXPECT_EQ(CString(GetProfileText("TAX RATE", "SHANGHAI_A", "", "TVORK.ini")), CString(c.pszStored));
        EXPECT_EQ(CString(GetProfileText("TAX RATE", "SHENZHEN_A", "", "TVORK.ini")), CString("0.0075"));
        CTaxRateDlg second;
        second.DoModal();
        float rate = 0;
        GetFeeRate("0600000", &rate, nullptr);
        EXPECT_EQ(rate, std::strtof(c.pszStored, nullptr));
    }
}

}  // namespace
