/*
 * Folds a list of sectors from left to right into one stock list and builds the matching
 * expression text in the same pass.
 */
#include "dialogs/GroupSetOps.h"

#include <algorithm>

CString GroupOperatorSign(BOOL bUnion)
{
    return bUnion ? CString("∪") : CString("∩");
}

void CombineGroups(const std::vector<GroupOperand>& operands, BOOL bUnion, std::vector<CGoods*>& result,
                   CString& strExpression)
{
    // The outputs are cleared before the operands are read, so result must not be the stock vector
    // of one of them. With no operands both outputs stay empty.
    result.clear();
    strExpression.Empty();
    const CString strSign = GroupOperatorSign(bUnion);
    const CString strOther = GroupOperatorSign(!bUnion);
    // Parentheses keep the grouping visible: intersecting a sector named A∪B with C gives (A∪B)∩C.
    auto term = [&](const CString& strName) {
        return strName.Find(strOther) >= 0 ? "(" + strName + ")" : strName;
    };
    for (size_t i = 0; i < operands.size(); ++i) {
        const GroupOperand& op = operands[i];
        if (i == 0) {
            result = op.stocks;
            strExpression = term(op.strName);
            continue;
        }
        if (bUnion) {
            const std::vector<CGoods*> before = result;
            // Searching result while it grows also drops repeats within one sector: {a, b} with
            // {b, c, c} gives a, b, c.
            for (CGoods* p : op.stocks)
                if (std::find(before.begin(), before.end(), p) == before.end() &&
                    std::find(result.begin(), result.end(), p) == result.end())
                    result.push_back(p);
        } else {
            result.erase(std::remove_if(result.begin(), result.end(),
                                        [&](CGoods* p) {
                                            return std::find(op.stocks.begin(), op.stocks.end(), p) == op.stocks.end();
                                        }),
                         result.end());
        }
        strExpression += strSign + term(op.strName);
    }
}
