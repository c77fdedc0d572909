// Sector intersection and union: the resulting stocks in order and the
// expression that names the result.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "data/Goods.h"
#include "dialogs/GroupSetOps.h"

namespace {

using testsupport::U8;

TEST(GroupSetOps, IntersectionAndUnionWithTheirExpressions)
{
    CGoods p, q, r, s, t, u;
    struct Case
    {
        std::vector<GroupOperand> operands;
        BOOL bUnion;
        std::vector<CGoods*> expected;
        const char* pszExpression;
    };
    const Case cases[] = {
        {{{"A", {&p, &q, &r}}, {"B", {&r, &q, &s}}}, FALSE, {&q, &r}, "A∩B"},
        {{{"A", {&p, &q, &r}}, {"B", {&r, &q, &s}}}, TRUE, {&p, &q, &r, &s}, "A∪B"},
        // Every new stock of B, also those after one A holds.
        {{{"A", {&p}}, {"B", {&p, &t, &u}}}, TRUE, {&p, &t, &u}, "A∪B"},
        // Three sectors with nothing in common.
        {{{"A", {&p}}, {"B", {&q}}, {"C", {&p, &q}}}, FALSE, {}, "A∩B∩C"},
        // A name holding the other sign is put in parentheses.
        {{{"X∪Y", {&p, &q}}, {"B", {&q}}}, FALSE, {&q}, "(X∪Y)∩B"},
        {{{"A", {&p}}, {"X∩Y", {&q}}, {"Z∪W", {&r}}}, TRUE, {&p, &q, &r}, "A∪(X∩Y)∪Z∪W"},
    };
    for (const Case& c : cases) {
        std::vector<CGoods*> result;
        CString strExpression;
        CombineGroups(c.operands, c.bUnion, result, strExpression);
        EXPECT_EQ(result, c.expected) << c.pszExpression;
        EXPECT_EQ(U8(strExpression), U8(c.pszExpression));
    }
}

}  // namespace
