// The seven operation dialogs driven under the offscreen platform: balances
// and holdings as of the date, the computed fields, the refusals of OK in
// their order, the minus-sign guard and the confirmation texts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "DialogDriver.h"
#include "PortfolioTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "platform/Controls.h"
#include "portfolio/CashDlg.h"
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/FeeRate.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/QueryRangeDlg.h"
#include "portfolio/TradeDlg.h"

using namespace portfolio_test;


namespace {

class OperationDlgTest : public PortfolioTest
{
protected:
    void SetUp() override
    {
        PortfolioTest::SetUp();
        SetLastBar(kPufa, 10.00, 9.80);
    }

    // The owner with these records (numbered 1, 2, ...).
    void Own(std::vector<AccountRecord> records)
    {
        for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
        m_owner.m_records = records;
    }

    // Runs the dialog; the step drives it and must end it.
    template <class T>
    int Run(T& dlg, std::function<void(T*)> step)
    {
        dlg.m_pOwner = &m_owner;
        DialogScript script;
        script.Then<T>([step](T* p) {
            step(p);
            if (p->IsWindow() && p->IsWindowVisible()) p->EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }

    std::vector<CString> Texts() const
    {
        std::vector<CString> out;
        for (const CString& s : m_boxes.Texts()) out.push_back(CString(s));
        return out;
    }

    CPortfolioDlg m_owner;
};

// Every label, box and button of the seven operations reads whole in the
// dialog font, and no two controls lie over each other.
TEST_F(OperationDlgTest, EveryTextFitsItsControl)
{
    auto check = [&](auto& dlg, const char* pszName) {
        using T = std::remove_reference_t<decltype(dlg)>;
        Run<T>(dlg, [&](T* p) {
            EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{}) << pszName;
            EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{}) << pszName;
        });
    };
    CBuyDlg buy;
    check(buy, "buy");
    CSellDlg sell;
    check(sell, "sell");
    CDepositDlg deposit;
    check(deposit, "deposit");
    CWithdrawDlg withdraw;
    check(withdraw, "withdraw");
    CDividendDlg dividend;
    check(dividend, "dividend");
    CBonusShareDlg bonus;
    check(bonus, "bonus");
    CRightsIssueDlg rights;
    check(rights, "rights");
}

// The control whose widget (or a part of it: a box's edit, a date's text)
// holds the dialog's keyboard focus; 0 when none.
int FocusedId(CDialog* p)
{
    for (QWidget* w = p->m_hWnd->focusWidget(); w && w != p->m_hWnd; w = w->parentWidget())
        if (CWnd* pCtrl = CWnd::FromHandlePermanent(w)) return pCtrl->GetDlgCtrlID();
    return 0;
}

// Where each Tab pressed on the focused control leads, from the opening.
std::vector<int> TabWalk(CDialog* p, int nTabs)
{
    std::vector<int> ids{FocusedId(p)};
    for (int i = 0; i < nTabs; ++i) {
        QTest::keyClick(p->m_hWnd->focusWidget(), Qt::Key_Tab);
        ids.push_back(FocusedId(p));
    }
    return ids;
}

// Tab goes through the fields a user fills, top to bottom as they stand:
// the date as a whole, the stock, the dialog's own fields, the remark, then
// the buttons; what is typed after a Tab lands in the field reached.
TEST_F(OperationDlgTest, TabVisitsTheFieldsTopToBottom)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 10000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 5)});
    const int R = COperationDlg::IDC_REMARK, S = COperationDlg::IDC_STOCK;
    auto walk = [&](auto& dlg, std::vector<int> expected) {
        using T = std::remove_reference_t<decltype(dlg)>;
        Run<T>(dlg, [&](T* p) {
            EXPECT_EQ(TabWalk(p, static_cast<int>(expected.size()) - 1), expected) << p->GetTemplateID();
        });
    };
    CDepositDlg deposit;
    walk(deposit, {CDepositDlg::IDC_DATE, CDepositDlg::IDC_AMOUNT, R, IDOK, IDCANCEL, CDepositDlg::IDC_DATE});
    CWithdrawDlg withdraw;
    walk(withdraw, {CWithdrawDlg::IDC_DATE, CWithdrawDlg::IDC_AMOUNT, R, IDOK, IDCANCEL, CWithdrawDlg::IDC_DATE});
    CBuyDlg buy;
    walk(buy, {CBuyDlg::IDC_DATE, S, CBuyDlg::IDC_PRICE, CBuyDlg::IDC_QUANTITY, COperationDlg::IDC_TAX,
               COperationDlg::IDC_FEE, R, IDOK, IDCANCEL, CBuyDlg::IDC_DATE});
    CSellDlg sell;
    walk(sell, {CSellDlg::IDC_DATE, S, CSellDlg::IDC_PRICE, CSellDlg::IDC_QUANTITY, COperationDlg::IDC_TAX,
                COperationDlg::IDC_FEE, R, IDOK, IDCANCEL});
    CDividendDlg dividend;
    walk(dividend, {CCorporateActionDlg::IDC_DATE, S, CCorporateActionDlg::IDC_RATIO, R, IDOK, IDCANCEL});
    CBonusShareDlg bonus;
    walk(bonus, {CCorporateActionDlg::IDC_DATE, S, CCorporateActionDlg::IDC_RATIO, R, IDOK, IDCANCEL});
    CRightsIssueDlg rights;
    walk(rights, {CCorporateActionDlg::IDC_DATE, S, CCorporateActionDlg::IDC_RATIO, CRightsIssueDlg::IDC_PRICE,
                  CRightsIssueDlg::IDC_QUANTITY, R, IDOK, IDCANCEL});
    EXPECT_EQ(Texts(), std::vector<CString>{});

    // An amount typed after one Tab is the amount, whole.
    CDepositDlg typed;
    const int result = Run<CDepositDlg>(typed, [&](CDepositDlg* p) {
        // Focus moves within the window that has the keyboard.
        p->m_hWnd->activateWindow();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
        QTest::keyClick(p->m_hWnd->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(p->m_hWnd->focusWidget(), QStringLiteral("100000"));
        EXPECT_EQ(CString(Text(p, CDepositDlg::IDC_AMOUNT)), "100000");
        QTest::keyClick(p->m_hWnd->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(typed.m_dAmount, 100000);
}

// Cash 10000, price 10.00, tax 0.75 %: at most 900 shares (units of 100 the
// cash pays for, the fee left out).
TEST_F(OperationDlgTest, BuyMaximumAndConfirmation)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 10000)});
    CBuyDlg dlg;
    const int result = Run<CBuyDlg>(dlg, [&](CBuyDlg* p) {
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_CASH)), "10000.00");
        EXPECT_EQ(static_cast<CComboBox*>(p->GetDlgItem(COperationDlg::IDC_STOCK))->GetCurSel(), -1);
        // Indexes are not offered.
        EXPECT_LT(static_cast<CComboBox*>(p->GetDlgItem(COperationDlg::IDC_STOCK))->FindString(-1, "000001 上证"), 0);
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "10.00");
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), "0.75");
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_FEE)), "1.00");
        Type(p, CBuyDlg::IDC_QUANTITY, "100");
        Type(p, COperationDlg::IDC_FEE, "5");
        EXPECT_NEAR(p->m_dAmount, 1012.50, 1e-9);  // 100 x 10 + 7.50 tax + 5 fee
        EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_MAX)), "900");
        Type(p, CBuyDlg::IDC_QUANTITY, "901");
        Type(p, COperationDlg::IDC_FEE, "5");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"购买股票数量超出购买上限，请从新输入!"});
        m_boxes.Clear();
        Type(p, CBuyDlg::IDC_QUANTITY, "900");
        Type(p, COperationDlg::IDC_FEE, "5");
        m_boxes.QueueAnswer(IDNO);
        Click(p, IDOK);
        EXPECT_TRUE(p->IsWindowVisible());  // No keeps the dialog with its values
        EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_QUANTITY)), "900");
        Click(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(CString(m_boxes.Boxes()[1].text), "请确认购买股票 600000 浦发银行 900股?");
    EXPECT_EQ(CString(m_boxes.Boxes()[1].caption), "股票管理");
    EXPECT_EQ(CString(dlg.m_strCode), "0600000");
    EXPECT_EQ(dlg.m_nQuantity, 900);
    EXPECT_FLOAT_EQ(dlg.m_fTax, 0.75f);
    EXPECT_FLOAT_EQ(dlg.m_fFee, 5);
    EXPECT_EQ(dlg.m_time.GetDateInt(), 20100506);
}

