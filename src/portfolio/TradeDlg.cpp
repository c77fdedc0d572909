/*
 * Runs the dialogs that book a purchase or a sale of stock. A common frame builds the controls
 * from a table of texts and ids, and reads and checks the fields; the buying and selling classes
 * add their stock lists, limits and amounts. Choosing a stock offers default price and fees, asks
 * for a live quote and ends in Recalculate, which starts by reading the fields back, so figures
 * must be on screen before it runs. A quote arriving later replaces the price unless the user
 * typed one.
 */
#include "portfolio/TradeDlg.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "data/DataTables.h"
#include "platform/Controls.h"
#include "portfolio/FeeRate.h"
#include "portfolio/FigureText.h"
#include "portfolio/PortfolioQuotes.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/TradeMoney.h"

namespace {

// The last text is a format that OnOK fills with the stock's text and then the quantity, so %s
// must come before %d.
const CTradeDlg::Texts kBuyTexts = {
    "买入",     "买入价格",          "买入数量",          "最大买入数量",
    "投入金额", "买入价格不能为负数", "买入数量不能为负数", "请输入买入价格!",
    "请输入买入数量!", "购买股票数量超出购买上限，请从新输入!", "请确认购买股票 %s %d股?",
};
// The last entry is the box style: here the user may type a code, which is why CBuyDlg deals with
// text that matches no selection. Selling uses a plain list.
const CTradeDlg::Ids kBuyIds = {CBuyDlg::IDC_DATE,   CBuyDlg::IDC_PRICE,  CBuyDlg::IDC_QUANTITY,
                                CBuyDlg::IDC_MAX,    CBuyDlg::IDC_AMOUNT, CBS_DROPDOWN};

const CTradeDlg::Texts kSellTexts = {
    "卖出",     "卖出价格",          "卖出数量",          "持股数量",
    "收回金额", "卖出价格不能为负数", "卖出数量不能为负数", "请输入卖出价格!",
    "请输入卖出数量!", "卖出股票数量超出持有股票总量，请从新输入!", "请确认卖出股票%s %d股?",
};
const CTradeDlg::Ids kSellIds = {CSellDlg::IDC_DATE,    CSellDlg::IDC_PRICE,  CSellDlg::IDC_QUANTITY,
                                 CSellDlg::IDC_HOLDING, CSellDlg::IDC_AMOUNT, CBS_DROPDOWNLIST};

// Whether a mouse button is down: the focus leaving a control now goes
// where the user clicked.
bool IsMouseButtonDown()
{
    return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The common frame

CTradeDlg::CTradeDlg(UINT nIDTemplate, int16_t nType, const Texts& texts, const Ids& ids)
    : COperationDlg(nIDTemplate, nType), m_texts(texts), m_ids(ids), m_pQuote(std::make_unique<CPortfolioQuotes>())
{
    // The arrival is posted as a message rather than handled in the callback; OnMessage then
    // collects the reply.
    m_pQuote->SetNotify([this] { PostMessage(WM_QUOTE_ARRIVED); });
}

CTradeDlg::~CTradeDlg() = default;

void CTradeDlg::AskQuote()
{
    if (m_strCode.IsEmpty()) m_pQuote->Cancel();
    else m_pQuote->Request({static_cast<int>(std::strtol(m_strCode, nullptr, 10))});
}

LRESULT CTradeDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // TakeReplies stands first in the test below, so replies are collected even when a typed price
    // keeps them from being shown.
    if (message != WM_QUOTE_ARRIVED) return COperationDlg::OnMessage(message, wParam, lParam);
    // A price the user typed (or is typing) stays, also when it reads as
    // the default did.
    if (m_pQuote->TakeReplies() && !IsTyped(m_ids.nPrice)) {
        OfferReply(m_ids.nPrice, FigureText(GetDefaultPrice(m_strCode), 2));
        Recalculate();
    }
    return 0;
}

BOOL CTradeDlg::CreateControls()
{
    SetCaption(m_texts.pszCaption);
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(250, 200);
    AddDate(m_ids.nDate, 10);
    AddStatic(0xFFFF, "股票代码", 12, 30, 40, 10);
    AddComboBox(IDC_STOCK, 56, 28, 180, 120, m_ids.dwBoxStyle | WS_VSCROLL);
    const struct
    {
        const char* pszLabel;
        UINT nID;
        DWORD dwStyle;
    } fields[] = {
        {m_texts.pszPriceLabel, m_ids.nPrice, WS_BORDER | ES_AUTOHSCROLL},
        {m_texts.pszQuantityLabel, m_ids.nQuantity, WS_BORDER | ES_AUTOHSCROLL},
        {"税    率", IDC_TAX, WS_BORDER | ES_AUTOHSCROLL},
        {"手 续 费", IDC_FEE, WS_BORDER | ES_AUTOHSCROLL},
        {"现金余额", IDC_CASH, WS_DISABLED},
        {m_texts.pszLimitLabel, m_ids.nLimit, WS_DISABLED},
        {m_texts.pszAmountLabel, m_ids.nAmount, WS_DISABLED},
    };
    // Two fields to a row, rows 20 units apart: index 5 lands in the right column (114) of the
    // third row, at 88.
    for (size_t i = 0; i < std::size(fields); ++i) {
        const int x = i % 2 == 0 ? 0 : 114;
        const int y = 48 + static_cast<int>(i / 2) * 20;
        // Wide enough for six characters ("最大买入数量") on one line.
        AddStatic(0xFFFF, fields[i].pszLabel, 12 + x, y + 2, 49, 10);
        AddEdit(fields[i].nID, 62 + x, y, 60, 13, fields[i].dwStyle);
    }
    AddRemark(136);
    AddOkCancel(172);
    return TRUE;
}

void CTradeDlg::ReadFields()
{
    // A price, tax or fee that cannot be read as a number leaves its member as it was, so
    // half-typed input does not disturb the last good figure.
    double d = 0;
    if (PeekNumber(m_ids.nPrice, d)) m_fPrice = static_cast<float>(d);
    PeekInteger(m_ids.nQuantity, m_nQuantity);
    if (PeekNumber(IDC_TAX, d)) {
        m_fTax = static_cast<float>(d);
        // The fraction is parsed from the typed text itself, not derived from the float per cent;
        // TradeAmount works with this one.
        ParsePercent(GetField(IDC_TAX), m_fRate);
    }
    if (PeekNumber(IDC_FEE, d)) m_fFee = static_cast<float>(d);
}

void CTradeDlg::ShowFields()
{
    SetMoney(IDC_CASH, m_dCash);
    SetMoney(m_ids.nAmount, m_dAmount);
    SetFigure(IDC_FEE, m_fFee, 2);
    SetFigure(m_ids.nPrice, m_fPrice, 2);
    SetNumber(m_ids.nQuantity, m_nQuantity);
    SetField(IDC_TAX, PercentText(m_fRate));
    SetNumber(m_ids.nLimit, GetLimit());
}

// m_fRate is a fraction and m_fTax the same rate in per cent (0.003 and 0.3); they must change
// together, as the buying calculation uses both.
void CTradeDlg::TakeStockFees()
{
    GetFeeRate(m_strCode, &m_fRate, &m_fFee);
    m_fTax = PercentOf(m_fRate);
}

// For a record being changed: the per cent follows the record's rate, and the four fields are
// marked so that later defaults do not replace them.
void CTradeDlg::OpenBooked()
{
    m_fTax = PercentOf(m_fRate);
    MarkBooked({m_ids.nPrice, m_ids.nQuantity, IDC_TAX, IDC_FEE});
}

// Needs m_strCode set. The default price serves until the quote requested at the end arrives;
// callers run Recalculate next to refresh the amount.
void CTradeDlg::ApplyStockDefaults()
{
    m_fPrice = GetDefaultPrice(m_strCode);
    TakeStockFees();
    // Figures typed for this stock, and those of the record being changed,
    // stay (Recalculate reads them back).
    OfferFigure(m_ids.nPrice, m_fPrice, 2);
    OfferField(IDC_TAX, PercentText(m_fRate));
    OfferFigure(IDC_FEE, m_fFee, 2);
    AskQuote();
}

void CTradeDlg::FocusQuantity()
{
    if (auto* pQuantity = dynamic_cast<CEdit*>(GetDlgItem(m_ids.nQuantity))) {
        GotoDlgCtrl(pQuantity);
        pQuantity->SetSel(0, -1);
    }
}

void CTradeDlg::OnFieldChange(UINT nID)
{
    const char* pszMessage = nID == m_ids.nPrice      ? m_texts.pszPriceMinus
                             : nID == m_ids.nQuantity ? m_texts.pszQuantityMinus
                             : nID == IDC_TAX         ? "税率不能为负数"
                             : nID == IDC_FEE         ? "手续费不能为负数"
                                                      : nullptr;
    // An empty field is passed over, so clearing one to retype it leaves the last amount standing.
    if (!pszMessage || GetField(nID).IsEmpty() || RefuseMinus(nID, pszMessage)) return;
    // The fee goes back to the stock's default before the amount is worked out.
    if (nID == m_ids.nQuantity) OnQuantityChange();
    Recalculate();
}

// The checks run in order: empty fields, readable numbers, remark, chosen stock, then smallest
// price, smallest quantity and the limit. The first failure returns with the dialog still open.
void CTradeDlg::OnOK()
{
    const struct
    {
        UINT nID;
        const char* pszMessage;
    } empty[] = {{m_ids.nPrice, m_texts.pszEnterPrice},
                 {m_ids.nQuantity, m_texts.pszEnterQuantity},
                 {IDC_TAX, "请输入税率!"},
                 {IDC_FEE, "请输入手续费!"}};
    for (const auto& c : empty) {
        if (GetField(c.nID).IsEmpty()) {
            Refuse(c.pszMessage, c.nID);
            return;
        }
    }
    double dPrice = 0, dTax = 0, dFee = 0;
    int nQuantity = 0;
    if (!ReadNumber(m_ids.nPrice, dPrice) || !ReadInteger(m_ids.nQuantity, nQuantity) || !ReadNumber(IDC_TAX, dTax) ||
        !ReadNumber(IDC_FEE, dFee))
        return;
    m_fPrice = static_cast<float>(dPrice);
    m_nQuantity = nQuantity;
    m_fTax = static_cast<float>(dTax);
    ParsePercent(GetField(IDC_TAX), m_fRate);
    m_fFee = static_cast<float>(dFee);
    if (!ReadRemark()) return;
    if (StockBox()->GetCurSel() < 0) {
        Refuse("请选择股票代码!", IDC_STOCK);
        return;
    }
    if (m_fPrice < 0.0001f) {
        Refuse(m_texts.pszEnterPrice, m_ids.nPrice);
        return;
    }
    if (m_nQuantity < 1) {
        Refuse(m_texts.pszEnterQuantity, m_ids.nQuantity);
        return;
    }
    if (m_nQuantity > GetLimit()) {
        Refuse(m_texts.pszOverLimit, m_ids.nQuantity);
        return;
    }
    m_strCode = GetSelectedCode();
    CString q;
    q.Format(m_texts.pszConfirm, GetSelectedText().GetString(), m_nQuantity);
    ConfirmAndBook(q);
}

// ---------------------------------------------------------------------------
// Buy

CBuyDlg::CBuyDlg() : CTradeDlg(IDD, OP_BUY, kBuyTexts, kBuyIds) {}

// The date is settled first because the cash balance depends on it; a record being changed keeps
// its own. ShowFields runs before Recalculate, which reads the fields back.
BOOL CBuyDlg::OnInitDialog()
{
    if (!m_bEdit) m_time = GetDataTables().GetTradeDate();
    COperationDlg::OnInitDialog();
    m_dCash = GetCashBalance(m_time);
    FillStockList();
    if (m_bEdit) {
        SelectEditedStock();
        OpenBooked();
    }
    ShowFields();
    if (m_bEdit) Recalculate();
    return TRUE;
}

void CBuyDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    const double dTax = 1 + TypedDecimal(m_fTax) / 100;
    // As the record will hold it: the same rate, fee and rounding.
    m_dAmount = TradeAmount(true, m_nQuantity, m_fPrice, m_fRate, m_fFee);
    // Whole lots of 100 that the cash covers with tax: 10000 in cash at 9.90 and 0.3 per cent is
    // 10000 / 992.97 = 10.07, so 10 lots or 1000 shares. A zero price gives 0 and avoids the
    // division.
    m_nMax = m_fPrice == 0 ? 0 : TruncToInt(std::trunc(m_dCash / (dTax * TypedDecimal(m_fPrice) * 100)) * 100);
    SetMoney(IDC_AMOUNT, m_dAmount);
    SetNumber(IDC_MAX, m_nMax);
}

