// The side pane "龙虎看盘(逐单量)": the day's filled orders of one stock by
// side and investor size in eight classes, a pie of their shares over a
// legend. One standing request (30016) with a 44-byte reply.
#pragma once

#include "blocks/BlockBase.h"
#include "level2/L2Records.h"


class COrderSizeBlock : public CBlockBase
{
public:
    explicit COrderSizeBlock(long nFullCode);
    ~COrderSizeBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;

    void Compute();
    void DrawPie(CDC* pDC, const CRect& rcArea);
    void DrawLegendRow(CDC* pDC, int i);
    // The class values after the hidden slices were spread over the shown
    // ones; hidden slices get -1.
    void SliceValues(double dValues[8]) const;
    // "散买 12.50%": the legend text of a class.
    CString LegendText(int i) const;
    double Total() const { return m_dBuyTotal + m_dSellTotal; }

public:
    DWORD m_dwDataID;
    OrderSizeValues m_data;
    short m_nPieNoShow = 55;
    double m_dBuyTotal = 0;
    double m_dSellTotal = 0;
    double m_dClass[8] = {};
    float m_fShare[8] = {};
    COLORREF m_colors[8];
    CRect m_rcPie;
    CRect m_rcLegend[8];
    // The bottom edge of the pie area.
    int m_nPieBottom = 0;

private:
    void ResetData();
};

// The setting "PieNoShowPercent" that new panes take (55 until set).
void SetPieNoShowPercent(short nValue);