// What the dialog fills in by itself (the stock's defaults as the box is left
// or the date changes, the fee after a quantity) never replaces a figure the
// user typed; another stock chosen brings its own figures.
TEST_F(OperationDlgTest, FiguresTheUserTypedAreNeverFilledOver)
{
    SetLastBar(kPingan, 8.00, 7.90);
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 5)});
    {
        CBuyDlg dlg;
        Run<CBuyDlg>(dlg, [&](CBuyDlg* p) {
            ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
            ASSERT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "10.00");
            Type(p, CBuyDlg::IDC_PRICE, "17.50");
            Type(p, COperationDlg::IDC_TAX, "0.5");
            Type(p, COperationDlg::IDC_FEE, "3");
            Type(p, CBuyDlg::IDC_QUANTITY, "100");
            // Leaving the box (Tab) sets the stock's defaults again: not over these.
            ASSERT_TRUE(testsupport::ActivateDialog(p));
            p->GetDlgItem(COperationDlg::IDC_STOCK)->SetFocus();
            testsupport::PressKey(p, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), p->GetDlgItem(COperationDlg::IDC_STOCK)->m_hWnd);
            EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "17.50");
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), "0.5");
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_FEE)), "3");
            EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_AMOUNT)), "1761.75");  // 100 x 17.50 x 1.005 + 3
            // The same stock chosen again keeps them too; another brings its own.
            ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
            EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "17.50");
            ChooseStock(p, COperationDlg::IDC_STOCK, "000001");
            EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "8.00");
            float fRate = 0, fFee = 0;
            GetFeeRate("1000001", &fRate, &fFee);
            CString strTax;
            strTax.Format("%g", fRate * 100);
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), strTax);
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_FEE)), FormatMoney(fFee));
        });
    }
    {
        CSellDlg dlg;
        Run<CSellDlg>(dlg, [&](CSellDlg* p) {
            ASSERT_EQ(CString(Text(p, CSellDlg::IDC_PRICE)), "10.00");
            Type(p, CSellDlg::IDC_PRICE, "11.20");
            Type(p, COperationDlg::IDC_FEE, "4");
            Type(p, CSellDlg::IDC_QUANTITY, "500");
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_FEE)), "4") << "a quantity leaves a typed fee";
            // A new date brings the holding of that date, not the defaults.
            auto* pDate = static_cast<CDateTimeCtrl*>(p->GetDlgItem(CSellDlg::IDC_DATE));
            pDate->SetTime(CTime(2010, 1, 4, 0, 0, 0));
            EXPECT_EQ(CString(Text(p, CSellDlg::IDC_HOLDING)), "0");
            EXPECT_EQ(CString(Text(p, CSellDlg::IDC_PRICE)), "11.20");
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_FEE)), "4");
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), "0.75") << "not typed: the default";
        });
    }
}

// A code typed into the buy box, then a click into 买入价格: the focus goes
// where the user clicked and the price typed lands there, the stock's
// figures set; Tab out of the box still goes on to 买入数量.
TEST_F(OperationDlgTest, AClickOutOfTheBuyBoxPutsTheFocusWhereClicked)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000)});
    for (const bool bClick : {true, false}) {
        SCOPED_TRACE(bClick ? "click" : "Tab");
        CBuyDlg dlg;
        Run<CBuyDlg>(dlg, [&](CBuyDlg* p) {
            p->m_hWnd->activateWindow();
            ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
            QWidget* box = p->GetDlgItem(COperationDlg::IDC_STOCK)->m_hWnd;
            QWidget* price = p->GetDlgItem(CBuyDlg::IDC_PRICE)->m_hWnd;
            QWidget* quantity = p->GetDlgItem(CBuyDlg::IDC_QUANTITY)->m_hWnd;
            box->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(testsupport::PumpUntil([&] { return box->hasFocus(); }, 3000));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("600000"));
            if (bClick) {
                // Through the window, as the pointer's press comes.
                const QPoint at = price->mapTo(p->m_hWnd, QPoint(4, price->height() / 2));
                QTest::mouseClick(p->m_hWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                ASSERT_EQ(QApplication::focusWidget(), price);
                EXPECT_EQ(CString(p->GetSelectedCode()), "0600000");
                EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "10.00");
                // The figure the box's leaving filled in stands selected
                // whole, also once the click has placed its caret: the price
                // typed replaces it.
                auto* line = static_cast<QLineEdit*>(price);
                ASSERT_TRUE(testsupport::PumpUntil([&] { return line->selectedText() == u"10.00"; }, 3000));
                QTest::keyClicks(price, QStringLiteral("0.456"));
                EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_PRICE)), "0.456");
                EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_QUANTITY)), "0");
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), quantity);
                EXPECT_EQ(CString(p->GetSelectedCode()), "0600000");
            }
            EXPECT_TRUE(m_boxes.Texts().empty());
        });
    }
}

TEST_F(OperationDlgTest, BuyRefusalsInTheirOrder)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 10000)});
    CBuyDlg dlg;
    Run<CBuyDlg>(dlg, [&](CBuyDlg* p) {
        const struct
        {
            int id;
            const char* text;
        } fields[] = {{CBuyDlg::IDC_PRICE, "10"},
                      {CBuyDlg::IDC_QUANTITY, "100"},
                      {COperationDlg::IDC_TAX, "0.5"},
                      {COperationDlg::IDC_FEE, "1"}};
        for (const auto& f : fields) Type(p, f.id, "");
        const char* const expected[] = {"请输入买入价格!", "请输入买入数量!", "请输入税率!", "请输入手续费!"};
        for (size_t i = 0; i < 4; ++i) {
            m_boxes.Clear();
            Click(p, IDOK);
            EXPECT_EQ(Texts(), std::vector<CString>{expected[i]});
            Type(p, fields[i].id, fields[i].text);
        }
        m_boxes.Clear();
        Type(p, CBuyDlg::IDC_PRICE, "1x");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"请输入一个数字。"});
        Type(p, CBuyDlg::IDC_PRICE, "10");
        m_boxes.Clear();
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"请选择股票代码!"});
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, CBuyDlg::IDC_PRICE, "0.00001");
        m_boxes.Clear();
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"请输入买入价格!"});
        Type(p, CBuyDlg::IDC_PRICE, "10");
        Type(p, CBuyDlg::IDC_QUANTITY, "0");
        m_boxes.Clear();
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"请输入买入数量!"});
        // A leading minus sign empties the field at once.
        m_boxes.Clear();
        Type(p, COperationDlg::IDC_TAX, "-1");
        EXPECT_EQ(Texts(), std::vector<CString>{"税率不能为负数"});
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), "");
        m_boxes.Clear();
        Type(p, CBuyDlg::IDC_PRICE, "1-2");  // the minus inside passes the guard
        EXPECT_TRUE(m_boxes.Texts().empty());
    });
}

