// The screening run: walks the stocks of a range, loads each stock's bars
// once per period the conditions want, adjusts them backward, and asks every
// condition whether the stock passes. Stocks are screened on several threads;
// progress and hits are reported in range order, so what the user sees is as
// if one thread walked the list. Runs on the progress dialog's worker thread
// and touches no window: the caller's callbacks hand updates to the GUI.
#pragma once

#include <functional>
#include <vector>

#include "data/BarFile.h"
#include "platform/CString.h"

class CGoods;
class CHisDataSet;
class CStockGroup;
class CXGCondition;

// Multiplies every bar's prices by the ratios of the later ex-rights days:
// where a bar's previous close differs from the close before it, all earlier
// bars are scaled by their ratio. Volumes, amounts and previous closes stay.
void AdjustBarsBackward(BarRecord* pBars, int nCount);

// Loads a stock's day file into the set for a screening, aggregated to the
// period key, up to the last whole day (the trading date once it has closed,
// else the day before), the newest nSkip days up to there left out: every
// stock is screened on the same last day whatever its file holds past it.
void LoadScreeningBars(CHisDataSet& set, CGoods& goods, int nPeriodKey, short nSkip = 0);

// The full code of a range entry ("SH600000 name"): the text up to its
// first blank through ParseMarketCode.
int RangeEntryCode(const CString& strEntry);
// "SH600000 浦发银行": the entry of a stock in a range list.
CString MakeRangeEntry(const CGoods& goods);

struct ScreeningStep
{
    int nIndex = 0;       // the entry's index in the range
    int nHits = 0;        // hits so far, this stock included
    CGoods* pGoods = nullptr;
};

class CScreeningRun
{
public:
    // The range: full codes in order (entries without a stock are skipped).
    std::vector<int> m_range;
    // The conditions, owned by the caller; each thread evaluates copies.
    std::vector<const CXGCondition*> m_conditions;
    // Called in range order for every stock in the stock table, from a
    // worker thread, never two at once.
    std::function<void(const ScreeningStep&)> m_onStep;
    // Polled before every stock, from any of the run's threads; once it
    // answers true no further stock is started.
    std::function<bool()> m_isCancelled;
    // Threads to use; 0 = the machine's cores.
    int m_nThreads = 0;
    // Prices adjusted backward across ex-rights days (the super combination
    // screen reads the bars as loaded).
    BOOL m_bAdjust = TRUE;

    // Runs the screen: the full codes of the hits in range order, as far as
    // the steps were reported (a cancelled run keeps the hits shown so far).
    std::vector<DWORD> Run();
    // TRUE when the last Run stopped for the cancel flag.
    BOOL m_bCancelled = FALSE;

    // One stock: TRUE when it passes every condition. Bars of each period are
    // loaded once; the copies are the calling thread's own.
    static BOOL ScreenStock(CGoods& goods, const std::vector<CXGCondition*>& conditions, BOOL bAdjust = TRUE);
};

// How the hits of a run ended up.
enum ScreeningStore : int {
    SCREEN_STORE_UNSAVED = 0,  // result class is the system class: nothing written
    SCREEN_STORE_WRITTEN = 1,
    SCREEN_STORE_FAILED = -1,  // the sector file could not be written
};

// The end of a run: the hits become the range group's codes and the group
// takes the result sector's names (type mask 0); the hits are written into
// the sector unless its class is the system class; the unsaved flag is set
// unless they were written; the group's stock records are rebuilt.
ScreeningStore StoreScreeningHits(CStockGroup& group, const std::vector<DWORD>& hits, const CString& strClass,
                                  const CString& strSector, int& bUnsaved);
