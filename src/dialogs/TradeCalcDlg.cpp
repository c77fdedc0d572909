/*
 * Runs the buy-cost and sell calculators on one shared base that handles the quote lines, the
 * fields and the Enter key. Enter in a field stores its value in a member, recalculates and moves
 * the focus on to the next field. Recalculate works from those members, not from the edit texts,
 * and a timer repeats it so that the quote lines follow the stock's current data. Results appear
 * only while QuoteLines finds the stock for m_nFullCode.
 */
#include "dialogs/TradeCalcDlg.h"

#include <cstdlib>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "dialogs/TradeCalc.h"
#include "platform/ControlsBasic.h"

// bSell comes from the derived dialog and decides whether the Enter sequence includes the selling
// price.
CTradeCalcDlgBase::CTradeCalcDlgBase(UINT nIDTemplate, CWnd* pParent, BOOL bSell)
    : CDialog(nIDTemplate, pParent), m_bSell(bSell)
{
}

void CTradeCalcDlgBase::AddQuoteControls(int y)
{
    AddStatic(IDC_NAME, "名称:", 110, y, 90, 10);
    AddStatic(IDC_BID, "叫买:", 110, y + 14, 90, 10);
    AddStatic(IDC_ASK, "叫卖:", 110, y + 28, 90, 10);
    AddStatic(IDC_LAST, "成交:", 110, y + 42, 90, 10);
    AddStatic(IDC_TOTAL, "总量:", 110, y + 56, 90, 10);
}

BOOL CTradeCalcDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    CString s;
    // Shown with one decimal, while m_fFeeRate itself keeps its full value until Enter is pressed
    // in the field.
    s.Format("%.1f", static_cast<double>(m_fFeeRate));
    SetDlgItemText(IDC_FEE_RATE, s);
    // Fills the lines at once instead of leaving them until the first timer tick, two seconds
    // later.
    Recalculate();
    SetTimer(1, 2000);
    return TRUE;
}

void CTradeCalcDlgBase::OnTimer(UINT nIDEvent)
{
    // Text typed without Enter is not picked up here, because the members have not changed.
    if (nIDEvent == 1) Recalculate();
}

// Replaces the control's whole text, label included, so each caller has to pass the label again.
// With no value given, the label alone remains.
void CTradeCalcDlgBase::Line(int nId, const char* pszLabel, const CString& strValue)
{
    SetDlgItemText(nId, CString(pszLabel) + strValue);
}

float CTradeCalcDlgBase::ReadField(int nId) const
{
    CString s;
    GetDlgItemText(nId, s);
    // atof gives 0 for empty or non-numeric text and stops at the first character that does not
    // fit, so "12x" reads as 12. A price read as 0 counts as not entered in the calculations.
    return static_cast<float>(std::atof(s));
}

