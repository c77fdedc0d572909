#include "charts/history/ChartCommon.h"

#include "blocks/BlockBase.h"
#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "net/ReqHeader.h"

#include <cstring>
#include <memory>

namespace {

int DigitHeight(CDC* pDC, CFont* pFont, int nDefault, int* pWidth)
{
    if (!pDC || !pFont) return nDefault;
    CFont* pOld = pDC->SelectObject(pFont);
    CSize size = pDC->GetTextExtent("0", 1);
    pDC->SelectObject(pOld);
    if (pWidth && size.cx > 0) *pWidth = size.cx;
    return size.cy > 0 ? size.cy : nDefault;
}

// What the measures were taken with: the host, its character cell and the
// two fonts' data (a font made again is new data, so a changed font or view
// measures afresh; the weak references keep a freed font from passing for a
// new one at the same address).
using FontRef = std::weak_ptr<gdi_detail::ObjectData>;

struct MetricsKey
{
    CBlockHost* pHost = nullptr;
    CSize cell;
    FontRef small;
    FontRef message;
};

// The same font data (or both none); an expired reference keeps its identity,
// so a font made later at the old address never matches it.
bool SameData(const FontRef& held, CFont* pFont)
{
    static const std::shared_ptr<gdi_detail::ObjectData> none;
    const std::shared_ptr<gdi_detail::ObjectData>& data = pFont ? pFont->Data() : none;
    return !held.owner_before(data) && !data.owner_before(held);
}

}  // namespace

ChartMetrics GetChartMetrics(CDC* pDC)
{
    // The charts ask for these for every value they place (each y of a
    // plotted point); measured once and kept while the view and its fonts
    // stay the same.
    thread_local MetricsKey key;
    thread_local ChartMetrics cached;
    thread_local bool bCached = false;
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return ChartMetrics();
    const CSize cell = pHost->GetCharSize(FALSE);
    CFont* pSmall = ChartSmallFont();
    CFont* pMessage = ChartMessageFont();
    if (bCached && key.pHost == pHost && key.cell == cell && SameData(key.small, pSmall) &&
        SameData(key.message, pMessage))
        return cached;

    ChartMetrics m;
    if (cell.cx > 0) m.CW = cell.cx;
    if (cell.cy > 0) m.LH = cell.cy;
    CBlockDC viewDC;
    CDC* pUse = pDC ? pDC : viewDC.Get();
    m.SH = DigitHeight(pUse, pSmall, m.SH, &m.SD);
    m.nTitleH = DigitHeight(pUse, pMessage, m.nTitleH, nullptr);
    if (pUse) {
        key.pHost = pHost;
        key.cell = cell;
        key.small = pSmall ? FontRef(pSmall->Data()) : FontRef();
        key.message = pMessage ? FontRef(pMessage->Data()) : FontRef();
        cached = m;
        bCached = true;
    }
    return m;
}

CFont* ChartValueFont() { return GetViewFont(VIEW_FONT_PRICE); }
CFont* ChartSmallFont() { return GetViewFont(VIEW_FONT_THIN); }
CFont* ChartLabelFont() { return GetViewFont(VIEW_FONT_TAB); }
CFont* ChartMessageFont() { return GetViewFont(VIEW_FONT_NAME); }

COLORREF ChartColor(int n)
{
    return n >= 0 && n < COLOR_TABLE_SIZE ? g_colorTable[n] : RGB(0, 0, 0);
}

void DrawNewsIcon(CDC* pDC, int x, int y, BOOL bMany)
{
    if (!pDC) return;
    CRect rc(x, y, x + 7, y + 7);
    pDC->FillSolidRect(&rc, bMany ? RGB(255, 128, 0) : RGB(255, 215, 0));
    CBrush rim(RGB(255, 255, 255));
    pDC->FrameRect(&rc, &rim);
}

void DrawDashLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2)
{
    if (!pDC || nDash <= 0 || nGap < 0) return;
    const bool bHorizontal = y1 == y2;
    if (!bHorizontal && x1 != x2) return;
    const int a = bHorizontal ? x1 : y1, b = bHorizontal ? x2 : y2;
    const int nStep = b >= a ? 1 : -1;
    for (int p = a; nStep > 0 ? p < b : p > b; p += nStep * (nDash + nGap)) {
        int e = p + nStep * nDash;
        if (nStep > 0 ? e > b : e < b) e = b;
        if (bHorizontal) {
            pDC->MoveTo(p, y1);
            pDC->LineTo(e, y1);
        } else {
            pDC->MoveTo(x1, p);
            pDC->LineTo(x1, e);
        }
    }
}

std::vector<bool> ScaleLabelsShown(const std::vector<int>& tops, const std::vector<int>& order, int nHeight,
                                   int nMinTop, int nMaxBottom)
{
    std::vector<bool> shown(tops.size(), false);
    for (const int j : order) {
        if (j < 0 || static_cast<size_t>(j) >= tops.size()) continue;
        const int top = tops[static_cast<size_t>(j)];
        bool bClear = top >= nMinTop && top + nHeight <= nMaxBottom;
        for (size_t i = 0; i < tops.size() && bClear; ++i)
            if (shown[i] && top < tops[i] + nHeight && tops[i] < top + nHeight) bClear = false;
        shown[static_cast<size_t>(j)] = bClear;
    }
    return shown;
}

void DrawChartText(CDC* pDC, const CString& str, CRect rc, UINT nFormat)
{
    DrawBlockText(pDC, str, rc, nFormat);
}

void FitRegressionLine(const float* pValues, int n, float* pFirst, float* pLast)
{
    if (!pValues || n <= 0) return;
    if (n < 3) {
        if (pFirst) *pFirst = pValues[0];
        if (pLast) *pLast = pValues[n - 1];
        return;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        const double x = i + 1;
        sx += x;
        sy += pValues[i];
        sxx += x * x;
        sxy += x * pValues[i];
    }
    const double d = n * sxx - sx * sx;
    const float b = static_cast<float>(d != 0 ? (n * sxy - sx * sy) / d : 0);
    const float a = static_cast<float>((sy - sx * b) / n);
    if (pFirst) *pFirst = a + b;
    if (pLast) *pLast = a + static_cast<float>(n) * b;
}

int32_t NetLong(const BYTE* p)
{
    int32_t v = 0;
    GetNetField(&v, p, 4);
    return v;
}

int16_t NetShort(const BYTE* p)
{
    int16_t v = 0;
    GetNetField(&v, p, 2);
    return v;
}

float RawFloat(const BYTE* p)
{
    float f = 0;
    std::memcpy(&f, p, 4);
    return f;
}
