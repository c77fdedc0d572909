/*
 * Turns price bars into one signal per bar in stages that feed each other. The SAR pass marks the
 * bars where the trend flips, the averages give each bar a score, and the signal pass turns flips
 * into buys and sells, delays or drops buys with a weak score and fills the gaps with holding
 * marks. The series must be allocated before Calc, which otherwise returns without doing anything.
 * The SAR and the signals cover the whole range on every run, while averages and scores may be
 * continued from a later bar.
 */
#include "formula/PellanLineCalc.h"

#include <algorithm>

namespace {
constexpr float kFactorStep = 0.02f;
constexpr float kFactorMax = 0.2f;
}  // namespace

void CPellanLineCalc::Alloc()
{
    AllocSeries(m_pSignal);
    AllocSeries(m_pSar);
    AllocSeries(m_pSarFlag);
    AllocSeries(m_pMa5);
    AllocSeries(m_pMa10);
    AllocSeries(m_pMa20);
    AllocSeries(m_pMa30);
    AllocSeries(m_pMa60);
    AllocSeries(m_pScore);
}

void CPellanLineCalc::Clear()
{
    ClearSeries(m_pSignal);
    ClearSeries(m_pSar);
    ClearSeries(m_pSarFlag);
    ClearSeries(m_pMa5);
    ClearSeries(m_pMa10);
    ClearSeries(m_pMa20);
    ClearSeries(m_pMa30);
    ClearSeries(m_pMa60);
    ClearSeries(m_pScore);
}

bool CPellanLineCalc::HasSeries() const
{
    return m_pBars && m_pSignal && m_pSar && m_pSarFlag && m_pMa5 && m_pMa10 && m_pMa20 && m_pMa30 && m_pMa60 &&
           m_pScore;
}

void CPellanLineCalc::CalcSar(int nStart, int nEnd)
{
    if (!m_pBars || !m_pSar || !m_pSarFlag)
        return;
    const int f = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nCapacity);
    // Four bars seed the SAR and at least one must follow; a shorter range leaves the SAR arrays
    // as they were.
    if (f + 4 >= nEnd)
        return;
    const FormulaBar* b = m_pBars;
    auto lowest = [b](int from, int to) {
        float v = b[from].low;
        for (int i = from + 1; i <= to; i++)
            v = std::min(v, b[i].low);
        return v;
    };
    auto highest = [b](int from, int to) {
        float v = b[from].high;
        for (int i = from + 1; i <= to; i++)
            v = std::max(v, b[i].high);
        return v;
    };
    // The factor climbs from 0.02 to 0.2 in nine steps; the small margin keeps float rounding from
    // adding another step at the top.
    auto grow = [this]() {
        if (m_fFactor < kFactorMax - 1e-6f)
            m_fFactor = std::min(m_fFactor + kFactorStep, kFactorMax);
    };

    // Direction at bar f + 3 from the closes of the three bars before it.
    float c1 = b[f + 1].close, c2 = b[f + 2].close, c3 = b[f + 3].close;
    // Closes of 10, 11 and 10.5 rise and then fall, so the bar counts as turned short; 11, 10.5
    // and 10 fall twice and give plain short.
    BYTE flag;
    if (c3 < c2)
        flag = c2 > c1 ? SAR_TURN_SHORT : SAR_SHORT;
    else if (c3 > c2)
        flag = c2 >= c1 ? SAR_LONG : SAR_TURN_LONG;
    else
        flag = c2 > c1 ? SAR_LONG : (c2 == c1 ? SAR_TURN_LONG : SAR_SHORT);
    m_pSarFlag[f + 3] = flag;
    m_pSar[f + 3] = (flag == SAR_LONG || flag == SAR_TURN_LONG) ? lowest(f, f + 3) : highest(f, f + 3);
    m_fFactor = kFactorStep;

    for (int i = f + 4; i < nEnd; i++) {
        float s = m_pSar[i - 1];
        BYTE prev = m_pSarFlag[i - 1];
        if (prev == SAR_SHORT || prev == SAR_TURN_SHORT) {
            // A close equal to the SAR keeps the direction on either side. On a turn the SAR jumps
            // to the extreme of the last four bars and the factor starts over.
            if (b[i].close > s) {
                m_pSar[i] = lowest(i - 3, i);
                m_pSarFlag[i] = SAR_TURN_LONG;
                m_fFactor = kFactorStep;
            } else {
                // The SAR moves towards the previous bar's low by the factor's share of the gap:
                // from 10 with a low of 9 and factor 0.02 it becomes 9.98. The factor grows only
                // afterwards, for the next bar.
                m_pSar[i] = s + m_fFactor * (b[i - 1].low - s);
                m_pSarFlag[i] = SAR_SHORT;
                grow();
            }
        } else {
            if (b[i].close >= s) {
                m_pSar[i] = s + m_fFactor * (b[i - 1].high - s);
                m_pSarFlag[i] = SAR_LONG;
                grow();
            } else {
                m_pSar[i] = highest(i - 3, i);
                m_pSarFlag[i] = SAR_TURN_SHORT;
                m_fFactor = kFactorStep;
            }
        }
    }
}

