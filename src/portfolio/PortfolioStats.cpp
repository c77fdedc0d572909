/*
 * Turns the account's records into the rows of the profit and holdings views and the totals of the
 * summary. WalkPortfolio goes over the records once for the cash movements and sets the stock
 * operations aside, then takes them stock by stock: WalkStock replays one stock's operations,
 * GetStockPrice prices what is left, and a row is formatted. Both steps add into the same
 * PortfolioTotals, which SummaryTexts lays out afterwards. Records are replayed in list order, so
 * the average cost depends on that order.
 */
#include "portfolio/PortfolioStats.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "portfolio/FeeRate.h"
#include "portfolio/TradeMoney.h"

const char* const kLedgerHeaders[11] = {"序号",     "日     期", "股票代码", "股票名称",   "操作类型", "操作价(元)",
                                        "操作量(股)", "税率(%)",   "操作金额(元)", "交易费用", "备   注"};
const int kLedgerWidths[11] = {40, 80, 60, 60, 60, 75, 75, 60, 90, 60, 120};
// Captions, widths and the cells WalkPortfolio pushes for the profit view match by position only;
// a column moved in one has to move in all three.
const char* const kProfitHeaders[12] = {"股票代码", "股票简称", "持仓数量", "持仓成本", "投入资金", "最低卖价",
                                        "现  价",   "浮动盈亏", "比昨日",   "历史收益", "盈亏增减", "交易费用"};
const int kProfitWidths[12] = {60, 60, 60, 60, 80, 60, 50, 70, 50, 60, 60, 60};
// Not the profit order with a column left out: the lowest price and current price come before the
// invested money here, as in the holdings branch of WalkPortfolio.
const char* const kHoldingsHeaders[11] = {"股票代码", "股票简称", "持仓数量", "持仓成本", "最低卖价", "现价",
                                          "投入资金", "浮动盈亏", "比昨日",   "盈亏增减", "交易费用"};
const int kHoldingsWidths[11] = {60, 60, 60, 60, 60, 60, 80, 80, 60, 80, 80};

namespace {

const char kEmptyText[] = "  -  ";

// What the sale brought by its own rate and fee, less the sold shares at average cost: proceeds of
// 11950 for 1000 shares with an average of 10 give 1950.
double SaleProfit(const AccountRecord& rec, double dAverage)
{
    return TradeAmount(false, rec.quantity, rec.price, rec.rate, rec.fee) - static_cast<double>(rec.quantity) * dAverage;
}

double DividendOf(const AccountRecord& rec, const CHoldingHistory& holdings)
{
    return DividendCash(holdings.SharesWorkedFrom(rec), rec.rate);
}

}  // namespace

// A figure that is not finite becomes kEmptyText, which WalkPortfolio compares against before
// adding a percent sign.
CString FormatMoney(double d)
{
    if (!std::isfinite(d)) return kEmptyText;
    CString s;
    s.Format("%3.2f", d);
    return s;
}

// Both prices stay 0 when the code is empty or unknown or there is no day bar, so callers must
// expect zero and not divide by it unchecked.
void GetStockPrice(const CString& strCode, double& dPrice, double& dPrevClose)
{
    dPrice = dPrevClose = 0;
    if (strCode.IsEmpty()) return;
    // Base 10 is given explicitly, so a code with leading zeros is not read as octal.
    const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(std::strtol(strCode, nullptr, 10)));
    if (!pGoods) return;
    // The record's quote is the day's (a new trading day empties it); the
    // day file ends with yesterday until the day's history is fetched.
    const float fLast = pGoods->GetFieldValue(FIELD_LAST);
    const float fPrevClose = pGoods->GetFieldValue(FIELD_PRECLOSE);
    if (fLast > 0 || fPrevClose > 0) {
        // Without a last price yet, the previous close stands in for it, so the stock shows no
        // change instead of a total loss.
        dPrice = PriceFigure(fLast > 0 ? fLast : fPrevClose);
        dPrevClose = PriceFigure(fPrevClose);
        return;
    }
    std::unique_ptr<BarFileRecord> pBar(pGoods->ReadLastDayBar());
    if (!pBar) return;
    // The day bar holds prices in thousandths: 12340 is 12.34.
    dPrice = pBar->m_nClose / 1000.0;
    dPrevClose = pBar->m_nPreClose / 1000.0;
}