BOOL CTradeCalcDlgBase::PreTranslateMessage(MSG* pMsg)
{
    // Catches Enter before the dialog can treat it as the default button. The id of the focused
    // child tells OnEnterIn which field to store.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* pFocus = GetFocus();
        if (pFocus && IsChild(pFocus)) OnEnterIn(pFocus->GetDlgCtrlID());
        // Enter never closes the calculator.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// The fields form a ring: code, volume, buying price, selling price in the sell form only, fee
// rate, and back to code. An id outside the ring returns FALSE without recalculating or moving the
// focus.
BOOL CTradeCalcDlgBase::OnEnterIn(int nFieldId)
{
    int nNext = 0;
    switch (nFieldId) {
    case IDC_CODE: {
        m_nFullCode = -1;
        // A new code drops the volume and prices stored for the previous one. The sell form also
        // blanks their edits.
        m_fVolume = m_fBuyPrice = m_fSellPrice = 0;
        if (m_bSell) {
            SetDlgItemText(IDC_VOLUME, "");
            SetDlgItemText(IDC_BUY_PRICE, "");
            SetDlgItemText(IDC_SELL_PRICE, "");
        }
        CString strCode;
        GetDlgItemText(IDC_CODE, strCode);
        m_nFullCode = ParseMarketCode(strCode);
        CString strKey;
        // Pads the code with zeros to seven digits: 600000 becomes "0600000".
        strKey.Format("%07ld", static_cast<long>(m_nFullCode));
        // The callback is optional; without one the code is still stored and looked up.
        if (m_runKeyCommand) m_runKeyCommand(strKey);
        nNext = IDC_VOLUME;
        break;
    }
    case IDC_VOLUME:
        m_fVolume = ReadField(IDC_VOLUME);
        nNext = IDC_BUY_PRICE;
        break;
    case IDC_BUY_PRICE:
        m_fBuyPrice = ReadField(IDC_BUY_PRICE);
        nNext = m_bSell ? IDC_SELL_PRICE : IDC_FEE_RATE;
        break;
    case IDC_SELL_PRICE:
        // The buy form has no selling price, so this id counts as unknown there.
        if (!m_bSell) return FALSE;
        m_fSellPrice = ReadField(IDC_SELL_PRICE);
        nNext = IDC_FEE_RATE;
        break;
    case IDC_FEE_RATE:
        m_fFeeRate = ReadField(IDC_FEE_RATE);
        nNext = IDC_CODE;
        break;
    default: return FALSE;
    }
    // Runs after the member is stored, so the results already include the field just entered.
    Recalculate();
    if (CWnd* pNext = GetDlgItem(nNext)) GotoDlgCtrl(pNext);
    return TRUE;
}

// Writes the five quote lines and returns the stock, or leaves bare labels and returns null when
// the code is not found. bThreeDecimals is set either way, and the callers use it to format their
// results like the prices.
CGoods* CTradeCalcDlgBase::QuoteLines(BOOL& bThreeDecimals)
{
    CGoods* pStock = GetDataTables().FindStock(m_nFullCode);
    bThreeDecimals = pStock && (pStock->IsShanghaiB() || pStock->IsFund() || pStock->IsWarrant());
    if (!pStock) {
        Line(IDC_NAME, "名称:");
        Line(IDC_BID, "叫买:");
        Line(IDC_ASK, "叫卖:");
        Line(IDC_LAST, "成交:");
        Line(IDC_TOTAL, "总量:");
        return nullptr;
    }
    Line(IDC_NAME, "名称:", pStock->GetName());
    Line(IDC_BID, "叫买:", FormatCalcValue(pStock->GetFieldValue(-6), bThreeDecimals));
    Line(IDC_ASK, "叫卖:", FormatCalcValue(pStock->GetFieldValue(-8), bThreeDecimals));
    Line(IDC_LAST, "成交:", FormatCalcValue(pStock->GetFieldValue(2), bThreeDecimals));
    CString s;
    s.Format("%.0f", static_cast<double>(pStock->GetFieldValue(5)));
    Line(IDC_TOTAL, "总量:", s);
    return pStock;
}

// Does nothing for the base; each of the two dialogs has its own.
void CTradeCalcDlgBase::Recalculate() {}

// ---------------------------------------------------------------------------

CCostCalcDlg::CCostCalcDlg(CWnd* pParent) : CTradeCalcDlgBase(IDD, pParent, FALSE) {}

BOOL CCostCalcDlg::CreateControls()
{
    SetCaption("买入成本计算 - SHIFT_F11");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(210, 140);
    const char* const labels[] = {"费率", "代码", "买量", "买价"};
    const int ids[] = {IDC_FEE_RATE, IDC_CODE, IDC_VOLUME, IDC_BUY_PRICE};
    for (int i = 0; i < 4; ++i) {
        AddStatic(static_cast<UINT>(-1), labels[i], 5, 8 + i * 18, 25, 10);
        // ES_NUMBER limits the volume field to digits, while rate, code and price accept other
        // characters as well.
        AddEdit(static_cast<UINT>(ids[i]), 32, 6 + i * 18, 70, 13, ids[i] == IDC_VOLUME ? ES_NUMBER : 0);
    }
    AddQuoteControls(8);
    AddStatic(IDC_INVESTED, "投入额:", 5, 85, 100, 10);
    AddStatic(IDC_FEE, "手续费:", 110, 85, 100, 10);
    AddStatic(IDC_RETURN, "回收额:", 5, 100, 100, 10);
    AddStatic(IDC_BALANCE, "平衡价:", 110, 100, 100, 10);
    return TRUE;
}

void CCostCalcDlg::Recalculate()
{
    BOOL b3 = FALSE;
    // Without a stock the results are cleared too, even if volume and price have been entered.
    if (!QuoteLines(b3)) {
        Line(IDC_INVESTED, "投入额:");
        Line(IDC_FEE, "手续费:");
        Line(IDC_RETURN, "回收额:");
        Line(IDC_BALANCE, "平衡价:");
        return;
    }
    const BuyCostResult r = CalcBuyCost(m_fVolume, m_fBuyPrice, m_fFeeRate);
    if (!r.bValid) {
        Line(IDC_INVESTED, "投入额:");
        Line(IDC_FEE, "手续费:");
        Line(IDC_RETURN, "回收额:");
        Line(IDC_BALANCE, "平衡价:");
        return;
    }
    Line(IDC_INVESTED, "投入额:", FormatCalcValue(r.dInvested, b3));
    Line(IDC_FEE, "手续费:", FormatCalcValue(r.dFee, b3));
    // The balance price needs a volume as well as a price. With a price of 10 and a volume of 0,
    // the invested sum and the fee show as 0.00 while these two lines stay bare.
    if (r.bBalance) {
        Line(IDC_BALANCE, "平衡价:", FormatCalcValue(r.dBalancePrice, b3));
        Line(IDC_RETURN, "回收额:", FormatCalcValue(r.dReturn, b3));
    } else {
        Line(IDC_RETURN, "回收额:");
        Line(IDC_BALANCE, "平衡价:");
    }
}

// ---------------------------------------------------------------------------

CSellCalcDlg::CSellCalcDlg(CWnd* pParent) : CTradeCalcDlgBase(IDD, pParent, TRUE) {}

BOOL CSellCalcDlg::CreateControls()
{
    SetCaption("卖出盈亏计算 - CTRL_F11");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(210, 170);
    const char* const labels[] = {"费率", "代码", "买量", "买价", "卖价"};
    const int ids[] = {IDC_FEE_RATE, IDC_CODE, IDC_VOLUME, IDC_BUY_PRICE, IDC_SELL_PRICE};
    for (int i = 0; i < 5; ++i) {
        AddStatic(static_cast<UINT>(-1), labels[i], 5, 8 + i * 18, 25, 10);
        AddEdit(static_cast<UINT>(ids[i]), 32, 6 + i * 18, 70, 13);
    }
    AddQuoteControls(8);
    AddStatic(IDC_INVESTED, "投入额:", 5, 100, 100, 10);
    AddStatic(IDC_BUY_FEE, "手续费:", 110, 100, 100, 10);
    AddStatic(IDC_RETURN, "回收额:", 5, 115, 100, 10);
    AddStatic(IDC_SELL_FEE, "手续费:", 110, 115, 100, 10);
    AddStatic(IDC_PROFIT, "盈亏额:", 5, 130, 100, 10);
    AddStatic(IDC_YIELD, "利润率:", 110, 130, 100, 10);
    return TRUE;
}

void CSellCalcDlg::Recalculate()
{
    BOOL b3 = FALSE;
    if (!QuoteLines(b3)) {
        Line(IDC_INVESTED, "投入额:");
        Line(IDC_BUY_FEE, "手续费:");
        Line(IDC_RETURN, "回收额:");
        Line(IDC_SELL_FEE, "手续费:");
        Line(IDC_PROFIT, "盈亏额:");
        Line(IDC_YIELD, "利润率:");
        return;
    }
    const SellResult r = CalcSell(m_fVolume, m_fBuyPrice, m_fSellPrice, m_fFeeRate);
    // Each side depends only on its own price, so a buying price alone already shows the invested
    // sum and its fee while the selling side stays bare.
    Line(IDC_INVESTED, "投入额:", r.bBuy ? FormatCalcValue(r.dInvested, b3) : CString());
    Line(IDC_BUY_FEE, "手续费:", r.bBuy ? FormatCalcValue(r.dBuyFee, b3) : CString());
    Line(IDC_RETURN, "回收额:", r.bSell ? FormatCalcValue(r.dReturn, b3) : CString());
    Line(IDC_SELL_FEE, "手续费:", r.bSell ? FormatCalcValue(r.dSellFee, b3) : CString());
    // Profit needs both prices; if either is missing, both lines go back to bare labels. The
    // profit takes the stock's number of decimals, the yield has two for any stock.
    if (r.bProfit) {
        Line(IDC_PROFIT, "盈亏额:", FormatCalcValue(r.dProfit, b3));
        // The yield keeps its previous text when nothing was invested.
        if (r.bYield) Line(IDC_YIELD, "利润率:", FormatCalcValue(r.dYield, FALSE));
    } else {
        Line(IDC_PROFIT, "盈亏额:");
        Line(IDC_YIELD, "利润率:");
    }
}
