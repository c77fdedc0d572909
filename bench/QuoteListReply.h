// A quote-list reply as the quote server sends it, for the benchmarks: the
// request's sector key and first row, the kind (0 a page, 1 pushes), n records of 2000 Shanghai A shares from 600000
// on, one value per column of the list, prices moving with the seed.
#pragma once

#include <vector>

#include "blocks/GridField.h"
#include "data/Goods.h"
#include "platform/WinTypes.h"

namespace benchreply {

inline void PutLong(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The head holds the request's sector key and first row where a server
// echoes them (the list reads none of the head's first 13 bytes).
inline std::vector<BYTE> QuoteListReply(const std::vector<CGridField*>& fields, DWORD dwKey, WORD wFirstRow, BYTE cKind,
                                        int n, int nSeed)
{
    std::vector<BYTE> out;
    PutLong(out, dwKey);
    out.insert(out.end(), 5, 0);
    out.push_back(static_cast<BYTE>(wFirstRow >> 8));
    out.push_back(static_cast<BYTE>(wFirstRow));
    out.insert(out.end(), 2, 0);
    out.push_back(0x07);
    out.push_back(0xD0);  // 2000 stocks
    out.push_back(cKind);
    out.push_back(0);
    out.push_back(static_cast<BYTE>(n));
    for (int i = 0; i < n; ++i) {
        PutLong(out, static_cast<DWORD>(600000 + i));
        PutLong(out, 10000);
        for (const CGridField* f : fields) {
            if (f->m_nFieldId == FIELD_NAME) {
                out.insert(out.end(), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
            } else {
                PutLong(out, static_cast<DWORD>(10000 + (i * 37 + nSeed * 11) % 900));
            }
        }
    }
    return out;
}

}  // namespace benchreply
