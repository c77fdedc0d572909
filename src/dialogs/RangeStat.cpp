/*
 * Sums up a stretch of bars or minute records and turns the figures into display texts.
 * CalcBarRangeStat and CalcMinuteRangeStat check the range, walk it for extremes and totals and
 * fill a RangeStatTexts; a figure whose divisor is zero is left unset. For period 1
 * CalcBarRangeStat also asks CalcAvgCostPrice, whose price replaces the plain average. The group
 * table takes another path: BuildGroupStageItem, then GroupStageRowTexts, then
 * CompareGroupStageTexts, which compares the finished texts. AdjustBarsForExRights is the one
 * function that changes the bars it is given.
 */
#include "dialogs/RangeStat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/TradingTime.h"

CString FormatStatPrice(double dValue, BOOL bThreeDecimals)
{
    // The small addend lifts values just under a half: 10.1246 becomes 10.1251 and prints 10.13,
    // where plain rounding would give 10.12.
    CString s;
    if (bThreeDecimals) s.Format("%.03f", dValue + 0.00005);
    else s.Format("%.02f", dValue + 0.0005);
    return s;
}

CString FormatStatPercent(double dValue)
{
    CString s;
    s.Format("%.02f", dValue);
    return s + "％";
}

CString FormatStatDate(int nDate)
{
    // Takes a yyyymmdd number: 20240315 gives 2024, then 315 / 100 = 3, then 15, so "2024-03-15".
    CString s;
    s.Format("%04ld-%02ld-%02ld", static_cast<long>(nDate / 10000), static_cast<long>(nDate % 10000 / 100),
             static_cast<long>(nDate % 100));
    return s;
}

void AdjustBarsForExRights(BarRecord* pBars, int nCount)
{
    // Runs from the last bar back, so f gathers the factors of the later bars and the last bar
    // stays as it is. m_fPreClose is not scaled, so the bars must be raw: a second pass would work
    // out other factors.
    double f = 1.0;
    for (int k = nCount - 1; k >= 0; --k) {
        BarRecord& b = pBars[k];
        b.m_fOpen = static_cast<float>(b.m_fOpen * f);
        b.m_fHigh = static_cast<float>(b.m_fHigh * f);
        b.m_fLow = static_cast<float>(b.m_fLow * f);
        b.m_fClose = static_cast<float>(b.m_fClose * f);
        // Read before the earlier bar is scaled in the next turn. With f at 1, a close of 10
        // followed by an m_fPreClose of 9 gives 0.9, so that close becomes 9; a zero on either
        // side leaves f alone.
        if (k > 0 && b.m_fPreClose != 0 && pBars[k - 1].m_fClose != 0)
            f = f * b.m_fPreClose / pBars[k - 1].m_fClose;
    }
}

GroupStageItem BuildGroupStageItem(const BarRecord* pBars, int nCount, int nFullCode, const CString& strName,
                                   float fCapital)
{
    GroupStageItem item;
    item.nFullCode = nFullCode;
    item.strName = strName;
    item.fCapital = fCapital;
    if (nCount <= 0) return item;
    item.fOpen = pBars[0].m_fOpen;
    item.fHigh = pBars[0].m_fHigh;
    item.fLow = pBars[0].m_fLow;
    item.nHighDate = item.nLowDate = pBars[0].m_nDate;
    item.fVolume = pBars[0].m_fVolume;
    item.fClose = pBars[nCount - 1].m_fClose;
    for (int i = 1; i < nCount; ++i) {
        item.fVolume += pBars[i].m_fVolume;
        if (pBars[i].m_fHigh > item.fHigh) {
            item.fHigh = pBars[i].m_fHigh;
            item.nHighDate = pBars[i].m_nDate;
        }
        if (pBars[i].m_fLow < item.fLow) {
            item.fLow = pBars[i].m_fLow;
            item.nLowDate = pBars[i].m_nDate;
        }
    }
    return item;
}

std::vector<CString> GroupStageRowTexts(const GroupStageItem& item)
{
    const BOOL b3 = IsShanghaiBCode(item.nFullCode) || IsFundCode(item.nFullCode);
    auto pct = [](double d) {
        CString s;
        s.Format("%.02f", d);
        return s;
    };
    // CompareGroupStageTexts picks its comparison by these column positions, so the two must
    // change together.
    std::vector<CString> t(12);
    t[0].Format("%06ld", static_cast<long>(item.nFullCode % 1000000));
    t[1] = item.strName;
    const double dOpen = PriceFigure(item.fOpen), dClose = PriceFigure(item.fClose);
    const double dHigh = PriceFigure(item.fHigh), dLow = PriceFigure(item.fLow);
    if (item.fOpen != 0) t[2] = pct((dClose / dOpen - 1) * 100);
    // Volume is in hands of 100 shares and capital in 10,000 shares, so the quotient is already a
    // percentage: 50,000 / 10,000 = 5, for 5 million of 100 million shares.
    if (item.fCapital != 0) t[3] = pct(item.fVolume / item.fCapital);
    if (item.fOpen != 0) t[4] = pct((dHigh / dOpen - 1) * 100);
    if (item.fLow != 0) t[5] = pct((dHigh / dLow - 1) * 100);
    t[6] = FormatStatPrice(item.fOpen, b3);
    t[7] = FormatStatPrice(item.fClose, b3);
    t[8] = FormatStatPrice(item.fHigh, b3);
    t[9] = FormatStatDate(item.nHighDate);
    t[10] = FormatStatPrice(item.fLow, b3);
    t[11] = FormatStatDate(item.nLowDate);
    return t;
}

