/*
 * Turns the big-endian body of a radar reply into display texts, and supplies the column layouts,
 * sort comparison and caption that go with them. The category selects the header size, row size
 * and column set, and DecodeRadarReply combines these to place each wire field in its column. The
 * comparison works on the finished texts rather than on the wire values, so a change to a column's
 * format or position also affects sorting.
 */
#include "level2/tick/RadarData.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/GbkField.h"
#include "level2/tick/Level2Cache.h"

namespace {

CString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
CString Format(const char* fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    // Output is cut at 255 characters plus the terminator.
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    return CString(buf);
}

// Prices travel as thousandths: 12340 becomes "12.34".
CString Price(int v) { return Format("%.02f", v / 1000.0); }
// Percentages travel as hundredths: 1234 becomes "12.34%".
CString Percent(int v) { return Format("%.02f%%", v / 100.0); }
// Drops the year of a YYYYMMDD date: 20240315 becomes "03/15".
CString MonthDay(int nDate) { return Format("%02d/%02ld", nDate / 100 % 100, static_cast<long>(nDate % 100)); }
// The time is a decimal HHMM number: 935 becomes "09:35".
CString Hhmm(int v) { return Format("%02d:%02d", v / 100, v % 100); }

int Long(const BYTE* p) { return static_cast<int>(GetBe32(p)); }
short Short(const BYTE* p) { return static_cast<short>(GetBe16(p)); }

}  // namespace

// The order here is a contract with DecodeRadarReply, which sizes each row's texts from this list
// and fills them by index, and with the column numbers in IsRadarTextColumn.
std::vector<RadarColumn> GetRadarColumns(int nCategory)
{
    switch (nCategory) {
    case RADAR_TODAY_SCAN:
        return {{"股票代码", 10}, {"股票名称", 10}, {"最新价", 8},   {"涨幅", 8},  {"进入次数", 10},
                {"进入时间", 10}, {"进入价格", 10}, {"周涨幅", 8}, {"月涨幅", 10}};
    case RADAR_TRACKING:
        return {{"股票代码", 10}, {"股票名称", 10}, {"最新价", 8},    {"涨幅", 8},
                {"状态提示", 10}, {"提示时间", 10}, {"提示价格", 10}, {"进入时间", 10},
                {"进入价格", 10}, {"最大涨幅", 10}, {"当前收益", 10}};
    case RADAR_RISK:
        return {{"股票简称", 10}, {"代码", 8},   {"现价", 8},      {"涨幅", 8},
                {"推荐日", 8},    {"推荐价", 8}, {"最大作空", 10}, {"备注", 8}};
    case RADAR_HISTORY:
        return {{"股票简称", 10}, {"代码", 8},       {"推荐日", 8}, {"推荐价", 8}, {"卖出日", 8},
                {"卖出价", 8},    {"大盘涨幅", 10}, {"收益", 8},   {"最大幅", 8}};
    default: return {};
    }
}

// Each category has as many columns as in GetRadarColumns, but the name comes before the code in
// all four, while there RADAR_TODAY_SCAN and RADAR_TRACKING start with the code.
std::vector<RadarColumn> GetRadarBarColumns(int nCategory)
{
    switch (nCategory) {
    case RADAR_TODAY_SCAN:
        return {{"股票简称", 8}, {"代码", 8},   {"现价", 8},   {"涨幅", 6},  {"次数", 5},
                {"进入时间", 8}, {"进入价", 8}, {"周涨幅", 6}, {"月涨幅", 6}};
    case RADAR_TRACKING:
        return {{"股票简称", 8}, {"代码", 8},   {"现价", 8},   {"涨幅", 8},   {"状态", 7},  {"状态时间", 8},
                {"状态价", 7},   {"推荐日", 7}, {"推荐价", 7}, {"最大幅", 7}, {"现收益", 7}};
    case RADAR_RISK:
        return {{"股票简称", 8}, {"代码", 8},   {"现价", 8},     {"涨幅", 8},
                {"推荐日", 7},   {"推荐价", 7}, {"最大作空", 9}, {"备注", 8}};
    case RADAR_HISTORY:
        return {{"股票简称", 8}, {"代码", 7},   {"推荐日", 7},   {"推荐价", 7}, {"卖出日", 7},
                {"卖出价", 7},   {"大盘涨幅", 9}, {"收益", 6},   {"最大幅", 8}};
    default: return {};
    }
}

