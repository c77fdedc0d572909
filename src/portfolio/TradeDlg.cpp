#include "portfolio/TradeDlg.h"

#include <cmath>

#include "data/DataTables.h"
#include "platform/Controls.h"
#include "portfolio/FeeRate.h"

namespace {

// The four checks of an empty field, in the order OK runs them.
struct EmptyCheck
{
    UINT nID;
    const char* pszMessage;
};

}  // namespace

// ---------------------------------------------------------------------------
// Buy

CBuyDlg::CBuyDlg() : COperationDlg(IDD) {}

BOOL CBuyDlg::CreateControls()
{
    SetCaption("买入");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(250, 200);
    AddDateAndRemark(IDC_DATE, 10, 136);
    AddStatic(0xFFFF, "股票代码", 12, 30, 40, 10);
    AddComboBox(IDC_STOCK, 56, 28, 180, 120, CBS_DROPDOWN | WS_VSCROLL);
    AddStatic(0xFFFF, "买入价格", 12, 50, 40, 10);
    AddEdit(IDC_PRICE, 56, 48, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "买入数量", 126, 50, 44, 10);
    AddEdit(IDC_QUANTITY, 176, 48, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "税    率", 12, 70, 40, 10);
    AddEdit(IDC_TAX, 56, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "手 续 费", 126, 70, 44, 10);
    AddEdit(IDC_FEE, 176, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "现金余额", 12, 90, 40, 10);
    AddEdit(IDC_CASH, 56, 88, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "最大买入数量", 120, 90, 54, 10);
    AddEdit(IDC_MAX, 176, 88, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "投入金额", 12, 110, 40, 10);
    AddEdit(IDC_AMOUNT, 56, 108, 60, 13, WS_DISABLED);
    AddOkCancel(172);
    return TRUE;
}

BOOL CBuyDlg::OnInitDialog()
{
    if (!m_bEdit) m_time = GetDataTables().GetTradeDate();
    COperationDlg::OnInitDialog();
    m_dCash = GetCashBalance(m_time);
    FillStockList();
    if (m_bEdit) {
        SelectEditedStock();
        m_fTax = m_fRate * 100;
    }
    SetMoney(IDC_CASH, m_dCash);
    SetMoney(IDC_AMOUNT, m_dAmount);
    SetMoney(IDC_FEE, m_fFee);
    SetMoney(IDC_PRICE, m_fPrice);
    SetNumber(IDC_QUANTITY, m_nQuantity);
    SetPlain(IDC_TAX, m_fTax);
    SetNumber(IDC_MAX, m_nMax);
    if (m_bEdit) Recalculate();
    return TRUE;
}

void CBuyDlg::ReadFields()
{
    double d = 0;
    if (PeekNumber(IDC_PRICE, d)) m_fPrice = static_cast<float>(d);
    PeekInteger(IDC_QUANTITY, m_nQuantity);
    if (PeekNumber(IDC_TAX, d)) m_fTax = static_cast<float>(d);
    if (PeekNumber(IDC_FEE, d)) m_fFee = static_cast<float>(d);
}

void CBuyDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    const double dTax = 1 + static_cast<double>(m_fTax) / 100;
    m_dAmount = m_nQuantity * static_cast<double>(m_fPrice) * dTax + m_fFee + 0.005;
    m_nMax = m_fPrice == 0 ? 0 : TruncToInt(std::trunc(m_dCash / (dTax * m_fPrice * 100)) * 100);
    SetMoney(IDC_AMOUNT, m_dAmount);
    SetNumber(IDC_MAX, m_nMax);
}

void CBuyDlg::ApplyStockDefaults()
{
    m_fPrice = GetDefaultPrice(m_strCode);
    float fRate = 0;
    GetFeeRate(m_strCode, &fRate, &m_fFee);
    m_fTax = fRate * 100;
    SetMoney(IDC_PRICE, m_fPrice);
    SetPlain(IDC_TAX, m_fTax);
    SetMoney(IDC_FEE, m_fFee);
    Recalculate();
}

void CBuyDlg::OnStockChange()
{
    CComboBox* pBox = StockBox();
    if (pBox->GetCurSel() < 0) {
        if (pBox->FindString(-1, m_strCode) < 0) {
            AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
            return;
        }
    } else {
        m_strCode = GetSelectedCode();
    }
    if (!m_strCode.IsEmpty()) ApplyStockDefaults();
}

void CBuyDlg::OnStockKillFocus()
{
    if (m_strCode.IsEmpty()) return;
    if (StockBox()->GetCurSel() < 0) {
        AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
        return;
    }
    m_strCode = GetSelectedCode();
    ApplyStockDefaults();
    if (auto* pQuantity = dynamic_cast<CEdit*>(GetDlgItem(IDC_QUANTITY))) {
        GotoDlgCtrl(pQuantity);
        pQuantity->SetSel(0, -1);
    }
}

