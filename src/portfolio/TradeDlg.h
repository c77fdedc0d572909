// The buy and sell dialogs: a stock, price, quantity, tax rate and fee as of
// a date, checked against the cash balance (buy) or the holding (sell).
#pragma once

#include <memory>

#include "portfolio/OperationDlg.h"

class CPortfolioQuotes;

// What the two share: the fields, their reading, the minus-sign guard and
// the checks of OK in their order. The texts and ids of each come in a table.
class CTradeDlg : public COperationDlg
{
public:
    struct Texts
    {
        const char* pszCaption;
        const char* pszPriceLabel;
        const char* pszQuantityLabel;
        const char* pszLimitLabel;     // 最大买入数量 / 持股数量
        const char* pszAmountLabel;    // 投入金额 / 收回金额
        const char* pszPriceMinus;
        const char* pszQuantityMinus;
        const char* pszEnterPrice;
        const char* pszEnterQuantity;
        const char* pszOverLimit;
        const char* pszConfirm;        // with the entry's text and the quantity
    };
    struct Ids
    {
        UINT nDate, nPrice, nQuantity, nLimit, nAmount;
        DWORD dwBoxStyle;
    };

    // In: edit mode values (the rate as the record's fraction). Out after OK:
    // the date, code, price, quantity, tax in per cent and as the fraction
    // the record keeps (the decimal typed, its point moved), fee and remark.
    float m_fPrice = 0;
    int m_nQuantity = 0;
    float m_fRate = 0;
    float m_fTax = 0;
    float m_fFee = 0;
    double m_dAmount = 0;
    double m_dCash = 0;

    virtual void Recalculate() = 0;
    ~CTradeDlg() override;

protected:
    CTradeDlg(UINT nIDTemplate, int16_t nType, const Texts& texts, const Ids& ids);
    BOOL CreateControls() override;
    void OnOK() override;
    void OnFieldChange(UINT nID) override;
    // The most OK lets through: the maximum bought or the holding.
    virtual int GetLimit() const = 0;
    // A change of the quantity that passed the guard.
    virtual void OnQuantityChange() {}
    // Reads the four fields without telling the user.
    void ReadFields();
    // Shows every field as the dialog opens.
    void ShowFields();
    // The stock's default price, tax rate and fee, shown.
    void ApplyStockDefaults();
    // The stock's default tax rate and fee into the members.
    void TakeStockFees();
    // Edit mode: the record's figures as booked, none to be filled over.
    void OpenBooked();
    // The focus on the quantity, its text selected.
    void FocusQuantity();
    // Asks the quote server for the stock's quote: when it comes and the
    // user has not typed a price, the price becomes the live one.
    void AskQuote();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const Texts& m_texts;
    const Ids& m_ids;

private:
    static constexpr UINT WM_QUOTE_ARRIVED = WM_USER + 102;
    std::unique_ptr<CPortfolioQuotes> m_pQuote;
};

class CBuyDlg : public CTradeDlg
{
public:
    enum : int {
        IDD = 371,
        IDC_DATE = 17162,
        IDC_PRICE = 17136,
        IDC_QUANTITY = 17138,
        IDC_MAX = 17143,
        IDC_AMOUNT = 17145,
    };

    CBuyDlg();
    int m_nMax = 0;
    void Recalculate() override;

protected:
    BOOL OnInitDialog() override;
    int GetLimit() const override { return m_nMax; }
    void OnQuantityChange() override;
    void OnStockChange() override;
    void OnStockKillFocus() override;
    void OnDateChange() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

class CSellDlg : public CTradeDlg
{
public:
    enum : int {
        IDD = 372,
        IDC_DATE = 17147,
        IDC_PRICE = 17149,
        IDC_QUANTITY = 17151,
        IDC_HOLDING = 17154,
        IDC_AMOUNT = 17126,
    };

    CSellDlg();
    int m_nHolding = 0;
    void Recalculate() override;

protected:
    BOOL OnInitDialog() override;
    int GetLimit() const override { return m_nHolding; }
    void OnQuantityChange() override;
    void OnStockChange() override;
    void OnDateChange() override;
    void OnDateDone() override;

private:
    // The chosen entry's holding and figures (the stock choice without its
    // move to the quantity); FALSE, told, when no entry is chosen.
    BOOL TakeChosenStock();
};
