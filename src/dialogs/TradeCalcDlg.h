// The buy-cost calculator "买入成本计算" and the sell calculator "卖出盈亏计算":
// a stock typed as "SH"/"SZ" and six digits with its live quote, a volume,
// prices and a fee rate in per mille; Enter moves from field to field and
// recalculates, and a timer keeps the quote lines current.
#pragma once

#include <functional>

#include "platform/Dialog.h"

class CGoods;

class CTradeCalcDlgBase : public CDialog
{
public:
    enum : int {
        IDC_FEE_RATE = 1134,
        IDC_CODE = 1135,
        IDC_VOLUME = 1136,
        IDC_BUY_PRICE = 1137,
        IDC_SELL_PRICE = 1138,  // sell calculator
        IDC_NAME = 1039,
        IDC_BID = 1040,
        IDC_ASK = 1042,
        IDC_LAST = 1043,
        IDC_TOTAL = 1044,
        IDC_INVESTED = 1036,
    };

    // The Enter of the focused field; FALSE for any other field.
    BOOL OnEnterIn(int nFieldId);
    virtual void Recalculate();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nFullCode = -1;
    float m_fVolume = 0;
    float m_fBuyPrice = 0;
    float m_fSellPrice = 0;
    float m_fFeeRate = 7.5f;
    // Runs a keyboard code in the main view (set by the opener).
    std::function<void(const CString&)> m_runKeyCommand;

protected:
    CTradeCalcDlgBase(UINT nIDTemplate, CWnd* pParent, BOOL bSell);
    BOOL OnInitDialog() override;
    void OnTimer(UINT nIDEvent) override;
    void OnOK() override {}
    // The stock, or NULL (every line then shows its bare label).
    CGoods* QuoteLines(BOOL& bThreeDecimals);
    void Line(int nId, const char* pszLabel, const CString& strValue = CString());
    float ReadField(int nId) const;
    void AddQuoteControls(int y);

    BOOL m_bSell;
};

class CCostCalcDlg : public CTradeCalcDlgBase
{
public:
    enum : int { IDD = 184, IDC_FEE = 1037, IDC_RETURN = 1038, IDC_BALANCE = 1138 };
    explicit CCostCalcDlg(CWnd* pParent = nullptr);
    void Recalculate() override;

protected:
    BOOL CreateControls() override;
};

class CSellCalcDlg : public CTradeCalcDlgBase
{
public:
    enum : int { IDD = 121, IDC_BUY_FEE = 1046, IDC_RETURN = 1038, IDC_SELL_FEE = 1006, IDC_PROFIT = 1007,
                 IDC_YIELD = 1008 };
    explicit CSellCalcDlg(CWnd* pParent = nullptr);
    void Recalculate() override;

protected:
    BOOL CreateControls() override;
};
