// The quote cell painter: draws one quote field of one stock into one cell
// (name, price, change, percentage, volume, amount, ratio or code) with the
// field's format, font and colour, and the free helpers that other panes use
// to draw a price with a triangle, a percentage, a volume with a direction
// sign and the missing-value dash. Colours come from the colour table, fonts
// from the main view.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CFont;

// The row states the lists pass to CQuoteCell::Draw.
enum : int {
    CELL_STATE_NORMAL = 1,
    CELL_STATE_SELECTED = 2,
    CELL_STATE_SELF = 3,
};

// Fixed colours of the painter.
constexpr COLORREF CELL_HIGHLIGHT_BK = RGB(29, 29, 29);
constexpr COLORREF CELL_DARK_FILL = RGB(17, 17, 17);
constexpr COLORREF CELL_CAPTION_TEXT = RGB(192, 192, 192);

// The missing-value text: blank, em dash, blank.
extern const char* const CELL_DASH_TEXT;

// A stock has not traded today while it has no last price: the figures of
// today's trades (the change, its per cent, the amplitude, the speed, the
// volume ratio) are missing then, not zero. Every pane that shows them asks this.
inline BOOL HasNoTradeToday(float fLast)
{
    return static_cast<double>(fLast) <= 0.001;
}

class CQuoteCell
{
public:
    CQuoteCell();
    virtual ~CQuoteCell();

    // bFill paints the background first; nState is the row state (CELL_STATE_);
    // nBadge > 0 asks a name cell for the badge point; nAlign and strExtra
    // change nothing.
    virtual void Draw(CDC* pDC, BOOL bFill, int nState, int nBadge, int nAlign, CString strExtra);
    virtual void SetRect(int left, int top, int right, int bottom);

    // A column caption, right-aligned, with "↓" (cSort -1) or "↑" (cSort 1);
    // an empty caption takes the field's.
    void DrawCaption(CDC* pDC, CString strCaption, BOOL bUnused, char cSort);

    void DrawSignedValue(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont* pFont2,
                         BOOL bThreeDecimals, BOOL bTriangle, BOOL bLeft, CString strExtra);
    void DrawSignedChange(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont* pFont2,
                          BOOL bThreeDecimals, BOOL bTriangle, BOOL bLeft, CString strExtra);
    void DrawPercentInParens(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pNumberFont, CFont* pCloseFont);

    // How many pixels the cell's texts take, from the leftmost ink to the
    // rightmost, as Draw would place them: nothing is drawn but the marks
    // beside the texts, so pass a scratch device context.
    int MeasureWidth(CDC* pDC);

    // Sets m_szName from a GBK text (at most 8 bytes, NUL-padded).
    void SetName(const char* pName, int nLength);

public:
    CRect m_rect;
    float m_fBase = 1.0f;
    int m_nFullCode = 0;
    char m_szName[8] = {};
    short m_nFieldId = -1;
    float m_fValue = 0;
    float m_fPrevValue = 0;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bIndex = FALSE;
    BOOL m_bAltFonts = FALSE;
    BOOL m_bPlainFont = FALSE;
    BOOL m_bBold = FALSE;
    BOOL m_bVolumeHighlight = FALSE;
    BOOL m_bPercentInParens = FALSE;
    int m_nPriceStyle = 0;
    // The stock has not traded today: the figures of today's trades (the
    // change, its per cent, the amplitude, the speed and the volume ratio)
    // show the missing-value dash, not a zero.
    BOOL m_bNoTrade = FALSE;
    // The value was computed (an indicator line over the day bars): a zero
    // is a figure and shows as one, not as the missing-value dash.
    BOOL m_bComputed = FALSE;
    int m_nBadgeCode = 0;
    CPoint m_ptBadge;
    // When set, every text of the cell is drawn in this face instead of the
    // view's (a board whose rows are lower than the view's faces); the
    // owner keeps the font alive.
    CFont* m_pFace = nullptr;

private:
    // The kinds the overview draws in forms of their own (price, amount,
    // change, percentage).
    static BOOL HasOverviewForm(int nKind);
    void DrawOverview(CDC* pDC, int nKind, CFont* pFont);
    void DrawName(CDC* pDC, int nState, int nBadge, CFont* pNameFont);
    void DrawValue(CDC* pDC, BOOL bFill, int nKind, CFont* pNameFont, CFont* pValueFont, CFont* pValueFont2);
};

// Rise, fall or flat colour of a value against its base (the previous close).
COLORREF BaseColor(float fBase, float fValue);

// -- free helpers; each selects its font, draws and restores the font
void DrawDash(CDC* pDC, CRect rc, COLORREF cr, CFont* pFont);
void DrawPriceWithMark(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pFont, CFont* pFont2,
                       BOOL bThreeDecimals, BOOL bTriangle, BOOL bLeft, CString strExtra);
void DrawPercentText(CDC* pDC, float fValue, CRect rc, COLORREF cr, CFont* pNumberFont, CFont* pPercentFont,
                     BOOL bUnsignedLeft);
void DrawVolumeWithMark(CDC* pDC, float fValue, char cDirection, CRect rc, COLORREF cr, CFont* pFont,
                        BOOL bInHands);
void DrawTradeVolume(CDC* pDC, float fValue, char cType, CRect rc, COLORREF cr, CFont* pFont, BOOL bInHands);
// The width DrawVolumeWithMark needs for the volume and its sign.
int VolumeWithMarkWidth(CDC* pDC, float fValue, CFont* pFont, BOOL bInHands);

// The texts the cells draw of a price (unsigned), a change (signed) and an
// amount (in 亿 for an index, else in 万; the value as stored, in 元), so a
// caller that measures a cell measures what it will show.
CString QuotePriceText(float fValue, BOOL bThreeDecimals);
CString QuoteChangeText(float fValue, BOOL bThreeDecimals);
CString QuoteAmountText(float fValue, BOOL bIndex);

// The view's font of an index, NULL without a view.
CFont* GetViewFont(int nIndex);

namespace blocks_testing {
// Sees every text the painter and the lists draw: the text, its rectangle,
// the DrawText format, the colour and the font in use.
using TextRecorder = std::function<void(const CString& strText, const CRect& rc, UINT nFormat, COLORREF cr,
                                        CFont* pFont)>;
void SetTextRecorder(TextRecorder recorder);
}  // namespace blocks_testing

// Draws a text with DrawText (and tells the recorder); used by the painter
// and the lists.
void DrawBlockText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat);
// The longest head of the text, in whole characters, that the DC's font
// draws within nWidth pixels (empty when not even one character fits).
CString FitBlockText(CDC* pDC, const CString& strText, int nWidth);
// The row-number column's caption: " 序号", without its leading space where
// the column's face makes it wider than the column (a large screen's faces).
CString NumbersCaption(CDC* pDC, int nWidth);
