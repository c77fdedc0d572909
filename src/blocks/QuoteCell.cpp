/*
 * Turns a cell's value, base and field into coloured text inside its rectangle. CQuoteCell::Draw
 * chooses the fonts, then passes on to DrawOverview, DrawName or DrawValue, the last of which
 * picks a form by the field's kind. Their texts end in DrawBlockText, which draws them, or just
 * notes their extent while MeasureWidth is running the same Draw. That switch and the text
 * recorder are file-wide variables without a lock, so drawing and measuring must stay on one
 * thread. Fonts come from the block host and may be null, in which case the font already selected
 * stays in use.
 */
#include "blocks/QuoteCell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/GridField.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/TradingTime.h"
#include "controls/ColorTable.h"
#include "controls/Picture.h"
#include "data/TradingTime.h"
#include "platform/Dc.h"

// DrawDash aligns this to the right, so the trailing blank keeps the dash off the cell's edge.
const char* const CELL_DASH_TEXT = " — ";

namespace {

blocks_testing::TextRecorder g_textRecorder;

// While a cell is measured: the span its texts' ink takes, instead of
// drawing them.
struct InkSpan
{
    // The limits start crossed: the first text sets both, and if no text comes, nRight stays below
    // nLeft and the width counts as 0.
    int nLeft = INT_MAX;
    int nRight = INT_MIN;
};
// Set only while MeasureWidth runs; it points at a local of that call.
InkSpan* g_pMeasuring = nullptr;

// DT_NOPREFIX keeps an ampersand in a text as a plain character instead of an underline mark.
constexpr UINT kRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX;
constexpr UINT kLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;

COLORREF Slot(int nIndex)
{
    return g_colorTable[nIndex];
}

// The figures of today's trades, which a stock has none of before its first.
bool IsTradeFigure(short nField)
{
    switch (nField) {
    case FIELD_VOLUME_RATIO:
    case FIELD_CHANGE:
    case FIELD_CHANGE_PERCENT:
    case FIELD_AMPLITUDE:
    case FIELD_SPEED:
    case FIELD_SPEED_PERCENT: return true;
    default: return false;
    }
}

// Selects a font for a scope and puts the previous one back.
class FontScope
{
public:
    FontScope(CDC* pDC, CFont* pFont) : m_pDC(pDC)
    {
        // With a null font nothing is selected and m_pOld stays null, so the destructor leaves the
        // device context alone.
        if (pFont) m_pOld = pDC->SelectObject(pFont);
    }
    ~FontScope()
    {
        if (m_pOld) m_pDC->SelectObject(m_pOld);
    }

private:
    CDC* m_pDC;
    CFont* m_pOld = nullptr;
};

// Rise, fall or flat by the sign of a value.
COLORREF SignColor(float fValue)
{
    if (fValue > 0) return Slot(COLORIDX_RISE);
    if (fValue < 0) return Slot(COLORIDX_FALL);
    return Slot(COLORIDX_QUOTE_FLAT);
}

void DrawTextIn(CDC* pDC, const CString& strText, const CRect& rc, UINT nFormat, COLORREF cr, CFont* pFont)
{
    FontScope font(pDC, pFont);
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, strText, rc, nFormat);
}

CString FormatLong(LONG n)
{
    CString s;
    s.Format("%ld", static_cast<long>(n));
    return s;
}


