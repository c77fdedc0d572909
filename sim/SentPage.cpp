#include "SentPage.h"

#include <utility>

void CSentPage::Sent(std::vector<int> keys, std::vector<std::vector<BYTE>> rows)
{
    m_bSent = true;
    m_keys = std::move(keys);
    m_rows = std::move(rows);
    m_rows.resize(m_keys.size());
}

bool CSentPage::Moved(size_t nRow, const std::vector<BYTE>& bytes)
{
    if (nRow >= m_rows.size() || m_rows[nRow] == bytes) return false;
    m_rows[nRow] = bytes;
    return true;
}
