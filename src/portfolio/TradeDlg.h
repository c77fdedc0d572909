// The buy and sell dialogs: a stock, price, quantity, tax rate and fee as of
// a date, checked against the cash balance (buy) or the holding (sell).
#pragma once

#include "portfolio/OperationDlg.h"

class CBuyDlg : public COperationDlg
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

    // In: edit mode values (the rate as the record's fraction). Out after OK:
    // the date, code, price, quantity, tax in per cent, fee and remark.
    float m_fPrice = 0;
    int m_nQuantity = 0;
    float m_fRate = 0;
    float m_fTax = 0;
    float m_fFee = 0;
    double m_dAmount = 0;
    double m_dCash = 0;
    int m_nMax = 0;

    void Recalculate();

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFieldChange(UINT nID) override;
    void OnStockChange() override;
    void OnStockKillFocus() override;
    void OnDateChange() override;

private:
    void ReadFields();
    void ApplyStockDefaults();
};

class CSellDlg : public COperationDlg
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

    float m_fPrice = 0;
    int m_nQuantity = 0;
    float m_fRate = 0;
    float m_fTax = 0;
    float m_fFee = 0;
    double m_dAmount = 0;
    double m_dCash = 0;
    int m_nHolding = 0;

    void Recalculate();

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFieldChange(UINT nID) override;
    void OnStockChange() override;
    void OnDateChange() override;

private:
    void ReadFields();
};
