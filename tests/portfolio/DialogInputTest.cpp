// Every dialog of the account book worked with the keyboard and the mouse
// through its window, as a user works it: Enter at once presses its 确认
// (a record opened with 修改 and confirmed leaves the account file byte for
// byte), and a figure typed after a click into a field that holds a figure
// the dialog filled in is the figure booked in the file.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>

#include "DialogDriver.h"
#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "platform/Controls.h"
#include "portfolio/CashDlg.h"
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/TradeDlg.h"

using namespace portfolio_test;
using testsupport::ReadFileBytes;

namespace {

class DialogInputTest : public PortfolioTest
{
protected:
    void SetUp() override
    {
        PortfolioTest::SetUp();
        SetLastBar(kPufa, 10.00, 9.80);
        SetLastBar(kPingan, 8.00, 7.90);
        WriteBook();
    }

    // One record of each kind, the stock 600000 held all along.
    static void WriteBook()
    {
        std::vector<AccountRecord> records = {
            Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000),
            Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0.003f, 5),
            Record(OP_WITHDRAW, 20100106, "", 0, 0, 0, 0, 2000),
            Trade(OP_SELL, 20100107, "0600000", 11, 200, 0.003f, 5),
            Record(OP_DIVIDEND, 20100108, "0600000", 0, 0, 2, 0, 0),
            Record(OP_BONUS, 20100111, "0600000", 0, 0, 3, 0, 0),
            Record(OP_RIGHTS, 20100112, "0600000", 5, 100, 1, 0, 500),
        };
        for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
        WriteAccount("a", records, "pw", 0);
    }

    // Runs the book on the account; the step works it, then it is closed.
    void RunBook(DialogScript& script, std::function<void(CPortfolioDlg*)> step)
    {
        CPortfolioDlg dlg;
        dlg.m_strAccount = "a";
        script.Then<CPortfolioDlg>([step](CPortfolioDlg* p) {
            step(p);
            if (p->IsWindow() && p->IsWindowVisible()) Click(p, CPortfolioDlg::IDC_EXIT);
        });
        dlg.DoModal();
    }

    static void Activate(CDialog* p) { ASSERT_TRUE(testsupport::ActivateDialog(p)); }
    static void Enter(CDialog* p) { testsupport::PressKey(p, Qt::Key_Return); }
    // A click into a field near its right end, where the caret goes after
    // the figure it holds.
    static void ClickInto(CDialog* p, int nID)
    {
        testsupport::ClickControl(p, nID, testsupport::ClickAt::Right);
        ASSERT_EQ(QApplication::focusWidget(), p->GetDlgItem(nID)->m_hWnd) << nID;
    }
    static void SelectRow(CPortfolioDlg* p, int nRow)
    {
        CListCtrl* pList = p->m_pListLedger;
        for (int i = 0; i < pList->GetItemCount(); ++i) pList->SetItemState(i, 0, LVIS_SELECTED);
        pList->SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    }
};

