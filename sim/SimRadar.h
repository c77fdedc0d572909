// The radar lists (request 11101, reply 11102) of the simulated market: the
// stocks each category picks and their figures, from the day's trades so far
// and the stocks' day bars, so they differ from day to day and move with the
// session.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

class CSimServer;

// The reply body of category 101 (黑马雷达, today's scan), 2 (快马加鞭, the
// picks of the last days followed), 3 (老马识途, the falls of the last days)
// or 4 (黑马金牌榜, past picks and how they ended) at the clock's moment;
// empty for another category. bUpdate: the reply's update flag.
std::vector<BYTE> SimRadarReply(CSimServer& server, short nCategory, bool bUpdate);