// The direction sign at the right end of a volume cell; the cell's right
// edge moves to the sign's box.
void DrawDirectionSign(CDC* pDC, int nDirection, CRect& rc, CFont* pFont)
{
    // The sign is sized by the digit width of the cell's font. With a digit 8 wide and a right
    // edge at 100, the box starts at 88, the centre is at 94 and the sign reaches 3 to each side,
    // from 91 to 97.
    int w;
    {
        FontScope font(pDC, pFont);
        w = pDC->GetTextExtent("0", 1).cx;
    }
    const int boxLeft = rc.right - 3 * w / 2;
    const int x = (boxLeft + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    const int h = (w - 1) / 2;
    if (nDirection >= 1) {
        POINT pts[3] = {{x, y - h}, {x - h, y + h}, {x + h, y + h}};
        FillSolidPolygon(pDC, pts, 3, Slot(COLORIDX_RISE));
    } else if (nDirection <= -1) {
        POINT pts[3] = {{x, y + h}, {x - h, y - h}, {x + h, y - h}};
        FillSolidPolygon(pDC, pts, 3, Slot(COLORIDX_FALL));
    } else {
        POINT pts[4] = {{x - h, y}, {x, y - h}, {x + h, y}, {x, y + h}};
        FillSolidPolygon(pDC, pts, 4, Slot(COLORIDX_QUOTE_FLAT));
    }
    // The rectangle is the caller's, passed by reference, so a number right-aligned in it
    // afterwards ends where the sign's box begins.
    rc.right = boxLeft;
}

CString FormatSignedPercent(float fValue)
{
    CString s;
    // Zero is handled apart because the plus flag would print it as +0.00. Beyond 99.99 one
    // decimal is dropped to save width: 3.2 gives +3.20, 123.4 gives +123.4.
    if (fValue == 0) s = "0.00";
    else if (fValue > 99.99f || fValue < -99.99f) s.Format("%+.01f", fValue);
    else s.Format("%+.02f", fValue);
    return s;
}

// Whole hands of a volume: shares / 100 unless the value is in hands already.
LONG Hands(float fValue, BOOL bInHands)
{
    return RoundToLong(bInHands ? fValue : fValue / 100);
}

}  // namespace

// Colours by comparison with a base such as a reference price, where SignColor goes by the value's
// own sign. A result other than 1 or -1 counts as flat.
COLORREF BaseColor(float fBase, float fValue)
{
    switch (CompareWithBase(fBase, fValue)) {
    case 1: return Slot(COLORIDX_RISE);
    case -1: return Slot(COLORIDX_FALL);
    default: return Slot(COLORIDX_QUOTE_FLAT);
    }
}

namespace blocks_testing {
void SetTextRecorder(TextRecorder recorder)
{
    // Replaces the recorder in use; an empty one turns recording off.
    g_textRecorder = std::move(recorder);
}
}  // namespace blocks_testing

void DrawBlockText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat)
{
    if (!pDC) return;
    // Works out where DrawText would put the text, and widens the span by it. In a rectangle from
    // 0 to 100 a text 30 wide takes 70 to 100 when right-aligned and 35 to 65 when centred. The
    // recorder is not called for measured texts.
    if (g_pMeasuring) {
        const int w = static_cast<int>(pDC->GetTextExtent(strText).cx);
        int x = rc.left;
        if (nFormat & DT_RIGHT) x = rc.right - w;
        else if (nFormat & DT_CENTER) x = rc.left + (rc.Width() - w) / 2;
        g_pMeasuring->nLeft = std::min(g_pMeasuring->nLeft, x);
        g_pMeasuring->nRight = std::max(g_pMeasuring->nRight, x + w);
        return;
    }
    // The recorder gets the colour and font from the device context, so callers must select both
    // before they call DrawBlockText.
    if (g_textRecorder) g_textRecorder(strText, rc, nFormat, pDC->GetTextColor(), pDC->GetCurrentFont());
    pDC->DrawText(strText, &rc, nFormat);
}

// Returns the longest leading part that fits the width, without an ellipsis; it is empty when not
// even one character fits.
CString FitBlockText(CDC* pDC, const CString& strText, int nWidth)
{
    if (!pDC || nWidth <= 0) return CString();
    if (pDC->GetTextExtent(strText).cx <= nWidth) return strText;
    // Halving over the byte count; a cut never splits a double-byte character.
    int lo = 0, hi = strText.GetLength();
    while (lo < hi) {
        // Rounding up is needed: with lo 3 and hi 4, rounding down would give 3 again and the loop
        // would never end. If 7 of 10 bytes fit, mid runs 5, 8, 6, 7 and lo ends at 7.
        const int mid = (lo + hi + 1) / 2;
        if (pDC->GetTextExtent(CutGbkText(strText, mid)).cx <= nWidth) lo = mid;
        else hi = mid - 1;
    }
    return CutGbkText(strText, lo);
}

