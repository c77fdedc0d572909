// The account book's window: a row of operation buttons, the report list of
// the current view (ledger, profit or holdings) and, in the statistics views,
// the money summary under it. It holds the open account: its name, currency,
// header and records, which equal the account file between two changes.
#pragma once

#include <memory>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "platform/StoreWatcher.h"
#include "portfolio/AccountFile.h"

class CHoldingHistory;
class CListCtrl;
class CPortfolioQuotes;

class CPortfolioDlg : public CDialog
{
public:
    enum : int {
        IDD = 341,
        IDC_DEPOSIT = 17092,
        IDC_WITHDRAW = 17094,
        IDC_BUY = 17096,
        IDC_SELL = 17113,
        IDC_DIVIDEND = 17114,
        IDC_BONUS = 17116,
        IDC_RIGHTS = 17234,
        IDC_MODIFY = 1007,
        IDC_DELETE = 1008,
        IDC_SHOW_LEDGER = 17120,
        IDC_SHOW_PROFIT = 17122,
        IDC_SHOW_HOLDINGS = 17098,
        IDC_EXPORT = 17099,
        IDC_IMPORT = 17101,
        IDC_TAX_RATE = 17103,
        IDC_SWITCH_ACCOUNT = 17105,
        IDC_NEW_ACCOUNT = 17107,
        IDC_CHANGE_PASSWORD = 17109,
        IDC_DELETE_ACCOUNT = 17111,
        IDC_EXIT = 17221,
        IDC_LIST = 17124,
        IDC_SUMMARY = 17194,
        IDC_ACCOUNT_LABEL = 17171,
    };
    enum : int { VIEW_LEDGER = 1, VIEW_PROFIT = 2, VIEW_HOLDINGS = 3 };
    // Posted by the quote requests when a reply came.
    static constexpr UINT WM_QUOTES_ARRIVED = WM_USER + 101;

    explicit CPortfolioDlg(CWnd* pParent = nullptr);
    ~CPortfolioDlg() override;

    // -- the open account
    // Reads the named account (or, without a name, the one the account dialog
    // chooses) into the record list; TRUE when its records are there. On
    // failure the previous account stays open as it was.
    BOOL LoadAccount(const CString* pstrName = nullptr);
    // Numbers the record (the last record's number + 1) and appends it; FALSE
    // (nothing changed, the user told) when the file could not be written.
    BOOL AppendRecord(AccountRecord& rec);
    // Replaces the record of the same number; FALSE as above.
    BOOL RewriteRecord(const AccountRecord& rec);
    // Removes the records of these numbers with one rewrite; FALSE as above.
    BOOL DeleteRecords(const std::vector<int>& sequences);
    int GetSharesBefore(int32_t time, const char* pszCode) const;
    // The shares of the record's stock the record works from
    // (CHoldingHistory::SharesWorkedFrom).
    int GetSharesWorkedFrom(const AccountRecord& rec) const;
    CString GetStockName(const CString& strCode) const;
    const std::vector<AccountRecord>& GetRecords() const { return m_records; }
    const AccountRecord* FindRecord(int nSequence) const;
    // Whether the open account was read: changes are refused otherwise, so a
    // file that failed to load is never rewritten.
    BOOL IsAccountLoaded() const { return m_bAccountLoaded; }
    void ConvertOldAccounts();
    // Asks the quote server for the quotes of the account's stocks (the
    // request stands until the codes change or the book closes).
    void RequestQuotes();
    // The quotes came: the profit and holdings views show the new prices.
    void OnQuotesArrived();
    // The profit or holdings view shown figures its rows again (prices,
    // fees), the columns as the user sized them.
    void RefreshStatsFigures();
    const CPortfolioQuotes* GetQuotes() const { return m_pQuotes.get(); }

    // -- views
    void ShowLedger();
    void ShowProfit();
    void ShowHoldings();
    void AddLedgerRow(const AccountRecord& rec);
    void UpdateLedgerRow(int nRow, const AccountRecord& rec);
    // Every ledger row's figures again from the records (the type texts as
    // they are): a record added, changed or deleted changes what a later
    // dividend, bonus or rights issue of its stock brings. Every added or
    // changed row is followed by it, and it widens the columns they need.
    void RefreshLedgerFigures();
    void ShowNewRecord(const AccountRecord& rec);
    // The texts of a ledger row (eleven columns); a view of every row passes
    // the holdings of the whole list, made once.
    std::vector<CString> LedgerRowTexts(const AccountRecord& rec, const CHoldingHistory* pHoldings = nullptr) const;
    // Lays the controls out for the view mode in the client area.
    void LayoutControls();
    // The top row's button width for a client width.
    static int TopButtonWidth(int cxClient);

    // -- commands
    void OnDeposit();
    void OnWithdraw();
    void OnBuy();
    void OnSell();
    void OnDividend();
    void OnBonusShares();
    void OnRightsIssue();
    void OnModify();
    void OnDelete();
    void OnShowLedger();
    void OnShowProfit();
    void OnShowHoldings();
    void OnExport();
    void OnImport();
    void OnTaxRate();
    void OnSwitchAccount();
    void OnNewAccount();
    void OnChangePassword();
    void OnDeleteAccount();
    void OnColumnClick(int nColumn);
    void OnLedgerRightClick(CPoint ptList);

    CListCtrl* m_pListLedger = nullptr;
    CListCtrl* m_pListSummary = nullptr;
    CString m_strAccount;
    int m_nCurrency = 0;
    AccountFileHeader m_header;
    CString m_strFolder;
    std::vector<AccountRecord> m_records;
    BYTE m_nViewMode = VIEW_LEDGER;
    BYTE m_sortColumn[3] = {0, 0, 0};
    BYTE m_sortDirection[3] = {1, 2, 2};
    CTime m_timeFrom;
    CTime m_timeTo;
    CString m_strFilterCode;
    int m_bKeepColumns = 0;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Rewrites the account file from the header and the records; tells the
    // user when it failed.
    BOOL WriteAccount();
    // Refuses a change to an account that was not read.
    BOOL CheckCanChange();
    void SetAccountLabel();
    // Back to the ledger of the account just opened (account commands).
    void ResetToLedger();
    // Inserts a row where the view's sort puts it; its index.
    int InsertSortedRow(const std::vector<CString>& texts);
    // Columns of a view, unless the last column click keeps them.
    void SetUpColumns(const char* const* pHeaders, const int* pWidths, int nCount);
    // The summary's six columns share the width inside its border, so that
    // it needs no horizontal scroll bar.
    void FitSummaryColumns();
    // Widens each column of the view's list that is too narrow for its
    // caption or a row's text: a figure shows whole, the list scrolls.
    void WidenListColumns();
    // The widths the program gave the list's columns (a column of another
    // width was dragged by the user), and whether they are the ledger's.
    std::vector<int> m_givenWidths;
    BOOL m_bLedgerColumns = FALSE;
    void BuildStatisticsView(BOOL bProfit);
    // Runs a new operation's dialog; after OK builds its record from the
    // dialog's values, appends it and shows it.
    template <class TDlg, class TBuild>
    void NewOperation(TBuild build);

    BOOL m_bAccountLoaded = FALSE;
    BOOL m_bLaidOut = FALSE;
    BOOL m_bMaximized = FALSE;
    std::unique_ptr<CPortfolioQuotes> m_pQuotes;
    // New tax rates and charges (税率, from this window or any other): the
    // floating profit shown was made with the old ones.
    CStoreWatcher m_feeWatch{STORED_TAX_RATES, [this](const StoreChange&) { RefreshStatsFigures(); }};
};
