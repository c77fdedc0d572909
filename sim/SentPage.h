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
    // What to send of the page as it now stands, a key and the bytes of each
    // row in order: every row when they are not the rows last sent whole
    // (bWhole), else the rows whose bytes moved since they last went out;
    // their bytes one after another, nRows of them (a row without bytes,
    // which could not be made, is left out). The page is then what the
    // client holds.
    std::vector<BYTE> Update(std::vector<int> keys, std::vector<std::vector<BYTE>> rows, bool& bWhole,
                             size_t& nRows);

private:
    bool m_bSent = false;
    std::vector<int> m_keys;
    std::vector<std::vector<BYTE>> m_rows;
};
