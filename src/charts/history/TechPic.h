// One pane of the K-line chart: the price pane or one indicator sub-chart.
// It holds its own copy of an indicator of the formula list, lets the copy
// compute over the owner's adjusted bars, keeps the value range of the
// visible bars and maps values to rows; it draws its frame, scale, lines,
// the price-pane kinds and its title row.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"

class CHisPic;
class CIndicatorDef;
class CFont;
class CNewsFlashDlg;
class CNewsListBlock;
class CDialog;
class CFormulaEditDlg;
class CCmdUI;

// The labels of the highest and lowest drawn price.
struct HighLowRecord
{
    float high = 0;
    int yHigh = 1000000;
    float low = 0;
    int yLow = 0;
    int xHigh = 0;
    int xLow = 0;
    int left = 0;
    int xLast = 0;
};

// Drawing kinds of the price pane (flag A of its indicator copy).
enum : int {
    KIND_LINES = 0,
    KIND_KLINE = 1,
    KIND_BARS = 2,
    KIND_CLOSE = 3,
    KIND_COLOUR_K = 4,
    KIND_LIFE = 5,
    KIND_AVG100 = 6,
    KIND_SIGNALS = 7,
};

class CTechPic : public CBlockBase
{
public:
    CTechPic();
    ~CTechPic() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    // The pop-up of the history news whose icon lies under the pointer.
    void MouseMove(CPoint pt) override;
    // The formula list as the popup "分析指标" (ids 34310 + k); the price pane
    // lists the formulas drawn over the price only.
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    // 34301 the formula editor, 34302 the parameter dialog, 34303 the
    // indicator package, 34310 + k the k-th formula of the popup.
    int OnContextCommand(UINT nID) override;
    // Greys the second formula of the popup.
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    // Queues the download of the indicator's package (kind 2).
    void RequestIndicatorPackage();
    // Shows a formula of the list: copy, values, redraw; FALSE when the list
    // lacks it.
    BOOL ChooseFormula(const CString& strName);
    // The formulas the popup lists, in its order.
    void FillFormulaList();

    void SetIndicator(const CString& strName, BOOL bKeepOwn);
    void SetBarCount();
    BOOL CalcIndicator(short nFirst, short nEnd);
    void ClearResults();
    void SetPeriod(short nPeriod);
    BOOL CalcValueRange();
    int ValueToY(float fValue, BOOL bClamp) const;
    float YToValue(int y) const;
    CString FormatValueAtY(int y) const;
    int HitTestTitle(int x, int y) const;
    void CheckValidity();
    // Flag A of the copy: the drawing kind on the price pane; 0 without one.
    int GetKind() const;

    // -- drawing
    void DrawFrameAndAxis(CDC* pDC, BOOL bGrid, BOOL bErase);
    // CheckValidity's message ("此指标在该周期无效!"), empty for a valid
    // indicator; the title row shows it, clear of the lines and candles.
    CString ValidityText() const;
    void DrawLine(CDC* pDC, COLORREF cr, const float* pValues, short nFirst);
    void DrawVolumeSticks(CDC* pDC, const float* pValues, short nFirst);
    void DrawColourSticks(CDC* pDC, const float* pValues, short nFirst);
    void DrawSticks(CDC* pDC, COLORREF cr, const float* pValues, short nFirst);
    void DrawTower(CDC* pDC, const float* pValues, short nFirst);
    void DrawSarDots(CDC* pDC, const float* pValues, short nFirst);
    void DrawShiftedLine(CDC* pDC, COLORREF cr, const float* pValues, short nFirst);
    void DrawColourBars(CDC* pDC, const float* pValues, short nFirst);
    void DrawCursorLines(CDC* pDC, short nBar, int y);
    void EraseCursorLines(CDC* pDC, short nBar, int y);
    // The title row with the values of bar nBar (the owner's ReadoutBar);
    // none when it is not drawn.
    void DrawTitle(CDC* pDC, short nBar, BOOL bErase);
    // Hands bar nBar (the owner's ReadoutBar) and the bar before it to the
    // quote information bar; an empty record when it is not drawn.
    void UpdateQuoteInfoBar(CDC* pDC, short nBar);

