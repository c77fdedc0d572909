// What the seven operation dialogs of the account book share: the owner's
// records, the edited record left out of every balance, the cash balance and
// holding as of a date, the stock choice lists and the field helpers.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "portfolio/AccountFile.h"

class CComboBox;
class CDateTimeCtrl;
class CPortfolioDlg;

// Keeps a date field to the days an account record can hold (its time is
// 32 bits): a later year typed or set is not taken.
void LimitToRecordDays(CDateTimeCtrl* pDate);

class COperationDlg : public CDialog
{
public:
    enum : int {
        IDC_REMARK = 17128,
        IDC_CASH = 17130,
        IDC_STOCK = 17157,
        IDC_TAX = 17140,
        IDC_FEE = 17142,
    };

    // The dialog books records of the type (OP_DEPOSIT .. OP_RIGHTS).
    COperationDlg(UINT nIDTemplate, int16_t nType);

    // Set by the caller before the dialog is shown.
    CPortfolioDlg* m_pOwner = nullptr;
    int m_bEdit = 0;
    int m_nEditSequence = 0;
    // The operation date and the remark (both directions).
    CTime m_time;
    CString m_strRemark;
    // The current stock (seven-digit full-code text).
    CString m_strCode;
    // Books the record the dialog's values make once OK is confirmed; FALSE
    // (the user told) keeps the dialog open with what was typed, for another
    // try. Without it OK just ends the dialog.
    std::function<BOOL()> m_fnBook;

    // -- the computations every operation dialog uses
    // Money on or before the date, the edited record left out.
    double GetCashBalance(const CTime& date) const;
    // Money over every record of the account, the edited one included.
    double GetAvailableCash() const;
    // Shares of the stock the entry works from on the date: a trade after
    // the earlier dates and, of the date's own records, after those entered
    // before it (all of them for a new entry); a dividend, bonus or rights
    // issue the holding before the date, whatever that day's records and the
    // order they were entered in (CHoldingHistory::SharesWorkedFrom). The
    // edited record is left out.
    int GetHolding(const CString& strCode, const CTime& date) const;
    // Close of the last day bar (its previous close when the close is 0); 0
    // without a bar or for a code the stock table lacks.
    static float GetDefaultPrice(const CString& strCode);
    // Every stock of the table but the indexes / the stocks held on the date,
    // as box entries sorted by six-digit code; the code list follows them.
    void FillStockList();
    // A new entry's list follows its date: the stock chosen stays chosen
    // while it is held on the date, else the first held then is (none when
    // none is). In edit mode the list is the record's stock alone.
    void FillHeldStockList(const CTime& date);
    const std::vector<CString>& GetCodeList() const { return m_codeList; }
    // The code of the selected box entry, empty when none.
    CString GetSelectedCode() const;
    // The text of the selected box entry.
    CString GetSelectedText() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The dialog's own reactions: a field's text changed, the stock box
    // chose, left, the date changed.
    virtual void OnFieldChange(UINT nID) { (void)nID; }
    virtual void OnStockChange() {}
    virtual void OnStockKillFocus() {}
    virtual void OnDateChange() {}
    // Enter in the date field, the date whole: the focus goes on to the
    // field the date leads to, by default the next one. A change of the date
    // by itself never moves the focus, so no digit of a date being typed
    // lands in another field.
    virtual void OnDateDone() { NextDlgCtrl(); }

    CComboBox* StockBox() const;
    // The type of the records the dialog books: what its holding works from.
    const int16_t m_nType;
    // Whether the stock just chosen moves the focus on to the next field:
    // not while a code is still being typed or stepped through with the
    // arrow keys in a list without an edit part.
    BOOL IsStockChosen() const { return m_bStockChosen; }
    // Shows the entries and keeps the code list in step with them.
    void ShowEntries(std::vector<StockEntry> entries);
    // In edit mode: the record's stock, selected, and the box disabled.
    void SelectEditedStock();
    // Selects the code's entry without the dialog reacting; FALSE when the
    // box has none.
    BOOL SelectEntry(const CString& strCode);