void CBuyDlg::OnFieldChange(UINT nID)
{
    const char* pszMessage = nID == IDC_PRICE      ? "买入价格不能为负数"
                             : nID == IDC_QUANTITY ? "买入数量不能为负数"
                             : nID == IDC_TAX      ? "税率不能为负数"
                             : nID == IDC_FEE      ? "手续费不能为负数"
                                                   : nullptr;
    if (!pszMessage || GetField(nID).IsEmpty() || RefuseMinus(nID, pszMessage)) return;
    if (nID == IDC_QUANTITY && !m_strCode.IsEmpty()) {
        GetFeeRate(m_strCode, nullptr, &m_fFee);
        SetMoney(IDC_FEE, m_fFee);
    }
    Recalculate();
}

void CBuyDlg::OnDateChange()
{
    m_dCash = GetCashBalance(m_time);
    Recalculate();
    SetMoney(IDC_CASH, m_dCash);
}

void CBuyDlg::OnOK()
{
    static const EmptyCheck kEmpty[] = {{IDC_PRICE, "请输入买入价格!"},
                                        {IDC_QUANTITY, "请输入买入数量!"},
                                        {IDC_TAX, "请输入税率!"},
                                        {IDC_FEE, "请输入手续费!"}};
    for (const EmptyCheck& c : kEmpty) {
        if (GetField(c.nID).IsEmpty()) {
            Refuse(c.pszMessage, c.nID);
            return;
        }
    }
    double dPrice = 0, dTax = 0, dFee = 0;
    int nQuantity = 0;
    if (!ReadNumber(IDC_PRICE, dPrice) || !ReadInteger(IDC_QUANTITY, nQuantity) || !ReadNumber(IDC_TAX, dTax) ||
        !ReadNumber(IDC_FEE, dFee))
        return;
    m_fPrice = static_cast<float>(dPrice);
    m_nQuantity = nQuantity;
    m_fTax = static_cast<float>(dTax);
    m_fFee = static_cast<float>(dFee);
    m_strRemark = GetField(IDC_REMARK);
    if (StockBox()->GetCurSel() < 0) {
        Refuse("请选择股票代码!", IDC_STOCK);
        return;
    }
    if (m_fPrice < 0.0001f) {
        Refuse("请输入买入价格!", IDC_PRICE);
        return;
    }
    if (m_nQuantity < 1) {
        Refuse("请输入买入数量!", IDC_QUANTITY);
        return;
    }
    if (m_nQuantity > m_nMax) {
        Refuse("购买股票数量超出购买上限，请从新输入!", IDC_QUANTITY);
        return;
    }
    m_strCode = GetSelectedCode();
    CString q;
    q.Format("请确认购买股票 %s %d股?", GetSelectedText().GetString(), m_nQuantity);
    if (Confirm(q)) EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// Sell

CSellDlg::CSellDlg() : COperationDlg(IDD) {}

BOOL CSellDlg::CreateControls()
{
    SetCaption("卖出");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(250, 200);
    AddDateAndRemark(IDC_DATE, 10, 136);
    AddStatic(0xFFFF, "股票代码", 12, 30, 40, 10);
    AddComboBox(IDC_STOCK, 56, 28, 180, 120, CBS_DROPDOWNLIST | WS_VSCROLL);
    AddStatic(0xFFFF, "卖出价格", 12, 50, 40, 10);
    AddEdit(IDC_PRICE, 56, 48, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "卖出数量", 126, 50, 44, 10);
    AddEdit(IDC_QUANTITY, 176, 48, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "税    率", 12, 70, 40, 10);
    AddEdit(IDC_TAX, 56, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "手 续 费", 126, 70, 44, 10);
    AddEdit(IDC_FEE, 176, 68, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "现金余额", 12, 90, 40, 10);
    AddEdit(IDC_CASH, 56, 88, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "持股数量", 126, 90, 44, 10);
    AddEdit(IDC_HOLDING, 176, 88, 60, 13, WS_DISABLED);
    AddStatic(0xFFFF, "收回金额", 12, 110, 40, 10);
    AddEdit(IDC_AMOUNT, 56, 108, 60, 13, WS_DISABLED);
    AddOkCancel(172);
    return TRUE;
}

BOOL CSellDlg::OnInitDialog()
{
    if (!m_bEdit) m_time = GetDataTables().GetTradeDate();
    COperationDlg::OnInitDialog();
    m_dCash = GetCashBalance(m_time);
    FillHeldStockList(m_time);
    if (m_bEdit) {
        SelectEditedStock();
        m_fTax = m_fRate * 100;
    } else if (!m_strCode.IsEmpty()) {
        m_fPrice = GetDefaultPrice(m_strCode);
        float fRate = 0;
        GetFeeRate(m_strCode, &fRate, &m_fFee);
        m_fTax = fRate * 100;
    }
    m_nHolding = m_strCode.IsEmpty() ? 0 : GetHolding(m_strCode, m_time);
    SetMoney(IDC_CASH, m_dCash);
    SetMoney(IDC_AMOUNT, m_dAmount);
    SetMoney(IDC_FEE, m_fFee);
    SetMoney(IDC_PRICE, m_fPrice);
    SetNumber(IDC_QUANTITY, m_nQuantity);
    SetPlain(IDC_TAX, m_fTax);
    SetNumber(IDC_HOLDING, m_nHolding);
    Recalculate();
    return TRUE;
}

void CSellDlg::ReadFields()
{
    double d = 0;
    if (PeekNumber(IDC_PRICE, d)) m_fPrice = static_cast<float>(d);
    PeekInteger(IDC_QUANTITY, m_nQuantity);
    if (PeekNumber(IDC_TAX, d)) m_fTax = static_cast<float>(d);
    if (PeekNumber(IDC_FEE, d)) m_fFee = static_cast<float>(d);
}

void CSellDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    const float fAmount = static_cast<float>(m_nQuantity * static_cast<double>(m_fPrice) *
                                                 (1 - static_cast<double>(m_fTax) / 100) -
                                             m_fFee);
    m_dAmount = fAmount < 0 ? 0 : fAmount;
    SetMoney(IDC_AMOUNT, m_dAmount);
}