void CBuyDlg::OnStockChange()
{
    CComboBox* pBox = StockBox();
    if (pBox->GetCurSel() < 0) {
        // With no entry selected, the stock taken before stands if the list has an entry beginning
        // with its code; otherwise the user is told and nothing changes.
        if (pBox->FindString(-1, m_strCode) < 0) {
            AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
            return;
        }
    } else {
        TakeStock(GetSelectedCode());
    }
    if (m_strCode.IsEmpty()) return;
    ApplyStockDefaults();
    Recalculate();
}

void CBuyDlg::OnStockKillFocus()
{
    if (m_strCode.IsEmpty()) return;
    if (StockBox()->GetCurSel() < 0) {
        AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
        return;
    }
    TakeStock(GetSelectedCode());
    ApplyStockDefaults();
    Recalculate();
    // Tab or Enter leaving the box goes on to the quantity; a click puts
    // the focus where the user clicked, and what is typed next lands there.
    if (!IsMouseButtonDown()) FocusQuantity();
}

BOOL CBuyDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter in the stock box takes the code typed and moves on, as Tab does:
    // the box's leaving takes the stock.
    CComboBox* pBox = StockBox();
    CWnd* pFocus = CWnd::GetFocus();
    // While the list is dropped down, Enter is left to the box. The focus may be in the box's
    // inner edit, hence IsChild. Returning TRUE ends the message here, so it does not also press
    // the default button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pBox && pBox->IsWindowEnabled() &&
        !pBox->GetDroppedState() && pFocus && (pFocus == pBox || pBox->IsChild(pFocus))) {
        NextDlgCtrl();
        return TRUE;
    }
    return CTradeDlg::PreTranslateMessage(pMsg);
}