// Replays one stock's operations, carrying shares, total cost and average cost from record to
// record. The other stocks' records in the list are passed over. Fees go both into the stock's own
// sum and into dTotalFees, which is added to and never reset here, so one total can run through
// all the stocks.
StockStatistics WalkStock(const std::vector<AccountRecord>& working, const CString& strCode,
                          const CHoldingHistory& holdings, double& dTotalFees)
{
    StockStatistics s;
    s.strCode = strCode;
    BOOL bFirst = TRUE;
    auto fees = [&](const AccountRecord& rec) {
        const double f = TradeFee(rec);
        s.dFees += f;
        dTotalFees += f;
    };
    for (const AccountRecord& rec : working) {
        if (GetRecordCode(rec) != strCode) continue;
        switch (rec.type) {
        case OP_BUY:
            s.nShares = bFirst ? rec.quantity : TruncToInt(static_cast<double>(s.nShares) + rec.quantity);
            s.dCost = bFirst ? rec.amount : s.dCost + rec.amount;
            s.dAverage = AverageCost(s.dCost, s.nShares);
            fees(rec);
            break;
        case OP_SELL:
            // A sale can be the stock's first record here, for instance when the profit view's
            // dates begin after the purchase. The holding then starts negative: 500 shares sold
            // give -500 shares and minus the sale amount as cost.
            if (bFirst) {
                s.nShares = TruncToInt(-static_cast<double>(rec.quantity));
                s.dCost = -rec.amount;
                s.dAverage = AverageCost(s.dCost, s.nShares);
                fees(rec);
                s.dRealised = SaleProfit(rec, s.dAverage);
            } else {
                // Selling more than is held stops at 0. The average is left alone and the cost is
                // rebuilt from it: 2000 shares at an average of 11 less 500 leave 1500 shares
                // costing 16500.
                s.nShares = std::max(0, TruncToInt(static_cast<double>(s.nShares) - rec.quantity));
                s.dCost = s.nShares * s.dAverage;
                fees(rec);
                s.dRealised += SaleProfit(rec, s.dAverage);
            }
            break;
        case OP_DIVIDEND: s.dRealised += DividendOf(rec, holdings); break;
        // The shares a bonus or a full-entitlement rights issue brings and
        // what the latter costs are the holding history's, as the cash and
        // the ledger count them: worked out from the holding before its
        // date, whatever that day's records and the order of their entry.
        case OP_BONUS: {
            const double dHeld = bFirst ? 0 : s.nShares;
            s.nShares = TruncToInt(dHeld + CHoldingHistory::SharesBrought(rec, holdings.SharesWorkedFrom(rec)));
            // Bonus shares add no cost, so the average falls: 1000 shares costing 10000 plus 200
            // bonus shares come to about 8.33 each.
            s.dAverage = AverageCost(s.dCost, s.nShares);
            break;
        }
        case OP_RIGHTS:
            // A quantity of 0 marks the full entitlement, worked out from the holding; any other
            // quantity is taken with its recorded amount, as for a purchase.
            if (rec.quantity == 0) {
                const int nFrom = holdings.SharesWorkedFrom(rec);
                const double dHeld = bFirst ? 0 : s.nShares;
                s.dCost = (bFirst ? 0 : s.dCost) + RightsCost(nFrom, rec.rate, rec.price);
                s.nShares = TruncToInt(dHeld + CHoldingHistory::SharesBrought(rec, nFrom));
            } else {
                s.nShares = bFirst ? rec.quantity : TruncToInt(static_cast<double>(s.nShares) + rec.quantity);
                s.dCost = bFirst ? rec.amount : s.dCost + rec.amount;
            }
            s.dAverage = AverageCost(s.dCost, s.nShares);
            break;
        default: break;
        }
        bFirst = FALSE;
    }
    return s;
}

