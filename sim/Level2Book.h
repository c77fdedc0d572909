// The order book the Level-2 replies share: ten price levels a side, one tick
// apart around the minute's last price, their volumes and the orders queued
// on them. The ten-level quote (11005), the order queue (30012) and the
// order-book statistics (30017/30018) read it, so they agree with each other.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

class CSimServer;

struct SimBook
{
    int nLast = 0;             // price * 1000
    int bidPrice[10] = {};     // * 1000, best first
    int askPrice[10] = {};
    long long bidVolume[10] = {};  // shares
    long long askVolume[10] = {};
    // The orders of each level (shares), adding up to its volume.
    std::vector<int> bidOrders[10];
    std::vector<int> askOrders[10];
};

// The book of a stock at a minute index (clamped to the day); false for a
// stock the market does not know. The orders are made for the best
// nOrderLevels levels of each side (the others' stay empty); each level's
// orders are its own, however many are made.
bool SimBookAt(CSimServer& server, int nFullCode, int nMinute, SimBook& book, int nOrderLevels = 10);

// Overwrites the Level-2 fields of a quote record (levels 1 to 10, the
// order-book summaries 60 to 65) from the book and the day's trades as they
// stood at nTime (HHMMSS; -1 the clock's), the volumes in the record's volume
// unit (hands for an index-like record); then holds every quote value as the
// quote line sends it (whole units of its wire scale).
void FillLevel2QuoteFields(CSimServer& server, int nFullCode, std::vector<unsigned char>& record, int nTime = -1);

// Writes the best level of each side's order queue at a time of day (the
// clock's or earlier) into an intraday record (from offset 3660: the sell
// side, then the buy side, each time HHMMSS, price in yuan, order count, the
// first 50 orders in lots), as the intraday replay reads it back.
void FillOrderQueueSnapshot(CSimServer& server, int nFullCode, int nTime, std::vector<unsigned char>& record);
