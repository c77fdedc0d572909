/*
 * Picks a page's bytes to send by comparing it, row by row, with the copy kept from the previous
 * call.
 */
#include "SentPage.h"

#include <utility>

std::vector<BYTE> CSentPage::Update(std::vector<int> keys, std::vector<std::vector<BYTE>> rows, bool& bWhole,
                                    size_t& nRows)
{
    // One row per key, so equal keys mean equal indexes too.
    rows.resize(keys.size());
    bWhole = !m_bSent || keys != m_keys;
    nRows = 0;
    std::vector<BYTE> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty() || (!bWhole && rows[i] == m_rows[i])) continue;
        out.insert(out.end(), rows[i].begin(), rows[i].end());
        ++nRows;
    }
    m_bSent = true;
    m_keys = std::move(keys);
    m_rows = std::move(rows);
    return out;
}
