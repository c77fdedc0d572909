// The bars of one market index kept in memory for the whole run (the
// application holds two: full codes 1 and 1399001), loaded from the index's
// bar file, with today's bar kept current from the index quote and the two
// bar calculators recomputed with the bars.
//
// The bars change on the thread that built the store (the UI thread) only: a
// load asked for on another thread is posted to it. The bar array is swapped
// under the application's data lock, so a reader on another thread takes that
// lock while it reads.
#pragma once

#include <memory>
#include <thread>

#include "platform/WinTypes.h"

struct BarRecord;
class CPellanLineCalc;
class CVolPriceFlowCalc;

// Frees a calculator where its type is known (the store's header stays free
// of the formula headers).
struct CIndexCalcDeleter
{
    void operator()(CPellanLineCalc* p) const;
    void operator()(CVolPriceFlowCalc* p) const;
};

// Bars that UpdateToday can append after a load.
constexpr int INDEX_BARS_SPARE = 50;
// The store counts its bars in 16 bits.
constexpr int INDEX_BARS_MAX = 32767;

class CIndexDayData
{
public:
    CIndexDayData();
    virtual ~CIndexDayData();
    CIndexDayData(const CIndexDayData&) = delete;
    CIndexDayData& operator=(const CIndexDayData&) = delete;

    // Reloads the bars from the index's day file (bDayFile != 0) or minute
    // file of period n, then writes today's bar.
    void Load(int bDayFile, int n);
    // Writes the trading day's bar from the index quote.
    void UpdateToday();
    // First bar of that date, or NULL.
    BarRecord* FindBar(int nDate) const;
    // Index of the first bar of that date, or -1.
    short FindBarIndex(int nDate) const;

    // Packs the four quote counts into a bar's extra value 1.
    int GetPackedCounts() const;

    int m_nFullCode = 1;
    short m_nUpCount = 0;     // field id -3
    short m_nDownCount = 0;   // field id -4
    short m_nFlatCount = 0;   // field id -5
    short m_nOtherCount = 0;  // field id -2
    BarRecord* m_pBars = nullptr;
    short m_nBarCapacity = 0;
    short m_nBarCount = 0;
    // Calculators over the bars, recomputed after every load and over
    // today's bar; held, never NULL.
    std::unique_ptr<CPellanLineCalc, CIndexCalcDeleter> m_trendCalc;
    std::unique_ptr<CVolPriceFlowCalc, CIndexCalcDeleter> m_flowCalc;

private:
    void LoadNow(int bDayFile, int n);
    // (IndexDayDataCalc.cpp) Makes both calculators.
    void CreateCalcs();
    // Points both calculators at the bars and sizes their series.
    void BindCalcs(int nPeriod);
    // Both calculators over bars [nFrom, nTo).
    void Calculate(int nFrom, int nTo);

    // Receives the reloads posted from other threads.
    class CReloadTarget;
    std::unique_ptr<CReloadTarget> m_pReload;
    std::thread::id m_ownerThread;
    // The last load was of a minute file (no day bar goes in then).
    bool m_bMinuteBars = false;
};