TEST_F(OperationDlgTest, BuyEditLeavesTheRecordOutOfTheBalance)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 10000), Trade(OP_BUY, 20100105, "0600000", 10, 500, 0.003f, 5)});
    CBuyDlg dlg;
    const AccountRecord& rec = m_owner.m_records[1];
    dlg.m_bEdit = 1;
    dlg.m_nEditSequence = 2;
    dlg.m_time = CTime(rec.date);
    dlg.m_strCode = "0600000";
    dlg.m_fPrice = rec.price;
    dlg.m_nQuantity = rec.quantity;
    dlg.m_fRate = rec.rate;
    dlg.m_fFee = rec.fee;
    Run<CBuyDlg>(dlg, [&](CBuyDlg* p) {
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_CASH)), "10000.00");
        EXPECT_EQ(CString(Text(p, COperationDlg::IDC_TAX)), "0.3");
        EXPECT_FALSE(p->GetDlgItem(COperationDlg::IDC_STOCK)->IsWindowEnabled());
        EXPECT_EQ(CString(p->GetSelectedCode()), "0600000");
        EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_AMOUNT)), "5020.00");  // 5000 + 15 tax + 5 fee
    });
}

TEST_F(OperationDlgTest, SellOffersHeldStocksAndChecksTheHolding)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 50000),
         Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0.003f, 5),
         Trade(OP_BUY, 20100106, "1000001", 8, 300, 0.003f, 0),
         Trade(OP_SELL, 20100107, "1000001", 8, 300, 0.003f, 0),      // sold out: not offered
         Trade(OP_BUY, 20100601, "0500001", 1, 100, 0.003f, 0)});     // after the date: not offered
    CSellDlg dlg;
    const int result = Run<CSellDlg>(dlg, [&](CSellDlg* p) {
        auto* box = static_cast<CComboBox*>(p->GetDlgItem(COperationDlg::IDC_STOCK));
        ASSERT_EQ(box->GetCount(), 1);
        CString entry;
        box->GetLBText(0, entry);
        EXPECT_EQ(CString(entry), "600000 浦发银行");
        // The first held stock gives the starting values.
        EXPECT_EQ(CString(Text(p, CSellDlg::IDC_HOLDING)), "1000");
        EXPECT_EQ(CString(Text(p, CSellDlg::IDC_PRICE)), "10.00");
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, CSellDlg::IDC_QUANTITY, "1001");
        Type(p, COperationDlg::IDC_FEE, "5");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"卖出股票数量超出持有股票总量，请从新输入!"});
        m_boxes.Clear();
        Type(p, CSellDlg::IDC_QUANTITY, "1000");
        Type(p, COperationDlg::IDC_FEE, "20000");
        EXPECT_EQ(CString(Text(p, CSellDlg::IDC_AMOUNT)), "0.00");  // the fee above the proceeds
        Type(p, COperationDlg::IDC_FEE, "5");
        Click(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(CString(m_boxes.Boxes().back().text), "请确认卖出股票600000 浦发银行 1000股?");
    EXPECT_EQ(dlg.m_nQuantity, 1000);
}

// A new sell, dividend, bonus or rights entry starts with the first stock
// held in record order: its entry is the one selected, so the holding shown
// is named and OK goes on with it. With no stock held nothing is selected.
TEST_F(OperationDlgTest, TheStockWhoseFiguresShowIsTheOneSelected)
{
    const struct
    {
        const char* pszName;
        std::function<std::unique_ptr<COperationDlg>()> make;
        int nHoldingID;
        std::vector<std::pair<int, const char*>> typed;  // what OK needs besides the stock
        const char* pszConfirm;
    } dialogs[] = {
        {"sell", [] { return std::make_unique<CSellDlg>(); }, CSellDlg::IDC_HOLDING,
         {{CSellDlg::IDC_QUANTITY, "100"}}, "请确认卖出股票600000 浦发银行 100股?"},
        {"dividend", [] { return std::make_unique<CDividendDlg>(); }, CDividendDlg::IDC_HOLDING,
         {{CCorporateActionDlg::IDC_RATIO, "2"}}, "请确认600000 浦发银行 的分红操作?"},
        {"bonus", [] { return std::make_unique<CBonusShareDlg>(); }, CBonusShareDlg::IDC_HOLDING,
         {{CCorporateActionDlg::IDC_RATIO, "3"}}, "请确认600000 浦发银行 的送股操作?"},
        {"rights", [] { return std::make_unique<CRightsIssueDlg>(); }, CRightsIssueDlg::IDC_HOLDING,
         {{CCorporateActionDlg::IDC_RATIO, "3"}, {CRightsIssueDlg::IDC_PRICE, "5"}},
         "请确认600000 浦发银行 的配股操作?"},
    };
    const AccountRecord deposit = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000);
    const struct
    {
        const char* pszName;
        std::vector<AccountRecord> records;
        const char* pszSelected;  // nullptr: no entry
        const char* pszHolding;
    } books[] = {
        // 600000 bought first, but 000001 comes first in the box.
        {"two held",
         {deposit, Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0), Trade(OP_BUY, 20100106, "1000001", 8, 300, 0, 0)},
         "600000 浦发银行", "1000"},
        {"none held",
         {deposit, Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0), Trade(OP_SELL, 20100106, "0600000", 10, 1000, 0, 0)},
         nullptr, "0"},
    };
    for (const auto& book : books) {
        Own(book.records);
        for (const auto& d : dialogs) {
            SCOPED_TRACE(testing::Message() << book.pszName << " " << d.pszName);
            m_boxes.Clear();
            std::unique_ptr<COperationDlg> dlg = d.make();
            Run<COperationDlg>(*dlg, [&](COperationDlg* p) {
                auto* box = static_cast<CComboBox*>(p->GetDlgItem(COperationDlg::IDC_STOCK));
                EXPECT_EQ(box->GetCount(), book.pszSelected ? 2 : 0);
                if (book.pszSelected) {
                    EXPECT_EQ(CString(p->GetSelectedText()), CString(book.pszSelected));
                    EXPECT_EQ(CString(p->GetSelectedCode()), "0600000");
                } else {
                    EXPECT_EQ(box->GetCurSel(), -1);
                }
                EXPECT_EQ(CString(Text(p, d.nHoldingID)), book.pszHolding);
                for (const auto& [nID, pszText] : d.typed) Type(p, nID, pszText);
                m_boxes.QueueAnswer(IDNO);
                Click(p, IDOK);
                EXPECT_EQ(Texts(), std::vector<CString>{book.pszSelected ? d.pszConfirm : "请选择股票代码!"});
            });
        }
    }
}