// Gets the previous sum back as N times the previous average, then adds the new close and takes
// off the one leaving the window. A run starting after m_nFirst therefore needs a correct average
// at nStart - 1.
void CPellanLineCalc::CalcMA(float* pSeries, int N, int nStart, int nEnd)
{
    if (!pSeries || !m_pBars || N <= 0)
        return;
    nStart = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nCapacity);
    const FormulaBar* b = m_pBars;
    for (int i = nStart; i < nEnd; i++) {
        // The average starts afresh at the range's first bar.
        float prev = (i == 0 || i <= m_nFirst) ? 0.0f : pSeries[i - 1];
        // No close leaves the window yet: with N 5 and closes of 10 the first five averages are 2,
        // 4, 6, 8 and 10.
        if (i - N < m_nFirst)
            pSeries[i] = (N * prev + b[i].close) / N;
        else
            pSeries[i] = (N * prev - b[i - N].close + b[i].close) / N;
    }
}

void CPellanLineCalc::Calc(int nStart, int nEnd)
{
    if (!HasSeries())
        return;
    const int first = std::max(m_nFirst, 0);
    const int end = std::min(m_nEnd, m_nCapacity);
    nStart = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nCapacity);

    CalcSar(first, end);
    CalcMA(m_pMa5.get(), 5, nStart, nEnd);
    CalcMA(m_pMa10.get(), 10, nStart, nEnd);
    CalcMA(m_pMa20.get(), 20, nStart, nEnd);
    CalcMA(m_pMa30.get(), 30, nStart, nEnd);
    CalcMA(m_pMa60.get(), 60, nStart, nEnd);

    // Scores
    if (nStart == m_nFirst) {
        m_nState = -1;
        // The first 19 bars keep this 30, because scoring starts where the 20-bar average is full;
        // 30 is also the least score that lets a buy stand.
        std::fill(m_pScore.get() + first, m_pScore.get() + std::max(end, first), short(30));
    }
    for (int i = std::max(nStart, first + 19); i < nEnd; i++) {
        float c = m_pBars[i].close;
        int s = (c >= m_pMa5[i] ? 10 : -10) + (c >= m_pMa10[i] ? 10 : -10) + (c >= m_pMa20[i] ? 10 : -10) +
                (m_pMa5[i] >= m_pMa10[i] ? 10 : -10) + (m_pMa10[i] >= m_pMa20[i] ? 10 : -10);
        // The five comparisons give -50 to 50 in steps of 20. Reaching 30 takes all five, or four
        // of them with both long averages rising.
        if (!(m_pMa60[i] > m_pMa60[i - 1] && m_pMa30[i] > m_pMa30[i - 1]))
            s -= 10;
        m_pScore[i] = static_cast<short>(s);
    }

    CalcSignals();
}

void CPellanLineCalc::CalcSignals()
{
    if (!HasSeries())
        return;
    const int first = std::max(m_nFirst, 0);
    const int end = std::min(m_nEnd, m_nCapacity);

    // Signals from the SAR turns.
    for (int i = first; i < end; i++)
        m_pSignal[i] = m_pSarFlag[i] == SAR_TURN_LONG ? SIGNAL_BUY
                       : m_pSarFlag[i] == SAR_TURN_SHORT ? SIGNAL_SELL
                                                         : SIGNAL_NONE;

    // A buy on a weak score waits for the score to confirm it, or is dropped.
    const short* sc = m_pScore.get();
    for (int j = first; j < end;) {
        if (m_pSignal[j] != SIGNAL_BUY || sc[j] >= 30) {
            j++;
            continue;
        }
        m_pSignal[j] = SIGNAL_NONE;
        int nPlaced = -1;
        // A buy at bar 50 with scores 20, 10 and 30 on bars 50 to 52 moves to bar 52.
        for (int k = 1; k <= 3 && j + k < end; k++) {
            if (sc[j + k] >= 30) {
                nPlaced = j + k;
                break;
            }
        }
        if (nPlaced < 0 && j + 4 < end) {
            bool bPeriod = m_nPeriod >= 2 && m_nPeriod <= 5;
            short s1 = sc[j + 1], s2 = sc[j + 2], s3 = sc[j + 3], s4 = sc[j + 4];
            // The fourth bar is a last chance with looser tests: scores of 10 on all four bars are
            // enough, and periods 2 to 5 need only the fourth at 30.
            if ((bPeriod && s4 >= 30) || (s2 >= 10 && s4 >= 30) || (s1 >= 10 && s2 >= 10 && s3 >= 10 && s4 >= 10) ||
                (s1 >= 10 && s3 >= 10 && s4 >= 30))
                nPlaced = j + 4;
        }
        if (nPlaced < 0) {
            j++;
            continue;
        }
        m_pSignal[nPlaced] = SIGNAL_BUY;
        // Continues behind the placed buy, since its bar may score below 30 and would otherwise be
        // put off again.
        j = nPlaced + 1;
    }

    // Holding marks. The signals were rebuilt over the whole range above, so
    // the state is walked from its start as well: a later partial run gives
    // the same marks as a full one.
    m_nState = -1;
    for (int i = first; i < end; i++) {
        short& s = m_pSignal[i];
        if (s == SIGNAL_SELL) {
            // A dropped buy can leave two sells in a row; the second is cleared here and becomes a
            // short holding mark below.
            if (m_nState == 1)
                s = SIGNAL_NONE;
            else
                m_nState = 1;
        } else if (s == SIGNAL_BUY) {
            if (m_nState == 0)
                s = SIGNAL_NONE;
            else
                m_nState = 0;
        }
        if (s == SIGNAL_NONE)
            s = m_nState == 1 ? SIGNAL_HOLD_SHORT : (m_nState == 0 ? SIGNAL_HOLD_LONG : SIGNAL_NONE);
    }
}
