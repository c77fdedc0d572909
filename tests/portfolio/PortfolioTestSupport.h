// What the account book's tests share: a fresh application folder with a
// stock table, account files written and read back, day bars for prices,
// and a script that drives the modal dialogs as they show.
#pragma once

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "platform/Dialog.h"
#include "portfolio/AccountFile.h"

class CGoods;
class CListCtrl;

namespace portfolio_test {

constexpr int kPufa = 600000;        // Shanghai A share, "0600000"
constexpr int kPingan = 1000001;     // Shenzhen A share, "1000001"
constexpr int kShanghaiFund = 500001;

// Local midnight of YYYYMMDD as the record keeps it.
int32_t Day(int nDate);
AccountRecord Record(int16_t type, int nDate, const char* pszCode = "", float price = 0, int quantity = 0,
                     float rate = 0, float fee = 0, double amount = 0, const char* pszRemark = "");
// A buy or sell with the amount the main dialog computes.
AccountRecord Trade(int16_t type, int nDate, const char* pszCode, float price, int quantity, float rate, float fee);
// Writes an account file of these records (sequences as given).
void WriteAccount(const CString& strName, const std::vector<AccountRecord>& records, const char* pszPassword = "",
                  int nCurrency = 0);
// Reads an account file back; an empty list when it cannot be read.
std::vector<AccountRecord> ReadAccount(const CString& strName, AccountFileHeader* pHeader = nullptr);
// The real path of an account file.
std::string AccountReal(const CString& strName);
// Gives a stock of the table a last day bar (prices in yuan).
void SetLastBar(int nFullCode, double dClose, double dPrevClose);
// The texts of one row of a report list.
std::vector<CString> RowTexts(const CListCtrl* pList, int nRow);

// A fresh application folder, stock table and message-box recorder; the
// trading date 2010-05-06.
class PortfolioTest : public AppFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    testsupport::MessageBoxRecorder m_boxes;
};

// Runs the steps in order, one per dialog as it shows; a dialog with no step
// left is cancelled and counted.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    template <class T>
    DialogScript& Then(std::function<void(T*)> step)
    {
        m_steps.push_back([step](CDialog* p) {
            if (auto* t = dynamic_cast<T*>(p)) {
                step(t);
            } else {
                ADD_FAILURE() << "unexpected dialog " << p->GetTemplateID();
                p->EndDialog(IDCANCEL);
            }
        });
        return *this;
    }
    // The next dialog of that class ends with IDCANCEL.
    template <class T>
    DialogScript& Cancel()
    {
        return Then<T>([](T* p) { p->EndDialog(IDCANCEL); });
    }
    size_t Remaining() const { return m_steps.size(); }
    int Unexpected() const { return m_nUnexpected; }

private:
    std::deque<std::function<void(CDialog*)>> m_steps;
    int m_nUnexpected = 0;
};

// Control helpers as the user would work them.
void Type(CDialog* p, int nID, const char* pszText);
void Click(CDialog* p, int nID);
// Selects the box entry that begins with the text and tells the dialog.
void ChooseStock(CDialog* p, int nID, const char* pszPrefix);
CString Text(const CDialog* p, int nID);
// 新增帐号's dialog (导入's too) given the name and a password, then 确定.
void FillNewAccount(CDialog* p, const char* pszName);
// Keys typed into a date field as a user types them: digits and separators
// as characters, R the right arrow, H Home, E Enter.
void TypeIntoDate(CDialog* p, int nDateID, const char* pszKeys);
// A click on the year of a date field, where a user starts typing a date.
void ClickYear(CDialog* p, int nDateID);

}  // namespace portfolio_test
