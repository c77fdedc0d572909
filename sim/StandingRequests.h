// Standing requests of the index quotes (11005, 11020), the ranking lists
// (11107) and the day's trades (30009): what each one asked, kept per serial
// on the connection, so the push timer answers them again as the simulated
// day moves on.
#pragma once

#include <span>
#include <vector>

#include "SimServer.h"

class CGoods;

struct StandingRequest
{
    WORD wType = 0;
    int nFullCode = 0;          // 11005, 30009
    std::vector<short> fields;  // 11005
    BYTE byMarket = 0;          // 11020
    DWORD dwMask = 0;           // 11107
    int nLastMinute = -1;       // 11107: the minute of the last complete lists
    std::vector<int> listed[9]; // 11107: full codes of the last complete lists
    size_t nTradesSent = 0;     // 30009
};

// The push timer's turn: every standing request of the connection again.
void PushStanding(CSimServer& server, SimConnection& conn);

// The type mask of each security of the universe, in its order, as the
// client computes it.
const std::vector<int>& SimTypeMasks(const CUniverse& universe);
// A stock's quote as the client would hold it at the simulated time: the
// model's record, the derived values computed as the client computes them.
bool SimQuoteOf(CSimServer& server, int nFullCode, CGoods& goods);
// The wire integer of a field's value (the inverse of the client's scaling).
int ToWireValue(short nField, double dValue);
// The wire integer of a field of a stock: volumes in shares (indexes in
// hands), amounts in tens of yuan (indexes in units of 100000 yuan), so that
// the client shows 万元 for stocks and 亿 for indexes.
int ToWireValue(CGoods& goods, short nField);

// The answers, also used by the pushes.
void SendIndexQuote(CSimServer& server, SimConnection& conn, DWORD dwSerial, const StandingRequest& req);
void SendMarketStats(CSimServer& server, SimConnection& conn, DWORD dwSerial, const StandingRequest& req);
void SendRankLists(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req);
void SendTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req);