int CompareSortTexts(const CString& a, const CString& b, BOOL bText, int nDirection)
{
    // Numbers go through atof because "10.00" would sort below "9.50" as text; an empty text
    // counts as 0.
    const bool bGreater =
        bText ? std::strcmp(a.GetString(), b.GetString()) > 0 : std::atof(a.GetString()) > std::atof(b.GetString());
    return bGreater ? nDirection - 2 : 2 - nDirection;
}

int CompareGroupStageTexts(const CString& a, const CString& b, int nColumn, int nDirection)
{
    return CompareSortTexts(a, b, nColumn == 0 || nColumn == 1 || nColumn == 9 || nColumn == 11, nDirection);
}

CString GroupStageTitle(const CString& strGroup, int nStartDate, int nEndDate)
{
    CString s;
    s.Format(" (从 %04ld-%02ld-%02ld 到 %04ld-%02ld-%02ld)", static_cast<long>(nStartDate / 10000),
             static_cast<long>(nStartDate % 10000 / 100), static_cast<long>(nStartDate % 100),
             static_cast<long>(nEndDate / 10000), static_cast<long>(nEndDate % 10000 / 100),
             static_cast<long>(nEndDate % 100));
    return "板块阶段统计结果 - " + strGroup + s;
}

float StockCapital(const CGoods* pStock)
{
    // The record keeps 10,000 shares (万股), the unit the dialogs show.
    return pStock ? pStock->m_fFloatShares : 0.0f;
}

