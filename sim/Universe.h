// The simulator's stock universe: securities of both markets across every
// board, with GBK names and previous closes, generated from the seed.
#pragma once

#include <string>
#include <vector>

struct SimStock
{
    int nFullCode = 0;
    std::string strName;   // GBK, at most 8 bytes
    double dPreClose = 0;  // yuan, on the trading date
    double dFirstPreClose = 0;  // on the market's first date, unrounded
    double dFloatShares = 0;  // circulating, 10,000 shares (the stock record's unit)
    double dEps = 0;
    bool bIndex = false;
};

// A sector of the sector package: its class (1 industry, 2 region,
// 3 concept), its name, the code of its sector index and its members.
struct SimSector
{
    int nClass = 0;
    std::string strName;  // GBK
    int nIndexCode = 0;   // 991000-993999
    std::vector<int> members;  // full codes, ascending
};

class CUniverse
{
public:
    // At least nCount securities (never fewer than the boards' fixed
    // members), with their previous closes of the trading date nDate.
    CUniverse(unsigned nSeed, int nCount, int nDate);

    const std::vector<SimStock>& Stocks() const { return m_stocks; }
    // The stock of a full code, or nullptr.
    const SimStock* Find(int nFullCode) const;
    // Writes "Group\TVGoods.dat" under the root folder; false on failure.
    bool WriteStockList(const std::string& root) const;
    // The industries (by the trade word of a share's name), the regions (by
    // its place word) and a few concepts, each with its sector index.
    const std::vector<SimSector>& Sectors() const { return m_sectors; }

private:
    void MakeSectors(unsigned nSeed);

    std::vector<SimStock> m_stocks;  // ascending full code
    std::vector<SimSector> m_sectors;
};

// A deterministic 64-bit mix of the values (the simulator's one source of
// randomness).
unsigned long long SimHash(unsigned long long a, unsigned long long b = 0, unsigned long long c = 0);
// A value in [0, 1) from the hash.
double SimUnit(unsigned long long h);
