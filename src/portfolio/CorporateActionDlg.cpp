/*
 * Works out what a holding brings or costs when a company pays a dividend, gives bonus shares or
 * offers new ones, and has the user confirm the booking. The common base class keeps date, stock,
 * ratio, cash and holding, and each dialog turns them into its own figures in Recalculate. A
 * change of date or stock refreshes the holding before Recalculate runs, since it works from the
 * members and only reads the typed fields itself. OnOK reads the fields again strictly, checks
 * them and works out the result once more before ConfirmAndBook.
 */
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/TradeMoney.h"

#include <algorithm>
#include <cmath>

#include "data/DataTables.h"
#include "platform/Controls.h"

CCorporateActionDlg::CCorporateActionDlg(UINT nIDTemplate, int16_t nType, const char* pszCaption,
                                         const char* pszRatioMessage)
    : COperationDlg(nIDTemplate, nType), m_pszCaption(pszCaption), m_pszRatioMessage(pszRatioMessage)
{
}

void CCorporateActionDlg::AddCommonControls(const char* pszRatioLabel, DWORD dwBoxStyle, UINT nHoldingID)
{
    // Kept because AddClosingControls and the later updates of the holding field use this id, so
    // AddCommonControls has to be called before AddClosingControls.
    m_nHoldingID = nHoldingID;
    SetCaption(m_pszCaption);
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(250, 190);
    AddDate(IDC_DATE, 10);
    AddStatic(0xFFFF, "股票代码", 12, 30, 40, 10);
    AddComboBox(IDC_STOCK, 56, 28, 180, 120, dwBoxStyle | WS_VSCROLL);
    AddStatic(0xFFFF, pszRatioLabel, 12, 50, 80, 10);
    AddEdit(IDC_RATIO, 96, 48, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
}

void CCorporateActionDlg::AddClosingControls()
{
    AddRemark(130);
    AddStatic(0xFFFF, "现金余额", 12, 150, 40, 10);
    AddEdit(IDC_CASH, 56, 148, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "持股数量", 126, 150, 44, 10);
    AddEdit(m_nHoldingID, 176, 148, 60, 13, WS_DISABLED);
    AddOkCancel(170);
}

// The stock list is filled for the date before the edited stock is selected in it. The ratio and
// the dialog's own fields are shown before Recalculate, which reads them back from the controls.
BOOL CCorporateActionDlg::OnInitDialog()
{
    if (!m_bEdit) m_time = GetDataTables().GetTradeDate();
    COperationDlg::OnInitDialog();
    FillHeldStockList(m_time);
    m_dCash = GetCashBalance(m_time);
    if (m_bEdit) {
        SelectEditedStock();
        MarkBooked({IDC_RATIO});
    }
    m_nHolding = m_strCode.IsEmpty() ? 0 : GetHolding(m_strCode, m_time);
    SetMoney(IDC_CASH, m_dCash);
    SetNumber(m_nHoldingID, m_nHolding);
    SetFigure(IDC_RATIO, m_fRatio, 0);
    ShowValues();
    if (m_bEdit) Recalculate();
    return TRUE;
}

void CCorporateActionDlg::ReadFields()
{
    double d = 0;
    // When the text cannot be read as a number, the ratio read last stays in force.
    if (PeekNumber(IDC_RATIO, d)) m_fRatio = static_cast<float>(d);
}

BOOL CCorporateActionDlg::TakeChosenStock()
{
    if (StockBox()->GetCurSel() < 0) {
        AfxMessageBox("股票代码输入有错，请重新选择!", MB_OK);
        return FALSE;
    }
    TakeStock(GetSelectedCode());
    // Recalculate works from m_nHolding, so the holding of the newly taken stock must be fetched
    // before it.
    m_nHolding = GetHolding(m_strCode, m_time);
    Recalculate();
    SetNumber(m_nHoldingID, m_nHolding);
    return TRUE;
}

void CCorporateActionDlg::FocusRatio()
{
    if (auto* pRatio = dynamic_cast<CEdit*>(GetDlgItem(IDC_RATIO))) {
        GotoDlgCtrl(pRatio);
        pRatio->SetSel(0, -1);
    }
}

void CCorporateActionDlg::OnStockChange()
{
    if (TakeChosenStock() && IsStockChosen()) FocusRatio();
}

void CCorporateActionDlg::OnFieldChange(UINT nID)
{
    // An empty or refused ratio stops here, so the figures on show remain those of the last ratio
    // accepted.
    if (nID != IDC_RATIO || GetField(nID).IsEmpty() || RefuseMinus(nID, m_pszRatioMessage)) return;
    Recalculate();
}

void CCorporateActionDlg::OnDateChange()
{
    // The cash comes first because the rights issue's maximum, recalculated below, depends on it.
    m_dCash = GetCashBalance(m_time);
    SetMoney(IDC_CASH, m_dCash);
    // The book pays on the holding of the date the record bears: the list
    // of stocks held, the holding and what it brings follow the date.
    FillHeldStockList(m_time);
    m_nHolding = m_strCode.IsEmpty() ? 0 : GetHolding(m_strCode, m_time);
    SetNumber(m_nHoldingID, m_nHolding);
    if (m_strCode.IsEmpty()) ShowNoStock();
    else Recalculate();
}

BOOL CCorporateActionDlg::CheckStockAndRatio(const char* pszRatioMessage)
{
    if (StockBox()->GetCurSel() < 0) {
        Refuse("请选择股票代码!", IDC_STOCK);
        return FALSE;
    }
    // This tests the member and not the text, so the caller must have stored the typed ratio
    // already. Zero and anything else under 0.001 per ten shares is refused; 0.001 itself passes.
    if (m_fRatio < 0.001f) {
        Refuse(pszRatioMessage, IDC_RATIO);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Dividend

CDividendDlg::CDividendDlg() : CCorporateActionDlg(IDD, OP_DIVIDEND, "分红", "分红比例不能为负数") {}

BOOL CDividendDlg::CreateControls()
{
    AddCommonControls("分红比例: 每10股派", CBS_DROPDOWNLIST, IDC_HOLDING);
    AddStatic(0xFFFF, "元", 150, 50, 12, 10);
    AddStatic(0xFFFF, "收回金额", 12, 110, 40, 10);
    AddEdit(IDC_RECEIVED, 56, 108, 60, 13, WS_DISABLED);
    AddClosingControls();
    return TRUE;
}

void CDividendDlg::ShowValues()
{
    SetMoney(IDC_RECEIVED, m_dReceived);
}

void CDividendDlg::ShowNoStock()
{
    m_dReceived = 0;
    SetMoney(IDC_RECEIVED, m_dReceived);
}

void CDividendDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    m_dReceived = DividendCash(m_nHolding, m_fRatio);
    SetMoney(IDC_RECEIVED, m_dReceived);
}

void CDividendDlg::OnOK()
{
    // Asked before ReadNumber so that a ratio left out gets its own message.
    if (GetField(IDC_RATIO).IsEmpty()) {
        Refuse("请输入分红比例!", IDC_RATIO);
        return;
    }
    double d = 0;
    if (!ReadNumber(IDC_RATIO, d)) return;
    m_fRatio = static_cast<float>(d);
    if (!ReadRemark()) return;
    if (!CheckStockAndRatio("请输入分红比例!")) return;
    // Worked out again from the ratio just read, so the result does not depend on the last
    // Recalculate having seen the same text.
    m_dReceived = DividendCash(m_nHolding, m_fRatio);
    m_strCode = GetSelectedCode();
    CString q;
    q.Format("请确认%s 的分红操作?", GetSelectedText().GetString());
    ConfirmAndBook(q);
}

// ---------------------------------------------------------------------------
// Bonus shares

CBonusShareDlg::CBonusShareDlg() : CCorporateActionDlg(IDD, OP_BONUS, "送股", "送股比例不能为负数") {}

BOOL CBonusShareDlg::CreateControls()
{
    // Unlike the lists of the other two dialogs, this box has an edit part, so it can hold text
    // while no entry is selected. CheckStockAndRatio goes by the selection and refuses that case.
    AddCommonControls("送股比例: 每10股送", CBS_DROPDOWN, IDC_HOLDING);
    AddStatic(0xFFFF, "获取股数", 12, 110, 40, 10);
    AddEdit(IDC_OBTAINED, 56, 108, 60, 13, WS_DISABLED);
    AddClosingControls();
    return TRUE;
}

void CBonusShareDlg::ShowValues()
{
    SetNumber(IDC_OBTAINED, m_nObtained);
}

void CBonusShareDlg::ShowNoStock()
{
    m_nObtained = 0;
    SetNumber(IDC_OBTAINED, m_nObtained);
}

void CBonusShareDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    // A fraction of a share is dropped: 37.5 gives 37.
    m_nObtained = TruncToInt(PerTenOf(m_nHolding, m_fRatio));
    SetNumber(IDC_OBTAINED, m_nObtained);
}

void CBonusShareDlg::OnOK()
{
    if (GetField(IDC_RATIO).IsEmpty()) {
        Refuse("请输入送股比例!", IDC_RATIO);
        return;
    }
    double d = 0;
    if (!ReadNumber(IDC_RATIO, d)) return;
    m_fRatio = static_cast<float>(d);
    if (!ReadRemark()) return;
    if (!CheckStockAndRatio("请输入送股比例!")) return;
    m_nObtained = TruncToInt(PerTenOf(m_nHolding, m_fRatio));
    m_strCode = GetSelectedCode();
    CString q;
    q.Format("请确认%s 的送股操作?", GetSelectedText().GetString());
    ConfirmAndBook(q);
}

// ---------------------------------------------------------------------------
// Rights issue

CRightsIssueDlg::CRightsIssueDlg() : CCorporateActionDlg(IDD, OP_RIGHTS, "配股", "配股比例不能为负数") {}

BOOL CRightsIssueDlg::CreateControls()
{
    AddCommonControls("配股比例: 每10股配", CBS_DROPDOWNLIST, IDC_HOLDING);
    AddStatic(0xFFFF, "配股价格", 12, 70, 40, 10);
    AddEdit(IDC_PRICE, 56, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "配股数量", 126, 70, 44, 10);
    AddEdit(IDC_QUANTITY, 176, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "最大配股数", 12, 90, 44, 10);
    AddEdit(IDC_MAX, 56, 88, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "投入金额", 126, 90, 44, 10);
    AddEdit(IDC_AMOUNT, 176, 88, 60, 13, WS_DISABLED);
    AddClosingControls();
    return TRUE;
}

void CRightsIssueDlg::ShowValues()
{
    SetFigure(IDC_PRICE, m_fPrice, 2);
    SetNumber(IDC_QUANTITY, m_nQuantity);
    SetNumber(IDC_MAX, m_nMax);
    SetMoney(IDC_AMOUNT, m_dAmount);
}

void CRightsIssueDlg::ReadFields()
{
    CCorporateActionDlg::ReadFields();
    double d = 0;
    if (PeekNumber(IDC_PRICE, d)) m_fPrice = static_cast<float>(d);
    PeekInteger(IDC_QUANTITY, m_nQuantity);
}

BOOL CRightsIssueDlg::OnInitDialog()
{
    if (m_bEdit) {
        MarkBooked({IDC_PRICE, IDC_QUANTITY});
        // Decided before the base class opens the dialog, because the Recalculate it runs in edit
        // mode already chooses the way of pricing by this flag.
        m_bFullEntitlement = m_nQuantity == 0;
    }
    m_bKeepTypedQuantity = TRUE;
    const BOOL bResult = CCorporateActionDlg::OnInitDialog();
    // Lowered again at once; left set, it would let a typed quantity outside the range stand after
    // a later change of ratio or price.
    m_bKeepTypedQuantity = FALSE;
    return bResult;
}

void CRightsIssueDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    const double dEntitled = PerTenOf(m_nHolding, m_fRatio);
    double dMax = dEntitled;
    // The maximum is the smaller of what the holding entitles to and what the cash can buy. With
    // 300 shares entitled and 1,000 in cash, a price of 5 allows 200; a price of 2 would buy 500,
    // so 300 stands. Until a price is given, the entitlement alone is the limit as long as there
    // is some cash.
    if (m_fPrice > 0) dMax = std::min(dEntitled, m_dCash / TypedDecimal(m_fPrice));
    else if (m_dCash <= 0) dMax = 0;  // nothing to pay with and no price to pay
    // Rounds to the nearest whole share, where the bonus dialog cuts off: 37.5 becomes 38 here.
    m_nMax = TruncToInt(dMax + 0.5);
    // The quantity offered is the maximum and follows it until the user
    // types one. One typed goes back to the maximum when it is out of range,
    // but stays as the dialog opens and as the date changes (OK tells when
    // it is too many), as one booked does.
    const BOOL bTyped = IsTyped(IDC_QUANTITY);
    const BOOL bKeep = bTyped && m_bKeepTypedQuantity;
    if (!bTyped || (!bKeep && (m_nQuantity < 1 || m_nQuantity > m_nMax))) {
        // Once the quantity really changes, the record no longer stands for the full entitlement,
        // and the amount worked out below must be priced by quantity.
        if (m_nQuantity != m_nMax) m_bFullEntitlement = FALSE;
        m_nQuantity = m_nMax;
        SetNumber(IDC_QUANTITY, m_nQuantity);
    }
    m_dAmount = AmountInvested();
    SetNumber(IDC_MAX, m_nMax);
    SetMoney(IDC_AMOUNT, m_dAmount);
}