CString NumbersCaption(CDC* pDC, int nWidth)
{
    const CString strCaption = " 序号";
    // The glyphs' ink may reach a pixel past their advance.
    if (!pDC || pDC->GetTextExtent(strCaption).cx + 1 < nWidth) return strCaption;
    // Drops the leading blank to win room in a narrow column. A caption 30 wide needs a column of
    // at least 32 to keep it.
    return strCaption.Mid(1);
}

CFont* GetViewFont(int nIndex)
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetFont(nIndex) : nullptr;
}

// -- free helpers

void DrawDash(CDC* pDC, CRect rc, COLORREF cr, CFont* pFont)
{
    DrawTextIn(pDC, CELL_DASH_TEXT, rc, kRight, cr, pFont);
}

// The sign is dropped, so -1.5 reads 1.50; callers show the direction by colour or by a triangle.
CString QuotePriceText(float fValue, BOOL bThreeDecimals)
{
    CString strText;
    strText.Format(bThreeDecimals ? "%0.3f" : "%0.2f", std::fabs(fValue));
    return strText;
}

CString QuoteChangeText(float fValue, BOOL bThreeDecimals)
{
    CString strText;
    strText.Format(bThreeDecimals ? "%+0.3f" : "%+0.2f", fValue);
    return strText;
}

CString QuoteAmountText(float fValue, BOOL bIndex)
{
    CString strText;
    // A value of 12300 reads 12.30亿 for an index and 12.3 for anything else.
    strText.Format(bIndex ? "%.02f亿" : "%.01f", fValue / 10 / 100);
    return strText;
}

void DrawPriceWithMark(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont*, BOOL bThreeDecimals,
                       BOOL bTriangle, BOOL bLeft, CString)
{
    FontScope font(pDC, pFont);
    pDC->SetTextColor(cr);
    const CString strText = QuotePriceText(fValue, bThreeDecimals);
    DrawBlockText(pDC, strText, rc, bLeft ? kLeft : kRight);
    // The text carries no sign, so the triangle tells rise from fall; zero gets none.
    if (bTriangle && fValue != 0) {
        const int h = (pDC->GetTextExtent("0", 1).cx - 1) / 2;
        // Centres the triangle in the space left of the number, counting 8 pixels a character. In
        // a cell from 0 to 100, a four-character price leaves 68 free, which puts the centre at
        // 34.
        const int x = (rc.left + rc.right - 8 * strText.GetLength()) / 2;
        const int y = (rc.top + rc.bottom) / 2;
        if (fValue > 0) {
            POINT pts[3] = {{x, y - h}, {x - h, y + h}, {x + h, y + h}};
            FillSolidPolygon(pDC, pts, 3, cr);
        } else {
            POINT pts[3] = {{x, y + h}, {x - h, y - h}, {x + h, y - h}};
            FillSolidPolygon(pDC, pts, 3, cr);
        }
    }
}

// Draws the number and the percent sign as two texts, as their fonts may differ. The signed form
// is built from the right edge leftwards; the other starts at the left edge and drops the sign, so
// -3.2 reads 3.20%.
void DrawPercentText(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pNumberFont, CFont* pPercentFont,
                     BOOL bUnsignedLeft)
{
    pDC->SetTextColor(cr);
    if (!bUnsignedLeft) {
        {
            FontScope font(pDC, pPercentFont);
            DrawBlockText(pDC, "%", rc, kRight);
            // Measured while the percent font is still selected; after the scope ends the width
            // would be that of another font.
            rc.right -= pDC->GetTextExtent("%", 1).cx;
        }
        FontScope font(pDC, pNumberFont);
        DrawBlockText(pDC, FormatSignedPercent(fValue), rc, kRight);
        return;
    }
    CString strNumber;
    const float fAbs = std::fabs(fValue);
    if (fValue == 0) strNumber = "0.00";
    else if (fAbs > 99.99f) strNumber.Format("%.01f", fAbs);
    else strNumber.Format("%.02f", fAbs);
    {
        FontScope font(pDC, pNumberFont);
        DrawBlockText(pDC, strNumber, rc, kLeft);
        rc.left += pDC->GetTextExtent(strNumber).cx;
    }
    FontScope font(pDC, pPercentFont);
    DrawBlockText(pDC, "%", rc, kLeft);
}

