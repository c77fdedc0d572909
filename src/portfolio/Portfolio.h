// The account book as the program's menu opens it: the account dialog
// checks the password, then the book runs over the parent window.
#pragma once

class CWnd;

// The command that opens the account book ("股票管理").
constexpr unsigned int ID_PORTFOLIO = 33802;

// Runs the account dialog and, when it ends with OK, the account book for
// the chosen account, both modal over the parent. IDOK when the book ran.
int RunPortfolio(CWnd* pParent);