float CalcAvgCostPrice(const BarRecord* pBars, int nCount, int nStart, int nEnd, const CGoods* pStock)
{
    // Builds a grid of price levels over the range, spreads the volume of the bars over it and
    // returns the level that holds the most; 0 means no price was found.
    if (!pBars || nCount <= 0 || nStart < 0 || nEnd >= nCount || nStart > nEnd) return 0;
    // Prices in thousandths, each the figure its float stands for.
    auto milli = [](float f) { return static_cast<int64_t>(std::llround(PriceFigure(f) * 1000)); };
    float H = 0, L = 0, Vmax = 0;
    if (nStart < nEnd) {
        H = pBars[nStart].m_fHigh > 0 ? pBars[nStart].m_fHigh : 0;
        L = pBars[nStart].m_fLow > 0 ? pBars[nStart].m_fLow : 0;
        Vmax = pBars[nStart].m_fVolume;
        // Bar nEnd does not take part here, so a one-bar range leaves H and L at 0 and ends in the
        // h <= l return.
        for (int i = nStart + 1; i < nEnd; ++i) {
            const BarRecord& b = pBars[i];
            if (b.m_fHigh > 0 && b.m_fHigh > H) H = b.m_fHigh;
            if (b.m_fLow > 0 && (L <= 0 || b.m_fLow < L)) L = b.m_fLow;
            if (b.m_fVolume > Vmax) Vmax = b.m_fVolume;
        }
    }
    double T = 7.0 * Vmax;
    const double C = StockCapital(pStock);
    // 100 * C would be the whole float in hands, so T is capped at 90 percent of it.
    if (C > 0 && 90 * C < T) T = 90 * C;
    // D keeps y small for its int: a T of 5e8 becomes 5e6 with D = 100. T and y are divided alike,
    // so their ratio holds apart from y's cut fraction.
    double D = 1;
    if (T > 1e10) D = 10000;
    else if (T > 1e9) D = 1000;
    else if (T > 1e8) D = 100;
    else if (T > 1e7) D = 10;
    T = T / D;
    const int64_t h = milli(H), l = milli(L);
    if (h <= l) return 0;
    // For h - l = 350 the step g is 349 / 100 + 1 = 4 and m is 349 / 4 + 1 = 88, so the levels run
    // from l to l + 348.
    const int64_t g = (h - l - 1) / 100 + 1;
    int64_t m = (h - l - 1) / g + 1;
    if (m > 100) m = 100;
    std::vector<double> upper(static_cast<size_t>(m), 0.0), lower(static_cast<size_t>(m), 0.0);
    std::vector<int> w(static_cast<size_t>(m));
    // The loop covers the whole array, not just nStart to nEnd, which set the grid and T.
    for (int j = 0; j < nCount; ++j) {
        const BarRecord& b = pBars[j];
        // The average of a bar is a quotient, no figure of its own: cut to the thousandth.
        int64_t c = static_cast<int64_t>((pStock ? pStock->GetBarAveragePrice(b) : 0.0f) * 1000);
        const int64_t hi = milli(b.m_fHigh), lo = milli(b.m_fLow);
        if (c > hi || c < lo) c = (hi + lo) / 2;
        const int64_t r = hi - c > c - lo ? hi - c : c - lo;
        // At the bar's farther end x is 1.3, so the weight there is exp(-1.69), about 0.18, stored
        // as 18.
        const float sigma = static_cast<float>(r) / 1.3f;
        int S = 0;
        for (int64_t i = 0; i < m; ++i) {
            const int64_t p = l + i * g;
            double wt = 1;
            if (c > 0 && sigma > 0) {
                const double x = static_cast<double>(p - c) / sigma;
                wt = std::exp(-x * x);
            }
            w[static_cast<size_t>(i)] = static_cast<int>(wt * 100);
            S += w[static_cast<size_t>(i)];
        }
        // A bar too far from the grid has its weights cut to 0; skipping it avoids dividing by S
        // and leaves the counters unfaded.
        if (S <= 0) continue;
        const double ref = PriceFigure(j == 0 ? b.m_fOpen : pBars[j - 1].m_fClose);
        const int y = static_cast<int>(b.m_fVolume / D);
        // The percentage of old volume kept: y = 70 against T = 700 gives 90.
        const int k = T != 0 ? static_cast<int>(100 - y / T * 100) : 100;
        for (int64_t i = 0; i < m; ++i) {
            const size_t ui = static_cast<size_t>(i);
            const int64_t p = l + i * g;
            double& counter = static_cast<double>(p) / 1000 > ref ? upper[ui] : lower[ui];
            // With 50 held, k = 90, y = 70, a weight of 100 and S = 1000 the counter becomes 45 +
            // 7 = 52. The counter on the other side of ref keeps its value.
            counter = counter * k / 100 + static_cast<double>(y) * w[ui] / S;
        }
    }
    int64_t best = -1;
    double bestSum = 0;
    for (int64_t i = 0; i < m; ++i) {
        const double sum = upper[static_cast<size_t>(i)] + lower[static_cast<size_t>(i)];
        if (best < 0 || sum > bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    if (best < 0 || bestSum <= 1) return 0;
    return static_cast<float>(static_cast<double>(l + best * g) / 1000);
}

RangeStatTexts CalcBarRangeStat(const BarRecord* pBars, int nCount, int nStart, int nEnd, int nPeriod,
                                const CGoods* pStock, BOOL bThreeDecimals, RangeStatStyle nStyle)
{
    RangeStatTexts t;
    if (!pBars || nCount <= 0 || nStart < 0 || nEnd >= nCount || nStart > nEnd) return t;
    const BarRecord& s = pBars[nStart];
    const BarRecord& e = pBars[nEnd];
    t.strStart = FormatStatDate(s.m_nDate);
    t.strEnd = FormatStatDate(e.m_nDate);
    // The distance between the ends: 4 for bars 10 to 14, while the totals below take in both
    // ends.
    t.strCount.Format("%d", nEnd - nStart);
    t.strLast = FormatStatPrice(e.m_fClose, bThreeDecimals);
    t.strOpen = FormatStatPrice(s.m_fOpen, bThreeDecimals);
    float fHigh = s.m_fHigh, fLow = s.m_fLow;
    double dVolume = s.m_fVolume, dAmount = s.m_fAmount;
    for (int i = nStart + 1; i <= nEnd; ++i) {
        if (pBars[i].m_fHigh > fHigh) fHigh = pBars[i].m_fHigh;
        if (pBars[i].m_fLow < fLow) fLow = pBars[i].m_fLow;
        dVolume += pBars[i].m_fVolume;
        dAmount += pBars[i].m_fAmount;
    }
    t.strHigh = FormatStatPrice(fHigh, bThreeDecimals);
    t.strLow = FormatStatPrice(fLow, bThreeDecimals);
    // Volume comes in hands and amount in thousands of yuan, so the styles differ only in the unit
    // of the amount, millions against ten thousands.
    if (nStyle == RANGE_STYLE_BLOCK) {
        t.strVolume.Format("%.01f万股", dVolume / 100);
        t.strAmount.Format("%.01f百万元", dAmount / 1000);
    } else {
        t.strVolume.Format("%.01f万股", dVolume / 100);
        t.strAmount.Format("%.01f万元", dAmount / 10);
    }
    // 1,200 thousand yuan over 1,000 hands is 1.2 million yuan for 100,000 shares: 1200 / 1000 *
    // 10 = 12 yuan a share.
    if (dAmount != 0 && dVolume != 0) t.strAverage = FormatStatPrice(dAmount / dVolume * 10, bThreeDecimals);
    const double dCapital = StockCapital(pStock);
    if (dCapital != 0) {
        t.strTurnover = FormatStatPercent(dVolume / dCapital);
        t.strCapital.Format("%.01f万股", dCapital);
    }
    if (e.m_fClose != 0 && s.m_fOpen != 0)
        t.strChange = FormatStatPercent((PriceFigure(e.m_fClose) / PriceFigure(s.m_fOpen) - 1) * 100);
    if (fLow != 0) t.strAmplitude = FormatStatPercent((PriceFigure(fHigh) / PriceFigure(fLow) - 1) * 100);
    if (nPeriod == 1 && pStock) {
        const float p = CalcAvgCostPrice(pBars, nCount, nStart, nEnd, pStock);
        if (p > 0) {
            t.strAverage = FormatStatPrice(p, bThreeDecimals);
            t.bCostPrice = TRUE;
        }
    }
    return t;
}

RangeStatTexts CalcMinuteRangeStat(const void* pRecords, int nCount, int nStart, int nEnd, const CGoods* pStock,
                                   BOOL bThreeDecimals)
{
    RangeStatTexts t;
    if (!pRecords || nCount <= 0 || nStart < 0 || nEnd >= nCount || nStart > nEnd) return t;
    // A record begins with floats for price, running volume and running amount; memcpy lets them
    // sit at any byte address.
    auto field = [pRecords](int i, int nField) {
        float f;
        std::memcpy(&f, static_cast<const char*>(pRecords) + static_cast<size_t>(i) * RANGE_MINUTE_RECORD_BYTES +
                            nField * 4, 4);
        return f;
    };
    auto hhmm = [](int i) {
        const short n = MinuteIndexToHhmm(static_cast<short>(i));
        CString s;
        s.Format("%02d:%02d", n / 100, n % 100);
        return s;
    };
    t.strStart = hhmm(nStart);
    t.strEnd = hhmm(nEnd);
    t.strCount.Format("%d", nEnd - nStart);
    const float fFirst = field(nStart, 0), fLast = field(nEnd, 0);
    t.strLast = FormatStatPrice(fLast, bThreeDecimals);
    t.strOpen = FormatStatPrice(fFirst, bThreeDecimals);
    float fHigh = fFirst, fLow = fFirst;
    for (int i = nStart + 1; i <= nEnd; ++i) {
        const float p = field(i, 0);
        if (p > fHigh) fHigh = p;
        if (p < fLow) fLow = p;
    }
    t.strHigh = FormatStatPrice(fHigh, bThreeDecimals);
    t.strLow = FormatStatPrice(fLow, bThreeDecimals);
    // The records count as the stock's quote does (shares and tens of yuan,
    // or hands and 100,000 yuan for an index); the texts show hands and
    // 10,000 yuan.
    const double dShares = (static_cast<double>(field(nEnd, 1)) - (nStart > 0 ? field(nStart - 1, 1) : 0.0f)) *
                           (pStock ? pStock->SharesPerVolumeUnit() : 100.0);
    // Totals run on from record to record, so the range is the end less the record before the
    // start: 900 - 300 = 600. A start at 0 has nothing to take off.
    const double dYuan = (static_cast<double>(field(nEnd, 2)) - (nStart > 0 ? field(nStart - 1, 2) : 0.0f)) *
                         (pStock ? pStock->YuanPerAmountUnit() : 10000.0);
    const long v = static_cast<long>(dShares / 100);
    const long a = static_cast<long>(dYuan / 10000);
    t.strVolume.Format("%ld手", v);
    t.strAmount.Format("%ld万元", a);
    if (dShares > 0 && dYuan > 0)
        t.strAverage = FormatStatPrice(dYuan / dShares, bThreeDecimals);
    const double dCapital = StockCapital(pStock);
    if (dCapital != 0) {
        // Here the volume is in shares, hence the extra / 100: 5,000,000 / 10,000 / 100 = 5.
        t.strTurnover.Format("%.03f", dShares / dCapital / 100);
        t.strTurnover += "％";
        t.strCapital.Format("%.01f万股", dCapital);
    }
    if (fLast != 0 && fFirst != 0) t.strChange = FormatStatPercent((PriceFigure(fLast) / PriceFigure(fFirst) - 1) * 100);
    if (fLow != 0) t.strAmplitude = FormatStatPercent((PriceFigure(fHigh) / PriceFigure(fLow) - 1) * 100);
    return t;
}