// Enter pressed as soon as each dialog shows: its 确认 is pressed (a refusal
// or the confirmation comes up at once). A record opened with 修改 and
// confirmed with the first Enter leaves the account file as it was.
TEST_F(DialogInputTest, TheFirstEnterPressesOK)
{
    struct Row
    {
        const char* pszWhat;
        int nButton;   // the main dialog's button
        int nRow;      // the ledger row selected for 修改, -1 for a new record
        const char* pszFirstBox;
    };
    const Row rows[] = {
        {"存款", CPortfolioDlg::IDC_DEPOSIT, -1, "请确认存入资金0.00元整?"},
        {"取款", CPortfolioDlg::IDC_WITHDRAW, -1, "请确认取出资金0.00元整?"},
        {"买入", CPortfolioDlg::IDC_BUY, -1, "请选择股票代码!"},
        {"卖出", CPortfolioDlg::IDC_SELL, -1, "请输入卖出数量!"},
        {"修改 存款", CPortfolioDlg::IDC_MODIFY, 0, "请确认存入资金100000.00元整?"},
        {"修改 买入", CPortfolioDlg::IDC_MODIFY, 1, "请确认购买股票 600000 浦发银行 1000股?"},
        {"修改 取款", CPortfolioDlg::IDC_MODIFY, 2, "请确认取出资金2000.00元整?"},
        {"修改 卖出", CPortfolioDlg::IDC_MODIFY, 3, "请确认卖出股票600000 浦发银行 200股?"},
        {"分红", CPortfolioDlg::IDC_DIVIDEND, -1, "请输入分红比例!"},
        {"送股", CPortfolioDlg::IDC_BONUS, -1, "请输入送股比例!"},
        {"配股", CPortfolioDlg::IDC_RIGHTS, -1, "请输入配股比例!"},
        {"修改 分红", CPortfolioDlg::IDC_MODIFY, 4, "请确认600000 浦发银行 的分红操作?"},
        {"修改 送股", CPortfolioDlg::IDC_MODIFY, 5, "请确认600000 浦发银行 的送股操作?"},
        {"修改 配股", CPortfolioDlg::IDC_MODIFY, 6, "请确认600000 浦发银行 的配股操作?"},
        {"税率设置", CPortfolioDlg::IDC_TAX_RATE, -1, "请确认修改股票税率操作?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        WriteBook();
        const std::string before = ReadFileBytes(AccountReal("a"));
        m_boxes.Clear();
        // A new record is refused or asked about and the dialog stays; a
        // record changed is confirmed.
        m_boxes.QueueAnswer(row.nRow < 0 ? IDNO : IDYES);
        bool bStillOpen = true;
        DialogScript script;
        RunBook(script, [&](CPortfolioDlg* p) {
            script.Then<CDialog>([&](CDialog* d) {
                Activate(d);
                Enter(d);
                bStillOpen = d->IsWindowVisible() != FALSE;
                if (bStillOpen) d->EndDialog(IDCANCEL);
            });
            if (row.nRow >= 0) SelectRow(p, row.nRow);
            Click(p, row.nButton);
        });
        EXPECT_EQ(script.Unexpected(), 0);
        ASSERT_FALSE(m_boxes.Texts().empty()) << "the first Enter did nothing";
        EXPECT_EQ(CString(m_boxes.Texts().front()), CString(row.pszFirstBox));
        EXPECT_EQ(bStillOpen, row.nRow < 0);
        EXPECT_EQ(ReadFileBytes(AccountReal("a")), before);
    }
}

// A click into a field that holds a figure the dialog filled in (a default,
// or one it fills as the stock box is left by that very click), then a
// figure typed and Enter: the figure typed is the one booked, never glued to
// the one shown before.
TEST_F(DialogInputTest, AFigureTypedAfterAClickIsTheFigureBooked)
{
    struct Row
    {
        const char* pszWhat;
        int nButton;
        const char* pszCode;  // typed into the stock box first (买入), or null
        std::vector<std::pair<int, const char*>> typed;  // clicked into in turn, and typed
        std::function<void(const AccountRecord&)> check;
    };
    const int P = CBuyDlg::IDC_PRICE, Q = CBuyDlg::IDC_QUANTITY, T = COperationDlg::IDC_TAX,
              F = COperationDlg::IDC_FEE;
    const Row rows[] = {
        {"买入价格 after the code", CPortfolioDlg::IDC_BUY, "600000", {{P, "50"}, {Q, "100"}},
         [](const AccountRecord& r) {
             EXPECT_FLOAT_EQ(r.price, 50);
             EXPECT_EQ(r.quantity, 100);
         }},
        {"手续费 after the code", CPortfolioDlg::IDC_BUY, "600000", {{F, "5"}, {Q, "100"}},
         [](const AccountRecord& r) {
             EXPECT_FLOAT_EQ(r.fee, 5);
             EXPECT_FLOAT_EQ(r.price, 10);
         }},
        {"税率 after the code", CPortfolioDlg::IDC_BUY, "600000", {{T, "0.5"}, {Q, "100"}},
         [](const AccountRecord& r) { EXPECT_FLOAT_EQ(r.rate, 0.005f); }},
        {"买入 every field", CPortfolioDlg::IDC_BUY, "600000", {{P, "9"}, {Q, "300"}, {T, "0.3"}, {F, "2"}},
         [](const AccountRecord& r) {
             EXPECT_FLOAT_EQ(r.price, 9);
             EXPECT_EQ(r.quantity, 300);
             EXPECT_FLOAT_EQ(r.rate, 0.003f);
             EXPECT_FLOAT_EQ(r.fee, 2);
         }},
        {"卖出", CPortfolioDlg::IDC_SELL, nullptr,
         {{CSellDlg::IDC_PRICE, "12.5"}, {CSellDlg::IDC_QUANTITY, "100"}, {T, "0.2"}, {F, "3"}},
         [](const AccountRecord& r) {
             EXPECT_FLOAT_EQ(r.price, 12.5f);
             EXPECT_EQ(r.quantity, 100);
             EXPECT_FLOAT_EQ(r.rate, 0.002f);
             EXPECT_FLOAT_EQ(r.fee, 3);
         }},
        {"存款", CPortfolioDlg::IDC_DEPOSIT, nullptr, {{CDepositDlg::IDC_AMOUNT, "500"}},
         [](const AccountRecord& r) { EXPECT_DOUBLE_EQ(r.amount, 500); }},
        {"取款", CPortfolioDlg::IDC_WITHDRAW, nullptr, {{CWithdrawDlg::IDC_AMOUNT, "300"}},
         [](const AccountRecord& r) { EXPECT_DOUBLE_EQ(r.amount, 300); }},
        {"分红", CPortfolioDlg::IDC_DIVIDEND, nullptr, {{CCorporateActionDlg::IDC_RATIO, "4"}},
         [](const AccountRecord& r) { EXPECT_FLOAT_EQ(r.rate, 4); }},
        {"配股", CPortfolioDlg::IDC_RIGHTS, nullptr,
         {{CCorporateActionDlg::IDC_RATIO, "2"}, {CRightsIssueDlg::IDC_PRICE, "6"}, {CRightsIssueDlg::IDC_QUANTITY, "50"}},
         [](const AccountRecord& r) {
             EXPECT_FLOAT_EQ(r.rate, 2);
             EXPECT_FLOAT_EQ(r.price, 6);
             EXPECT_EQ(r.quantity, 50);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        const size_t nBefore = ReadAccount("a").size();
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDYES);
        std::vector<CString> shown;
        DialogScript script;
        RunBook(script, [&](CPortfolioDlg* p) {
            script.Then<CDialog>([&](CDialog* d) {
                Activate(d);
                if (row.pszCode) {
                    d->GetDlgItem(COperationDlg::IDC_STOCK)->SetFocus();
                    testsupport::TypeText(d, row.pszCode);
                }
                for (const auto& [nID, pszText] : row.typed) {
                    ClickInto(d, nID);
                    testsupport::TypeText(d, pszText);
                    shown.push_back(Text(d, nID));
                }
                Enter(d);
                if (d->IsWindowVisible()) d->EndDialog(IDCANCEL);
            });
            Click(p, row.nButton);
        });
        EXPECT_EQ(script.Unexpected(), 0);
        ASSERT_EQ(shown.size(), row.typed.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], CString(row.typed[i].second)) << i;
        const std::vector<AccountRecord> stored = ReadAccount("a");
        ASSERT_EQ(stored.size(), nBefore + 1) << "nothing booked; boxes: " << m_boxes.Texts().size();
        row.check(stored.back());
        // The next row starts from the same account.
        WriteBook();
    }
}

// Enter in 买入's stock box takes the code typed and moves on to 买入数量,
// as Tab does; the quantity typed there and Enter book the buy at the
// stock's price.
TEST_F(DialogInputTest, EnterInTheBuyBoxTakesTheStockAndMovesOn)
{
    const size_t nBefore = ReadAccount("a").size();
    m_boxes.QueueAnswer(IDYES);
    CString strCode;
    bool bAtQuantity = false;
    DialogScript script;
    RunBook(script, [&](CPortfolioDlg* p) {
        script.Then<CBuyDlg>([&](CBuyDlg* d) {
            Activate(d);
            d->GetDlgItem(COperationDlg::IDC_STOCK)->SetFocus();
            testsupport::TypeText(d, "600000");
            Enter(d);
            strCode = d->GetSelectedCode();
            bAtQuantity = QApplication::focusWidget() == d->GetDlgItem(CBuyDlg::IDC_QUANTITY)->m_hWnd;
            testsupport::TypeText(d, "200");
            Enter(d);
            if (d->IsWindowVisible()) d->EndDialog(IDCANCEL);
        });
        Click(p, CPortfolioDlg::IDC_BUY);
    });
    EXPECT_EQ(strCode, CString("0600000"));
    EXPECT_TRUE(bAtQuantity);
    const std::vector<AccountRecord> stored = ReadAccount("a");
    ASSERT_EQ(stored.size(), nBefore + 1);
    EXPECT_EQ(stored.back().quantity, 200);
    EXPECT_FLOAT_EQ(stored.back().price, 10);
}

}  // namespace
