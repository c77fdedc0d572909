// The deposit and withdrawal dialogs: an amount of money on a date, shown
// against the cash balance.
#pragma once

#include "portfolio/OperationDlg.h"

class CCashDlg : public COperationDlg
{
public:
    // In (edit mode) and out after OK.
    double m_dAmount = 0;
    double m_dCash = 0;

protected:
    CCashDlg(UINT nIDTemplate, int16_t nType, UINT nDateID, UINT nAmountID, const char* pszCaption,
             const char* pszAmountLabel, const char* pszMinusMessage);
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnFieldChange(UINT nID) override;
    void OnDateChange() override;
    // Reads the amount and the remark; FALSE when the amount is no number.
    BOOL ReadValues();

    UINT m_nAmountID;

private:
    UINT m_nDateFieldID;
    const char* m_pszCaption;
    const char* m_pszAmountLabel;
    const char* m_pszMinusMessage;
};

class CDepositDlg : public CCashDlg
{
public:
    enum : int { IDD = 369, IDC_DATE = 4392, IDC_AMOUNT = 17126 };
    CDepositDlg();

protected:
    void OnOK() override;
};

class CWithdrawDlg : public CCashDlg
{
public:
    enum : int { IDD = 370, IDC_DATE = 17132, IDC_AMOUNT = 17133 };
    CWithdrawDlg();

protected:
    void OnOK() override;
};
