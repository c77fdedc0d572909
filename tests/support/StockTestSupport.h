// Stock records for tests.
#pragma once

#include "data/ExRight.h"

class CGoods;

namespace testsupport {

// A stock record of that full code and name (its first 8 bytes), with its
// type mask, put into the stock table; the record (the table keeps it), or
// NULL when the table refused it (the record is then deleted).
CGoods* AddStock(int nFullCode, const char* pszName);
// The same with its kind reckoned (a bond's code gives kind 5 or 6).
CGoods* AddStockOfKind(int nFullCode, const char* pszName);

// An ex-rights event of that stock (its six-digit code), date YYYYMMDD and
// dividend (the record's units), every other field zero.
ExRightRecord DividendEvent(int nCode, int nDate, int nDividend);

// The server's clock told (date YYYYMMDD, time HHMMSS) while it lives, and
// forgotten after it, so the last whole day is the test's own.
class ServerClockAt
{
public:
    ServerClockAt(int nDate, int nTime);
    ~ServerClockAt();
    ServerClockAt(const ServerClockAt&) = delete;
    ServerClockAt& operator=(const ServerClockAt&) = delete;
};

}  // namespace testsupport
