/*
 * Shared behaviour of the dialogs that enter or edit one account record. Balances and holdings are
 * worked out from the owner's records through CHoldingHistory, and the stock box is filled from
 * the goods table or from what is held on a date. User changes arrive in OnCommand, OnNotify and
 * PreTranslateMessage and go on to OnStockChange, OnFieldChange and OnDateChange. Writes made by
 * the dialog itself raise m_bSetting first, so their notifications are not taken for the user's.
 * Fields the user has typed into are kept in m_typed, and the Offer methods leave those alone.
 * ConfirmAndBook ends the dialog once the entry is booked.
 */
#include "portfolio/OperationDlg.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaCheck.h"
#include "platform/ControlBytes.h"
#include "platform/Controls.h"
#include "portfolio/FigureText.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/TradeMoney.h"

namespace {

constexpr char kCaption[] = "股票管理";
constexpr char kEnterNumber[] = "请输入一个数字。";
constexpr char kEnterInteger[] = "请输入一个整数。";

// The money a record brings (+) or takes (-), as every balance counts it.
double CashOf(const AccountRecord& rec, const CHoldingHistory& holdings)
{
    // The history must be built from the list the record comes from: a dividend, and a rights
    // issue without a quantity, store no money and are worked out from the holding before their
    // date. A bonus moves shares only and falls to the default of 0.
    switch (rec.type) {
    case OP_DEPOSIT: return rec.amount;
    case OP_WITHDRAW: return -rec.amount;
    case OP_BUY: return -rec.amount;
    case OP_SELL: return rec.amount;
    case OP_DIVIDEND: return DividendCash(holdings.SharesWorkedFrom(rec), rec.rate);
    case OP_RIGHTS:
        if (rec.quantity == 0) return -RightsCost(holdings.SharesWorkedFrom(rec), rec.rate, rec.price);
        return -rec.amount;
    default: return 0;
    }
}

// The holdings over the owner's whole list.
CHoldingHistory HoldingsOf(const CPortfolioDlg& owner)
{
    // The history keeps no pointer into the list, so it can be returned by value; it does not
    // follow later changes to the records.
    const std::vector<AccountRecord>& records = owner.GetRecords();
    return CHoldingHistory(records.data(), static_cast<int>(records.size()));
}

}  // namespace

// The owner's records without the one being edited, so that an edited entry is not counted against
// itself. A new entry gets the whole list, and a dialog without an owner an empty one.
std::vector<AccountRecord> COperationDlg::OtherRecords() const
{
    std::vector<AccountRecord> records;
    if (!m_pOwner) return records;
    for (const AccountRecord& rec : m_pOwner->GetRecords())
        if (!m_bEdit || rec.sequence != m_nEditSequence) records.push_back(rec);
    return records;
}

COperationDlg::COperationDlg(UINT nIDTemplate, int16_t nType) : CDialog(nIDTemplate, nullptr), m_nType(nType) {}

// Counts records up to and including the date. The history comes from the same reduced list, so
// while a buy is being edited, a later dividend of that stock is worked out as if the buy were not
// there.
double COperationDlg::GetCashBalance(const CTime& date) const
{
    double dCash = 0;
    const std::vector<AccountRecord> records = OtherRecords();
    const CHoldingHistory holdings(records.data(), static_cast<int>(records.size()));
    for (const AccountRecord& rec : records)
        if (rec.date <= date.GetTime()) dCash += CashOf(rec, holdings);
    return dCash;
}

// Unlike GetCashBalance, this takes the whole list: records of any date, and the stored form of a
// record being edited.
double COperationDlg::GetAvailableCash() const
{
    double dCash = 0;
    if (!m_pOwner) return dCash;
    const CHoldingHistory holdings = HoldingsOf(*m_pOwner);
    for (const AccountRecord& rec : m_pOwner->GetRecords()) dCash += CashOf(rec, holdings);
    return dCash;
}

int COperationDlg::GetHolding(const CString& strCode, const CTime& date) const
{
    const std::vector<AccountRecord> records = OtherRecords();
    const CHoldingHistory holdings(records.data(), static_cast<int>(records.size()), strCode);
    // The holding the entry works from, as the book will count it: an
    // edited trade keeps its place among the records of its date, a new one
    // comes after all of them; a corporate action takes the holding before
    // the date.
    const int64_t nPlace = m_bEdit ? m_nEditSequence : CHoldingHistory::kAfterTheDay;
    // The history's dates are 32-bit seconds. A later time is held at the limit, where a plain
    // cast could wrap it round to a date before all the records.
    const int32_t day = static_cast<int32_t>(std::clamp<int64_t>(date.GetTime(), INT32_MIN, INT32_MAX));
    return holdings.SharesWorkedFrom(day, nPlace, m_nType, strCode);
}

