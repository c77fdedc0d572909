/*
 * Builds the ledgers, day files and dialog input that the portfolio tests run on. Records are made
 * in memory with dates and amounts worked out from plain figures, then written to and read back
 * from account files in the portfolio folder. The fixture resets the stock tables and adds a few
 * known stocks, and a day file can then be given to one of them. Modal dialogs are driven through
 * the global dialog-shown hook: a script queues steps before DoModal, and each dialog shown takes
 * the next one, which types, clicks and reads through the helpers here.
 */
#include "PortfolioTestSupport.h"

#include "portfolio/AccountDlg.h"

#include <cstring>
#include <memory>

#include <QLineEdit>
#include <QTest>

#include "QtTestApp.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "portfolio/TradeMoney.h"

namespace portfolio_test {

int32_t Day(int nDate)
{
    // The date is cut up by its decimal digits: 20100506 gives 2010, 5 and 6, taken at midnight.
    return static_cast<int32_t>(CTime(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0).GetTime());
}

AccountRecord Record(int16_t type, int nDate, const char* pszCode, float price, int quantity, float rate, float fee,
                     double amount, const char* pszRemark)
{
    // The sequence number stays as the empty record has it; tests that need numbered records set
    // it themselves.
    AccountRecord rec = MakeEmptyRecord();
    rec.type = type;
    rec.date = Day(nDate);
    SetRecordCode(rec, pszCode);
    rec.price = price;
    rec.quantity = quantity;
    rec.rate = rate;
    rec.fee = fee;
    rec.amount = amount;
    SetRecordRemark(rec, pszRemark);
    return rec;
}

AccountRecord Trade(int16_t type, int nDate, const char* pszCode, float price, int quantity, float rate, float fee)
{
    // A buy adds the charges and any other type takes them off: 1000 at 10 with 0.003 and 5 gives
    // 10035, 500 sold at 12 gives 5977.
    return Record(type, nDate, pszCode, price, quantity, rate, fee,
                  TradeAmount(type == OP_BUY, quantity, price, rate, fee));
}

void WriteAccount(const CString& strName, const std::vector<AccountRecord>& records, const char* pszPassword,
                  int nCurrency)
{
    const CString path = AccountFilePath(PortfolioFolder(), strName);
    ASSERT_TRUE(MakeSureDirectoryPathExists(path));
    ASSERT_TRUE(SaveAccountFile(path, MakeAccountHeader(pszPassword, nCurrency), records));
}

std::vector<AccountRecord> ReadAccount(const CString& strName, AccountFileHeader* pHeader)
{
    AccountFileHeader header;
    std::vector<AccountRecord> records;
    // A failed read returns the same empty list as an account without records, and leaves the
    // caller's header untouched.
    if (ReadAccountFile(AccountFilePath(PortfolioFolder(), strName), header, records) != ACCOUNT_READ_OK) return {};
    if (pHeader) *pHeader = header;
    return records;
}

std::string AccountReal(const CString& strName)
{
    return ToRealPath(AccountFilePath(PortfolioFolder(), strName));
}

void SetLastBar(int nFullCode, double dClose, double dPrevClose)
{
    CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    ASSERT_NE(pGoods, nullptr);
    BarFileRecord bar;
    std::memset(&bar, 0, sizeof bar);
    bar.m_nDate = 20100506;
    // Prices are stored in thousandths; the added half rounds a product just under a whole number
    // up instead of cutting it. 17.42 becomes 17420.
    bar.m_nClose = static_cast<int32_t>(dClose * 1000 + 0.5);
    bar.m_nPreClose = static_cast<int32_t>(dPrevClose * 1000 + 0.5);
    const CString path = pGoods->GetHisDayFilePath(1);
    ASSERT_TRUE(MakeSureDirectoryPathExists(path));
    // The file is written with this single bar, so it is the last one whatever was there before.
    ASSERT_TRUE(SaveFileAtomically(path, std::string(reinterpret_cast<const char*>(&bar), sizeof bar)));
}

std::vector<CString> RowTexts(const CListCtrl* pList, int nRow)
{
    std::vector<CString> out;
    for (int c = 0; c < pList->GetColumnCount(); ++c) out.push_back(pList->GetItemText(nRow, c));
    return out;
}

void PortfolioTest::SetUp()
{
    testsupport::EnsureQtApp("portfolio_test");
    AppFolderTest::SetUp();
    // The tables are emptied before the stocks go in, so nothing carries over from an earlier
    // test.
    data_testing::ResetTables();
    testsupport::AddStock(kPufa, "浦发银行");
    testsupport::AddStock(kPingan, "平安银行");
    testsupport::AddStock(kShanghaiFund, "基金金泰");
    testsupport::AddStock(1, "上证指数");
    GetDataTables().m_nTradeDate = 20100506;
    platform_testing::ClearWriteFailure();
}

void PortfolioTest::TearDown()
{
    SetDialogShownHook(nullptr);
    platform_testing::ClearWriteFailure();
    AppFolderTest::TearDown();
}

DialogScript::DialogScript()
{
    // The hook holds this object's address, so the script must outlive the dialogs it drives, and
    // a second script would take the hook over.
    SetDialogShownHook([this](CDialog* p) {
        if (m_steps.empty()) {
            ++m_nUnexpected;
            // Cancelling lets DoModal return, so a dialog nobody planned for shows up in the count
            // instead of hanging the test.
            p->EndDialog(IDCANCEL);
            return;
        }
        // The step leaves the queue before it runs, because it may open another dialog: a click on
        // the buy button inside a step shows one that must find its own step at the front.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step(p);
    });
}

DialogScript::~DialogScript()
{
    SetDialogShownHook(nullptr);
}

void Type(CDialog* p, int nID, const char* pszText)
{
    CWnd* pCtrl = p->GetDlgItem(nID);
    ASSERT_NE(pCtrl, nullptr) << nID;
    pCtrl->SetWindowText(pszText);
}

void Click(CDialog* p, int nID)
{
    auto* pButton = dynamic_cast<CButton*>(p->GetDlgItem(nID));
    ASSERT_NE(pButton, nullptr) << nID;
    pButton->Click();
}

void ChooseStock(CDialog* p, int nID, const char* pszPrefix)
{
    auto* pBox = dynamic_cast<CComboBox*>(p->GetDlgItem(nID));
    ASSERT_NE(pBox, nullptr);
    const int i = pBox->FindString(-1, pszPrefix);
    ASSERT_GE(i, 0) << pszPrefix;
    pBox->SetCurSel(i);
    // Selecting from code sends no notification of its own, so the parent is told here as if the
    // user had chosen.
    pBox->NotifyParent(CBN_SELCHANGE);
}

void FillNewAccount(CDialog* p, const char* pszName)
{
    Type(p, CAccountEditDlg::IDC_NAME, pszName);
    Type(p, CAccountEditDlg::IDC_PASSWORD, "pw");
    Type(p, CAccountEditDlg::IDC_CONFIRM, "pw");
    Click(p, IDOK);
}

CString Text(const CDialog* p, int nID)
{
    CString s;
    p->GetDlgItemText(nID, s);
    return s;
}

void TypeIntoDate(CDialog* p, int nDateID, const char* pszKeys)
{
    QWidget* w = p->GetDlgItem(nDateID)->m_hWnd;
    for (const char* k = pszKeys; *k; ++k) {
        // R, H and E stand for Right, Home and Return; other characters are typed as they are.
        if (*k == 'R') QTest::keyClick(w, Qt::Key_Right);
        else if (*k == 'H') QTest::keyClick(w, Qt::Key_Home);
        else if (*k == 'E') QTest::keyClick(w, Qt::Key_Return);
        else QTest::keyClick(w, *k);
    }
}

void ClickYear(CDialog* p, int nDateID)
{
    auto* line = p->GetDlgItem(nDateID)->m_hWnd->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // The first place whose caret would fall after the year's first digit.
    for (int x = 0; x < line->width(); ++x) {
        const QPoint pt(x, line->height() / 2);
        if (line->cursorPositionAt(pt) == 2) {
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, pt);
            return;
        }
    }
    ADD_FAILURE() << "no place for the year";
}

}  // namespace portfolio_test