void WalkPortfolio(const std::vector<AccountRecord>& records, const PortfolioQuery& query,
                   std::vector<std::vector<CString>>& rows, PortfolioTotals& totals)
{
    rows.clear();
    totals = PortfolioTotals();
    // Built from all the records, not only those in the date range, so a dividend inside the range
    // still counts shares bought before it.
    const CHoldingHistory holdings(records.data(), static_cast<int>(records.size()));
    std::vector<AccountRecord> working;
    for (const AccountRecord& rec : records) {
        // Both end dates are included. A record outside them is also left out of the cash and
        // deposit totals; the holdings view takes every date.
        if (query.bProfit && (rec.date < query.nFrom || rec.date > query.nTo)) continue;
        switch (rec.type) {
        case OP_DEPOSIT:
            totals.dCash += rec.amount;
            totals.dDeposits += rec.amount;
            totals.dNetInvestment += rec.amount;
            break;
        case OP_WITHDRAW:
            totals.dCash -= rec.amount;
            totals.dWithdrawals += rec.amount;
            totals.dNetInvestment -= rec.amount;
            break;
        case OP_BUY: totals.dCash -= rec.amount; break;
        case OP_SELL: totals.dCash += rec.amount; break;
        case OP_DIVIDEND: totals.dCash += DividendOf(rec, holdings); break;
        case OP_RIGHTS:
            totals.dCash -= rec.quantity == 0 ? RightsCost(holdings.SharesWorkedFrom(rec), rec.rate, rec.price)
                                              : rec.amount;
            break;
        default: break;
        }
        // A range test: it relies on the stock operations' type values lying between OP_BUY and
        // OP_RIGHTS.
        if (rec.type >= OP_BUY && rec.type <= OP_RIGHTS) working.push_back(rec);
    }

    // Each pass handles the front record's stock and erases all its records, so the loop ends and
    // the rows come in the order in which the stocks first appear.
    while (!working.empty()) {
        const CString strCode = GetRecordCode(working.front());
        const StockStatistics s = WalkStock(working, strCode, holdings, totals.dFees);
        std::erase_if(working, [&strCode](const AccountRecord& rec) { return GetRecordCode(rec) == strCode; });

        double dPrice = 0, dPrevClose = 0;
        GetStockPrice(strCode, dPrice, dPrevClose);
        const double dMarket = s.nShares * dPrice;
        const double dPrevValue = s.nShares * dPrevClose;
        // Added before the skips below, so the market value also covers stocks that get no row.
        totals.dMarketValue += dMarket;
        totals.dPrevCloseValue += dPrevValue;
        if (!query.bProfit) {
            // Counted before the skip, so stocks sold out completely still add their realised
            // profit. The profit view adds it further down, only for stocks that pass the code
            // filter.
            totals.dRealisedProfit += s.dRealised;
            if (s.nShares < 1) continue;
        } else if (!query.strFilterCode.IsEmpty() && strCode != query.strFilterCode) {
            continue;
        }
        if (strCode.IsEmpty()) continue;

        float fTaxTyped = 0, fChargeTyped = 0;
        GetFeeRate(strCode, &fTaxTyped, &fChargeTyped);
        const double dTax = TypedDecimal(fTaxTyped), dCharge = TypedDecimal(fChargeTyped);
        const double a = s.dAverage;
        // Rounds the average to cents so that the invested money equals the shares times the cost
        // shown: 300 shares at 3.3333 give 999.00, not 999.99.
        const double dRound2 = std::trunc((a + 0.005) * 100) / 100;
        CString strInvested = kEmptyText;
        if (s.nShares != 0) {
            strInvested = FormatMoney(s.nShares * dRound2);
            totals.dInvested += s.nShares * dRound2;
        }
        // What selling everything now would leave, against the unrounded cost: 1000 shares at 12
        // with an average of 10, a rate of 0.001 and a charge of 5 give 11988 - 5 - 10000 = 1983.
        const double dFloating = s.nShares > 0 ? s.nShares * dPrice * (1 - dTax) - dCharge -
                                                     s.nShares * a
                                               : 0.0;
        totals.dFloatingProfit += dFloating;
        CString strVsYesterday = kEmptyText;
        // Keeps a zero or tiny previous value out of the division.
        if (dPrevValue >= 1.0) {
            strVsYesterday = FormatMoney((dMarket - dPrevValue) * 100 / dPrevValue);
            if (strVsYesterday != kEmptyText) strVsYesterday += "%";
        }
        CString strShares;
        strShares.Format("%d", s.nShares);
        const CString strCost = s.nShares == 0 ? CString(kEmptyText) : FormatMoney(a);
        // The average raised by the tax rate, without the fixed charge: 10 at a rate of 0.001
        // gives 10.01. An average under 0.5 shows as empty.
        const CString strLowest = a < 0.5 ? CString(kEmptyText) : FormatMoney((1 + dTax) * a);
        const CString strName = LookupStockName(strCode);
        if (query.bProfit) {
            totals.dRealisedProfit += s.dRealised;
            rows.push_back({strCode.Mid(1), strName, strShares, strCost, strInvested, strLowest, FormatMoney(dPrice),
                            FormatMoney(dFloating), strVsYesterday, FormatMoney(s.dRealised),
                            FormatMoney(dMarket - dPrevValue), FormatMoney(s.dFees)});
        } else {
            rows.push_back({strCode.Mid(1), strName, strShares, strCost, strLowest, FormatMoney(dPrice), strInvested,
                            FormatMoney(dFloating), strVsYesterday, FormatMoney(dMarket - dPrevValue),
                            FormatMoney(s.dFees)});
        }
    }
}

std::vector<std::vector<CString>> SummaryTexts(const PortfolioTotals& t)
{
    const double dTotalProfit = t.dFloatingProfit + t.dRealisedProfit;
    // No net investment means no rate, which avoids dividing by zero. The percent sign is in the
    // caption, so 1500 on 50000 reads 3.00.
    const CString strRate = t.dNetInvestment == 0 ? CString(kEmptyText)
                                                  : FormatMoney(dTotalProfit * 100 / t.dNetInvestment);
    return {
        {"存入资金(元)", FormatMoney(t.dDeposits), "投入资金(元)", FormatMoney(t.dInvested), "浮动盈亏(元)",
         FormatMoney(t.dFloatingProfit)},
        {"提取资金(元)", FormatMoney(t.dWithdrawals), "现金余额(元)", FormatMoney(t.dCash), "盈亏增减(元)",
         FormatMoney(t.dMarketValue - t.dPrevCloseValue)},
        {"总投资(元)", FormatMoney(t.dNetInvestment), "股票市值(元)", FormatMoney(t.dMarketValue), "总收益(元)",
         FormatMoney(dTotalProfit)},
        {"交易费用(元)", FormatMoney(t.dFees), "账面市值(元)", FormatMoney(t.dMarketValue + t.dCash),
         "总收益率(%)", strRate},
    };
}
