/*
 * Carries the name and currency chosen in the account dialog into the book, whose own result is
 * dropped.
 */
#include "portfolio/Portfolio.h"

#include "platform/MessageBox.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/PortfolioDlg.h"

int RunPortfolio(CWnd* pParent)
{
    CAccountDlg account(pParent);
    if (account.DoModal() != IDOK) return IDCANCEL;
    CPortfolioDlg book(pParent);
    book.m_strAccount = account.m_strUserName;
    book.m_nCurrency = account.m_nCurrency;
    book.DoModal();
    return IDOK;
}
