// Common ground of the built-in indicator calculators: the bars they read
// (not owned), the capacity their series are allocated for, the owner's range,
// and the exponential smoothing they share.
#pragma once

#include <algorithm>
#include <memory>

#include "formula/FormulaBar.h"
#include "formula/FormulaHost.h"

class CBarCalc
{
public:
    virtual ~CBarCalc();

    int m_nPeriod = 1;                    // chart period 1..9
    const FormulaBar* m_pBars = nullptr;  // set by the owner before Alloc
    int m_nCapacity = 0;                  // bars the series are allocated for
    int m_nFirst = 0;                     // the owner's range: first bar
    int m_nEnd = 0;                       // and one past its last

protected:
    // Cuts [start, end) to the allocated bars; false when nothing is left.
    bool ClipRange(int& nStart, int& nEnd) const;

    template <typename T>
    void AllocSeries(std::unique_ptr<T[]>& p) const
    {
        p.reset(m_nCapacity > 0 ? new T[m_nCapacity]() : nullptr);
    }
    template <typename T>
    void ClearSeries(std::unique_ptr<T[]>& p) const
    {
        if (p)
            std::fill_n(p.get(), m_nCapacity, T());
    }
};

// Calculators that compare a stock with its market index: the full code picks
// the Shanghai composite (below 1000001, also -1) or the Shenzhen component.
class CIndexBarCalc : public CBarCalc
{
public:
    int m_nFullCode = -1;

protected:
    BOOL UsesShanghaiIndex() const { return m_nFullCode < kFirstShenzhenCode; }
};

// out[i] = ((N - 1) * out[i - 1] + 2 * in[i]) / (N + 1) over start .. end - 1;
// a run over two bars or more starts afresh at in[start], a run over one bar
// goes on from out[start - 1].
void EMASmooth(float* pOut, const float* pIn, int nStart, int nEnd, int N);