// Falls back to the previous close when there is no current price; 0 means that neither is known.
float COperationDlg::GetDefaultPrice(const CString& strCode)
{
    double dPrice = 0, dPrevClose = 0;
    GetStockPrice(strCode, dPrice, dPrevClose);
    return static_cast<float>(dPrice != 0 ? dPrice : dPrevClose);
}

// Null when the dialog has no such control or it is of another class, so callers check before use.
CComboBox* COperationDlg::StockBox() const
{
    return dynamic_cast<CComboBox*>(GetDlgItem(IDC_STOCK));
}

// Keeps m_codeList parallel to the box: entry i of the box is the stock of m_codeList[i]. This
// relies on the box keeping the order in which strings are added, so the sorting is done here and
// not by the control. Nothing is selected afterwards; the caller selects.
void COperationDlg::ShowEntries(std::vector<StockEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StockEntry& a, const StockEntry& b) { return CompareStockEntryCode(&a, &b) < 0; });
    m_codeList.clear();
    CComboBox* pBox = StockBox();
    if (!pBox) return;
    ++m_bSetting;
    pBox->ResetContent();
    for (const StockEntry& e : entries) {
        const CString code(e.code, static_cast<int>(strnlen(e.code, sizeof e.code)));
        const CString name(e.name, static_cast<int>(strnlen(e.name, sizeof e.name)));
        // The box shows the code without its first digit, "0600000" as "600000", while m_codeList
        // keeps all seven.
        pBox->AddString(code.Mid(1) + " " + name);
        m_codeList.push_back(code);
    }
    pBox->SetCurSel(-1);
    --m_bSetting;
}

namespace {

StockEntry MakeEntry(const CString& strCode, const CString& strName)
{
    StockEntry e;
    std::memset(&e, 0, sizeof e);
    // At most one byte less than the field is copied into the zeroed entry, so both texts stay
    // terminated and longer ones are cut.
    std::memcpy(e.name, strName.GetString(), std::min<size_t>(strName.GetLength(), sizeof e.name - 1));
    std::memcpy(e.code, strCode.GetString(), std::min<size_t>(strCode.GetLength(), sizeof e.code - 1));
    return e;
}

}  // namespace

void COperationDlg::FillStockList()
{
    std::vector<StockEntry> entries;
    for (CGoods* pGoods : GetDataTables().GetStocks()) {
        if (pGoods->IsIndex()) continue;
        CString code;
        // Padding to seven digits makes dropping the first one leave six: 1 becomes "0000001" and
        // shows as "000001".
        code.Format("%07d", pGoods->GetFullCode());
        entries.push_back(MakeEntry(code, pGoods->GetName()));
    }
    ShowEntries(std::move(entries));
}

