#include "blocks/StockPages.h"

void CopySectorContext(CStockGroup& dst, const CStockGroup& src)
{
    dst.m_nTypeMask = src.m_nTypeMask;
    dst.m_strClass = src.m_strClass;
    dst.m_strName = src.m_strName;
    dst.m_nSortField = src.m_nSortField;
    dst.m_nSortDir = src.m_nSortDir;
}