TEST_F(OperationDlgTest, DepositAndWithdrawal)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 600), Record(OP_WITHDRAW, 20100105, "", 0, 0, 0, 0, 500),
         Record(OP_DEPOSIT, 20100601, "", 0, 0, 0, 0, 500)});  // after the date: not in the balance shown
    CDepositDlg deposit;
    EXPECT_EQ(Run<CDepositDlg>(deposit,
                               [&](CDepositDlg* p) {
                                   EXPECT_EQ(CString(Text(p, COperationDlg::IDC_CASH)), "100.00");
                                   Type(p, CDepositDlg::IDC_AMOUNT, "-5");
                                   EXPECT_EQ(Texts(), std::vector<CString>{"存入金额不能为负数"});
                                   EXPECT_EQ(CString(Text(p, CDepositDlg::IDC_AMOUNT)), "");
                                   m_boxes.Clear();
                                   Type(p, CDepositDlg::IDC_AMOUNT, "1234.567");
                                   Click(p, IDOK);
                               }),
              IDOK);
    EXPECT_EQ(Texts(), std::vector<CString>{"请确认存入资金1234.57元整?"});
    EXPECT_DOUBLE_EQ(deposit.m_dAmount, 1234.567);

    // Editing the withdrawal of 500: the check counts every record, the edited
    // one included (600 - 500 + 500 = 600), so 600 passes and 600.01 warns.
    for (const char* amount : {"600", "600.01"}) {
        SCOPED_TRACE(amount);
        m_boxes.Clear();
        CWithdrawDlg withdraw;
        withdraw.m_bEdit = 1;
        withdraw.m_nEditSequence = 2;
        withdraw.m_time = CTime(m_owner.m_records[1].date);
        withdraw.m_dAmount = 500;
        Run<CWithdrawDlg>(withdraw, [&](CWithdrawDlg* p) {
            EXPECT_EQ(CString(Text(p, COperationDlg::IDC_CASH)), "600.00");
            EXPECT_EQ(CString(Text(p, CWithdrawDlg::IDC_AMOUNT)), "500");
            Type(p, CWithdrawDlg::IDC_AMOUNT, amount);
            m_boxes.QueueAnswer(IDNO);
            Click(p, IDOK);
        });
        if (std::string(amount) == "600") {
            EXPECT_EQ(Texts(), std::vector<CString>{"请确认取出资金600.00元整?"});
        } else {
            EXPECT_EQ(Texts(), std::vector<CString>{"取款额大于现金余额，\r\n请确认输入是否正确？"});
        }
    }
}

TEST_F(OperationDlgTest, DividendAndBonusFromTheHolding)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 50000), Trade(OP_BUY, 20100105, "0600000", 10, 1500, 0, 0)});
    CDividendDlg dividend;
    EXPECT_EQ(Run<CDividendDlg>(dividend,
                                [&](CDividendDlg* p) {
                                    Type(p, CCorporateActionDlg::IDC_RATIO, "");
                                    Click(p, IDOK);
                                    EXPECT_EQ(Texts(), std::vector<CString>{"请输入分红比例!"});
                                    m_boxes.Clear();
                                    Type(p, CCorporateActionDlg::IDC_RATIO, "2.5");
                                    // The stock held starts selected: OK goes on to ask.
                                    m_boxes.QueueAnswer(IDNO);
                                    Click(p, IDOK);
                                    EXPECT_EQ(Texts(), std::vector<CString>{"请确认600000 浦发银行 的分红操作?"});
                                    EXPECT_TRUE(p->IsWindowVisible());
                                    ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
                                    Type(p, CCorporateActionDlg::IDC_RATIO, "0.0005");
                                    m_boxes.Clear();
                                    Click(p, IDOK);
                                    EXPECT_EQ(Texts(), std::vector<CString>{"请输入分红比例!"});
                                    Type(p, CCorporateActionDlg::IDC_RATIO, "2.5");
                                    EXPECT_EQ(CString(Text(p, CDividendDlg::IDC_RECEIVED)), "375.00");
                                    EXPECT_EQ(CString(Text(p, CDividendDlg::IDC_HOLDING)), "1500");
                                    m_boxes.Clear();
                                    Click(p, IDOK);
                                }),
              IDOK);
    EXPECT_EQ(Texts(), std::vector<CString>{"请确认600000 浦发银行 的分红操作?"});
    EXPECT_FLOAT_EQ(dividend.m_fRatio, 2.5f);
    EXPECT_EQ(CString(dividend.m_strCode), "0600000");

    Own({Trade(OP_BUY, 20100105, "0600000", 10, 1005, 0, 0)});
    m_boxes.Clear();
    CBonusShareDlg bonus;
    EXPECT_EQ(Run<CBonusShareDlg>(bonus,
                                  [&](CBonusShareDlg* p) {
                                      ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
                                      m_boxes.Clear();
                                      Type(p, CCorporateActionDlg::IDC_RATIO, "-3");
                                      EXPECT_EQ(Texts(), std::vector<CString>{"送股比例不能为负数"});
                                      Type(p, CCorporateActionDlg::IDC_RATIO, "3");
                                      EXPECT_EQ(CString(Text(p, CBonusShareDlg::IDC_OBTAINED)), "301");
                                      m_boxes.Clear();
                                      Click(p, IDOK);
                                  }),
              IDOK);
    EXPECT_EQ(bonus.m_nObtained, 301);
}

// A figure typed counts as its decimals: 1010.00 yuan buy 100 shares at
// 10.10 (the float 10.1f made it 0), 10送3.3 and 10送4.6 on 1000 shares
// bring 330 and 460 (329 and 459 before).
TEST_F(OperationDlgTest, ATypedFigureCountsAsItsDecimals)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 1010)});
    CBuyDlg buy;
    Run<CBuyDlg>(buy, [&](CBuyDlg* p) {
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, COperationDlg::IDC_TAX, "0");
        Type(p, CBuyDlg::IDC_PRICE, "10.1");
        Type(p, CBuyDlg::IDC_QUANTITY, "100");
        EXPECT_EQ(CString(Text(p, CBuyDlg::IDC_MAX)), "100");
    });
    for (const auto& [pszRatio, pszObtained] : {std::pair{"3.3", "330"}, std::pair{"4.6", "460"}}) {
        SCOPED_TRACE(pszRatio);
        Own({Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0)});
        m_boxes.Clear();
        CBonusShareDlg bonus;
        Run<CBonusShareDlg>(bonus, [&](CBonusShareDlg* p) {
            ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
            Type(p, CCorporateActionDlg::IDC_RATIO, pszRatio);
            EXPECT_EQ(CString(Text(p, CBonusShareDlg::IDC_OBTAINED)), pszObtained);
            });
    }
}

// A remark longer than the record keeps (79 bytes) is cut in its box on a
// character's edge and the user told, the dialog open to confirm it: the
// record used to cut it silently, inside a double-byte character too.
TEST_F(OperationDlgTest, ARemarkLongerThanTheRecordKeepsIsCutOnACharactersEdgeAndTold)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 50000)});
    const struct
    {
        std::string typed;
        std::string kept;
    } cases[] = {
        {std::string(78, 'a') + "红", std::string(78, 'a')},      // 80 bytes: the character at the edge goes whole
        {std::string(80, 'b'), std::string(79, 'b')},
        {std::string(77, 'c') + "红", std::string(77, 'c') + "红"},  // 79 bytes: kept as typed, no word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.Clear();
        CDepositDlg deposit;
        EXPECT_EQ(Run<CDepositDlg>(deposit,
                                   [&](CDepositDlg* p) {
                                       Type(p, CDepositDlg::IDC_AMOUNT, "100");
                                       Type(p, COperationDlg::IDC_REMARK, c.typed.c_str());
                                       Click(p, IDOK);
                                       if (c.typed == c.kept) return;
                                       CString told;
                                       told.Format("备注最多79个字符(一个汉字占两个),已截为“%s”,请确认。", c.kept.c_str());
                                       EXPECT_EQ(Texts(), std::vector<CString>{told});
                                       EXPECT_TRUE(p->IsWindowVisible());
                                       EXPECT_EQ(Text(p, COperationDlg::IDC_REMARK), CString(c.kept.c_str()));
                                       m_boxes.Clear();
                                       Click(p, IDOK);
                                   }),
                  IDOK);
        for (const CString& text : Texts()) EXPECT_LT(text.Find("备注"), 0) << testsupport::U8(text);
        EXPECT_EQ(deposit.m_strRemark, CString(c.kept.c_str()));
        AccountRecord rec = MakeEmptyRecord();
        SetRecordRemark(rec, deposit.m_strRemark);
        EXPECT_EQ(GetRecordRemark(rec), CString(c.kept.c_str()));
    }
    // The record itself never keeps half a character, whoever hands it a remark.
    AccountRecord rec = MakeEmptyRecord();
    SetRecordRemark(rec, CString((std::string(78, 'd') + "红利").c_str()));
    EXPECT_EQ(GetRecordRemark(rec), CString(std::string(78, 'd').c_str()));
}

