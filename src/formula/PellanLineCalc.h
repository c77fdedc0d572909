// The parabolic SAR with its moving averages and the Pellan trend signals
// (buy, sell and holding marks) derived from them.
#pragma once

#include "formula/BarCalc.h"

class CPellanLineCalc : public CBarCalc
{
public:
    // Signal values.
    enum : short { SIGNAL_NONE = 0, SIGNAL_BUY = 1, SIGNAL_SELL = -1, SIGNAL_HOLD_LONG = 2, SIGNAL_HOLD_SHORT = -2 };
    // SAR flags: long, short, turned long at this bar, turned short at this bar.
    enum : BYTE { SAR_LONG = 0, SAR_SHORT = 1, SAR_TURN_LONG = 16, SAR_TURN_SHORT = 17 };

    void Alloc();
    void Clear();
    // SAR over m_nFirst .. m_nEnd, averages and scores over start .. end - 1,
    // then the signals over the whole range.
    void Calc(int nStart, int nEnd);
    // The SAR from nStart (its first four bars seed it) to nEnd - 1.
    void CalcSar(int nStart, int nEnd);
    // A moving average of the closes: partial sums / N on the first N - 1
    // bars of the range.
    void CalcMA(float* pSeries, int N, int nStart, int nEnd);
    // Buy, sell and holding marks over the owner's range from the SAR turns
    // and the scores.
    void CalcSignals();

    std::unique_ptr<short[]> m_pSignal;
    std::unique_ptr<float[]> m_pSar;
    std::unique_ptr<BYTE[]> m_pSarFlag;
    std::unique_ptr<float[]> m_pMa5;
    std::unique_ptr<float[]> m_pMa10;
    std::unique_ptr<float[]> m_pMa20;
    std::unique_ptr<float[]> m_pMa30;
    std::unique_ptr<float[]> m_pMa60;
    std::unique_ptr<short[]> m_pScore;
    short m_nState = -1;     // -1 no signal yet, 0 long, 1 short
    float m_fFactor = 0.02f;  // SAR acceleration factor

private:
    bool HasSeries() const;
};