void DrawVolumeWithMark(CDC* pDC, float fValue, char cDirection, CRect rc, COLORREF cr, CFont* pFont,
                        BOOL bInHands)
{
    DrawDirectionSign(pDC, cDirection, rc, pFont);
    DrawTextIn(pDC, FormatLong(Hands(fValue, bInHands)), rc, kRight, cr, pFont);
}

// Must match DrawDirectionSign, which takes one and a half digit widths for its box. With a digit
// 8 wide, a number 40 wide needs 52.
int VolumeWithMarkWidth(CDC* pDC, float fValue, CFont* pFont, BOOL bInHands)
{
    FontScope font(pDC, pFont);
    const int w = pDC->GetTextExtent("0", 1).cx;
    return pDC->GetTextExtent(FormatLong(Hands(fValue, bInHands))).cx + 3 * w / 2;
}

void DrawTradeVolume(CDC* pDC, float fValue, char cType, CRect rc, COLORREF cr, CFont* pFont, BOOL bInHands)
{
    // Trade type 2 is a buy (up), 1 a sell (down), the rest neutral.
    const int nDirection = cType == 2 ? 1 : (cType == 1 ? -1 : 0);
    DrawDirectionSign(pDC, nDirection, rc, pFont);
    DrawTextIn(pDC, FormatLong(Hands(fValue, bInHands)), rc, kRight, cr, pFont);
}

// -- CQuoteCell

CQuoteCell::CQuoteCell() = default;

CQuoteCell::~CQuoteCell() = default;

void CQuoteCell::SetRect(int left, int top, int right, int bottom)
{
    m_rect.SetRect(left, top, right, bottom);
}

// Runs the cell's own Draw, so the width follows the same fonts and formats as the real drawing.
// Only texts count towards it, not triangles or direction signs. The badge is passed as 0, which
// leaves the stored badge place untouched.
int CQuoteCell::MeasureWidth(CDC* pDC)
{
    if (!pDC) return 0;
    // Wide enough that no text is squeezed; the texts are placed, not drawn.
    const CRect rcKept = m_rect;
    m_rect.SetRect(0, rcKept.top, 1 << 20, rcKept.bottom);
    InkSpan span;
    g_pMeasuring = &span;
    Draw(pDC, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
    // Must be cleared before returning, or later texts would go into a span that no longer exists
    // instead of onto the screen.
    g_pMeasuring = nullptr;
    m_rect = rcKept;
    return span.nRight > span.nLeft ? span.nRight - span.nLeft : 0;
}

void CQuoteCell::SetName(const char* pName, int nLength)
{
    // Clearing first removes the rest of a longer earlier name. At most 8 bytes are copied, and
    // DrawName reads them with a length limit, so a full name needs no terminator.
    std::memset(m_szName, 0, sizeof(m_szName));
    if (pName && nLength > 0) std::memcpy(m_szName, pName, nLength < 8 ? nLength : 8);
}

// The sign stands in the text itself, so the triangle flag is ignored.
void CQuoteCell::DrawSignedChange(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont*,
                                  BOOL bThreeDecimals, BOOL, BOOL bLeft, CString)
{
    FontScope font(pDC, pFont);
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, QuoteChangeText(fValue, bThreeDecimals), rc, bLeft ? kLeft : kRight);
}

void CQuoteCell::DrawSignedValue(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont* pFont2,
                                 BOOL bThreeDecimals, BOOL bTriangle, BOOL bLeft, CString strExtra)
{
    // The flag changes what the value means here: off, it is a plain signed change; on, a
    // percentage, so 1.234 reads (+1.23%).
    if (!m_bPercentInParens) {
        DrawSignedChange(pDC, fValue, rc, cr, pFont, pFont2, bThreeDecimals, bTriangle, bLeft, strExtra);
        return;
    }
    FontScope font(pDC, pFont);
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, "%)", rc, kRight);
    rc.right -= pDC->GetTextExtent("%)", 2).cx;
    DrawBlockText(pDC, "(" + FormatSignedPercent(fValue), rc, kRight);
}

