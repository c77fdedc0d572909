// The Level-2 requests of the tick-detail block, the restoration page, the
// inner/outer volume pane, the radar and the alert lists: 30013 the latest
// trades (30014), 30014 the trades with their related orders (30015) and
// its end record, 11009 the latest trades with counts (11010), 11101 the
// radar lists (11102) and 30019 the unusual-movement events (30020). All
// standing: the push timer sends what is new since the last answer.
#pragma once

#include <span>

#include "SimServer.h"

struct Level2TickRequest
{
    WORD wType = 0;
    int nFullCode = 0;
    int nRows = 0;          // 30013 rows per page, 11009 rows, 30019 visible rows
    short nCategory = 0;    // 11101
    size_t nTradesSent = 0; // trades already answered
    int nLastEventTime = -1;  // 30019: the time of the newest event sent
    bool bFaultDone = false;  // the --l2-fault reply was sent
};

void HandleLevel2Tick(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void PushLevel2Tick(CSimServer& server, SimConnection& conn);

// The related order the simulator reports for trade k of a stock's day (the
// same every time it is asked), so that consecutive trades of one side and
// price share a large order now and then.
struct SimRelatedOrder
{
    int nKeyA, nSide, nOrderTime, nKeyB, nOrderQty, nFurtherQty;
};
