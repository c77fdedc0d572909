// The two floating read-outs of the charts' cursors: the quote information
// bar (the K-line bar under the cursor: date, prices, volume, amount,
// turnover, change) and the K-line data window (the intraday minute under
// the price-query cursor). Each paints itself from the values handed over
// and repaints only when they changed.
#pragma once

#include <cstdint>
#include <functional>

#include "charts/history/MinuteRecord.h"
#include "data/BarFile.h"
#include "platform/Wnd.h"

class CQuoteInfoBar : public CWnd
{
public:
    CQuoteInfoBar();
    ~CQuoteInfoBar() override;

    // The width in character widths the bar's values need.
    static int MeasureText(const BarRecord* pBar);
    // Stores what differs; TRUE (and a repaint) when anything changed. The
    // bar before is taken only with a changed cursor bar; NULL: none.
    BOOL SetData(int nMode, float fPrevClose, float fCapital, BOOL bThreeDecimals, BOOL bIsIndex,
                 const BarRecord* pBar, const BarRecord* pPrevBar);
    // Paints into the rectangle (the window's client area when shown).
    void Paint(CDC* pDC, const CRect& rc);
    // Shows (creating the window on first use) or hides the bar.
    void Show(BOOL bShow);
    // Shown, or only stepped aside while a dialog is over its window or the
    // window is minimised.
    BOOL IsShown() const;
    // Resizes and re-captions the bar when the caller's size or caption
    // differ (hidden and shown again), as the price pane does; no higher
    // than m_nMaxHeight when that is set, the rows then lower.
    void Fit(CSize size, const CString& strCaption);
    // Makes the window hidden with its top-left corner at a screen point
    // (moves it there when it exists).
    void PlaceAt(int x, int y);

    CSize m_size{228, 262};
    // The height the bar's place leaves it (0: any). Its nine rows, a line
    // apart, get lower down to kMinRowHeight; a place lower still holds the
    // rows that fit whole (the date first) and leaves the others out, down to
    // the date and one row.
    int m_nMaxHeight = 0;
    static constexpr int kMinRowHeight = 12;
    static constexpr int kMinHeight = 2 * kMinRowHeight + 1;
    // The rows a bar of the height shows, and their height, in the metrics'
    // line height.
    static int RowsIn(int nHeight, int nLineHeight, int* pRowHeight);
    CString m_strCaption;
    int m_nMode = 0;
    float m_fPrevClose = 0;
    float m_fCapital = 0;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bIsIndex = FALSE;
    BarRecord m_bar{};
    BarRecord m_prevBar{};
    BOOL m_bHasPrev = FALSE;
    int m_nPaints = 0;  // repaints asked for

protected:
    void OnPaint(CDC* pDC) override;
};

class CKLineDataBar : public CWnd
{
public:
    CKLineDataBar();
    ~CKLineDataBar() override;

    static int MeasureVolumeText(int nKind, BOOL bIsIndex, const MinuteRecord* pRec);
    BOOL SetData(int nKind, float fPrevClose, BOOL bThreeDecimals, BOOL bIsIndex, short nMinute,
                 const MinuteRecord* pRec);
    void Paint(CDC* pDC, const CRect& rc);
    void Show(BOOL bShow);
    BOOL IsShown() const;
    // Places the window with a size at an offset from the view's top-left
    // corner (below its toolbar strip).
    void Place(CPoint ptOffset, const CSize& size);

    CSize m_size{100, 100};
    CString m_strCaption;
    int m_nKind = 0;
    float m_fPrevClose = 0;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bIsIndex = FALSE;
    short m_nMinute = 0;
    MinuteRecord m_rec{};
    int m_nPaints = 0;
    // The point of the main view's client area where its own area begins,
    // below the toolbar strip across its top: Place measures from there.
    CPoint m_ptViewOrigin{0, 0};
    // Where the window's keys go (the main view's key handling).
    std::function<void(UINT nKey, BOOL bDown)> m_keyTarget;

protected:
    void OnPaint(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

// The main frame's one instance of each (created hidden on first show).
CQuoteInfoBar& GetQuoteInfoBar();
CKLineDataBar& GetKLineDataBar();
