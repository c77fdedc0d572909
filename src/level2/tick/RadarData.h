// The radar lists (request 11101, reply 11102): stocks the quote server
// picked in four categories, decoded into the column texts of the radar list
// view, with the columns of each category, their comparators and the
// category's summary line.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr WORD MSG_RADAR = 11101;
constexpr int RADAR_MAX_ROWS = 100;

enum RadarCategory : short {
    RADAR_TODAY_SCAN = 101,  // 黑马雷达
    RADAR_TRACKING = 2,      // 快马加鞭
    RADAR_RISK = 3,          // 老马识途
    RADAR_HISTORY = 4,       // 黑马金牌榜
};

struct RadarColumn
{
    const char* caption;
    int nWidthX;  // in widths of "X"
};

// The columns of a category; empty for another value.
std::vector<RadarColumn> GetRadarColumns(int nCategory);
// The columns of a radar dock bar of the category (widths in widths of
// "6"); empty for another value.
std::vector<RadarColumn> GetRadarBarColumns(int nCategory);
// Bytes of one row of the category, and the offset of the first row; 0 for
// another value.
int GetRadarRowSize(int nCategory);
int GetRadarHeaderSize(int nCategory);

struct RadarReplyHeader
{
    short nCategory = 0;
    short nTotal = 0;
    BYTE byUpdate = 0;
    short nFirstIndex = 0;
    short nRows = 0;        // as announced
    int nAvgMaxRise = 0;    // categories 2, 3, 4: percent * 100
    int nAvgGain = 0;       // categories 2, 4
};

struct RadarRow
{
    int nFullCode = 0;
    std::vector<CString> texts;  // one a column
    // The row's price today (x 1000; 0 before its first trade), for the
    // categories whose rows carry one, else -1.
    int nPrice = -1;
};

// Decodes a reply for nCategory: FALSE when the body is too short for the
// header or the reply is of another category. At most 100 rows, and only
// those the body holds whole.
BOOL DecodeRadarReply(const BYTE* pBody, int nLength, int nCategory, RadarReplyHeader& header,
                      std::vector<RadarRow>& rows);

// The code column's text: "%06ld" after taking 1000000 off codes above it.
CString RadarCodeText(int nFullCode);
// The state text of category 2.
const char* RadarStateText(int nState);
// Column of the category compared as a string.
BOOL IsRadarTextColumn(int nCategory, int nColumn);
// The list's comparator for two item texts of the sort column: direction 1
// puts the greater first, 3 the smaller; category 4 keeps the order.
int CompareRadarTexts(int nCategory, int nColumn, int nDirection, const CString& a, const CString& b);
// The category's summary line after a page; nTradeDate YYYYMMDD.
CString RadarSummaryLine(const RadarReplyHeader& header, int nTradeDate);
