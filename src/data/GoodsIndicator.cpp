// Indicator values kept per stock. CalcIndicatorValue itself lives with the
// formula evaluator, which it needs.
#include "data/Goods.h"

double CGoods::GetCachedIndicatorValue(const CString& strLine)
{
    // Screening workers fill the map under the record's mutex; read under it too.
    CSingleLock lock(&m_mutex, TRUE);
    const auto it = m_mapIndicatorValues.find(strLine);
    if (it != m_mapIndicatorValues.end())
        return it->second;
    return CalcIndicatorValue(strLine, 0);
}
