// The day's trades of a stock as the simulator deals them: a deterministic
// stream per stock, a few to a few hundred trades a minute around the
// minute's price, buys and sells. The flow-statistics tests count from the
// same stream.
#pragma once

#include <vector>

struct SimTrade
{
    int nTime;     // HHMMSS
    int nPrice;    // yuan * 1000
    int nVolume;   // shares
    int nSide;     // 2 buy, 1 sell
};

// Trades of a stock from the open up to nTime; nPreClose the previous close
// in yuan * 1000. Codes whose six digits end in 000 are busy (about 150 a
// minute, more than 32767 over a whole day).
std::vector<SimTrade> SimTradesOf(unsigned nSeed, int nFullCode, int nPreClose, int nTime);