// Each size ends just after the last field DecodeRadarReply reads: for RADAR_TRACKING, a four-byte
// value at offset 43 gives 47.
int GetRadarRowSize(int nCategory)
{
    switch (nCategory) {
    case RADAR_TODAY_SCAN: return 40;
    case RADAR_TRACKING: return 47;
    case RADAR_RISK: return 40;
    case RADAR_HISTORY: return 44;
    default: return 0;
    }
}

// Nine common bytes, plus four for each average the category carries: none, one or two.
int GetRadarHeaderSize(int nCategory)
{
    switch (nCategory) {
    case RADAR_TODAY_SCAN: return 9;
    case RADAR_RISK: return 13;
    case RADAR_TRACKING:
    case RADAR_HISTORY: return 17;
    default: return 0;
    }
}

CString RadarCodeText(int nFullCode)
{
    // 1600000 becomes "600000", and 1 becomes "000001" through the zero padding.
    const long n = nFullCode > 1000000 ? nFullCode - 1000000L : nFullCode;
    return Format("%06ld", n);
}

const char* RadarStateText(int nState)
{
    static const char* const kStates[] = {"弱势", "盘整", "强势", "加速", "强势卖", "获利卖", "调整卖", "弱势卖"};
    // States count from 1, hence the shift by one; anything outside 1 to 8 shows as "--".
    return nState >= 1 && nState <= 8 ? kStates[nState - 1] : "--";
}

BOOL DecodeRadarReply(const BYTE* pBody, int nLength, int nCategory, RadarReplyHeader& h, std::vector<RadarRow>& rows)
{
    rows.clear();
    const int nHeader = GetRadarHeaderSize(nCategory);
    const int nRowSize = GetRadarRowSize(nCategory);
    // Nine bytes cover the fields common to all categories, so the category can be read before the
    // full header length is checked. An unknown category has header size 0 and stops here, which
    // also keeps its row size of 0 out of the division below.
    if (!pBody || nHeader == 0 || nLength < 9) return FALSE;
    h.nCategory = Short(pBody);
    if (h.nCategory != nCategory || nLength < nHeader) return FALSE;
    h.nTotal = Short(pBody + 2);
    h.byUpdate = pBody[4];
    h.nFirstIndex = Short(pBody + 5);
    h.nRows = Short(pBody + 7);
    // The averages exist only in the longer headers; they are zeroed otherwise, so a reused header
    // keeps no old figures.
    h.nAvgMaxRise = nHeader >= 13 ? Long(pBody + 9) : 0;
    h.nAvgGain = nHeader >= 17 ? Long(pBody + 13) : 0;
    int n = h.nRows < RADAR_MAX_ROWS ? h.nRows : RADAR_MAX_ROWS;
    // A RADAR_TRACKING body of 117 bytes holds (117 - 17) / 47 = 2 whole rows, whatever count was
    // announced. h.nRows keeps the announced number, and a negative one simply yields no rows.
    const int nWhole = (nLength - nHeader) / nRowSize;
    if (n > nWhole) n = nWhole;
    const size_t nColumns = GetRadarColumns(nCategory).size();
    for (int k = 0; k < n; ++k) {
        const BYTE* r = pBody + nHeader + k * nRowSize;
        RadarRow row;
        row.nFullCode = Long(r);
        // Creates every column's text up front, because the cases below assign by index.
        row.texts.resize(nColumns);
        const CString strCode = RadarCodeText(row.nFullCode);
        const CString strName = CleanGbkText(r + 8, 8);
        std::vector<CString>& t = row.texts;
        switch (nCategory) {
        case RADAR_TODAY_SCAN:
            t[0] = strCode, t[1] = strName, t[2] = Price(Long(r + 16)), t[3] = Percent(Long(r + 20));
            row.nPrice = Long(r + 16);
            t[4] = Format("%d", Short(r + 24)), t[5] = Hhmm(Short(r + 26)), t[6] = Price(Long(r + 28));
            t[7] = Percent(Long(r + 32)), t[8] = Percent(Long(r + 36));
            break;
        case RADAR_TRACKING:
            t[0] = strCode, t[1] = strName, t[2] = Price(Long(r + 16)), t[3] = Percent(Long(r + 20));
            row.nPrice = Long(r + 16);
            // The state takes a single byte, so the fields after it sit at odd offsets; reading
            // them byte by byte avoids any alignment requirement.
            t[4] = RadarStateText(r[24]), t[5] = Hhmm(Short(r + 25)), t[6] = Price(Long(r + 27));
            t[7] = MonthDay(Long(r + 31)), t[8] = Price(Long(r + 35)), t[9] = Percent(Long(r + 39));
            t[10] = Percent(Long(r + 43));
            break;
        case RADAR_RISK:
            t[0] = strName, t[1] = strCode, t[2] = Price(Long(r + 16)), t[3] = Percent(Long(r + 20));
            row.nPrice = Long(r + 16);
            t[4] = MonthDay(Long(r + 24)), t[5] = Price(Long(r + 28)), t[6] = Percent(Long(r + 32));
            t[7] = Long(r + 36) == 1000 ? "停止跟踪" : "";
            break;
        case RADAR_HISTORY:
            t[0] = strName, t[1] = strCode, t[2] = MonthDay(Long(r + 16)), t[3] = Price(Long(r + 20));
            // The last three wire fields run opposite to the columns: offset 32 fills column 8, 36
            // fills column 7 and 40 fills column 6.
            t[4] = MonthDay(Long(r + 24)), t[5] = Price(Long(r + 28)), t[8] = Percent(Long(r + 32));
            t[7] = Percent(Long(r + 36)), t[6] = Percent(Long(r + 40));
            break;
        }
        rows.push_back(std::move(row));
    }
    return TRUE;
}

