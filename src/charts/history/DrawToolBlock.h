// The chart block base of the intraday and the K-line chart: the coordinate
// operations every chart answers (the drawing tools, the range rubber band
// and the cursor read-outs use nothing else of a chart) and the redraw guard
// that keeps data arrivals from repainting under a drag.
#pragma once

#include "blocks/BlockBase.h"

class CDrawToolBlock : public CBlockBase
{
public:
    CDrawToolBlock() = default;
    ~CDrawToolBlock() override = default;

    // Draws what the tool host shows over the chart; the derived chart calls
    // it after drawing itself.
    void Draw(CDC* pDC, BOOL bErase) override;

    // -- coordinates (view client coordinates)
    // Data index under x; -1 when the chart holds no data.
    virtual short XToIndex(int x) = 0;
    // x of the centre of an index's slot.
    virtual int IndexToX(short nIndex) = 0;
    // The key a tool stores for x (HHMM or the bar date) and its x.
    virtual int XToData(int x) = 0;
    virtual int DataToX(int nKey) = 0;
    virtual float YToPrice(int y) = 0;
    virtual int PriceToY(float fPrice) = 0;
    // The least-squares line over the closing values of first..last; FALSE
    // (outputs untouched) when the range is unusable.
    virtual BOOL CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                                float* pMaxBelow) = 0;
    virtual CRect* GetPriceRect(CRect* pOut) = 0;
    virtual void ShowRangeStat(const CRect* pRange) = 0;
    // The index of the chart's tool file (the chart period; 0 intraday).
    virtual int GetToolFileIndex() { return 0; }

    // -- redraw guard
    // A drag starts: data arrivals only note that a repaint is due.
    void BeginDrag() { m_bRedrawAllowed = 0; }
    // The drag ends: one full repaint when one was held back.
    void EndDrag();
    // What a derived chart calls when new data want a full repaint: TRUE
    // when it may draw now, else the repaint is noted for EndDrag.
    BOOL RequestFullRedraw();

public:
    int m_bRedrawAllowed = 1;
    int m_bRedrawPending = 0;
    // 1: drawing mode off; 33951..33969 the tool commands of the tool host.
    unsigned int m_nToolCmd = 1;
};

// The block redrawn whole (erasing) on a fresh view device context.
void RedrawBlock(CBlockBase* pBlock);
