// The statements of the shareholder and main-force detectors over the
// application's database: every outside value (code, company id,
// shareholder and seat names) is a bound parameter, and a prefix match
// escapes the wildcard characters of the name. Rows come back as the texts
// the lists show. No windows.
#pragma once

#include <vector>

#include "platform/CString.h"

class CDatabase;

typedef std::vector<CString> DetectorRow;

// The company id of a six-digit code ("" when none).
CString QueryCorpId(CDatabase& db, const CString& strCode);
// The ten largest shareholders of a stock, newest change first: name (blanks
// removed), shares held, holding rate.
BOOL QueryStockHolders(CDatabase& db, const CString& strCode, std::vector<DetectorRow>& rows);
// Every stock and date of a shareholder, newest first: stock name and code
// (blanks removed), date yyyymmdd, shares held, holding rate.
BOOL QueryHolderStocks(CDatabase& db, const CString& strHolder, std::vector<DetectorRow>& rows);
// Five rows per publication of a stock, newest first: seat name (full-width
// blanks removed), amount, date yyyymmdd.
BOOL QueryStockSeats(CDatabase& db, const CString& strCode, std::vector<DetectorRow>& rows);
// Every publication whose seat names begin with the seat: stock name (blanks
// removed), six-character code, date, the amount beside the first seat
// name that holds the seat ("%.2f", "" when none).
BOOL QuerySeatStocks(CDatabase& db, const CString& strSeat, std::vector<DetectorRow>& rows);

// The LIKE pattern that matches texts beginning with the text (escape '\').
CString LikePrefixPattern(const CString& strText);