// Columns not named here are compared as numbers by CompareRadarTexts. RADAR_HISTORY falls to the
// default, since its rows are never reordered.
BOOL IsRadarTextColumn(int nCategory, int nColumn)
{
    switch (nCategory) {
    case RADAR_TODAY_SCAN: return nColumn == 0 || nColumn == 1 || nColumn == 5;
    case RADAR_TRACKING: return nColumn == 0 || nColumn == 1 || nColumn == 4;
    case RADAR_RISK: return nColumn == 0 || nColumn == 1 || nColumn == 4 || nColumn == 7;
    default: return FALSE;
    }
}

int CompareRadarTexts(int nCategory, int nColumn, int nDirection, const CString& a, const CString& b)
{
    if (nCategory == RADAR_HISTORY) return 0;
    BOOL bSecondGreaterOrEqual;
    if (IsRadarTextColumn(nCategory, nColumn)) {
        bSecondGreaterOrEqual = std::strcmp(b.GetString(), a.GetString()) >= 0;
    } else {
        // atof stops at the percent sign, so "12.34%" compares as 12.34. As strings, "5.20" would
        // rank above "12.34".
        bSecondGreaterOrEqual = std::atof(b.GetString()) >= std::atof(a.GetString());
    }
    // Direction 1 gives 1 when b is greater, moving a behind it; direction 3 gives -1 for the same
    // pair. With a "5.20", b "12.34" and direction 1, the result is 1 and 12.34 comes first.
    return bSecondGreaterOrEqual ? 2 - nDirection : nDirection - 2;
}

CString RadarSummaryLine(const RadarReplyHeader& h, int nTradeDate)
{
    // Both averages arrive as hundredths of a percent, so 1234 prints as 12.34%.
    const double dRise = h.nAvgMaxRise / 100.0, dGain = h.nAvgGain / 100.0;
    switch (h.nCategory) {
    case RADAR_TODAY_SCAN: {
        // A total below 1 leaves just the category name, though this category still gets the date:
        // 20240315 is written as 2024年3月15日.
        CString s = h.nTotal < 1 ? CString("黑马雷达") : Format("黑马雷达----扫描出%d支股票", h.nTotal);
        return s + Format("    %ld年%ld月%ld日", static_cast<long>(nTradeDate / 10000),
                          static_cast<long>(nTradeDate / 100 % 100), static_cast<long>(nTradeDate % 100));
    }
    case RADAR_TRACKING:
        return h.nTotal < 1 ? CString("快马加鞭")
                            : Format("快马加鞭----%d支股票    平均最大幅%.02f%%    平均收益%.02f%%", h.nTotal, dRise, dGain);
    case RADAR_HISTORY:
        return h.nTotal < 1 ? CString("黑马金牌榜")
                            : Format("黑马金牌榜----%d支股票    平均最大幅%.02f%%   平均收益%.02f%%", h.nTotal, dRise, dGain);
    case RADAR_RISK:
        // The reply carries no average of the short moves: the line leaves
        // it out rather than show a 0.00 % no row bears out.
        return h.nTotal < 1 ? CString("老马识途") : Format("老马识途----%d支股票    平均最大幅%.02f%%", h.nTotal, dRise);
    default: return CString();
    }
}
