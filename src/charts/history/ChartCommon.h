// What both charts take from the main view: its character cells, the metrics
// of its small and message fonts, the colour table, dashed lines and the
// least-squares line both charts fit through a range.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CFont;

struct ChartMetrics
{
    int CW = 8;      // the view's character width
    int LH = 16;     // its line height
    int SD = 7;      // digit width of the small font
    int SH = 12;     // digit height of the small font
    int nTitleH = 12;  // title row of chart panes: "0" in the message font
};

// The main view's two tip windows beside the pointer: the time (or date) on
// the time axis and the value on the scale.
constexpr int CHART_TIP_TIME = 1;
constexpr int CHART_TIP_VALUE = 2;

// Measured on pDC when given, else on a view device context; the defaults
// above without a view.
ChartMetrics GetChartMetrics(CDC* pDC = nullptr);

// The fonts the charts name, from the view's table (NULL without a view).
CFont* ChartValueFont();    // Arial 400, the price and value labels
CFont* ChartSmallFont();    // the time axis and tips
CFont* ChartLabelFont();    // 新宋体, the sub-charts' scales
CFont* ChartMessageFont();  // 宋体, titles and messages

// The 7 x 7 news icon of both charts at its top-left corner: a filled square
// with a light rim, in a second tone for a group of several news.
void DrawNewsIcon(CDC* pDC, int x, int y, BOOL bMany);

// Entry n of the current colour scheme (black outside the table).
COLORREF ChartColor(int n);

// A horizontal or vertical dashed line with the current pen.
void DrawDashLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2);
// One line of text with the current font and colour.
void DrawChartText(CDC* pDC, const CString& str, CRect rc, UINT nFormat);

// Which of a scale's labels show, given their tops, in a face nHeight
// pixels high, between nMinTop and nMaxBottom: the labels are placed in the
// order given (the first has the first claim), and one that would leave the
// band or print over one already placed is left out. Indexes into tops.
std::vector<bool> ScaleLabelsShown(const std::vector<int>& tops, const std::vector<int>& order, int nHeight,
                                   int nMinTop, int nMaxBottom);

// Fields of a received body, whose length the caller has checked: a
// big-endian int32 or int16, and a float copied as it came.
int32_t NetLong(const BYTE* p);
int16_t NetShort(const BYTE* p);
float RawFloat(const BYTE* p);

// The least-squares line through values at x = 1..n: its value at x = 1 and
// at x = n. Fewer than three values are taken as they are; nothing is
// written without values.
void FitRegressionLine(const float* pValues, int n, float* pFirst, float* pLast);
