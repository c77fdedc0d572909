// The main dialog's record commands: new operations from their dialogs,
// changes and deletions of ledger rows, and the tax settings.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/Controls.h"
#include "portfolio/CashDlg.h"
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/TaxRateDlg.h"
#include "portfolio/TradeDlg.h"
#include "portfolio/TradeMoney.h"

namespace {

int32_t TimeOf(const CTime& t)
{
    return static_cast<int32_t>(t.GetTime());
}

AccountRecord CashRecord(int16_t type, const CCashDlg& dlg)
{
    AccountRecord rec = MakeEmptyRecord();
    rec.type = type;
    rec.date = TimeOf(dlg.m_time);
    rec.amount = dlg.m_dAmount;
    SetRecordRemark(rec, dlg.m_strRemark);
    return rec;
}

// A buy or sell: the record keeps the tax rate as a fraction and the money
// it cost or brought, principal and fee each to the fen.
AccountRecord TradeRecord(int16_t type, const CTradeDlg& dlg, const CString& strCode)
{
    AccountRecord rec = MakeEmptyRecord();
    rec.type = type;
    rec.date = TimeOf(dlg.m_time);
    SetRecordCode(rec, strCode);
    rec.price = dlg.m_fPrice;
    rec.quantity = dlg.m_nQuantity;
    rec.rate = dlg.m_fRate;
    rec.fee = dlg.m_fFee;
    rec.amount = TradeAmount(type == OP_BUY, rec.quantity, rec.price, rec.rate, rec.fee);
    SetRecordRemark(rec, dlg.m_strRemark);
    return rec;
}

AccountRecord ActionRecord(int16_t type, const CCorporateActionDlg& dlg)
{
    AccountRecord rec = MakeEmptyRecord();
    rec.type = type;
    rec.date = TimeOf(dlg.m_time);
    SetRecordCode(rec, dlg.m_strCode);
    rec.rate = dlg.m_fRatio;
    SetRecordRemark(rec, dlg.m_strRemark);
    return rec;
}

AccountRecord RightsRecord(const CRightsIssueDlg& dlg)
{
    AccountRecord rec = ActionRecord(OP_RIGHTS, dlg);
    rec.price = dlg.m_fPrice;
    rec.quantity = dlg.m_nQuantity;
    rec.amount = TradePrincipal(rec.quantity, rec.price);
    return rec;
}

// A figure of the packed record, named by its place and type: the record
// has no alignment, so its figures are read and written by their bytes,
// never through a pointer or reference of their own type.
template <class T>
struct RecordFigure
{
    size_t nOffset;
};
constexpr RecordFigure<float> kPrice{offsetof(AccountRecord, price)};
constexpr RecordFigure<int32_t> kQuantity{offsetof(AccountRecord, quantity)};
constexpr RecordFigure<float> kRate{offsetof(AccountRecord, rate)};
constexpr RecordFigure<float> kFee{offsetof(AccountRecord, fee)};
constexpr RecordFigure<double> kAmount{offsetof(AccountRecord, amount)};
static_assert(sizeof(AccountRecord::price) == sizeof(float) && sizeof(AccountRecord::quantity) == sizeof(int32_t) &&
              sizeof(AccountRecord::rate) == sizeof(float) && sizeof(AccountRecord::fee) == sizeof(float) &&
              sizeof(AccountRecord::amount) == sizeof(double));

// A record changed in its dialog: the record as booked, with the date and
// the remark the dialog gives, and each figure taken only where it differs
// from the one booked. What the user left alone stays as it was, to the byte.
class CChangedRecord
{
public:
    CChangedRecord(const AccountRecord& old, const COperationDlg& dlg) : m_rec(old)
    {
        m_rec.date = TimeOf(dlg.m_time);
        if (dlg.m_strRemark != GetRecordRemark(old)) SetRecordRemark(m_rec, dlg.m_strRemark);
    }
    // Takes the figure; true when it is not the one booked (a 0 read back
    // for a -0 is the same), so what the record derives from it follows.
    template <class T>
    bool Take(RecordFigure<T> figure, std::type_identity_t<T> value)
    {
        char* pAt = reinterpret_cast<char*>(&m_rec) + figure.nOffset;
        T booked;
        std::memcpy(&booked, pAt, sizeof(T));
        if (booked == value) return false;
        std::memcpy(pAt, &value, sizeof(T));
        return true;
    }
    AccountRecord& Record() { return m_rec; }

private:
    AccountRecord m_rec;
};

void SetEditMode(COperationDlg& dlg, CPortfolioDlg* pOwner, const AccountRecord& rec)
{
    dlg.m_pOwner = pOwner;
    dlg.m_bEdit = 1;
    dlg.m_nEditSequence = rec.sequence;
    dlg.m_time = CTime(static_cast<time_t>(rec.date));
    dlg.m_strCode = GetRecordCode(rec);
    dlg.m_strRemark = GetRecordRemark(rec);
}

}  // namespace