// When editing, the list is the record's own stock alone. For a new entry it is each stock with a
// holding above zero on the date, and m_strCode may move to another stock as a result.
void COperationDlg::FillHeldStockList(const CTime& date)
{
    std::vector<StockEntry> entries;
    if (m_bEdit) {
        entries.push_back(MakeEntry(m_strCode, m_pOwner ? m_pOwner->GetStockName(m_strCode) : CString()));
    } else if (m_pOwner) {
        std::vector<CString> seen;
        for (const AccountRecord& rec : m_pOwner->GetRecords()) {
            // Only these types can change a holding, so a stock with nothing but dividends is
            // passed over early.
            if (rec.type != OP_BUY && rec.type != OP_SELL && rec.type != OP_BONUS && rec.type != OP_RIGHTS) continue;
            if (rec.date > date.GetTime()) continue;
            const CString code = GetRecordCode(rec);
            // GetHolding builds a history each time it is called, so each stock is asked about
            // once and not once per record.
            if (std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
            seen.push_back(code);
            if (GetHolding(code, date) > 0) entries.push_back(MakeEntry(code, m_pOwner->GetStockName(code)));
        }
        // The stock chosen stays while it is held on the date; else the
        // first stock held then, in record order, and none when none is.
        const bool bStillHeld = std::any_of(entries.begin(), entries.end(), [this](const StockEntry& e) {
            return CString(e.code, static_cast<int>(strnlen(e.code, sizeof e.code))) == m_strCode;
        });
        // Done before ShowEntries, which takes the entries over and sorts them; until then the
        // front one is still the first in record order.
        if (!bStillHeld) TakeStock(entries.empty() ? CString() : CString(entries.front().code));
    }
    ShowEntries(std::move(entries));
    // Its entry is selected, so the figures it gives are of a stock the box names.
    SelectEntry(m_strCode);
}

// Goes through m_codeList and not the visible text, which lacks the first digit. No selection
// gives an empty code.
CString COperationDlg::GetSelectedCode() const
{
    const CComboBox* pBox = StockBox();
    const int sel = pBox ? pBox->GetCurSel() : -1;
    return sel >= 0 && sel < static_cast<int>(m_codeList.size()) ? m_codeList[sel] : CString();
}

CString COperationDlg::GetSelectedText() const
{
    CString text;
    const CComboBox* pBox = StockBox();
    if (pBox && pBox->GetCurSel() >= 0) pBox->GetLBText(pBox->GetCurSel(), text);
    return text;
}

// Returns FALSE and leaves the selection alone when the code is empty or not listed. It does not
// call OnStockChange; a caller that needs the figures refreshed must do so itself.
BOOL COperationDlg::SelectEntry(const CString& strCode)
{
    CComboBox* pBox = StockBox();
    const auto it = std::find(m_codeList.begin(), m_codeList.end(), strCode);
    if (!pBox || strCode.IsEmpty() || it == m_codeList.end()) return FALSE;
    ++m_bSetting;
    pBox->SetCurSel(static_cast<int>(it - m_codeList.begin()));
    --m_bSetting;
    return TRUE;
}

void COperationDlg::SelectEditedStock()
{
    CComboBox* pBox = StockBox();
    if (!pBox) return;
    // SelectEntry raises m_bSetting again inside this. It is a count and not a flag, so the inner
    // decrement does not end the outer guard.
    ++m_bSetting;
    if (!SelectEntry(m_strCode)) {
        // A stock the table no longer holds stays editable under its code.
        pBox->AddString(m_strCode.Mid(1) + " " + (m_pOwner ? m_pOwner->GetStockName(m_strCode) : CString()));
        // Added to the list as well as to the box, at the end of both, to keep the indexes
        // matching.
        m_codeList.push_back(m_strCode);
        pBox->SetCurSel(static_cast<int>(m_codeList.size()) - 1);
    }
    // The stock of an edited record cannot be changed, so the box is only for show.
    pBox->EnableWindow(FALSE);
    --m_bSetting;
}

BOOL COperationDlg::OnInitDialog()
{
    // Filling in the date and remark can send change notifications, which must not count as the
    // user's input.
    ++m_bSetting;
    if (auto* pDate = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(m_nDateID))) {
        LimitToRecordDays(pDate);
        pDate->SetTime(m_time);
    }
    if (auto* pRemark = dynamic_cast<CEdit*>(GetDlgItem(IDC_REMARK))) {
        pRemark->SetLimitText(80);
        pRemark->SetWindowText(m_strRemark);
    }
    --m_bSetting;
    return TRUE;
}

void LimitToRecordDays(CDateTimeCtrl* pDate)
{
    if (!pDate) return;
    // Record times are 32-bit seconds, which end in January 2038; a later day could not be stored.
    // The lower end is left open.
    const CTime last(static_cast<time_t>(INT32_MAX));
    pDate->SetRange(nullptr, &last);
}

// TRUE when there is nothing left to object to, which includes a dialog without a date field. On
// FALSE the callers stay where they are.
BOOL COperationDlg::TakeTypedDate()
{
    auto* pDate = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(m_nDateID));
    return !pDate || pDate->TakeTypedDate();
}

BOOL COperationDlg::OnCommand(UINT nID, UINT nCode)
{
    // OK books the date the field shows, never the one before a date typed.
    if (nID == IDOK && nCode == BN_CLICKED && !TakeTypedDate()) return TRUE;
    // Notifications caused by the dialog's own writes skip all of this and go to the base class.
    if (!m_bSetting) {
        if (nID == IDC_STOCK && nCode == CBN_SELCHANGE) {
            OnStockChange();
            return TRUE;
        }
        if (nID == IDC_STOCK && nCode == CBN_KILLFOCUS) {
            OnStockKillFocus();
            return TRUE;
        }
        // A code is typed afresh each time the box takes the keyboard.
        if (nID == IDC_STOCK && nCode == CBN_SETFOCUS) m_strTyped.Empty();
        if (nCode == EN_CHANGE && nID != IDC_REMARK && dynamic_cast<CEdit*>(GetDlgItem(nID))) {
            // Marked before OnFieldChange runs, so that figures offered in reply do not overwrite
            // what was just typed. The remark is left out, as no other figure depends on it.
            m_typed.insert(nID);
            OnFieldChange(nID);
            return TRUE;
        }
    }
    return CDialog::OnCommand(nID, nCode);
}

