// Wire bodies for the Level-2 pane tests, and delivery of a reply to a
// pane's request record.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

namespace l2test {

struct Bytes
{
    std::vector<BYTE> v;
    Bytes& L(int x)
    {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<BYTE>(static_cast<unsigned>(x) >> s));
        return *this;
    }
    Bytes& S(int x)
    {
        v.push_back(static_cast<BYTE>(x >> 8));
        v.push_back(static_cast<BYTE>(x));
        return *this;
    }
    Bytes& B(int x)
    {
        v.push_back(static_cast<BYTE>(x));
        return *this;
    }
    const BYTE* data() const { return v.data(); }
    int size() const { return static_cast<int>(v.size()); }
};

// An 11014 body of trades start .. start + n - 1 (time 93000 + index, price
// 10.000 + index / 1000, volume 100 × (index + 1)).
inline std::vector<BYTE> Trades(int nCode, int nTotal, int nStart, int n, int nPush = 0, int nPreClose = 10000)
{
    Bytes b;
    b.L(nCode).L(nPreClose).B(nPush).S(nTotal).S(nStart).S(n);
    for (int i = nStart; i < nStart + n; ++i)
        b.L(93000 + i).L(10000 + i).L(9990 + i).L(10010 + i).L(100 * (i + 1)).B(i % 3 - 1);
    return b.v;
}

}  // namespace l2test
