// The account book against the market simulator on loopback: opening the
// book asks for the quotes of the account's stocks, and the holdings view and
// the trade dialogs' default price take the live price from them, not the
// day file's last close; closing the book withdraws the request.
#include <gtest/gtest.h>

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