void CSellDlg::OnStockChange()
{
    if (StockBox()->GetCurSel() < 0) {
        AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
        return;
    }
    m_strCode = GetSelectedCode();
    m_fPrice = GetDefaultPrice(m_strCode);
    m_nHolding = GetHolding(m_strCode, m_time);
    float fRate = 0;
    GetFeeRate(m_strCode, &fRate, &m_fFee);
    m_fTax = fRate * 100;
    SetMoney(IDC_PRICE, m_fPrice);
    SetPlain(IDC_TAX, m_fTax);
    SetMoney(IDC_FEE, m_fFee);
    Recalculate();
    SetNumber(IDC_HOLDING, m_nHolding);
    if (auto* pQuantity = dynamic_cast<CEdit*>(GetDlgItem(IDC_QUANTITY))) {
        GotoDlgCtrl(pQuantity);
        pQuantity->SetSel(0, -1);
    }
}

void CSellDlg::OnFieldChange(UINT nID)
{
    const char* pszMessage = nID == IDC_PRICE      ? "卖出价格不能为负数"
                             : nID == IDC_QUANTITY ? "卖出数量不能为负数"
                             : nID == IDC_TAX      ? "税率不能为负数"
                             : nID == IDC_FEE      ? "手续费不能为负数"
                                                   : nullptr;
    if (!pszMessage || GetField(nID).IsEmpty() || RefuseMinus(nID, pszMessage)) return;
    if (nID == IDC_QUANTITY) {
        GetFeeRate(m_strCode, nullptr, &m_fFee);
        SetMoney(IDC_FEE, m_fFee);
    }
    Recalculate();
}

void CSellDlg::OnDateChange()
{
    m_dCash = GetCashBalance(m_time);
    Recalculate();
    OnStockChange();
    SetMoney(IDC_CASH, m_dCash);
}

void CSellDlg::OnOK()
{
    static const EmptyCheck kEmpty[] = {{IDC_PRICE, "请输入卖出价格!"},
                                        {IDC_QUANTITY, "请输入卖出数量!"},
                                        {IDC_TAX, "请输入税率!"},
                                        {IDC_FEE, "请输入手续费!"}};
    for (const EmptyCheck& c : kEmpty) {
        if (GetField(c.nID).IsEmpty()) {
            Refuse(c.pszMessage, c.nID);
            return;
        }
    }
    double dPrice = 0, dTax = 0, dFee = 0;
    int nQuantity = 0;
    if (!ReadNumber(IDC_PRICE, dPrice) || !ReadInteger(IDC_QUANTITY, nQuantity) || !ReadNumber(IDC_TAX, dTax) ||
        !ReadNumber(IDC_FEE, dFee))
        return;
    m_fPrice = static_cast<float>(dPrice);
    m_nQuantity = nQuantity;
    m_fTax = static_cast<float>(dTax);
    m_fFee = static_cast<float>(dFee);
    m_strRemark = GetField(IDC_REMARK);
    if (StockBox()->GetCurSel() < 0) {
        Refuse("请选择股票代码!", IDC_STOCK);
        return;
    }
    if (m_fPrice < 0.0001f) {
        Refuse("请输入卖出价格!", IDC_PRICE);
        return;
    }
    if (m_nQuantity < 1) {
        Refuse("请输入卖出数量!", IDC_QUANTITY);
        return;
    }
    if (m_nQuantity > m_nHolding) {
        Refuse("卖出股票数量超出持有股票总量，请从新输入!", IDC_QUANTITY);
        return;
    }
    m_strCode = GetSelectedCode();
    CString q;
    q.Format("请确认卖出股票%s %d股?", GetSelectedText().GetString(), m_nQuantity);
    if (Confirm(q)) EndDialog(IDOK);
}