// Keeps two decimals at any size and a plus on zero, unlike the bracketed form of DrawSignedValue:
// 123.4 reads (+123.40%) here and (+123.4%) there.
void CQuoteCell::DrawPercentInParens(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pNumberFont,
                                     CFont* pCloseFont)
{
    pDC->SetTextColor(cr);
    {
        FontScope font(pDC, pCloseFont);
        DrawBlockText(pDC, "%)", rc, kRight);
        rc.right -= pDC->GetTextExtent("%)", 2).cx;
    }
    CString strText;
    strText.Format("(%+0.02f", fValue);
    FontScope font(pDC, pNumberFont);
    DrawBlockText(pDC, strText, rc, kRight);
}

void CQuoteCell::DrawCaption(CDC* pDC, CString strCaption, BOOL, char cSort)
{
    if (!pDC) return;
    // An empty caption stands for the field's own; if that is empty too, nothing is drawn, not
    // even a sort arrow.
    if (strCaption.IsEmpty()) strCaption = GetFieldCaption(m_nFieldId);
    if (strCaption.IsEmpty()) return;
    if (cSort == -1) strCaption += "↓";
    else if (cSort == 1) strCaption += "↑";
    DrawTextIn(pDC, strCaption, m_rect, kRight, CELL_CAPTION_TEXT,
               GetViewFont(m_bAltFonts ? VIEW_FONT_ALT_NAME : VIEW_FONT_CAPTION));
}

void CQuoteCell::Draw(CDC* pDC, BOOL bFill, int nState, int nBadge, int, CString)
{
    if (!pDC) return;
    if (bFill) pDC->FillSolidRect(&m_rect, Slot(COLORIDX_BACKGROUND));
    if (m_bIndex && (m_nFullCode == 1 || m_nFullCode == 300 || m_nFullCode == FULLCODE_SZ_INDEX))
        pDC->FillSolidRect(&m_rect, CELL_HIGHLIGHT_BK);
    pDC->SetBkMode(TRANSPARENT);

    CFont* pName;
    CFont* pValue;
    CFont* pValue2;
    // The first flag that is set wins: alternative fonts, then the plain font, then bold, then the
    // standard pair.
    if (m_bAltFonts) {
        pName = GetViewFont(VIEW_FONT_ALT_NAME);
        pValue = GetViewFont(VIEW_FONT_ALT_VALUE);
        pValue2 = GetViewFont(VIEW_FONT_ALT_VALUE2);
    } else if (m_bPlainFont) {
        pName = pValue = pValue2 = GetViewFont(VIEW_FONT_CAPTION);
    } else if (m_bBold) {
        pName = pValue = pValue2 = GetViewFont(VIEW_FONT_BOLD_VALUE);
    } else {
        pName = GetViewFont(VIEW_FONT_NAME);
        pValue = pValue2 = GetViewFont(VIEW_FONT_VALUE);
    }
    // A face set on the cell replaces whatever the flags chose, though the main indexes in the
    // overview still override it below.
    if (m_pFace) pName = pValue = pValue2 = m_pFace;

    const int nKind = GetFieldKind(m_nFieldId);
    CBlockHost* pHost = GetBlockHost();
    if (pHost && pHost->IsViewOverview() && (m_nFullCode == 1 || m_nFullCode == FULLCODE_SZ_INDEX)) {
        // The two main indexes in the bold face while the overview shows;
        // its own forms serve the kinds it has, every other field (the name,
        // the volumes of the overview's list) is drawn as in any list.
        pName = pValue = pValue2 = GetViewFont(VIEW_FONT_BOLD_VALUE);
        if (HasOverviewForm(nKind)) {
            DrawOverview(pDC, nKind, pValue);
            return;
        }
    }
    if (m_nFieldId == FIELD_NAME) {
        DrawName(pDC, nState, nBadge, pName);
        return;
    }
    DrawValue(pDC, bFill, nKind, pName, pValue, pValue2);
}

