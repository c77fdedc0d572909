// Two passive side blocks of the single-stock page that show the chip (cost)
// distribution the K-line chart computed for the bar under its cursor:
// CChipStatBlock ("筹码统计") draws the levels as horizontal bars,
// CCostDistBlock the date, profit ratio, average cost and cost ranges.
// Neither requests nor computes anything of its own.
//
// The page: CChipStatBlock with no arguments, then m_nLevels (at most 500)
// and SetChipData with the chart's levels before each draw; CCostDistBlock
// with the stock's full code, SetSource with the chart's statistics record,
// Init, SetRect, Draw and MouseMove.
#pragma once

#include <array>

#include "blocks/BlockBase.h"
#include "charts/history/ChipDistribution.h"

class CChipStatBlock : public CBlockBase
{
public:
    CChipStatBlock();
    ~CChipStatBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;

    // Copies m_nLevels levels (clamped to 0..500 first).
    void SetChipData(const ChipBucket* pLevels);
    // The y of a price under the current range.
    int PriceToY(float fPrice) const;

public:
    std::array<ChipBucket, CHIP_BUCKETS> m_levels{};
    int m_nLevels = 0;
    float m_fMaxPrice = 0;
    float m_fMinPrice = 0;
    int m_nMaxVolume = 0;

private:
    void DrawInto(CDC* pDC, BOOL bErase);
};

class CCostDistBlock : public CBlockBase
{
public:
    explicit CCostDistBlock(long nFullCode);
    ~CCostDistBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void MouseMove(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;

    void SetSource(const ChipStats* pStat) { m_pStat = pStat; }

public:
    const ChipStats* m_pStat = nullptr;
};
