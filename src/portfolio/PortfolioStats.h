// The money walk behind the profit and holdings views: cash and deposits
// over the records, then one walk per stock for its holding, average cost,
// fees and realised profit, valued at the stock's last close.
#pragma once

#include <vector>

#include "portfolio/AccountFile.h"
#include "portfolio/HoldingHistory.h"

struct PortfolioTotals
{
    double dDeposits = 0;
    double dWithdrawals = 0;
    double dNetInvestment = 0;
    double dCash = 0;
    double dFees = 0;
    double dMarketValue = 0;
    double dPrevCloseValue = 0;
    double dInvested = 0;
    double dFloatingProfit = 0;
    double dRealisedProfit = 0;
};

// What one stock's walk found.
struct StockStatistics
{
    CString strCode;
    int nShares = 0;          // H
    double dCost = 0;         // C
    double dAverage = 0;      // A
    double dFees = 0;         // F
    double dRealised = 0;     // R
};

struct PortfolioQuery
{
    BOOL bProfit = FALSE;      // the profit view: the range and the filter apply
    int32_t nFrom = 0;
    int32_t nTo = 0;
    CString strFilterCode;     // empty: every stock
};

// A stock's price and previous close in yuan: its live quote when the stock
// record holds one (the last price, or the previous close before the first
// trade of the day), else its last day bar's close and previous close; 0 and
// 0 when the stock is unknown or has neither.
void GetStockPrice(const CString& strCode, double& dPrice, double& dPrevClose);

// "%3.2f" of a value; the empty text "  -  " for one that is not a number.
CString FormatMoney(double d);

// The rows of the view (texts in its column order, stocks in the order their
// first record comes) and the totals.
void WalkPortfolio(const std::vector<AccountRecord>& records, const PortfolioQuery& query,
                   std::vector<std::vector<CString>>& rows, PortfolioTotals& totals);
// One stock's walk over the working list (the records of types 3 to 7 the
// view took); the holding before a record always comes from every record.
StockStatistics WalkStock(const std::vector<AccountRecord>& working, const CString& strCode,
                          const CHoldingHistory& holdings, double& dTotalFees);
// The four rows of six texts of the summary list.
std::vector<std::vector<CString>> SummaryTexts(const PortfolioTotals& totals);

// Column headers and widths of the views.
extern const char* const kLedgerHeaders[11];
extern const int kLedgerWidths[11];
// The ledger's remark column (备注).
constexpr int kLedgerRemarkColumn = 10;
extern const char* const kProfitHeaders[12];
extern const int kProfitWidths[12];
extern const char* const kHoldingsHeaders[11];
extern const int kHoldingsWidths[11];