    // Writes a field without the dialog reacting to its own write.
    void SetField(UINT nID, const CString& strText);
    // A computed sum of money, to the fen.
    void SetMoney(UINT nID, double d);
    void SetNumber(UINT nID, long n);
    // A figure the user books (a price, fee, ratio): every decimal it holds,
    // at least nMinDecimals, so that a field left alone reads back as the
    // figure itself.
    void SetFigure(UINT nID, float f, int nMinDecimals);
    // What the dialog fills in by itself (a stock's default figures, a quote
    // that comes in) goes only into a field the user has not typed into: a
    // typed figure is never overwritten, however late the other one comes.
    BOOL IsTyped(UINT nID) const { return m_typed.count(nID) != 0; }
    // The figures of the record being changed count as typed: the user
    // booked them, and only the user replaces them.
    void MarkBooked(std::initializer_list<UINT> ids) { m_typed.insert(ids); }
    // One with the focus that the user has not typed into takes the figure
    // selected whole (as the edit does), so the next key replaces it.
    void OfferField(UINT nID, const CString& strText);
    // The same for a reply that comes in while the user may be at the
    // field: one with the focus takes it only with its whole text selected,
    // so a key pressed next still types over it.
    void OfferReply(UINT nID, const CString& strText);
    void OfferFigure(UINT nID, float f, int nMinDecimals);
    // Makes the code the current stock. The figures typed for another stock
    // chosen before are not this one's: the dialog fills them in again.
    void TakeStock(const CString& strCode);
    CString GetField(UINT nID) const;
    // The field's number without telling the user; FALSE (value untouched)
    // when it holds none.
    BOOL PeekNumber(UINT nID, double& d) const;
    // The field's number; a text that is none tells the user, puts the
    // focus there and gives FALSE.
    BOOL ReadNumber(UINT nID, double& d);
    // The same for a whole number of 32 bits.
    BOOL PeekInteger(UINT nID, int& n) const;
    BOOL ReadInteger(UINT nID, int& n);
    // A leading minus sign: tells the message, empties the field and puts
    // the focus there; TRUE when it did.
    BOOL RefuseMinus(UINT nID, const char* pszMessage);
    // A message box with OK, then the focus on the field.
    void Refuse(const char* pszMessage, UINT nFocusID);
    // The remark into m_strRemark. One with a control character (a pasted
    // tab or line break, which the exported text could not carry) is refused
    // with the character selected, and gives FALSE.
    BOOL ReadRemark();
    // The question with the caption "股票管理"; TRUE for Yes.
    BOOL Confirm(const CString& strQuestion);
    // The question; Yes books the record and ends the dialog with OK, a
    // booking that failed leaves it open as it is.
    void ConfirmAndBook(const CString& strQuestion);
    // Build the date picker, the remark and OK/Cancel common to the dialogs.
    // Controls are made in the order Tab visits them: the date first, then
    // the dialog's own fields top to bottom, the remark last.
    void AddDate(UINT nDateID, int y);
    void AddRemark(int y);
    void AddOkCancel(int y);

    UINT m_nDateID = 0;
    int m_bSetting = 0;

private:
    // The date typed is taken before OK reads it; FALSE when it is no whole
    // date of the field (the user has been told, the focus is there).
    BOOL TakeTypedDate();

    // The owner's records but the edited one.
    std::vector<AccountRecord> OtherRecords() const;
    // Keys over a stock list without an edit part: typed characters gather
    // into a code that selects the first entry it begins, and a whole code
    // chooses its entry; the arrow keys step. TRUE when the key was taken.
    BOOL TypeIntoStockList(const MSG* pMsg);
    // Selects the entry and tells the dialog, moving on or not.
    void PickStock(int nIndex, BOOL bChosen);

    CString m_strTyped;          // what was typed into the stock list so far
    std::set<UINT> m_typed;      // the fields the user typed into
    BOOL m_bStockChosen = TRUE;

    std::vector<CString> m_codeList;
};