    // -- price-pane kinds
    void DrawKLines(CDC* pDC);
    void DrawBars(CDC* pDC);
    void DrawCloseLine(CDC* pDC);
    void DrawAverageLines(CDC* pDC);
    void DrawColourKLines(CDC* pDC);
    void DrawAverage100(CDC* pDC);
    void DrawSignalKLines(CDC* pDC);
    void DrawHighLowLabels(CDC* pDC, HighLowRecord* pRecord);
    // What the pane draws of its bars and lines, as the rectangles each
    // candle, stick and line segment takes.
    std::vector<CRect> PlotShapes();
    std::vector<POINT> ShiftedLinePoints(const float* pValues, short nFirst);
    void DrawExRightsIcons(CDC* pDC);
    void DrawHeadlineIcons(CDC* pDC);
    // The 7 x 7 headline icon of a date under the title row, and the date
    // of the icon under a point (0 for none).
    CRect HeadlineIconRect(int nDate, int nTitleH);
    int HeadlineDateAt(CPoint pt, int nTitleH);
    // Over the owner's raw bars; bars outside the held range count as absent.
    float CloseAverage(int i, int n) const;
    float HighestHigh(int i, int n) const;
    float LowestLow(int i, int n) const;
    float AverageHighDistance(int i, int n) const;
    int ClassifyColourK(int e, int n) const;

    // Drawn bars: visible and held.
    int FirstDrawn() const;
    int EndDrawn() const;
    // The plot rows: top below the title row, bottom of the plot rectangle.
    int PlotTop() const;
    int PlotBottom() const;

public:
    BOOL m_bIndexStock = FALSE;
    BOOL m_bLinesHidden = FALSE;
    CString m_strBaseIndicator;
    int m_nBaseKind = 0;
    int m_nValidity = 0;
    BOOL m_bCursorDrawn = FALSE;
    CHisPic* m_pHisPic = nullptr;
    BOOL m_bMainPane = FALSE;
    short m_nGridLines = 5;
    int m_nHeightWeight = 300;
    // The volume pane the stack took for lack of one in the settings: no pane
    // of the count kept there, and not written back (it comes again).
    BOOL m_bAddedVolume = FALSE;
    CString m_strIndicator;
    std::unique_ptr<CIndicatorDef> m_pIndicator;
    float m_fMax = 1.5f;
    float m_fMin = 0.5f;
    // No bar or line value in view (nothing arrived yet): the range above is
    // a stand-in, and the scale shows no labels for it.
    BOOL m_bNoValues = TRUE;
    BOOL m_bLifeLine = FALSE;
    BOOL m_bFastFuse = FALSE;
    BOOL m_bBalanceLine = FALSE;
    BOOL m_bTradeLine = FALSE;
    std::vector<float> m_pFastFuseValues;
    std::vector<float> m_pBalanceValues;
    std::vector<float> m_pTradeValues;
    BOOL m_bAttackLine = FALSE;
    BOOL m_bSupplyLine = FALSE;
    std::vector<float> m_pAttackValues;
    std::vector<float> m_pSupplyValues;
    CRect m_rcPlot;
    float m_fLeft = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
    BOOL m_bKLinesDrawn = FALSE;
    // The drawn bars' highest and lowest prices, labelled once the pane's
    // lines and icons are drawn.
    HighLowRecord m_highLow;
    // The icons drawn in this paint (history news, ex-rights, headlines):
    // the labels go clear of them as of the candles.
    std::vector<CRect> m_iconRects;
    CRect m_rcCloseBox;
    // The special-line values the owner hands to the price pane before it
    // draws it (kinds 6 and 7); not owned.
    const std::vector<float>* m_pKindA = nullptr;
    const std::vector<float>* m_pKindB = nullptr;
    const std::vector<float>* m_pKindC = nullptr;
    // The history-news pop-up.
    CRect m_rcNewsIcon;
    CPoint m_ptLastMouse;
    CRect m_rcPopup;
    int m_nPopupLineHeight = 0;
    int m_nPopupChars = 0;
    std::unique_ptr<CNewsListBlock> m_pPopupList;
    std::unique_ptr<CNewsFlashDlg> m_pNewsPopup;
    CRect m_rcPopupArea;
    // The formulas of the last context menu, by their item's position.
    std::vector<CString> m_menuFormulas;

protected:
    // Runs one of the sub-chart's dialogs modally; its result.
    virtual int RunDialog(CDialog& dlg);
    // The copy written back to the formula list, values and a full redraw.
    void StoreAndRedraw();
    // Values and a full redraw of the copy held.
    void RecalcAndRedraw();
    // The formula editor's result into the copy and the formula list, under
    // its new name when renamed; FALSE (told, nothing changed) when another
    // indicator has that name.
    BOOL StoreEditedFormula(const CFormulaEditDlg& dlg);

private:
    void KeepValues(std::vector<float>& dst, const float* pValues, BOOL bHeldOnly);
};