template <class TDlg, class TBuild>
void CPortfolioDlg::NewOperation(TBuild build)
{
    if (!CheckCanChange()) return;
    TDlg dlg;
    dlg.m_pOwner = this;
    // OK books the record while the dialog is open: a save that fails
    // leaves it there with what the user typed, for another try.
    AccountRecord rec = MakeEmptyRecord();
    dlg.m_fnBook = [&] {
        rec = build(dlg);
        return AppendRecord(rec);
    };
    if (dlg.DoModal() != IDOK) return;
    ShowNewRecord(rec);
}

void CPortfolioDlg::OnDeposit()
{
    NewOperation<CDepositDlg>([](const CCashDlg& d) { return CashRecord(OP_DEPOSIT, d); });
}

void CPortfolioDlg::OnWithdraw()
{
    NewOperation<CWithdrawDlg>([](const CCashDlg& d) { return CashRecord(OP_WITHDRAW, d); });
}

void CPortfolioDlg::OnBuy()
{
    // A new buy keeps the seven digits of the full code.
    NewOperation<CBuyDlg>([](const CTradeDlg& d) { return TradeRecord(OP_BUY, d, d.m_strCode.Left(7)); });
}

void CPortfolioDlg::OnSell()
{
    NewOperation<CSellDlg>([](const CTradeDlg& d) { return TradeRecord(OP_SELL, d, d.m_strCode); });
}

void CPortfolioDlg::OnDividend()
{
    NewOperation<CDividendDlg>([](const CCorporateActionDlg& d) { return ActionRecord(OP_DIVIDEND, d); });
}

void CPortfolioDlg::OnBonusShares()
{
    NewOperation<CBonusShareDlg>([](const CBonusShareDlg& d) {
        AccountRecord rec = ActionRecord(OP_BONUS, d);
        rec.quantity = d.m_nObtained;
        return rec;
    });
}

void CPortfolioDlg::OnRightsIssue()
{
    NewOperation<CRightsIssueDlg>([](const CRightsIssueDlg& d) { return RightsRecord(d); });
}