void CRightsIssueDlg::ShowNoStock()
{
    m_nMax = 0;
    // A typed quantity outlasts a date on which no stock is chosen, while an offered one falls to
    // 0 along with the maximum.
    if (!IsTyped(IDC_QUANTITY)) {
        m_nQuantity = 0;
        SetNumber(IDC_QUANTITY, m_nQuantity);
    }
    m_dAmount = AmountInvested();
    SetNumber(IDC_MAX, m_nMax);
    SetMoney(IDC_AMOUNT, m_dAmount);
}

double CRightsIssueDlg::AmountInvested() const
{
    // A record of the full entitlement carries quantity 0, so its cost has to come from the
    // holding and the ratio.
    return m_bFullEntitlement ? RightsCost(m_nHolding, m_fRatio, m_fPrice) : TradePrincipal(m_nQuantity, m_fPrice);
}

void CRightsIssueDlg::OnFieldChange(UINT nID)
{
    // Recalculate is not used here, since it could replace a half-typed or too large number with
    // the maximum while the user is still typing. With a maximum of 200, a typed 500 stays until
    // OnOK refuses it or a new ratio or price resets it to 200.
    if (nID == IDC_QUANTITY) {
        ReadFields();
        m_bFullEntitlement = FALSE;
        m_dAmount = TradePrincipal(m_nQuantity, m_fPrice);
        SetMoney(IDC_AMOUNT, m_dAmount);
        return;
    }
    if (nID == IDC_PRICE) {
        if (GetField(nID).IsEmpty() || RefuseMinus(nID, "配股价格不能为负数")) return;
        Recalculate();
        return;
    }
    CCorporateActionDlg::OnFieldChange(nID);
}

