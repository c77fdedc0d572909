// Intersection and union of sectors for the sector definition dialog: the
// resulting stocks in order and the expression text that names the result.
#pragma once

#include <vector>

#include "platform/CString.h"

class CGoods;

struct GroupOperand
{
    CString strName;
    std::vector<CGoods*> stocks;
};

// The sign "∩" (bUnion FALSE) or "∪".
CString GroupOperatorSign(BOOL bUnion);

// Intersection: the first sector's stocks that every later one holds, in the
// first one's order. Union: the first sector's stocks, then each later
// sector's new ones in its order. Stocks are the same record. The
// expression joins the names by the sign; a name holding the other sign is
// written in parentheses.
void CombineGroups(const std::vector<GroupOperand>& operands, BOOL bUnion, std::vector<CGoods*>& result,
                   CString& strExpression);