void CPortfolioDlg::OnModify()
{
    if (m_nViewMode != VIEW_LEDGER) {
        AfxMessageBox("只能在明细列表中进行修改操作！", MB_OK);
        return;
    }
    if (m_pListLedger->GetSelectedCount() > 1) {
        AfxMessageBox("请只选择一条记录进行修改操作！", MB_OK);
        return;
    }
    const int nRow = m_pListLedger->GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0) {
        AfxMessageBox("请先选择一条记录，再进行修改操作！", MB_OK);
        return;
    }
    const AccountRecord* pFound = FindRecord(static_cast<int>(m_pListLedger->GetItemData(nRow)));
    if (!pFound || !CheckCanChange()) return;
    const AccountRecord old = *pFound;
    AccountRecord rec = old;
    // OK books the change while the dialog is open: a save that fails
    // leaves it there with what the user typed, for another try.
    const auto book = [&](AccountRecord changed) {
        changed.sequence = old.sequence;
        if (!RewriteRecord(changed)) return FALSE;
        rec = changed;
        return TRUE;
    };
    switch (old.type) {
    case OP_DEPOSIT:
    case OP_WITHDRAW: {
        CDepositDlg deposit;
        CWithdrawDlg withdraw;
        CCashDlg& dlg = old.type == OP_DEPOSIT ? static_cast<CCashDlg&>(deposit) : withdraw;
        SetEditMode(dlg, this, old);
        dlg.m_dAmount = old.amount;
        dlg.m_fnBook = [&] {
            CChangedRecord changed(old, dlg);
            changed.Take(kAmount, dlg.m_dAmount);
            return book(changed.Record());
        };
        if (dlg.DoModal() != IDOK) return;
        break;
    }
    case OP_BUY:
    case OP_SELL: {
        CBuyDlg buy;
        CSellDlg sell;
        CTradeDlg& dlg = old.type == OP_BUY ? static_cast<CTradeDlg&>(buy) : sell;
        SetEditMode(dlg, this, old);
        dlg.m_fPrice = old.price;
        dlg.m_nQuantity = old.quantity;
        dlg.m_fRate = old.rate;
        dlg.m_fFee = old.fee;
        dlg.m_dAmount = old.amount;
        dlg.m_fnBook = [&] {
            CChangedRecord changed(old, dlg);
            // Every figure is taken: no || that would stop at the first changed.
            const bool bFigures = changed.Take(kPrice, dlg.m_fPrice) |
                                  changed.Take(kQuantity, dlg.m_nQuantity) |
                                  changed.Take(kRate, dlg.m_fRate) |
                                  changed.Take(kFee, dlg.m_fFee);
            AccountRecord& r = changed.Record();
            if (bFigures) r.amount = TradeAmount(r.type == OP_BUY, r.quantity, r.price, r.rate, r.fee);
            return book(r);
        };
        if (dlg.DoModal() != IDOK) return;
        break;
    }
    case OP_DIVIDEND: {
        CDividendDlg dlg;
        SetEditMode(dlg, this, old);
        dlg.m_fRatio = old.rate;
        dlg.m_fnBook = [&] {
            CChangedRecord changed(old, dlg);
            changed.Take(kRate, dlg.m_fRatio);
            return book(changed.Record());
        };
        if (dlg.DoModal() != IDOK) return;
        break;
    }
    case OP_BONUS: {
        CBonusShareDlg dlg;
        SetEditMode(dlg, this, old);
        dlg.m_fRatio = old.rate;
        dlg.m_nObtained = old.quantity;
        dlg.m_fnBook = [&] {
            CChangedRecord changed(old, dlg);
            // The share count kept is the one worked out when the bonus was
            // booked: a new ratio or date leaves none.
            if (changed.Take(kRate, dlg.m_fRatio) || changed.Record().date != old.date)
                changed.Record().quantity = 0;
            return book(changed.Record());
        };
        if (dlg.DoModal() != IDOK) return;
        break;
    }
    case OP_RIGHTS: {
        CRightsIssueDlg dlg;
        SetEditMode(dlg, this, old);
        dlg.m_fRatio = old.rate;
        dlg.m_fPrice = old.price;
        dlg.m_nQuantity = old.quantity;
        dlg.m_dAmount = old.amount;
        dlg.m_fnBook = [&] {
            CChangedRecord changed(old, dlg);
            changed.Take(kRate, dlg.m_fRatio);
            const bool bFigures = changed.Take(kPrice, dlg.m_fPrice) |
                                  changed.Take(kQuantity, dlg.m_nQuantity);
            AccountRecord& r = changed.Record();
            if (bFigures) r.amount = TradePrincipal(r.quantity, r.price);
            return book(r);
        };
        if (dlg.DoModal() != IDOK) return;
        break;
    }
    default: return;
    }
    UpdateLedgerRow(nRow, rec);
    RefreshLedgerFigures();
}

void CPortfolioDlg::OnDelete()
{
    if (m_nViewMode != VIEW_LEDGER) {
        AfxMessageBox("只能在明细列表中进行删除操作！", MB_OK);
        return;
    }
    std::vector<int> rows;
    POSITION pos = m_pListLedger->GetFirstSelectedItemPosition();
    while (pos) rows.push_back(m_pListLedger->GetNextSelectedItem(pos));
    if (rows.empty()) {
        AfxMessageBox("请先选择一条记录，再进行删除操作！", MB_OK);
        return;
    }
    if (rows.size() == 1) {
        const int nSequence = static_cast<int>(m_pListLedger->GetItemData(rows[0]));
        if (!FindRecord(nSequence) || !CheckCanChange()) return;
        CString q;
        q.Format("请确认是否删除第%d号操作记录？", nSequence);
        if (AfxMessageBox(q, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
        if (DeleteRecords({nSequence})) {
            m_pListLedger->DeleteItem(rows[0]);
            RefreshLedgerFigures();
        }
        return;
    }
    if (!CheckCanChange()) return;
    CString q = "请确认是否删除第";
    std::vector<int> sequences;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int nSequence = static_cast<int>(m_pListLedger->GetItemData(rows[i]));
        sequences.push_back(nSequence);
        if (i > 0) q += ",";
        if (q.GetLength() % 30 <= 1) q += "      \r\n";
        q.AppendFormat("%d", nSequence);
    }
    q += "号操作记录？";
    if (AfxMessageBox(q, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    if (DeleteRecords(sequences)) ShowLedger();
}

void CPortfolioDlg::OnTaxRate()
{
    CTaxRateDlg dlg(this);
    dlg.DoModal();
}