void CBuyDlg::OnQuantityChange()
{
    if (m_strCode.IsEmpty()) return;
    // Fetches the fee alone; the tax rate in use stays.
    GetFeeRate(m_strCode, nullptr, &m_fFee);
    OfferFigure(IDC_FEE, m_fFee, 2);
}

void CBuyDlg::OnDateChange()
{
    // The cash comes first, as the maximum worked out in Recalculate depends on it.
    m_dCash = GetCashBalance(m_time);
    Recalculate();
    SetMoney(IDC_CASH, m_dCash);
}

// ---------------------------------------------------------------------------
// Sell

CSellDlg::CSellDlg() : CTradeDlg(IDD, OP_SELL, kSellTexts, kSellIds) {}

BOOL CSellDlg::OnInitDialog()
{
    if (!m_bEdit) m_time = GetDataTables().GetTradeDate();
    COperationDlg::OnInitDialog();
    m_dCash = GetCashBalance(m_time);
    // The list offers the stocks held at m_time, so the date has to be settled before it is
    // filled.
    FillHeldStockList(m_time);
    if (m_bEdit) {
        SelectEditedStock();
        OpenBooked();
    } else if (!m_strCode.IsEmpty()) {
        m_fPrice = GetDefaultPrice(m_strCode);
        TakeStockFees();
    }
    m_nHolding = m_strCode.IsEmpty() ? 0 : GetHolding(m_strCode, m_time);
    ShowFields();
    Recalculate();
    // A record being changed keeps its booked price, so no quote is asked for.
    if (!m_bEdit) AskQuote();
    return TRUE;
}