BOOL CQuoteCell::HasOverviewForm(int nKind)
{
    // Must list the same kinds as the switch in DrawOverview. Draw returns after that call, so a
    // kind accepted here without a case there would leave the cell blank.
    return nKind == 1 || nKind == 3 || nKind == 5 || nKind == 6;
}

void CQuoteCell::DrawOverview(CDC* pDC, int nKind, CFont* pFont)
{
    const float v = m_fValue;
    // With no trade yet, these fields show a dash whatever value they hold; prices and volumes go
    // on to the forms below.
    if (m_bNoTrade && IsTradeFigure(m_nFieldId)) {
        DrawDash(pDC, m_rect, Slot(COLORIDX_QUOTE_FLAT), pFont);
        return;
    }
    switch (nKind) {
    case 1: {
        const COLORREF cr = BaseColor(m_fBase, v);
        if (static_cast<double>(v) <= 0.001) DrawDash(pDC, m_rect, cr, pFont);
        else DrawPriceWithMark(pDC, v, m_rect, cr, pFont, pFont, m_bThreeDecimals, FALSE, FALSE, CString());
        break;
    }
    case 5:
        if (v == 0) DrawDash(pDC, m_rect, Slot(COLORIDX_QUOTE_FLAT), pFont);
        else DrawSignedChange(pDC, v, m_rect, v > 0 ? Slot(COLORIDX_RISE) : Slot(COLORIDX_FALL), pFont, pFont,
                              m_bThreeDecimals, FALSE, FALSE, CString());
        break;
    case 6:
        // A zero percentage is missing only if the base is zero too; with a base it is a real
        // unchanged quote and is shown as a number. Both other branches draw brackets and differ
        // just in the number's format.
        if (v == 0 && m_fBase == 0) DrawDash(pDC, m_rect, Slot(COLORIDX_QUOTE_FLAT), pFont);
        else if (!m_bPercentInParens) DrawPercentInParens(pDC, v, m_rect, SignColor(v), pFont, pFont);
        else DrawSignedValue(pDC, v, m_rect, SignColor(v), pFont, pFont, m_bThreeDecimals, FALSE, FALSE, CString());
        break;
    case 3: {
        const float a = v / 10;
        const COLORREF cr = Slot(COLORIDX_CUR_VOLUME);
        if (a == 0) {
            DrawDash(pDC, m_rect, cr, pFont);
        } else {
            DrawTextIn(pDC, QuoteAmountText(v, m_bIndex), m_rect, kRight, cr, pFont);
        }
        break;
    }
    default:
        break;
    }
}

void CQuoteCell::DrawName(CDC* pDC, int nState, int nBadge, CFont* pNameFont)
{
    FontScope font(pDC, pNameFont);
    // The name may fill its buffer without a terminator, hence the length limit. For a sector
    // index the host's name takes its place, if the host has one.
    CString strName(m_szName, static_cast<int>(strnlen(m_szName, sizeof(m_szName))));
    if (IsSectorIndexCode(m_nFullCode)) {
        CString strSector;
        CBlockHost* pHost = GetBlockHost();
        if (pHost && pHost->GetSectorIndexName(m_nFullCode, strSector)) strName = strSector.Left(31);
    }
    if (nBadge > 0) {
        // Just records where the badge belongs; it is not drawn here. Twice two wide characters is
        // the room of a full 8-byte name, so with characters 16 wide the badge starts 69 from the
        // left edge. Without a badge the earlier place and code stay as they were.
        m_ptBadge = CPoint(m_rect.left + 2 * pDC->GetTextExtent("天亿").cx + 5, m_rect.top + 2);
        m_nBadgeCode = m_nFullCode;
    }
    pDC->SetTextColor(Slot(nState == CELL_STATE_SELF ? COLORIDX_QUOTE_TITLE : COLORIDX_STOCK_NAME));
    DrawBlockText(pDC, strName, m_rect, kLeft);
    pDC->SetTextColor(Slot(COLORIDX_STOCK_NAME));
}

