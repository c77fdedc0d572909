// What a standing page request last sent its client: the rows of the last
// whole page, in order, and the bytes each row went out with. The client
// keeps those rows and takes a pushed row only for a stock it holds, so a
// page whose rows or order changed goes out whole again, and otherwise a push
// carries the held rows that moved.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/WinTypes.h"

class CSentPage
{
public:
    // True when the page's rows (a key each, in order) are the ones last sent
    // whole: a push of the rows that moved then keeps the client current.
    bool Holds(const std::vector<int>& keys) const { return m_bSent && keys == m_keys; }
    // A whole page went out: its rows and the bytes of each.
    void Sent(std::vector<int> keys, std::vector<std::vector<BYTE>> rows);
    // True when row nRow of the held page now has other bytes than it last
    // went out with; they become its bytes as sent.
    bool Moved(size_t nRow, const std::vector<BYTE>& bytes);

private:
    bool m_bSent = false;
    std::vector<int> m_keys;
    std::vector<std::vector<BYTE>> m_rows;
};
