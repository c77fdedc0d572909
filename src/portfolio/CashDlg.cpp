/*
 * Books money paid into or taken out of the account on a chosen date. The shared base class lays
 * out the fields, looks the cash balance up again whenever the date changes, and gathers amount
 * and remark; the two subclasses supply ids and wording. Each OnOK must get through ReadValues
 * first, because the question it then puts to the user through ConfirmAndBook quotes m_dAmount.
 */
#include "portfolio/CashDlg.h"

#include "data/DataTables.h"
#include "platform/Controls.h"
#include "portfolio/FigureText.h"

CCashDlg::CCashDlg(UINT nIDTemplate, int16_t nType, UINT nDateID, UINT nAmountID, const char* pszCaption,
                   const char* pszAmountLabel, const char* pszMinusMessage)
    : COperationDlg(nIDTemplate, nType), m_nAmountID(nAmountID), m_nDateFieldID(nDateID), m_pszCaption(pszCaption),
      m_pszAmountLabel(pszAmountLabel), m_pszMinusMessage(pszMinusMessage)
{
}

BOOL CCashDlg::CreateControls()
{
    SetCaption(m_pszCaption);
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(250, 120);
    AddGroupBox(0xFFFF, "", 6, 4, 238, 88);
    AddDate(m_nDateFieldID, 12);
    AddStatic(0xFFFF, m_pszAmountLabel, 12, 34, 40, 10);
    AddEdit(m_nAmountID, 56, 32, 80, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddRemark(52);
    AddStatic(0xFFFF, "现金余额", 12, 74, 40, 10);
    AddEdit(IDC_CASH, 56, 72, 80, 13, WS_DISABLED);
    AddOkCancel(98);
    return TRUE;
}

BOOL CCashDlg::OnInitDialog()
{
    // Only a new record is reset here; in edit mode the date, amount and remark set by the caller
    // must survive to be shown.
    if (!m_bEdit) {
        m_time = GetDataTables().GetTradeDate();
        m_dAmount = 0;
        m_strRemark.Empty();
    }
    COperationDlg::OnInitDialog();
    m_dCash = GetCashBalance(m_time);
    SetField(m_nAmountID, FigureText(m_dAmount, 0));
    SetMoney(IDC_CASH, m_dCash);
    return TRUE;
}

void CCashDlg::OnFieldChange(UINT nID)
{
    if (nID == m_nAmountID && !GetField(nID).IsEmpty()) RefuseMinus(nID, m_pszMinusMessage);
}

void CCashDlg::OnDateChange()
{
    m_dCash = GetCashBalance(m_time);
    SetMoney(IDC_CASH, m_dCash);
}

BOOL CCashDlg::ReadValues()
{
    double d = 0;
    if (!ReadNumber(m_nAmountID, d)) return FALSE;
    m_dAmount = d;
    if (!ReadRemark()) return FALSE;
    return TRUE;
}

CDepositDlg::CDepositDlg()
    : CCashDlg(IDD, OP_DEPOSIT, IDC_DATE, IDC_AMOUNT, "存款", "存入金额", "存入金额不能为负数")
{
}

void CDepositDlg::OnOK()
{
    if (!ReadValues()) return;
    CString q;
    q.Format("请确认存入资金%3.2f元整?", m_dAmount);
    ConfirmAndBook(q);
}

CWithdrawDlg::CWithdrawDlg()
    : CCashDlg(IDD, OP_WITHDRAW, IDC_DATE, IDC_AMOUNT, "取款", "提取金额", "提取金额不能为负数")
{
}

void CWithdrawDlg::OnOK()
{
    if (!ReadValues()) return;
    // Overdrawing is asked about, not refused: Yes goes on to the booking question, No returns to
    // the amount with the dialog still open. Taking out exactly the available cash asks nothing.
    if (GetAvailableCash() < m_dAmount &&
        AfxMessageBox("取款额大于现金余额，\r\n请确认输入是否正确？", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        if (CWnd* pAmount = GetDlgItem(m_nAmountID)) GotoDlgCtrl(pAmount);
        return;
    }
    CString q;
    q.Format("请确认取出资金%3.2f元整?", m_dAmount);
    ConfirmAndBook(q);
}
