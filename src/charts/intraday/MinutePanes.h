// The panes of the intraday chart: the price and volume panes every layout
// shows, and the Level-2 panes of the bottom quarter (buy/sell force,
// big-order flow, order ratio, minute DDX, index BBD). The chart embeds one
// of each; they read its minute records and header values.
#pragma once

#include <cstdint>
#include <vector>

#include "blocks/BlockBase.h"
#include "charts/history/MinuteRecord.h"

class CMinuteChartBlock;
class CFont;

// What every pane of the chart offers it.
class CMinutePane : public CBlockBase
{
public:
    // Recomputes the derived values of minutes first..last-1 and the scale;
    // TRUE when the scale changed.
    virtual BOOL UpdateRange(short nFirst, short nLast) = 0;
    // The value line of a minute (negative: the last minute).
    virtual void DrawTitle(CDC* pDC, short nMinute, BOOL bErase) {}
    // XOR cross-hair; drawn twice it disappears.
    virtual void DrawCursor(CDC* pDC, short nMinute, int y);
    virtual float YToValue(int y) const = 0;
    // The panes with their own request: empty their data / take a reply.
    virtual void ClearFlowData() {}
    virtual BOOL ReadFlowReply(const BYTE* pBody, int nLength) { return FALSE; }

    CMinuteChartBlock* m_pChart = nullptr;

protected:
    // The frame of the Level-2 panes: the plot top below the title row.
    int PlotTop() const;
    // Erases the label areas, frames the pane, draws the caption.
    void DrawFrame(CDC* pDC, const CRect& rc, const char* pszCaption, BOOL bErase);
    // Symmetric scale: top'' (lowered so four rows divide evenly), the zero
    // line and the half height.
    void SymmetricRows(int& top2, int& mid, int& g) const;
    int SymmetricY(float v, float S, float fMin, BOOL bClamp, BOOL bUp) const;
    float SymmetricValue(int y, float S) const;
    void DrawSymmetricAxes(CDC* pDC, const char* pszCaption, float fEdge, float S, const char* pszFormat,
                           BOOL bRound3, BOOL bErase);
    int Records() const;
    // The minute a title shows: a negative one is the last; -1 when none.
    short TitleMinute(short nMinute) const;
    // The same of the figures of the panes with their own request, which a
    // replay shows only for the minutes finished by its moment.
    int FlowRecords() const;
    short FlowTitleMinute(short nMinute) const;
    BOOL IsIndexLike() const;
};

class CMinutePricePane : public CMinutePane
{
public:
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawCursor(CDC* pDC, short nMinute, int y) override;
    float YToValue(int y) const override { return YToPrice(y); }
    void UpdateDataWindow(CDC* pDC, short nMinute);
    float YToPrice(int y) const;
    int PriceToY(float fPrice, BOOL bClamp) const;
    int BarToY(float v) const;
    BOOL CalcRange();
    void DrawAxes(CDC* pDC, BOOL bErase);
    void DrawPriceLine(CDC* pDC);
    void DrawAverageLine(CDC* pDC);
    void DrawRatioBars(CDC* pDC);

    float m_fBasePrice = 1.0f;
    float m_fMaxPrice = 1.1f;
    float m_fMinPrice = 0.9f;
    float m_fBarMax = 100;
    float m_fBarMin = -100;
    int m_nBottomMargin = 0;
};

class CMinuteVolumePane : public CMinutePane
{
public:
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawCursor(CDC* pDC, short nMinute, int y) override;
    float YToValue(int y) const override;
    int ValueToY(float v, BOOL bClamp) const;
    BOOL CalcRange();
    void DrawAxes(CDC* pDC, BOOL bErase);
    void DrawBars(CDC* pDC);

    float m_fMaxVolume = 10;
    float m_fMinVolume = 0;
};