// The order decides which form wins: no trade yet, then the bold style for kinds 1, 5 and 6, then
// the highlighted volume of kind 2, and last the switch over all kinds. In most forms a zero means
// no data and shows as a dash.
void CQuoteCell::DrawValue(CDC* pDC, BOOL bFill, int nKind, CFont* pName, CFont* pValue, CFont* pValue2)
{
    const float v = m_fValue;
    const COLORREF crFlat = Slot(COLORIDX_QUOTE_FLAT);
    const COLORREF crHands = Slot(COLORIDX_CUR_VOLUME);
    const COLORREF crEmphasis = Slot(COLORIDX_EMPHASIS);
    // Refers to the member itself. The drawing helpers take a copy or a const reference, so moving
    // an edge inside them does not change the cell.
    const CRect& rc = m_rect;

    if (m_bNoTrade && IsTradeFigure(m_nFieldId)) {
        // As a zero of the same kind draws it: the dash in the kind's colour.
        if (m_bBold && nKind != 9 && bFill) pDC->FillSolidRect(&rc, CELL_DARK_FILL);
        DrawDash(pDC, rc, nKind == 9 ? crHands : crFlat, pValue);
        return;
    }

    // The bold list style and the volume highlight come first.
    if (m_bBold && (nKind == 1 || nKind == 5 || nKind == 6)) {
        if (bFill) pDC->FillSolidRect(&rc, CELL_DARK_FILL);
        if (nKind == 1) {
            const COLORREF cr = BaseColor(m_fBase, v);
            if (static_cast<double>(v) <= 0.001) DrawDash(pDC, rc, cr, pValue);
            else DrawPriceWithMark(pDC, v, rc, cr, pValue, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        } else if (nKind == 5) {
            if (v == 0) DrawDash(pDC, rc, crFlat, pValue);
            else DrawSignedValue(pDC, v, rc, SignColor(v), pValue, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        } else if (v == 0 && m_fBase == 0) {
            DrawDash(pDC, rc, crFlat, pValue);
        } else if (!m_bPercentInParens) {
            DrawPercentText(pDC, v, rc, SignColor(v), pValue, pName, FALSE);
        } else {
            DrawSignedValue(pDC, v, rc, SignColor(v), pValue, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        }
        return;
    }
    if (nKind == 2 && m_bVolumeHighlight) {
        if (bFill) pDC->FillSolidRect(&rc, CELL_DARK_FILL);
        if (v == 0) DrawDash(pDC, rc, crEmphasis, pValue);
        else DrawTextIn(pDC, FormatLong(Hands(v, m_bIndex)), rc, kRight, crEmphasis, pValue);
        return;
    }

    switch (nKind) {
    case 1: {
        const COLORREF cr = BaseColor(m_fBase, v);
        // A price of nothing (no order or trade behind it yet) is missing, not 0.000.
        CFont* pPrice = m_nPriceStyle == 1 ? pValue : m_pFace ? m_pFace : GetViewFont(VIEW_FONT_PRICE);
        if (static_cast<double>(v) <= 0.001) {
            DrawDash(pDC, rc, cr, pPrice);
        } else if (m_nPriceStyle == 1) {
            CString s;
            // Price style 1 holds thousandths: 12500 reads 12.500.
            s.Format("%0.3f", v / 1000);
            FontScope font(pDC, pValue);
            DrawBlockText(pDC, s, rc, kRight);
        } else {
            DrawPriceWithMark(pDC, v, rc, cr, pPrice, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        }
        break;
    }
    case 5:
        if (v == 0) DrawDash(pDC, rc, crFlat, pValue);
        else DrawPriceWithMark(pDC, v, rc, SignColor(v), pValue, pValue2, m_bThreeDecimals, TRUE, FALSE, CString());
        break;
    case 6:
        if (v == 0 && m_fBase == 0) DrawDash(pDC, rc, crFlat, pValue);
        else if (!m_bPercentInParens) DrawPercentText(pDC, v, rc, SignColor(v), pValue, pValue2, FALSE);
        else DrawSignedValue(pDC, v, rc, SignColor(v), pValue, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        break;
    case 2:
    case 4:
        if (v == 0) DrawDash(pDC, rc, crHands, pValue);
        else DrawTextIn(pDC, FormatLong(Hands(v, m_bIndex)), rc, kRight, crHands, pValue);
        break;
    case 3: {
        const float a = v / 10;
        if (a == 0) {
            DrawDash(pDC, rc, crHands, pValue);
        } else {
            DrawTextIn(pDC, QuoteAmountText(v, m_bIndex), rc, kRight, crHands, pValue);
        }
        break;
    }
    case 7:
        if (v == 0) DrawDash(pDC, rc, crFlat, pValue);
        else DrawPercentText(pDC, v, rc, SignColor(v), pValue, pValue2, FALSE);
        break;
    case 8:
        if (v == 0) DrawDash(pDC, rc, crFlat, pValue);
        else DrawTextIn(pDC, FormatLong(Hands(std::fabs(v), m_bIndex)), rc, kRight, SignColor(v), pValue);
        break;
    case 9:
    case 15:
    case 16:
        if (v == 0) {
            DrawDash(pDC, rc, crHands, pValue);
        } else {
            CString s;
            s.Format(nKind == 16 ? "%.02f%%" : "%.02f", v);
            DrawTextIn(pDC, s, rc, kRight, crHands, pValue);
        }
        break;
    case 10:
    case 11: {
        // The colour follows the kind, not the value's sign.
        const COLORREF cr = Slot(nKind == 10 ? COLORIDX_FALL : COLORIDX_RISE);
        if (v == 0) DrawDash(pDC, rc, cr, pValue);
        else DrawTextIn(pDC, FormatLong(Hands(v, m_bIndex)), rc, kRight, cr, pValue);
        break;
    }
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
    case 22: {
        const COLORREF cr = nKind == 12   ? Slot(COLORIDX_RISE)
                            : nKind == 13 ? Slot(COLORIDX_FALL)
                            : nKind == 14 ? crFlat
                                          : crEmphasis;
        // Cuts the fraction instead of rounding, so 12.9 reads 12. Zero is a real count here and
        // is drawn as 0, not as a dash.
        DrawTextIn(pDC, FormatLong(RoundToLong(std::trunc(std::fabs(v)))), rc, kRight, cr, pValue);
        break;
    }
    case 17:
        if (v == 0) DrawDash(pDC, rc, crHands, pValue);
        else DrawVolumeWithMark(pDC, std::fabs(v), v > 0 ? 1 : -1, rc, crHands, pValue, FALSE);
        break;
    case 18: {
        CString s;
        // The text comes from the stock table, not from the cell's value; a code the table does
        // not know leaves the cell empty.
        if (CGoods* pGoods = GetDataTables().FindStock(m_nFullCode)) {
            if (pGoods->IsSectorIndex()) s.Format("%ld", static_cast<long>(m_nFullCode));
            else s = pGoods->GetCodeText();
        }
        DrawTextIn(pDC, s, rc, kRight, Slot(COLORIDX_STOCK_CODE), pValue);
        break;
    }
    case 19:
        // No trade yet is no count yet.
        if (v == 0) DrawDash(pDC, rc, crEmphasis, pValue);
        else DrawTextIn(pDC, FormatLong(RoundToLong(std::trunc(v))), rc, kRight, crEmphasis, pValue);
        break;
    default:
        // A zero that was computed is a result and reads 0.00 or 0.000; any other zero means no
        // data and gets the dash.
        if (v == 0 && m_bComputed) DrawTextIn(pDC, QuotePriceText(v, m_bThreeDecimals), rc, kRight, crFlat, pValue);
        else if (v == 0) DrawDash(pDC, rc, crFlat, pValue);
        else DrawPriceWithMark(pDC, v, rc, SignColor(v), pValue, pValue2, m_bThreeDecimals, FALSE, FALSE, CString());
        break;
    }
}
