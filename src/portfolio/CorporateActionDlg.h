// The dividend, bonus-share and rights-issue dialogs: what a company gives
// per 10 shares of a stock the account holds on the date.
#pragma once

#include "portfolio/OperationDlg.h"

class CCorporateActionDlg : public COperationDlg
{
public:
    enum : int { IDC_DATE = 4392, IDC_RATIO = 17155 };

    // In (edit mode) and out after OK.
    float m_fRatio = 0;
    double m_dCash = 0;
    int m_nHolding = 0;

    virtual void Recalculate() = 0;

protected:
    CCorporateActionDlg(UINT nIDTemplate, int16_t nType, const char* pszCaption, const char* pszRatioMessage);
    BOOL OnInitDialog() override;
    void OnStockChange() override;
    void OnFieldChange(UINT nID) override;
    void OnDateChange() override;
    // The common controls above the dialog's own (date, stock, ratio; the
    // holding field's id differs per dialog) and those below them (remark,
    // balances, OK/Cancel), so that Tab goes top to bottom.
    void AddCommonControls(const char* pszRatioLabel, DWORD dwBoxStyle, UINT nHoldingID);
    void AddClosingControls();
    // Reads the ratio (and the dialog's other fields) without telling the user.
    virtual void ReadFields();
    // Shows the dialog's own fields after opening.
    virtual void ShowValues() {}
    // What the dialog works out, while no stock is held on the date.
    virtual void ShowNoStock() {}
    // The ratio and "请选择股票代码!" checks of OK; FALSE when one refused.
    BOOL CheckStockAndRatio(const char* pszRatioMessage);
    // The chosen entry's holding, recalculated (the stock choice without
    // its move to the ratio); FALSE, told, when no entry is chosen.
    BOOL TakeChosenStock();
    // The focus on the ratio, its text selected.
    void FocusRatio();

    UINT m_nHoldingID = 0;

private:
    const char* m_pszCaption;
    const char* m_pszRatioMessage;
};

class CDividendDlg : public CCorporateActionDlg
{
public:
    enum : int { IDD = 373, IDC_HOLDING = 17156, IDC_RECEIVED = 17126 };
    CDividendDlg();
    double m_dReceived = 0;
    void Recalculate() override;

protected:
    BOOL CreateControls() override;
    void ShowValues() override;
    void ShowNoStock() override;
    void OnOK() override;
};

class CBonusShareDlg : public CCorporateActionDlg
{
public:
    enum : int { IDD = 374, IDC_HOLDING = 17143, IDC_OBTAINED = 17160 };
    CBonusShareDlg();
    int m_nObtained = 0;
    void Recalculate() override;

protected:
    BOOL CreateControls() override;
    void ShowValues() override;
    void ShowNoStock() override;
    void OnOK() override;
};

class CRightsIssueDlg : public CCorporateActionDlg
{
public:
    enum : int {
        IDD = 375,
        IDC_PRICE = 17136,
        IDC_QUANTITY = 17138,
        IDC_MAX = 17164,
        IDC_HOLDING = 17143,
        IDC_AMOUNT = 17236,
    };
    CRightsIssueDlg();
    float m_fPrice = 0;
    int m_nQuantity = 0;
    int m_nMax = 0;
    double m_dAmount = 0;
    void Recalculate() override;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void ShowValues() override;
    void ShowNoStock() override;
    void OnOK() override;
    void OnFieldChange(UINT nID) override;
    void OnDateChange() override;
    void OnDateDone() override;
    void ReadFields() override;

private:
    // The full entitlement's cost, or the quantity's.
    double AmountInvested() const;
    // While the dialog opens or the date changes: a quantity typed or
    // booked is not replaced by the maximum.
    BOOL m_bKeepTypedQuantity = FALSE;
    // The record changed is one of the full entitlement (quantity 0) and the
    // quantity has not been touched.
    BOOL m_bFullEntitlement = FALSE;
};
