// The list steps the radar window's list and the four radar dock bars share:
// a reply page applied to the rows (found by the full code in their item
// data), and sorting by a column with the category's comparison.
#pragma once

#include <vector>

#include "level2/tick/RadarData.h"
#include "platform/ControlsList.h"

// Makes (or reuses) the standing request 11101 of the serial for the
// category and sends it; nothing without a quote socket.
void SendRadarRequest(DWORD dwSerial, short nCategory);
// Withdraws the request of the serial when the socket holds it.
void CancelRadarRequest(DWORD dwSerial);

// The row whose item data is the full code, -1 when none.
int FindRadarItem(const CListCtrl& list, int nFullCode);
// A first page (no continuation, first index 0) empties the list; rows of
// categories 101, 2 and 3 update the row of their stock, the others (and
// every row of category 4) are appended. With bNameFirst the name stands in
// column 0 and the code in column 1 for every category.
void ApplyRadarPage(CListCtrl& list, int nCategory, const RadarReplyHeader& header, const std::vector<RadarRow>& rows,
                    BOOL bNameFirst, COLORREF crText);
// Widens every column whose caption or rows need more room than it has (a
// month's move past ten per cent in a column the template gave six
// figures); never narrows one. TRUE when a column was widened.
BOOL FitRadarColumns(CListCtrl& list);
// Sorts the rows by the texts of a column: direction 1 greater first, 3
// smaller first; category 4 keeps its order.
void SortRadarList(CListCtrl& list, int nCategory, int nColumn, int nDirection);