class CBuySellForcePane : public CMinutePane
{
public:
    CBuySellForcePane() : m_diff(MINUTE_SLOTS, 0.0f) {}
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawTitle(CDC* pDC, short nMinute, BOOL bErase) override;
    float YToValue(int y) const override;
    int ValueToY(float v, BOOL bClamp) const;
    int DiffToY(float v) const;
    BOOL CalcRange();

    float m_fMaxForce = 10, m_fMinForce = 0;
    float m_fMaxDiff = 1, m_fMinDiff = 0;
    std::vector<float> m_diff;
};

struct BigOrderFlowRecord
{
    int32_t time;
    float buy;
    float sell;
};

class CBigOrderFlowPane : public CMinutePane
{
public:
    CBigOrderFlowPane() : m_records(MINUTE_SLOTS, BigOrderFlowRecord{0, 0, 0}) {}
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    float YToValue(int y) const override;
    void ClearFlowData() override;
    BOOL ReadFlowReply(const BYTE* pBody, int nLength) override;
    int ValueToY(float v, BOOL bClamp, BOOL bUp) const;
    float Scale() const { return m_fMaxBuyExcess > m_fMaxSellExcess ? m_fMaxBuyExcess : m_fMaxSellExcess; }

    float m_fMaxBuyExcess = 0;
    float m_fMaxSellExcess = 0;
    std::vector<BigOrderFlowRecord> m_records;
};

class COrderRatioPane : public CMinutePane
{
public:
    COrderRatioPane() : m_lowerSeries(MINUTE_SLOTS, 0.0f), m_ratioSeries(MINUTE_SLOTS, 0.0f) {}
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawTitle(CDC* pDC, short nMinute, BOOL bErase) override;
    void DrawCursor(CDC* pDC, short nMinute, int y) override;
    float YToValue(int y) const override;
    int PartValueToY(const CRect& part, float v, BOOL bClamp) const;
    BOOL CalcRange();

    float m_fMaxValue = 10;
    float m_fMinValue = 0;
    std::vector<float> m_lowerSeries;
    CRect m_rcLower;
    CRect m_rcUpper;
    std::vector<float> m_ratioSeries;

private:
    void DrawPart(CDC* pDC, const CRect& part, const char* pszCaption, const std::vector<float>& series,
                  BOOL bUpper, BOOL bErase);
};

struct DdxMinuteRecord
{
    int32_t time;
    float ddx;
    float cumulative;
};

class CMinuteDdxPane : public CMinutePane
{
public:
    CMinuteDdxPane() : m_records(MINUTE_SLOTS, DdxMinuteRecord{0, 0, 0}) {}
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawTitle(CDC* pDC, short nMinute, BOOL bErase) override;
    float YToValue(int y) const override;
    void ClearFlowData() override;
    BOOL ReadFlowReply(const BYTE* pBody, int nLength) override;
    float Scale() const;

    float m_fMaxDdx = 0, m_fMaxCum = 0, m_fMinDdx = 0, m_fMinCum = 0;
    std::vector<DdxMinuteRecord> m_records;
};

struct BbdMinuteRecord
{
    int32_t time;
    float amount;  // 亿元
    float volume;  // 亿股
};

class CIndexBbdPane : public CMinutePane
{
public:
    CIndexBbdPane() : m_records(MINUTE_SLOTS, BbdMinuteRecord{0, 0, 0}) {}
    void Draw(CDC* pDC, BOOL bErase) override;
    BOOL UpdateRange(short nFirst, short nLast) override;
    void DrawTitle(CDC* pDC, short nMinute, BOOL bErase) override;
    float YToValue(int y) const override;
    void ClearFlowData() override;
    BOOL ReadFlowReply(const BYTE* pBody, int nLength) override;
    float Scale() const { return m_fMaxVolume > -m_fMinVolume ? m_fMaxVolume : -m_fMinVolume; }

    float m_fMaxVolume = 0, m_fMinVolume = 0;
    std::vector<BbdMinuteRecord> m_records;
};