void CRightsIssueDlg::OnDateChange()
{
    // The holding and maximum follow the date; the focus moves on only when
    // the user ends the date (OnDateDone).
    m_bKeepTypedQuantity = TRUE;
    CCorporateActionDlg::OnDateChange();
    m_bKeepTypedQuantity = FALSE;
}

void CRightsIssueDlg::OnDateDone()
{
    // With a stock already selected the focus skips the list and goes straight to the ratio.
    if (StockBox()->GetCurSel() >= 0) FocusRatio();
    else NextDlgCtrl();
}

void CRightsIssueDlg::OnOK()
{
    double dRatio = 0, dPrice = 0;
    int nQuantity = 0;
    // The three numbers go into locals first, so one that cannot be read leaves every member as it
    // was.
    if (!ReadNumber(IDC_RATIO, dRatio) || !ReadNumber(IDC_PRICE, dPrice) || !ReadInteger(IDC_QUANTITY, nQuantity))
        return;
    m_fRatio = static_cast<float>(dRatio);
    m_fPrice = static_cast<float>(dPrice);
    m_nQuantity = nQuantity;
    if (!ReadRemark()) return;
    if (!CheckStockAndRatio("请输入配股比例!")) return;
    if (m_fPrice < 0.0001f) {
        Refuse("请输入配股价格!", IDC_PRICE);
        return;
    }
    // A record of the full entitlement (quantity 0, from an import or an
    // older file) stays one while its quantity is left alone.
    if (m_nQuantity < 1 && !m_bFullEntitlement) {
        Refuse("请输入配股数量!", IDC_QUANTITY);
        return;
    }
    if (m_nQuantity > m_nMax && !m_bFullEntitlement) {
        Refuse("配股数量超出最大配股量，请从新输入!", IDC_QUANTITY);
        return;
    }
    // The cash must cover the entitlement of whole tens of shares.
    if (m_dCash / TypedDecimal(m_fPrice) < (m_nHolding / 10) * TypedDecimal(m_fRatio)) {
        // The integer division counts whole tens only: a holding of 1,255 makes 125 tens, which at
        // a ratio of 3 is 375 shares, so a price of 4 calls for 1,500 in cash, whatever quantity
        // was typed.
        AfxMessageBox("由于资金不足，不能完成最大数量的配股!", MB_OK);
        return;
    }
    m_dAmount = AmountInvested();
    m_strCode = GetSelectedCode();
    CString q;
    q.Format("请确认%s 的配股操作?", GetSelectedText().GetString());
    ConfirmAndBook(q);
}