void CSellDlg::Recalculate()
{
    ReadFields();
    if (m_strCode.IsEmpty()) return;
    const double dAmount = TradeAmount(false, m_nQuantity, m_fPrice, m_fRate, m_fFee);
    // An amount below zero is shown as 0.
    m_dAmount = dAmount < 0 ? 0 : dAmount;
    SetMoney(IDC_AMOUNT, m_dAmount);
}

// The stock must be taken before its holding is looked up, and the defaults set before Recalculate
// reads the fields. A new choice and a new date both come through here; moving the focus is left
// to the caller. FALSE means nothing was taken.
BOOL CSellDlg::TakeChosenStock()
{
    if (StockBox()->GetCurSel() < 0) {
        AfxMessageBox("股票代码输入有错，请重新输入!", MB_OK);
        return FALSE;
    }
    TakeStock(GetSelectedCode());
    m_nHolding = GetHolding(m_strCode, m_time);
    ApplyStockDefaults();
    Recalculate();
    SetNumber(IDC_HOLDING, m_nHolding);
    return TRUE;
}

void CSellDlg::OnStockChange()
{
    if (TakeChosenStock() && IsStockChosen()) FocusQuantity();
}

void CSellDlg::OnQuantityChange()
{
    GetFeeRate(m_strCode, nullptr, &m_fFee);
    OfferFigure(IDC_FEE, m_fFee, 2);
}

void CSellDlg::OnDateChange()
{
    m_dCash = GetCashBalance(m_time);
    SetMoney(IDC_CASH, m_dCash);
    // The list of stocks held, the holding and the figures the dialog filled
    // in follow the date; those typed or booked stay while the stock does.
    // The focus moves on only when the user ends the date (OnDateDone).
    FillHeldStockList(m_time);
    if (!m_strCode.IsEmpty()) {
        TakeChosenStock();
        return;
    }
    // Recalculate returns early without a stock, so the holding and the amount are zeroed here.
    m_nHolding = 0;
    SetNumber(IDC_HOLDING, m_nHolding);
    m_dAmount = 0;
    SetMoney(IDC_AMOUNT, m_dAmount);
}

// Without a selected stock there is no quantity to enter yet, so the focus goes to the next
// control.
void CSellDlg::OnDateDone()
{
    if (StockBox()->GetCurSel() >= 0) FocusQuantity();
    else NextDlgCtrl();
}
