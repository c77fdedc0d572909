// The account book against the market simulator on loopback: opening the
// book asks for the quotes of the account's stocks, and the holdings view and
// the trade dialogs' default price take the live price from them, not the
// day file's last close; closing the book withdraws the request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <memory>

#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "platform/Controls.h"
#include "portfolio/OperationDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioQuotes.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/TradeDlg.h"

using namespace nettest;
using namespace portfolio_test;

namespace {

constexpr int kDate = 20240103;

class PortfolioQuotesSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<TestView>();
        host = std::make_unique<blocktest::TestHost>(1024, 768, &view->m_data);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        host.reset();
        view.reset();
    }

    bool StartAndLogIn() { return StartMarketAndLogIn(sim, *view, dir.path(), kDate, {"--time", "100000"}); }

    // Runs 买入 with an empty book on a stock the client holds no quote of
    // (StockWithoutQuote); the step works the dialog, which is then cancelled.
    void RunBuyOfStockWithoutQuote(const std::function<void(CBuyDlg*, CGoods*, const CString&)>& step)
    {
        CGoods* pGoods = StockWithoutQuote();
        ASSERT_NE(pGoods, nullptr);
        CString strPrefix;
        strPrefix.Format("%06d", pGoods->GetFullCode());
        CPortfolioDlg owner;
        CBuyDlg dlg;
        dlg.m_pOwner = &owner;
        DialogScript script;
        script.Then<CBuyDlg>([&](CBuyDlg* p) {
            step(p, pGoods, strPrefix);
            p->EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(script.Unexpected(), 0);
    }

    // A Shanghai stock after 600000 that the client holds no quote of, its
    // day file closing at 17.42.
    static CGoods* StockWithoutQuote()
    {
        for (CGoods* g : GetDataTables().GetStocks()) {
            if (g->GetFullCode() <= kPufa || g->GetFullCode() >= 700000) continue;
            g->m_fValues[FIELD_LAST] = g->m_fValues[FIELD_PRECLOSE] = 0;
            SetLastBar(g->GetFullCode(), 17.42, 17.30);
            return g;
        }
        return nullptr;
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    Simulator sim;
    std::unique_ptr<TestView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(PortfolioQuotesSimTest, HoldingsTakeTheLiveQuoteTheBookAskedFor)
{
    ASSERT_TRUE(StartAndLogIn());
    CGoods* pGoods = GetDataTables().FindStock(kPufa);
    ASSERT_NE(pGoods, nullptr);
    const CString strName = pGoods->GetName();
    ASSERT_FALSE(strName.IsEmpty());
    // No quote of the day yet (the K-line was never opened), and a day file
    // ending with an old close.
    pGoods->m_fValues[FIELD_LAST] = 0;
    pGoods->m_fValues[FIELD_PRECLOSE] = 0;
    SetLastBar(kPufa, 1.23, 1.20);
    EXPECT_EQ(COperationDlg::GetDefaultPrice("0600000"), 1.23f) << "without a quote, the day bar";
    WriteAccount("live", {Trade(OP_BUY, 20240102, "0600000", 10, 1000, 0.003f, 5)});

    CPortfolioDlg dlg;
    dlg.m_strAccount = "live";
    DialogScript script;
    CString strShown;
    script.Then<CPortfolioDlg>([&](CPortfolioDlg* p) {
        ASSERT_NE(p->GetQuotes(), nullptr);
        ASSERT_EQ(p->GetQuotes()->GetSerials().size(), 1u) << "the book asked for its stock's quote";
        Click(p, CPortfolioDlg::IDC_SHOW_HOLDINGS);
        ASSERT_EQ(p->m_nViewMode, CPortfolioDlg::VIEW_HOLDINGS);
        // The view shows the live price once the quote is in.
        ASSERT_TRUE(PumpUntil([&] {
            return pGoods->GetFieldValue(FIELD_LAST) > 0 &&
                   RowTexts(p->m_pListLedger, 0)[5] == FormatMoney(pGoods->GetFieldValue(FIELD_LAST));
        }));
        strShown = RowTexts(p->m_pListLedger, 0)[5];
        EXPECT_NE(strShown, "1.23");
        EXPECT_NE(strShown, "0.00");
        // The summary follows: the market value is 1000 x the live price.
        EXPECT_EQ(RowTexts(p->m_pListSummary, 2)[3], FormatMoney(1000.0 * pGoods->GetFieldValue(FIELD_LAST)));
        EXPECT_EQ(COperationDlg::GetDefaultPrice("0600000"), pGoods->GetFieldValue(FIELD_LAST));
        Click(p, CPortfolioDlg::IDC_BUY);
        Click(p, CPortfolioDlg::IDC_EXIT);
    });
    // 买入 of a stock the client holds no quote of: the price shows 0.00, then
    // the live price once the dialog's own request is answered.
    CGoods* pOther = nullptr;
    for (CGoods* g : GetDataTables().GetStocks())
        if (g->GetFullCode() > kPufa && g->GetFullCode() < 700000 && !pOther) pOther = g;
    ASSERT_NE(pOther, nullptr);
    pOther->m_fValues[FIELD_LAST] = pOther->m_fValues[FIELD_PRECLOSE] = 0;
    CString strPrefix;
    strPrefix.Format("%06d", pOther->GetFullCode());
    script.Then<CBuyDlg>([&](CBuyDlg* p) {
        ChooseStock(p, COperationDlg::IDC_STOCK, strPrefix);
        ASSERT_TRUE(PumpUntil([&] {
            return pOther->GetFieldValue(FIELD_LAST) > 0 &&
                   Text(p, CBuyDlg::IDC_PRICE) == FormatMoney(pOther->GetFieldValue(FIELD_LAST));
        })) << Text(p, CBuyDlg::IDC_PRICE).GetString();
        // A price the user typed is not replaced by a later quote.
        Type(p, CBuyDlg::IDC_PRICE, "7.77");
        PumpFor(300);
        EXPECT_EQ(Text(p, CBuyDlg::IDC_PRICE), "7.77");
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_FALSE(strShown.IsEmpty());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(pGoods->GetName(), strName) << "the quote rows leave the names alone";
}

// A fast typist: the price typed before the dialog's quote comes in stays,
// also when it is the figure the field showed (the day file's close).
TEST_F(PortfolioQuotesSimTest, APriceTypedBeforeTheQuoteComesInStays)
{
    ASSERT_TRUE(StartAndLogIn());
    RunBuyOfStockWithoutQuote([&](CBuyDlg* p, CGoods* pOther, const CString& strPrefix) {
        ChooseStock(p, COperationDlg::IDC_STOCK, strPrefix);
        ASSERT_EQ(Text(p, CBuyDlg::IDC_PRICE), "17.42");
        // Typed at once (no event has run since the stock was chosen, so
        // the quote is not in yet), over the selected text key by key.
        const CString strTyped = "17.42";
        for (int n = 1; n <= strTyped.GetLength(); ++n) Type(p, CBuyDlg::IDC_PRICE, strTyped.Left(n));
        Type(p, CBuyDlg::IDC_QUANTITY, "100");
        ASSERT_TRUE(PumpUntil([&] { return pOther->GetFieldValue(FIELD_LAST) > 0; }));
        PumpUntil([] { return false; }, 300);
        ASSERT_NE(FormatMoney(pOther->GetFieldValue(FIELD_LAST)), "17.42") << "the quote must differ to tell";
        EXPECT_EQ(Text(p, CBuyDlg::IDC_PRICE), "17.42");
        EXPECT_FLOAT_EQ(p->m_fPrice, 17.42f) << "the amount is of the typed price";
    });
    EXPECT_TRUE(boxes.Texts().empty());
}

// The price selected to be typed over when the quote comes in: the live
// price shows, still selected, and the next key types over it.
TEST_F(PortfolioQuotesSimTest, AQuoteComingInWhileThePriceIsSelectedLeavesItSelected)
{
    ASSERT_TRUE(StartAndLogIn());
    RunBuyOfStockWithoutQuote([&](CBuyDlg* p, CGoods* pOther, const CString& strPrefix) {
        auto* pPrice = static_cast<CEdit*>(p->GetDlgItem(CBuyDlg::IDC_PRICE));
        p->GotoDlgCtrl(pPrice);
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == pPrice; }));
        // Chosen and selected with no event run between: the quote is
        // not in yet.
        ChooseStock(p, COperationDlg::IDC_STOCK, strPrefix);
        pPrice->SetSel(0, -1);
        ASSERT_EQ(Text(p, CBuyDlg::IDC_PRICE), "17.42");
        ASSERT_TRUE(PumpUntil([&] { return Text(p, CBuyDlg::IDC_PRICE) != "17.42"; })) << "the live price shows";
        EXPECT_EQ(Text(p, CBuyDlg::IDC_PRICE), FormatMoney(pOther->GetFieldValue(FIELD_LAST)));
        int nStart = -1, nEnd = -1;
        pPrice->GetSel(nStart, nEnd);
        EXPECT_EQ(nStart, 0);
        EXPECT_EQ(nEnd, Text(p, CBuyDlg::IDC_PRICE).GetLength());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        QApplication::sendEvent(pPrice->m_hWnd, &key);
        EXPECT_EQ(Text(p, CBuyDlg::IDC_PRICE), "9") << "the key typed over the figure";
    });
}

// Closing the book withdraws its standing request; a reply after that calls
// nothing of the dialog that went.
TEST_F(PortfolioQuotesSimTest, ClosingTheBookWithdrawsTheRequest)
{
    ASSERT_TRUE(StartAndLogIn());
    WriteAccount("two", {Trade(OP_BUY, 20240102, "0600000", 10, 100, 0.003f, 5),
                         Trade(OP_BUY, 20240102, "1000001", 10, 100, 0.003f, 5)});
    std::vector<DWORD> serials;
    {
        CPortfolioDlg dlg;
        dlg.m_strAccount = "two";
        DialogScript script;
        script.Then<CPortfolioDlg>([&](CPortfolioDlg* p) {
            serials = p->GetQuotes()->GetSerials();
            ASSERT_EQ(serials.size(), 1u);
            EXPECT_NE(view->m_data.GetSockData(serials[0]), nullptr);
            Click(p, CPortfolioDlg::IDC_EXIT);
        });
        dlg.DoModal();
    }
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return view->m_data.GetSockData(serials[0]) == nullptr; }, 5000));
    // The market goes on pushing to nobody without harm.
    PumpFor(300);
}

}  // namespace