// A remark with a pasted tab or line break could not pass through the
// exported text: OK refuses it where it was typed, with the character
// selected; mended, the remark is kept as typed.
TEST_F(OperationDlgTest, ARemarkWithAControlCharacterIsRefusedWhereTyped)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 50000), Trade(OP_BUY, 20100105, "0600000", 10, 1500, 0, 0)});
    const char kRefused[] = "备注中有制表符等不能用的字符,请改正!";
    for (const QString& pasted : {QStringLiteral("分\t红"), QStringLiteral("分\n红"), QStringLiteral("分\x7f红")}) {
        m_boxes.Clear();
        CDividendDlg dividend;
        EXPECT_EQ(Run<CDividendDlg>(dividend,
                                    [&](CDividendDlg* p) {
                                        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
                                        Type(p, CCorporateActionDlg::IDC_RATIO, "2.5");
                                        auto* pEdit = dynamic_cast<CEdit*>(p->GetDlgItem(COperationDlg::IDC_REMARK));
                                        ASSERT_NE(pEdit, nullptr);
                                        QApplication::clipboard()->setText(pasted);
                                        QWidget* pWidget = pEdit->m_hWnd;
                                        pWidget->setFocus();
                                        QTest::keyClick(pWidget, Qt::Key_V, Qt::ControlModifier);
                                        ASSERT_EQ(Text(p, COperationDlg::IDC_REMARK).GetLength(), 5) << "pasted whole";
                                        Click(p, IDOK);
                                        EXPECT_EQ(Texts(), std::vector<CString>{kRefused});
                                        EXPECT_TRUE(p->IsWindowVisible());
                                        int nStart = -1, nEnd = -1;
                                        pEdit->GetSel(nStart, nEnd);
                                        EXPECT_EQ(nStart, 2);
                                        EXPECT_EQ(nEnd, 3);
                                        m_boxes.Clear();
                                        Type(p, COperationDlg::IDC_REMARK, "分 红");
                                        Click(p, IDOK);
                                    }),
                    IDOK);
        EXPECT_EQ(CString(dividend.m_strRemark), "分 红");
    }
    // The cash dialogs refuse the same.
    m_boxes.Clear();
    CDepositDlg deposit;
    Run<CDepositDlg>(deposit, [&](CDepositDlg* p) {
        Type(p, CDepositDlg::IDC_AMOUNT, "100");
        Type(p, COperationDlg::IDC_REMARK, "工资\t三月");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{kRefused});
        EXPECT_TRUE(p->IsWindowVisible());
    });
}

TEST_F(OperationDlgTest, RightsIssueMaximumAndCashCheck)
{
    // Holding 1005, 3 per 10, price 5.00, cash 10000: entitlement 301.5,
    // affordable 2000, at most 302.
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 10000 + 1005.0),
         Record(OP_BUY, 20100105, "0600000", 1, 1005, 0, 0, 1005)});
    CRightsIssueDlg dlg;
    EXPECT_EQ(Run<CRightsIssueDlg>(dlg,
                                   [&](CRightsIssueDlg* p) {
                                       ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
                                       Type(p, CRightsIssueDlg::IDC_PRICE, "5");
                                       Type(p, CCorporateActionDlg::IDC_RATIO, "3");
                                       EXPECT_EQ(CString(Text(p, CRightsIssueDlg::IDC_MAX)), "302");
                                       EXPECT_EQ(CString(Text(p, CRightsIssueDlg::IDC_QUANTITY)), "302");
                                       Type(p, CRightsIssueDlg::IDC_QUANTITY, "400");
                                       Type(p, CCorporateActionDlg::IDC_RATIO, "3.0");  // recalculates: back to 302
                                       EXPECT_EQ(CString(Text(p, CRightsIssueDlg::IDC_QUANTITY)), "302");
                                       EXPECT_EQ(CString(Text(p, CRightsIssueDlg::IDC_AMOUNT)), "1510.00");
                                       Click(p, IDOK);
                                   }),
              IDOK);
    EXPECT_EQ(Texts(), std::vector<CString>{"请确认600000 浦发银行 的配股操作?"});
    EXPECT_EQ(dlg.m_nQuantity, 302);

    // Cash 1000, price 5, holding 2000, 3 per 10: the maximum is 200, but the
    // cash covers no full entitlement of 600.
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 3000), Record(OP_BUY, 20100105, "0600000", 1, 2000, 0, 0, 2000)});
    m_boxes.Clear();
    CRightsIssueDlg short_;
    Run<CRightsIssueDlg>(short_, [&](CRightsIssueDlg* p) {
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, CRightsIssueDlg::IDC_PRICE, "5");
        Type(p, CCorporateActionDlg::IDC_RATIO, "3");
        EXPECT_EQ(CString(Text(p, CRightsIssueDlg::IDC_MAX)), "200");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"由于资金不足，不能完成最大数量的配股!"});
        EXPECT_TRUE(p->IsWindowVisible());
    });

    // A negative cash balance: the quantity follows the negative maximum.
    Own({Record(OP_BUY, 20100105, "0600000", 1, 2000, 0, 0, 2000)});
    m_boxes.Clear();
    CRightsIssueDlg broke;
    Run<CRightsIssueDlg>(broke, [&](CRightsIssueDlg* p) {
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, CRightsIssueDlg::IDC_PRICE, "5");
        Type(p, CCorporateActionDlg::IDC_RATIO, "3");
        Click(p, IDOK);
        EXPECT_EQ(Texts(), std::vector<CString>{"请输入配股数量!"});
    });
}

