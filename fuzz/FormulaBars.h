// Bars and a definition to evaluate formula texts over, shared by the formula
// targets: a deterministic walk of prices with the parameters the language's
// examples use.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "formula/FormulaBar.h"
#include "formula/IndicatorDef.h"

namespace fuzz {

inline std::vector<FormulaBar> FormulaTestBars(int n)
{
    std::vector<FormulaBar> bars(static_cast<size_t>(n));
    unsigned s = 20240102;
    double price = 20;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        const double step = (((s >> 8) & 0xFFFF) / 65535.0 - 0.5) * 0.08;
        FormulaBar& b = bars[static_cast<size_t>(i)];
        b.date = 20240102 + i;
        b.open = static_cast<float>(price);
        price *= 1 + step;
        b.close = static_cast<float>(price);
        b.high = std::max(b.open, b.close) + 0.5f;
        b.low = std::min(b.open, b.close) - 0.5f;
        b.volume = 1000.0f + static_cast<float>(i % 7) * 100;
        b.amount = b.volume * b.close;
    }
    return bars;
}

inline void BindBars(CIndicatorDef& def, const std::vector<FormulaBar>& bars)
{
    def.m_pBars = bars.data();
    def.m_nBarCount = static_cast<int>(bars.size());
    def.m_nFirst = 0;
    def.m_nEnd = static_cast<int>(bars.size());
}

// Two float arrays the same bit for bit (NaNs included).
inline bool SameBits(const float* a, const float* b, size_t n)
{
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

}  // namespace fuzz
