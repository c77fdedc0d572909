// The quote boards beside the single-stock page's chart: CQuote10Block with
// ten bid and ask levels and the order-book summaries, CQuote5Block with five.
// Each keeps one standing request 11005 naming its field list, stores what
// arrives in the stock record and paints every value with its own quote cell.
//
// The page constructs both with no arguments, calls Init, then SetStockId,
// SetRect, AddData; it forwards Draw, Data, RemoveData and the replay calls.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/QuoteCell.h"
#include "platform/GdiObjects.h"
#include "platform/Picture.h"

class CGoods;

// What both boards share: the cells, the request, the decoding and the replay.
class CQuoteBoardBlock : public CBlockBase
{
public:
    CQuoteBoardBlock(const short* pFields, int nCount);
    ~CQuoteBoardBlock() override;

    void Init() override;
    void SetStockId(long nFullCode) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void BeginReplay() override;
    void ReplayTo(long nTime) override;

    // Takes a reply body; FALSE when it was for another stock.
    BOOL ApplyReply(const BYTE* pBody, int nLength);
    int CellCount() const { return static_cast<int>(m_cells.size()); }

public:
    DWORD m_dwDataID;
    std::vector<CQuoteCell> m_cells;
    int m_nRowHeight = 0;
    CRect m_rcHeader;
    CRect m_rcArrow;
    CPicture m_picUp;    // 319
    CPicture m_picDown;  // 392
    // The height of the smaller faces the board draws in when its rows are
    // lower than the view's faces; 0 while it draws in the view's.
    int m_nSmallHeight = 0;

protected:
    // Rows lower than the view's faces take faces as high as a row (the
    // cells' and m_fontSmallLabel), so no text reaches into the row above or
    // below; rows high enough keep the view's.
    void FitFacesToRows(int nRowHeight);
    // The rows' label face selected into the DC (the small one on short
    // rows); the face it replaced.
    CFont* SelectLabelFont(CDC* pDC);
    // The smaller faces: labels, values, and the bold header values.
    CFont m_fontSmallLabel;
    CFont m_fontSmallValue;
    CFont m_fontSmallBold;

    // The title line and every cell, each filling its own background. A
    // figure wider than its cell is drawn in its face made a pixel lower at a
    // time until it fits.
    virtual void DrawTitle(CDC* pDC) = 0;
    void DrawCells(CDC* pDC, BOOL bFill);
    // A cell reaches back over the part of its label box the label leaves
    // empty, to a clear gap after the label (or after the box's start in a
    // row with no label on that side), so a wide figure keeps its face.
    // pLabels measures in the labels' face; none leaves the cell as it is.
    void WidenIntoLabelBox(CDC* pLabels, size_t nCell, int nLabelLeft, const CString& strLabel);
    void FillCellsFromStock(CGoods* pGoods);
    // Every cell without a value but the previous close: the board with no
    // quote shows dashes and the known 昨收.
    void ClearCells();
    // Draws the title and the cells straight into the view.
    void RefreshCells(BOOL bTitle);
    // Called by RefreshCells after the cells: a reply or a replay step that
    // turns the change's sign, or brings the first trade, redraws the arrow,
    // so it never points against the change shown beside it.
    void RefreshArrow(CDC* pDC);
    // Fills the arrow box and draws the picture of the current change; none
    // before the first trade, which moved nothing.
    void DrawArrow(CDC* pDC);
    // The stock has not traded today (no last price): no change, no arrow.
    BOOL HasNoTrade() const;
    // Whether the board shows its down picture for the change (the ten-level
    // board shows up only for a rise, the five-level down only for a fall),
    // and where the picture's top left goes.
    virtual BOOL ArrowDown() const = 0;
    virtual CPoint ArrowPlace() const = 0;
    // The view's cell metrics: average character width, text height.
    static int CharWidth();
    static int TextHeight();
    // The title line in rcTitle on its own ground, which ends where the rows
    // start (nRowsTop): drawn alone, as a reply or a replay step draws it, it
    // replaces the title drawn before instead of going over it.
    void DrawStockTitle(CDC* pDC, const CRect& rcTitle, int nRowsTop, int nNameX, BOOL bCodeRight, COLORREF crCode);
    void DrawStockTitleText(CDC* pDC, const CRect& rcTitle, int nNameX, BOOL bCodeRight, COLORREF crCode);

    const short* m_pFields;
    // The ten-level board redraws its title line with the cells of a reply.
    BOOL m_bTitleWithReply = FALSE;

private:
    // The picture last drawn: -1 none yet, 0 up, 1 down, 2 none for want of a trade.
    int m_nArrowShown = -1;
    int ArrowShown() const;
    // The face the cell draws in by the rows (the small faces or the view's).
    CFont* RowFace(size_t nCell) const;
    // The cell's face, or one lower, in which its figure fits its cell.
    void FitFigureToCell(CDC* pMeasure, CQuoteCell& cell, CFont* pRowFace);
    // The lower faces made so far, kept for the board's lifetime.
    struct LowerFace
    {
        LOGFONT lf;
        std::unique_ptr<CFont> font;
    };
    std::vector<LowerFace> m_lowerFaces;
    CFont* LowerFaceOf(const LOGFONT& lf);
};

class CQuote10Block : public CQuoteBoardBlock
{
public:
    CQuote10Block();

    void Init() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;

    // Rows of the board: their top and height.
    std::array<int, 32> m_rowTop{};
    std::array<int, 32> m_rowHeight{};

protected:
    void DrawTitle(CDC* pDC) override;
    BOOL ArrowDown() const override { return m_cells[1].m_fValue <= 0; }
    CPoint ArrowPlace() const override { return CPoint(m_rcArrow.right - 26, m_rcArrow.top); }
};

class CQuote5Block : public CQuoteBoardBlock
{
public:
    CQuote5Block();

    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;

    int RowTop(int r) const { return m_nFirstRowTop + r * m_nRowHeight; }

protected:
    void DrawTitle(CDC* pDC) override;
    BOOL ArrowDown() const override { return m_cells[1].m_fValue < 0; }
    CPoint ArrowPlace() const override { return CPoint(m_rcArrow.left + 20, m_rcArrow.top); }

private:
    int m_nFirstRowTop = 0;
};

// The change the ten-level board last drew its arrow for; the view repaints
// the arrow when it changes.
float GetQuote10ArrowChange();