// A stock list without an edit part, worked by keyboard alone at full
// speed: the typed digits gather into a code, a whole code chooses its stock
// and only then moves on; a part of a code and the arrow keys select without
// leaving the box. Held: 600000, 600036 and 000001.
TEST_F(OperationDlgTest, TypedCodeChoosesItsStockInTheListsWithoutAnEditPart)
{
    testsupport::AddStock(600036, "招商银行");
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0),
         Trade(OP_BUY, 20100105, "0600036", 10, 500, 0, 0), Trade(OP_BUY, 20100105, "1000001", 8, 300, 0, 0)});
    const struct
    {
        const char* pszKeys;   // typed into the box; "v" an arrow down, "^" an arrow up
        const char* pszEntry;  // the entry selected after them
        BOOL bMovedOn;         // whether the focus left the box for the next field
        const char* pszHolding;
    } cases[] = {
        {"600036", "600036 招商银行", TRUE, "500"},
        {"000001", "000001 平安银行", TRUE, "300"},
        {"6", "600000 浦发银行", FALSE, "1000"},
        {"60003", "600036 招商银行", FALSE, "500"},
        {"9600036", "600036 招商银行", TRUE, "500"},  // a digit no code begins with is dropped
        // The arrows step from the first stock held, which the box starts on.
        {"v", "600036 招商银行", FALSE, "500"},
        {"^", "000001 平安银行", FALSE, "300"},
        {"vvv^", "600000 浦发银行", FALSE, "1000"},
    };
    auto drive = [&](auto& dlg, int nNextID, int nHoldingID) {
        using T = std::remove_reference_t<decltype(dlg)>;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << dlg.GetTemplateID() << " " << c.pszKeys);
            T fresh;
            Run<T>(fresh, [&](T* p) {
                p->m_hWnd->activateWindow();
                ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
                CWnd* pBox = p->GetDlgItem(COperationDlg::IDC_STOCK);
                p->GotoDlgCtrl(pBox);
                const CString before = Text(p, nNextID);
                for (const char* k = c.pszKeys; *k; ++k) {
                    QWidget* w = QApplication::focusWidget();
                    if (*k == 'v' || *k == '^') QTest::keyClick(w, *k == 'v' ? Qt::Key_Down : Qt::Key_Up);
                    else QTest::keyClick(w, *k);
                }
                EXPECT_EQ(CString(p->GetSelectedText()), c.pszEntry);
                EXPECT_EQ(FocusedId(p), c.bMovedOn ? nNextID : static_cast<int>(COperationDlg::IDC_STOCK));
                EXPECT_EQ(CString(Text(p, nHoldingID)), c.pszHolding);
                // No digit of the code reached the next field.
                EXPECT_EQ(CString(Text(p, nNextID)), CString(before));
            });
        }
    };
    CSellDlg sell;
    drive(sell, CSellDlg::IDC_QUANTITY, CSellDlg::IDC_HOLDING);
    CDividendDlg dividend;
    drive(dividend, CCorporateActionDlg::IDC_RATIO, CDividendDlg::IDC_HOLDING);
    CRightsIssueDlg rights;
    drive(rights, CCorporateActionDlg::IDC_RATIO, CRightsIssueDlg::IDC_HOLDING);
    EXPECT_EQ(Texts(), std::vector<CString>{});
}

// A record holds its day as a 32-bit time: a year typed past 2038 in a
// date field (a code typed while the date still had the keyboard) is never
// taken, so no entry is booked to a day the time wraps round to (1916).
TEST_F(OperationDlgTest, ADateFieldTakesNoDayARecordCannotHold)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 5)});
    auto typeYear = [&](auto& dlg, int nDateID) {
        using T = std::remove_reference_t<decltype(dlg)>;
        Run<T>(dlg, [&](T* p) {
            p->m_hWnd->activateWindow();
            ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
            auto* pDate = static_cast<CDateTimeCtrl*>(p->GetDlgItem(nDateID));
            // The dialog opens with the keyboard in the date's year.
            ASSERT_EQ(p->m_hWnd->focusWidget(), pDate->m_hWnd) << p->GetTemplateID();
            QTest::keyClicks(pDate->m_hWnd, QStringLiteral("6000"));
            CTime t;
            pDate->GetTime(t);
            EXPECT_LE(t.GetTime(), INT32_MAX) << p->GetTemplateID() << " " << t.GetYear();
            EXPECT_GE(t.GetTime(), 0) << p->GetTemplateID();
            // Nor does a time set from the program pass the last day.
            pDate->SetTime(CTime(2040, 1, 2, 0, 0, 0));
            pDate->GetTime(t);
            EXPECT_LE(t.GetTime(), INT32_MAX) << p->GetTemplateID();
        });
        EXPECT_LE(dlg.m_time.GetTime(), INT32_MAX);
    };
    CDepositDlg deposit;
    typeYear(deposit, CDepositDlg::IDC_DATE);
    CBuyDlg buy;
    typeYear(buy, CBuyDlg::IDC_DATE);
    CSellDlg sell;
    typeYear(sell, CSellDlg::IDC_DATE);
    CDividendDlg dividend;
    typeYear(dividend, CCorporateActionDlg::IDC_DATE);
    CRightsIssueDlg rights;
    typeYear(rights, CCorporateActionDlg::IDC_DATE);
}

// In every operation dialog a date typed digit by digit is the date shown
// and booked. While it is typed the keyboard stays in the field, whatever
// the dialog works out from the date: "2038" then "0120" is one date,
// never 2038 with "0120" in the next field. Enter ends the date and moves
// on to where the dialog leads; a day past what a record holds is told.
TEST_F(OperationDlgTest, ADateTypedIsTheDateBooked)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 5)});
    const char kRange[] = "日期须在1970年1月2日至2038年1月19日之间，请重新输入!";
    // The dialog, its date field, the field Enter in the date leads to, and
    // how the rest is filled to book it.
    auto book = [&](auto& dlg, int nDateID, int nNextID, std::function<void(CDialog*)> fill) {
        using T = std::remove_reference_t<decltype(dlg)>;
        SCOPED_TRACE(dlg.GetTemplateID());
        m_boxes.Clear();
        const int result = Run<T>(dlg, [&](T* p) {
            p->m_hWnd->activateWindow();
            ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
            const CString before = Text(p, nNextID);
            // The year typed at full speed, then the rest of the day.
            TypeIntoDate(p, nDateID, "2038");
            TypeIntoDate(p, nDateID, "0120");
            EXPECT_EQ(Text(p, nDateID), CString("2038年1月20日"));
            EXPECT_EQ(FocusedId(p), nDateID);
            EXPECT_EQ(Text(p, nNextID), before) << "the digits went into the next field";
            EXPECT_EQ(p->m_time.GetDateInt(), 20100506);
            // Enter: the day past the last a record holds is told, not moved.
            TypeIntoDate(p, nDateID, "E");
            EXPECT_TRUE(p->IsWindowVisible());
            EXPECT_EQ(Texts(), std::vector<CString>{kRange});
            EXPECT_EQ(FocusedId(p), nDateID);
            EXPECT_EQ(Text(p, nDateID), CString("2038年1月20日"));
            EXPECT_EQ(p->m_time.GetDateInt(), 20100506);
            // Nor does OK book another.
            m_boxes.Clear();
            Click(p, IDOK);
            EXPECT_TRUE(p->IsWindowVisible());
            EXPECT_EQ(Texts(), std::vector<CString>{kRange});
            // The year clicked, the date typed with the arrows between its parts.
            m_boxes.Clear();
            ClickYear(p, nDateID);
            TypeIntoDate(p, nDateID, "2010R3R1");
            EXPECT_EQ(Text(p, nDateID), CString("2010年3月1日"));
            EXPECT_EQ(FocusedId(p), nDateID);
            EXPECT_EQ(p->m_time.GetDateInt(), 20100506);
            TypeIntoDate(p, nDateID, "E");
            EXPECT_TRUE(p->IsWindowVisible()) << "Enter in the date is not OK";
            EXPECT_EQ(p->m_time.GetDateInt(), 20100301);
            EXPECT_EQ(FocusedId(p), nNextID);
            fill(p);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_time.GetDateInt(), 20100301);
        EXPECT_EQ(dlg.m_time.GetHour(), 0);
    };
    // What follows the date, typed where the focus is.
    auto typeHere = [](const char* pszText) {
        return [pszText](CDialog*) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClicks(w, QString::fromLatin1(pszText));
        };
    };
    CDepositDlg deposit;
    book(deposit, CDepositDlg::IDC_DATE, CDepositDlg::IDC_AMOUNT, [&](CDialog* p) {
        typeHere("500")(p);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_DOUBLE_EQ(deposit.m_dAmount, 500);
    CWithdrawDlg withdraw;
    book(withdraw, CWithdrawDlg::IDC_DATE, CWithdrawDlg::IDC_AMOUNT, [&](CDialog* p) {
        typeHere("100")(p);
        Click(p, IDOK);
    });
    CBuyDlg buy;
    book(buy, CBuyDlg::IDC_DATE, COperationDlg::IDC_STOCK, [&](CDialog* p) {
        ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
        Type(p, CBuyDlg::IDC_QUANTITY, "100");
        Click(p, IDOK);
    });
    CSellDlg sell;
    book(sell, CSellDlg::IDC_DATE, CSellDlg::IDC_QUANTITY, [&](CDialog* p) {
        EXPECT_EQ(Text(p, CSellDlg::IDC_HOLDING), CString("1000"));
        typeHere("500")(p);
        Click(p, IDOK);
    });
    EXPECT_EQ(sell.m_nQuantity, 500);
    CDividendDlg dividend;
    book(dividend, CCorporateActionDlg::IDC_DATE, COperationDlg::IDC_STOCK, [&](CDialog* p) {
        Type(p, CCorporateActionDlg::IDC_RATIO, "2");
        Click(p, IDOK);
    });
    CBonusShareDlg bonus;
    book(bonus, CCorporateActionDlg::IDC_DATE, COperationDlg::IDC_STOCK, [&](CDialog* p) {
        Type(p, CCorporateActionDlg::IDC_RATIO, "3");
        Click(p, IDOK);
    });
    CRightsIssueDlg rights;
    book(rights, CCorporateActionDlg::IDC_DATE, CCorporateActionDlg::IDC_RATIO, [&](CDialog* p) {
        typeHere("3")(p);
        Type(p, CRightsIssueDlg::IDC_PRICE, "5");
        Click(p, IDOK);
    });
    EXPECT_EQ(rights.m_nQuantity, 300);
}

// The query range takes the days typed into its two dates; a day that is
// none is told and the range stays open on it.
TEST_F(OperationDlgTest, TheQueryRangeTakesTheDaysTyped)
{
    Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000), Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 5)});
    CQueryRangeDlg dlg;
    const int result = Run<CQueryRangeDlg>(dlg, [&](CQueryRangeDlg* p) {
        p->m_hWnd->activateWindow();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
        ClickYear(p, CQueryRangeDlg::IDC_START);
        TypeIntoDate(p, CQueryRangeDlg::IDC_START, "2010R2R28");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusedId(p), CQueryRangeDlg::IDC_END);
        EXPECT_EQ(Text(p, CQueryRangeDlg::IDC_START), CString("2010年2月28日"));
        TypeIntoDate(p, CQueryRangeDlg::IDC_END, "2010R2R29E");
        EXPECT_TRUE(p->IsWindowVisible());
        EXPECT_EQ(Texts(), std::vector<CString>{"日期输入有错，请重新输入!"});
        EXPECT_EQ(Text(p, CQueryRangeDlg::IDC_END), CString("2010年2月29日"));
        TypeIntoDate(p, CQueryRangeDlg::IDC_END, "H2010R3R31E");
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_timeStart.GetDateInt(), 20100228);
    EXPECT_EQ(dlg.m_timeEnd.GetDateInt(), 20100331);
}

