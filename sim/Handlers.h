// One handler per request type. Each answers with the serial of the request
// it answers.
#pragma once

#include "SimServer.h"

// Authentication port
void HandleServerRequest(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// Quote port
void HandleLogin(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleServerTime(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleTest(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleIntradaySubscribe(CSimServer& server, SimConnection& conn, const ReqHeader& request,
                             std::span<const BYTE> body);
// Request 11259: the sector package in chunks of 11260, unless the client's
// sector data is current.
void HandleGroupUpdate(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// Quote-list pages (11010) and the pushes of their standing requests.
void HandleQuoteList(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void PushQuoteLists(CSimServer& server, SimConnection& conn);
// Type 0: the standing request of the serial is withdrawn.
void HandleWithdraw(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// The push of one stock's current record under a serial.
void PushStock(CSimServer& server, SimConnection& conn, DWORD dwSerial, int nFullCode);
// Download steps: 11003 the stock codes (11004), 11250 an information
// package in chunks (11251), 11258 the ex-rights text lines (11259).
void HandleStockCodes(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleInfoPackage(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleExRights(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// 11015: the latest bar records of a stock and period (11016, in as many
// messages as needed).
void HandleHistoryTable(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// 11108: the nine top lists of a sector's stocks (11109); standing, the
// entries that moved pushed again.
void HandleTopList(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// 11005 index quote fields (11006), 11020 market statistics (11021), 11107
// the nine ranking lists of a sector (11108), 30009 the day's trades of a
// stock (30010); standing, answered again at every push.
void HandleIndexQuote(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleMarketStats(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleRankLists(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleDayTrades(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
// The charts: 11113 minutes, 11005 the quote line, 11103/11106 bars,
// 11260/11262/11263 Level-2 flows, and the pushes of them all.
void HandleMinutes(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleQuoteLine(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleBars(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void HandleFlow(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void PushCharts(CSimServer& server, SimConnection& conn);
SimHandler ChartHandlerOf(WORD wType);
// The Level-2 panes' requests (Level2Handlers.cpp), standing, with pushes.
const std::vector<WORD>& Level2RequestTypes();
void HandleLevel2(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
void PushLevel2(CSimServer& server, SimConnection& conn);
// The news requests: 11117 and 11300 headlines, 11119 text lines.
SimHandler NewsHandlerOf(WORD wType);
// A request of a code the market does not know (nFullCode) is answered at
// once, as a server fails it: the reply type, the failure bit and no body;
// nothing of it stands. False for a known code, which the caller answers.
bool FailUnknownCode(CSimServer& server, SimConnection& conn, const ReqHeader& request, int nFullCode);
// A stock's capital and financial figures: 11261 with the three ratios,
// 11121 the same body without them; an unknown code fails.
void HandleStockBasics(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body);