BOOL COperationDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == m_nDateID && pHdr->code == DTN_DATETIMECHANGE) {
        // During the dialog's own writes the notification is still consumed, but m_time stays as
        // set. Otherwise m_time is updated first, so OnDateChange already sees the new date.
        if (!m_bSetting) {
            if (auto* pDate = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(m_nDateID))) pDate->GetTime(m_time);
            OnDateChange();
        }
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

// The stock box gets its keys first, then Enter in a half-typed date is caught; everything else is
// left to the base class.
BOOL COperationDlg::PreTranslateMessage(MSG* pMsg)
{
    if (TypeIntoStockList(pMsg)) return TRUE;
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN) return CDialog::PreTranslateMessage(pMsg);
    // Enter ends a date being typed in its field; a whole one moves on. In a
    // date not typed into it presses the default button, as anywhere else.
    auto* pDate = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(m_nDateID));
    if (pDate && pMsg->hwnd == pDate->m_hWnd && pDate->HasTypedDate()) {
        if (TakeTypedDate()) OnDateDone();
        // Consumed even when the date is refused, so that this Enter does not also press the
        // default button.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Lets the user pick a stock by typing its code into a plain drop-down list, with the characters
// so far kept in m_strTyped. TRUE means the key was used up. A key-down not handled here returns
// FALSE, so that it can come back as WM_CHAR and be matched as a character.
BOOL COperationDlg::TypeIntoStockList(const MSG* pMsg)
{
    CComboBox* pBox = StockBox();
    // The open drop-down list and a box with an edit part handle their own keys.
    if (!pBox || pMsg->hwnd != pBox->m_hWnd || (pBox->GetStyle() & 0x3) != CBS_DROPDOWNLIST ||
        !pBox->IsWindowEnabled() || pBox->GetCount() <= 0)
        return FALSE;
    const int nCount = pBox->GetCount();
    const int nSel = pBox->GetCurSel();
    if (pMsg->message == WM_KEYDOWN) {
        int nTo = -1;
        switch (pMsg->wParam) {
        // With nothing selected, nSel is -1 and both arrows go to the first entry. At either end
        // the selection stays put.
        case VK_UP: nTo = nSel <= 0 ? 0 : nSel - 1; break;
        case VK_DOWN: nTo = nSel < 0 ? 0 : std::min(nSel + 1, nCount - 1); break;
        case VK_HOME:
        case VK_PRIOR: nTo = 0; break;
        case VK_END:
        case VK_NEXT: nTo = nCount - 1; break;
        case VK_BACK:
            // Takes back the last character typed; the selection stays.
            if (!m_strTyped.IsEmpty()) m_strTyped = m_strTyped.Left(m_strTyped.GetLength() - 1);
            return TRUE;
        default: return FALSE;
        }
        // Moving by key drops the typed start of a code, so the next digit begins a new one.
        m_strTyped.Empty();
        // Passed as not chosen: the user is still moving through the list.
        if (nTo != nSel) PickStock(nTo, FALSE);
        return TRUE;
    }
    if (pMsg->message != WM_CHAR || pMsg->wParam < 0x20 || pMsg->wParam > 0x7E) return FALSE;
    const char c = static_cast<char>(pMsg->wParam);
    // A character no entry continues with starts a new code.
    int nFound = pBox->FindString(-1, m_strTyped + c);
    if (nFound >= 0) {
        m_strTyped += c;
    } else {
        // With "60" typed and then "3", if no entry starts with "603" but one starts with "3", the
        // typed text becomes "3".
        m_strTyped = CString(c);
        nFound = pBox->FindString(-1, m_strTyped);
        // No entry starts with this character at all: the key is swallowed and the selection
        // stays.
        if (nFound < 0) {
            m_strTyped.Empty();
            return TRUE;
        }
    }
    // The whole six-digit code (or the entry's whole text) chooses it.
    CString strEntry;
    pBox->GetLBText(nFound, strEntry);
    const CString strCode = nFound < static_cast<int>(m_codeList.size()) ? m_codeList[nFound].Mid(1) : CString();
    // "6000" only moves the selection to the first match, while "600000" chooses it and empties
    // the typed text, so a further digit starts afresh.
    const BOOL bChosen = m_strTyped == strCode || m_strTyped == strEntry;
    if (bChosen) m_strTyped.Empty();
    // A completed code is reported even if its entry is already selected, because the earlier
    // moves were passed as not chosen.
    if (bChosen || nFound != nSel) PickStock(nFound, bChosen);
    return TRUE;
}

// Setting the selection from code sends no CBN_SELCHANGE, so OnStockChange is called directly.
// m_bStockChosen holds bChosen only during that call and is TRUE again afterwards, as a pick with
// the mouse expects. The caller must have checked that the box exists.
void COperationDlg::PickStock(int nIndex, BOOL bChosen)
{
    CComboBox* pBox = StockBox();
    ++m_bSetting;
    pBox->SetCurSel(nIndex);
    --m_bSetting;
    m_bStockChosen = bChosen;
    OnStockChange();
    m_bStockChosen = TRUE;
}

void COperationDlg::SetField(UINT nID, const CString& strText)
{
    // Without the guard the resulting EN_CHANGE would mark the field as typed by the user, and
    // later offers would be refused.
    ++m_bSetting;
    SetDlgItemText(nID, strText);
    --m_bSetting;
}

void COperationDlg::SetMoney(UINT nID, double d)
{
    SetField(nID, FormatMoney(d));
}

void COperationDlg::SetNumber(UINT nID, long n)
{
    CString s;
    s.Format("%ld", n);
    SetField(nID, s);
}

void COperationDlg::SetFigure(UINT nID, float f, int nMinDecimals)
{
    SetField(nID, FigureText(f, nMinDecimals));
}

void COperationDlg::OfferField(UINT nID, const CString& strText)
{
    // The edit selects a figure written into it while the user is there, so
    // the first key types over it.
    if (!IsTyped(nID)) SetField(nID, strText);
}

// Stricter than OfferField: besides a typed field, it also leaves alone a field in which the user
// has placed the caret.
void COperationDlg::OfferReply(UINT nID, const CString& strText)
{
    if (IsTyped(nID)) return;
    auto* pEdit = dynamic_cast<CEdit*>(GetDlgItem(nID));
    if (pEdit && CWnd::GetFocus() == pEdit) {
        // The user is in the field: with its whole text selected the next key
        // still types over the new figure; with a caret, the keys go into the
        // text shown, which stays.
        int nStart = 0, nEnd = 0;
        pEdit->GetSel(nStart, nEnd);
        // With "9.00" shown, a selection from 0 to 4 lets the new figure in, while a caret at 2
        // keeps the old one. An empty field has length 0 and passes.
        if (nStart != 0 || nEnd < GetField(nID).GetLength()) return;
    }
    SetField(nID, strText);
}

void COperationDlg::OfferFigure(UINT nID, float f, int nMinDecimals)
{
    OfferField(nID, FigureText(f, nMinDecimals));
}

void COperationDlg::TakeStock(const CString& strCode)
{
    // What was typed for one stock does not suit another, so the marks go and the fields can be
    // offered figures again. The first choice, coming from an empty code, keeps what was typed
    // before it.
    if (!m_strCode.IsEmpty() && strCode != m_strCode) m_typed.clear();
    m_strCode = strCode;
}

CString COperationDlg::GetField(UINT nID) const
{
    CString s;
    GetDlgItemText(nID, s);
    return s;
}

// The Peek methods stay silent, for use while the user is still typing; the Read ones report a bad
// field, move to it and select its text for retyping.
BOOL COperationDlg::PeekNumber(UINT nID, double& d) const
{
    return ParseNumberText(GetField(nID), d);
}

BOOL COperationDlg::ReadNumber(UINT nID, double& d)
{
    if (PeekNumber(nID, d)) return TRUE;
    AfxMessageBox(kEnterNumber, MB_OK | MB_ICONEXCLAMATION);
    if (auto* pEdit = dynamic_cast<CEdit*>(GetDlgItem(nID))) {
        GotoDlgCtrl(pEdit);
        pEdit->SetSel(0, -1);
    }
    return FALSE;
}

BOOL COperationDlg::PeekInteger(UINT nID, int& n) const
{
    long long v = 0;
    // The range given to the parser makes the cast below lossless. On failure n keeps its value.
    if (!ParseIntegerText(GetField(nID), INT32_MIN, INT32_MAX, v)) return FALSE;
    n = static_cast<int>(v);
    return TRUE;
}

BOOL COperationDlg::ReadInteger(UINT nID, int& n)
{
    if (PeekInteger(nID, n)) return TRUE;
    AfxMessageBox(kEnterInteger, MB_OK | MB_ICONEXCLAMATION);
    if (auto* pEdit = dynamic_cast<CEdit*>(GetDlgItem(nID))) {
        GotoDlgCtrl(pEdit);
        pEdit->SetSel(0, -1);
    }
    return FALSE;
}

// TRUE means the entry was refused: the message is shown, the field emptied and given the focus.
// Only the first character is looked at, so this works on text that is not a complete number yet,
// such as a lone "-".
BOOL COperationDlg::RefuseMinus(UINT nID, const char* pszMessage)
{
    if (GetField(nID).Left(1) != "-") return FALSE;
    AfxMessageBox(pszMessage, MB_OK);
    SetField(nID, CString());
    if (CWnd* pCtrl = GetDlgItem(nID)) GotoDlgCtrl(pCtrl);
    return TRUE;
}

void COperationDlg::Refuse(const char* pszMessage, UINT nFocusID)
{
    AfxMessageBox(pszMessage, MB_OK);
    if (CWnd* pCtrl = GetDlgItem(nFocusID)) GotoDlgCtrl(pCtrl);
}

// m_strRemark changes only when the remark is accepted; on FALSE the dialog must stay open.
BOOL COperationDlg::ReadRemark()
{
    const CString strRemark = GetField(IDC_REMARK);
    const size_t nAt = FindControlByte(strRemark.str());
    if (nAt == std::string::npos) {
        // A remark longer than the record keeps is cut in its box on a
        // character's edge and the user told, the dialog open for it to be
        // confirmed or changed (the record would have cut it silently).
        const CString strCut = CutToBytes(strRemark, ACCOUNT_REMARK_MAX);
        if (strCut != strRemark) {
            // The box now holds the cut text, so confirming again finds nothing to cut and goes
            // through.
            SetField(IDC_REMARK, strCut);
            CString text;
            text.Format("备注最多%d个字符(一个汉字占两个),已截为“%s”,请确认。", ACCOUNT_REMARK_MAX, strCut.GetString());
            Refuse(text, IDC_REMARK);
            return FALSE;
        }
        m_strRemark = strRemark;
        return TRUE;
    }
    // Comes before the selection below, as moving the focus to an edit can select its whole text
    // and would undo the marking of the one bad character.
    Refuse("备注中有制表符等不能用的字符,请改正!", IDC_REMARK);
    if (auto* pEdit = dynamic_cast<CEdit*>(GetDlgItem(IDC_REMARK)))
        pEdit->SetSel(static_cast<int>(nAt), static_cast<int>(nAt) + 1);
    return FALSE;
}

BOOL COperationDlg::Confirm(const CString& strQuestion)
{
    return MessageBox(strQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The dialog closes only after a yes and a successful booking. If m_fnBook returns false, it stays
// open with its fields as they are; without an m_fnBook it simply ends with IDOK.
void COperationDlg::ConfirmAndBook(const CString& strQuestion)
{
    if (!Confirm(strQuestion)) return;
    if (m_fnBook && !m_fnBook()) return;
    EndDialog(IDOK);
}

void COperationDlg::AddDate(UINT nDateID, int y)
{
    // The date control is found through this ID from OnInitDialog onwards, so the row has to be
    // added before the dialog is shown.
    m_nDateID = nDateID;
    AddStatic(0xFFFF, "日    期", 12, y + 2, 40, 10);
    AddDateTime(nDateID, 56, y, 100, 13, DTS_LONGDATEFORMAT);
}

void COperationDlg::AddRemark(int y)
{
    AddStatic(0xFFFF, "备    注", 12, y + 2, 40, 10);
    AddEdit(IDC_REMARK, 56, y, 180, 13, WS_BORDER | ES_AUTOHSCROLL);
}

void COperationDlg::AddOkCancel(int y)
{
    // As the default button, this is what Enter presses when PreTranslateMessage lets the key
    // through.
    AddButton(IDOK, "确认", 70, y, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 136, y, 50, 14);
}