// What the dividend and bonus dialogs show follows their date, as the book
// counts it from the holding of the date the record bears.
TEST_F(OperationDlgTest, CorporateActionFiguresFollowTheDate)
{
    Own({Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0), Trade(OP_BUY, 20100301, "0600000", 10, 500, 0, 0)});
    // The ratio, the figure on the trading date (holding 1500) and on
    // 2010-02-01 (holding 1000).
    auto follow = [&](auto& dlg, const char* pszRatio, int nHoldingID, int nFigureID, const char* pszNow,
                      const char* pszEarlier) {
        using T = std::remove_reference_t<decltype(dlg)>;
        Run<T>(dlg, [&](T* p) {
            ChooseStock(p, COperationDlg::IDC_STOCK, "600000");
            Type(p, CCorporateActionDlg::IDC_RATIO, pszRatio);
            EXPECT_EQ(CString(Text(p, nFigureID)), pszNow);
            auto* pDate = static_cast<CDateTimeCtrl*>(p->GetDlgItem(CCorporateActionDlg::IDC_DATE));
            pDate->SetTime(CTime(2010, 2, 1, 0, 0, 0));
            EXPECT_EQ(CString(Text(p, nHoldingID)), "1000");
            EXPECT_EQ(CString(Text(p, nFigureID)), pszEarlier);
        });
    };
    CDividendDlg dividend;
    follow(dividend, "2", CDividendDlg::IDC_HOLDING, CDividendDlg::IDC_RECEIVED, "300.00", "200.00");
    CBonusShareDlg bonus;
    follow(bonus, "3", CBonusShareDlg::IDC_HOLDING, CBonusShareDlg::IDC_OBTAINED, "450", "300");
}

}  // namespace

namespace {

// One offered figure of a dialog and one input it is worked from: the figure
// before and after the input changes, through the user's keys and clicks;
// a figure the user typed into the field first stays through the change.
struct OfferedFigureRow
{
    const char* pszWhat;
    std::function<std::unique_ptr<COperationDlg>()> make;
    int nDateID;
    std::function<void(COperationDlg*)> setUp;   // the inputs as the user gave them
    int nField;                                  // the offered figure (or the stock box)
    const char* pszBefore;
    std::function<void(COperationDlg*)> change;  // one input changed
    const char* pszAfter;
    const char* pszTyped;                        // typed into the field first; nullptr: read-only
};

// What a field shows; the stock box its chosen entry and how many it offers.
CString Shown(COperationDlg* p, int nID)
{
    if (nID != COperationDlg::IDC_STOCK) return Text(p, nID);
    auto* pBox = dynamic_cast<CComboBox*>(p->GetDlgItem(nID));
    CString s;
    s.Format("%s (%d)", p->GetSelectedText().GetString(), pBox ? pBox->GetCount() : -1);
    return s;
}

void ClickAndType(CDialog* p, int nID, const char* pszText, testsupport::ClickAt at)
{
    testsupport::ClickControl(p, nID, at);
    testsupport::TypeText(p, pszText);
}

// The date typed into its field, year clicked first, taken by Enter.
void TypeDate(CDialog* p, int nDateID, const char* pszKeys)
{
    ClickYear(p, nDateID);
    TypeIntoDate(p, nDateID, pszKeys);
    TypeIntoDate(p, nDateID, "E");
}

// The stock chosen by its code typed into the box (Enter where the box
// keeps the keyboard: the one with an edit part).
void TypeStock(CDialog* p, const char* pszCode)
{
    CWnd* pBox = p->GetDlgItem(COperationDlg::IDC_STOCK);
    pBox->SetFocus();
    // In a box with an edit part the code typed replaces what it shows.
    if ((pBox->GetStyle() & 0x3) == CBS_DROPDOWN) testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeText(p, pszCode);
    if (QApplication::focusWidget() == p->GetDlgItem(COperationDlg::IDC_STOCK)->m_hWnd ||
        p->GetDlgItem(COperationDlg::IDC_STOCK)->m_hWnd->isAncestorOf(QApplication::focusWidget()))
        testsupport::PressKey(p, Qt::Key_Return);
}

}  // namespace

