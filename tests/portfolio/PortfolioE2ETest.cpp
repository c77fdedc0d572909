// The account book end to end as the menu opens it: a new account made in
// the account dialog, money and trades recorded through the operation
// dialogs, then the program "restarts" (stock table and settings read
// again from the folder) and the same ledger comes back from the file.
#include <gtest/gtest.h>

#include "PortfolioTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "platform/Controls.h"
#include "platform/Profile.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/CashDlg.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/TradeDlg.h"

using namespace portfolio_test;


namespace {

// Drives the account book through scripted dialogs: each handler fills in one dialog and clicks a
// button, and RunPortfolio returns the button that ended the session. One test records a deposit,
// a buy and a sell, keeps the ledger as text, rebuilds the tables and expects a second session to
// show identical rows. The other cancels at the account dialog and expects IDCANCEL with no
// further dialog.
class PortfolioE2ETest : public PortfolioTest
{
};

// Copies the list control's cell texts row by row, so the result can still be compared after the
// dialog has closed.
std::vector<std::vector<CString>> Ledger(const CPortfolioDlg* p)
{
    std::vector<std::vector<CString>> rows;
    for (int i = 0; i < p->m_pListLedger->GetItemCount(); ++i) rows.push_back(RowTexts(p->m_pListLedger, i));
    return rows;
}

TEST_F(PortfolioE2ETest, BooksSurviveARestart)
{
    SetLastBar(kPufa, 10.00, 9.80);
    // Declared outside the session's block because the second session compares against it after
    // the first script is gone.
    std::vector<std::vector<CString>> before;
    {
        DialogScript script;
        script.Then<CAccountDlg>([](CAccountDlg* d) {
            d->GetDlgItem(CAccountDlg::IDC_NAME)->SetWindowText("我的帐户");
            Type(d, CAccountDlg::IDC_PASSWORD, "secret");
            Click(d, IDOK);
        });
        script.Then<CPasswordConfirmDlg>([](CPasswordConfirmDlg* d) {
            Type(d, CPasswordConfirmDlg::IDC_CONFIRM, "secret");
            Click(d, IDOK);
        });
        script.Then<CPortfolioDlg>([&](CPortfolioDlg* p) {
            // Each operation's handler is queued before the click that opens its dialog, since the
            // click runs that dialog before returning.
            script.Then<CDepositDlg>([](CDepositDlg* d) {
                Type(d, CDepositDlg::IDC_AMOUNT, "20000");
                Click(d, IDOK);
            });
            Click(p, CPortfolioDlg::IDC_DEPOSIT);
            script.Then<CBuyDlg>([](CBuyDlg* d) {
                ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
                Type(d, CBuyDlg::IDC_PRICE, "9.99");
                Type(d, CBuyDlg::IDC_QUANTITY, "1001");
                Type(d, COperationDlg::IDC_REMARK, "建仓");
                Click(d, IDOK);
            });
            Click(p, CPortfolioDlg::IDC_BUY);
            script.Then<CSellDlg>([](CSellDlg* d) {
                ChooseStock(d, COperationDlg::IDC_STOCK, "600000");
                Type(d, CSellDlg::IDC_PRICE, "11");
                Type(d, CSellDlg::IDC_QUANTITY, "400");
                Click(d, IDOK);
            });
            Click(p, CPortfolioDlg::IDC_SELL);
            before = Ledger(p);
            Click(p, CPortfolioDlg::IDC_EXIT);
        });
        EXPECT_EQ(RunPortfolio(nullptr), IDOK);
        EXPECT_EQ(script.Remaining(), 0u);
        EXPECT_EQ(script.Unexpected(), 0);
    }
    ASSERT_EQ(before.size(), 3u);
    // Row 0 is the deposit, so the buy is row 1 with sequence number 2. Its total is 9.99 x 1001 =
    // 9999.99 plus the 76.00 in the next column, giving 10075.99.
    EXPECT_EQ(before[1], (std::vector<CString>{"2", "2010-05-06", "600000", "浦发银行", "买进股票", "9.99", "1001",
                                                   "0.75", "10075.99", "76.00", "建仓"}));
    EXPECT_EQ(before[2][4], "卖出股票");
    EXPECT_EQ(before[2][6], "400");

    // The restart: the tables are built afresh and read the folder again.
    data_testing::ResetTables();
    testsupport::AddStock(kPufa, "浦发银行");
    // One day later than the recorded trades, so matching rows also show that the ledger keeps its
    // stored dates.
    GetDataTables().m_nTradeDate = 20100507;
    {
        DialogScript script;
        script.Then<CAccountDlg>([](CAccountDlg* d) {
            // The account last open is preselected.
            EXPECT_EQ(CString(d->GetDlgItem(CAccountDlg::IDC_NAME)->GetWindowText()), "我的帐户");
            Type(d, CAccountDlg::IDC_PASSWORD, "secret");
            Click(d, IDOK);
        });
        std::vector<std::vector<CString>> after;
        script.Then<CPortfolioDlg>([&](CPortfolioDlg* p) {
            // Must be read before the holdings click, which refills this same list control.
            after = Ledger(p);
            Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
            ASSERT_EQ(p->m_pListLedger->GetItemCount(), 1);
            // 1001 bought less 400 sold leaves 601.
            EXPECT_EQ(RowTexts(p->m_pListLedger, 0)[2], "601");
            Click(p, CPortfolioDlg::IDC_EXIT);
        });
        EXPECT_EQ(RunPortfolio(nullptr), IDOK);
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(m_boxes.Shown("请确认购买股票 600000 浦发银行 1001股?"));
}

TEST_F(PortfolioE2ETest, CancelledAccountDialogOpensNoBook)
{
    DialogScript script;
    // Only the account dialog is scripted, so the zero unexpected count below shows that no ledger
    // dialog followed.
    script.Cancel<CAccountDlg>();
    EXPECT_EQ(RunPortfolio(nullptr), IDCANCEL);
    EXPECT_EQ(script.Unexpected(), 0);
}

}  // namespace
