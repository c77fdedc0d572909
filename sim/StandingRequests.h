// Standing requests of the index quotes (11005, 11020), the ranking lists
// (11107), the top lists (11108) and the day's trades (30009): what each one
// asked, kept per serial on the connection, so the push timer answers them
// again as the simulated day moves on.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "SentPage.h"
#include "SimServer.h"

class CGoods;

struct StandingRequest
{
    WORD wType = 0;
    int nFullCode = 0;          // 11005, 30009
    std::vector<short> fields;  // 11005
    BYTE byMarket = 0;          // 11020
    DWORD dwMask = 0;           // 11107, 11108
    int nRankedAt = -1;         // 11107: the clock (HHMMSS), 11108: the minute (HHMM) of the ranking
    std::vector<int> ranked;    // 11107, 11108: the ranked rows (RankKey), table by table
    CSentPage sent;             // 11107, 11108: the rows the client holds
    size_t nTradesSent = 0;     // 30009
    std::vector<BYTE> lastAnswer;  // 11005, 11020: its body, not pushed again unchanged
};

// A row of a ranking table: its table and its stock in one key.
constexpr int RankKey(int nTable, int nFullCode) { return nTable * 10000000 + nFullCode; }
constexpr int RankKeyTable(int nKey) { return nKey / 10000000; }
constexpr int RankKeyCode(int nKey) { return nKey % 10000000; }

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
// A push (bPush) of a quote that has not moved since its last answer sends
// nothing.
void SendIndexQuote(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req, bool bPush = false);
void SendMarketStats(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req, bool bPush = false);
void SendRankLists(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req);
void SendTopLists(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req);
// The entries of a ranking request's rows as they now stand (one per key of
// req.ranked, in order) under the reply type: the complete lists (kind 0)
// when the client does not hold these rows, else the entries that moved
// (kind 1); nothing when none moved.
void SendRankEntries(CSimServer& server, SimConnection& conn, DWORD dwSerial, WORD wReplyType, StandingRequest& req,
                     std::vector<std::vector<BYTE>> entries);
// Registers a standing request of the connection under a serial.
std::shared_ptr<StandingRequest> RegisterStanding(SimConnection& conn, DWORD dwSerial, StandingRequest req);
void SendTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req);