// Every offered figure of the operation dialogs (quantities, amounts, maxima,
// holdings, prices, the list of stocks) follows each input it is worked from
// (date, stock, ratio, price) until the user types into it. The account:
// 600000 bought 5000 on 2010-01-05 and 1000 on 2010-03-01 and sold out on
// 2010-04-01, 000001 bought 1000 on the trading date 2010-05-06; so on the
// trading date a corporate action has no stock held before it and 卖出 has
// 000001 only, on 2010-02-01 both have 600000, and on 2010-05-07 the
// corporate actions have 000001.
TEST_F(OperationDlgTest, EveryOfferedFigureFollowsItsInputsUntilTyped)
{
    using testsupport::ClickAt;
    const auto date = [](int nDateID, const char* pszKeys) {
        return [nDateID, pszKeys](COperationDlg* p) { TypeDate(p, nDateID, pszKeys); };
    };
    const auto type = [](int nID, const char* pszText, ClickAt at = ClickAt::Right) {
        return [nID, pszText, at](COperationDlg* p) { ClickAndType(p, nID, pszText, at); };
    };
    const auto steps = [](std::vector<std::function<void(COperationDlg*)>> all) {
        return [all](COperationDlg* p) {
            for (const auto& step : all) step(p);
        };
    };
    const auto stock = [](const char* pszCode) { return [pszCode](COperationDlg* p) { TypeStock(p, pszCode); }; };
    const auto rights = [] { return std::make_unique<CRightsIssueDlg>(); };
    const auto dividend = [] { return std::make_unique<CDividendDlg>(); };
    const auto bonus = [] { return std::make_unique<CBonusShareDlg>(); };
    const auto sell = [] { return std::make_unique<CSellDlg>(); };
    const auto buy = [] { return std::make_unique<CBuyDlg>(); };
    constexpr int kAction = CCorporateActionDlg::IDC_DATE;
    constexpr int kRatio = CCorporateActionDlg::IDC_RATIO;
    const auto february = date(kAction, "2010R2R1");
    const auto may7 = date(kAction, "2010R5R7");
    // 配股 on 2010-02-01: 600000, holding 5000, cash 50000.
    const auto rightsAt = [&](const char* pszRatio, const char* pszPrice) {
        return steps({february, type(CRightsIssueDlg::IDC_PRICE, pszPrice), type(kRatio, pszRatio)});
    };
    const std::vector<OfferedFigureRow> rows = {
        {"配股数量 <- 配股比例", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_QUANTITY, "500",
         type(kRatio, ".5"), "750", "300"},
        {"最大配股数 <- 配股比例", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_MAX, "500",
         type(kRatio, ".5"), "750", nullptr},
        {"投入金额 <- 配股比例", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_AMOUNT, "2500.00",
         type(kRatio, ".5"), "3750.00", nullptr},
        {"配股数量 <- 配股价格", rights, kAction, rightsAt("3", "5"), CRightsIssueDlg::IDC_QUANTITY, "1500",
         type(CRightsIssueDlg::IDC_PRICE, "0"), "1000", "300"},
        {"投入金额 <- 配股价格", rights, kAction, rightsAt("3", "5"), CRightsIssueDlg::IDC_AMOUNT, "7500.00",
         type(CRightsIssueDlg::IDC_PRICE, "0"), "50000.00", nullptr},
        {"配股数量 <- 日期", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_QUANTITY, "500",
         date(kAction, "2010R3R2"), "600", "50"},
        {"配股数量 <- 日期 (another stock)", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_QUANTITY, "500",
         may7, "100", nullptr},
        {"配股 股票 <- 日期", rights, kAction, rightsAt("1", "5"), COperationDlg::IDC_STOCK, "600000 浦发银行 (1)",
         may7, "000001 平安银行 (1)", nullptr},
        {"配股 持股数量 <- 日期", rights, kAction, rightsAt("1", "5"), CRightsIssueDlg::IDC_HOLDING, "5000", may7,
         "1000", nullptr},
        {"配股 股票 <- 日期 (none held before the trading date)", rights, kAction, [](COperationDlg*) {},
         COperationDlg::IDC_STOCK, " (0)", february, "600000 浦发银行 (1)", nullptr},
        {"收回金额 <- 分红比例", dividend, kAction, steps({february, type(kRatio, "2")}), CDividendDlg::IDC_RECEIVED,
         "1000.00", type(kRatio, "5"), "12500.00", nullptr},
        {"分红 股票 <- 日期", dividend, kAction, steps({february, type(kRatio, "2")}), COperationDlg::IDC_STOCK,
         "600000 浦发银行 (1)", may7, "000001 平安银行 (1)", nullptr},
        {"收回金额 <- 日期", dividend, kAction, steps({february, type(kRatio, "2")}), CDividendDlg::IDC_RECEIVED,
         "1000.00", may7, "200.00", nullptr},
        {"获取股数 <- 送股比例", bonus, kAction, steps({february, type(kRatio, "3")}), CBonusShareDlg::IDC_OBTAINED,
         "1500", type(kRatio, ".5"), "1750", nullptr},
        {"送股 持股数量 <- 日期", bonus, kAction, steps({february, type(kRatio, "3")}), CBonusShareDlg::IDC_HOLDING,
         "5000", may7, "1000", nullptr},
        {"卖出 股票 <- 日期", sell, CSellDlg::IDC_DATE, [](COperationDlg*) {}, COperationDlg::IDC_STOCK,
         "000001 平安银行 (1)", date(CSellDlg::IDC_DATE, "2010R2R1"), "600000 浦发银行 (1)", nullptr},
        {"卖出 持股数量 <- 日期", sell, CSellDlg::IDC_DATE, [](COperationDlg*) {}, CSellDlg::IDC_HOLDING, "1000",
         date(CSellDlg::IDC_DATE, "2010R2R1"), "5000", nullptr},
        {"卖出价格 <- 日期", sell, CSellDlg::IDC_DATE, [](COperationDlg*) {}, CSellDlg::IDC_PRICE, "0.00",
         date(CSellDlg::IDC_DATE, "2010R2R1"), "10.00", nullptr},
        {"最大买入数量 <- 买入价格", buy, CBuyDlg::IDC_DATE, stock("600000"), CBuyDlg::IDC_MAX, "10300",
         type(CBuyDlg::IDC_PRICE, "20", ClickAt::Middle), "5100", nullptr},
        {"最大买入数量 <- 日期", buy, CBuyDlg::IDC_DATE, stock("600000"), CBuyDlg::IDC_MAX, "10300",
         date(CBuyDlg::IDC_DATE, "2010R2R1"), "4900", nullptr},
        {"买入价格 <- 股票", buy, CBuyDlg::IDC_DATE, stock("000001"), CBuyDlg::IDC_PRICE, "0.00", stock("600000"),
         "10.00", nullptr},
    };
    for (const OfferedFigureRow& row : rows) {
        for (const char* pszTyped : {static_cast<const char*>(nullptr), row.pszTyped}) {
            SCOPED_TRACE(std::string(row.pszWhat) + (pszTyped ? std::string(", typed ") + pszTyped : ""));
            Own({Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100000),
                 Trade(OP_BUY, 20100105, "0600000", 10, 5000, 0, 0), Trade(OP_BUY, 20100301, "0600000", 10, 1000, 0, 0),
                 Trade(OP_SELL, 20100401, "0600000", 12, 6000, 0, 0),
                 Trade(OP_BUY, 20100506, "1000001", 8, 1000, 0, 0)});
            m_boxes.Clear();
            std::unique_ptr<COperationDlg> pDlg = row.make();
            Run<COperationDlg>(*pDlg, [&](COperationDlg* p) {
                ASSERT_TRUE(testsupport::ActivateDialog(p));
                row.setUp(p);
                EXPECT_EQ(Shown(p, row.nField), CString(row.pszBefore));
                if (pszTyped) {
                    ClickAndType(p, row.nField, pszTyped, ClickAt::Middle);
                    ASSERT_EQ(Shown(p, row.nField), CString(pszTyped)) << "the click selects the offered figure whole";
                }
                row.change(p);
                EXPECT_EQ(Shown(p, row.nField), CString(pszTyped ? pszTyped : row.pszAfter));
            });
            EXPECT_EQ(m_boxes.Texts().size(), 0u) << "no message box";
            if (!row.pszTyped) break;
        }
    }
}
