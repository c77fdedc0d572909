#include "formula/SmxCalc.h"

#include <cmath>
#include <vector>

void CSmxCalc::Alloc() { AllocSeries(m_pSmx); }

void CSmxCalc::Clear() { ClearSeries(m_pSmx); }

void CSmxCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    if (!m_pSmx || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    const int f = nRangeFirst, e = nRangeEnd;
    const FormulaBar* bars = m_pBars;
    for (int i = f; i < e; i++)
        m_pSmx[i] = bars[i].close;
    if (e - f <= 12)
        return;

    // The closes extended by ten copies of the last one, and their 10-bar
    // means A[j] for j = f .. e (indexes relative to f).
    const int n = e - f;
    std::vector<float> ext(n + 10);
    for (int k = 0; k < n; k++)
        ext[k] = bars[f + k].close;
    for (int k = n; k < n + 10; k++)
        ext[k] = bars[e - 1].close;
    std::vector<float> A(n + 1);
    for (int j = 0; j <= n; j++) {
        float s = 0;
        for (int k = j; k < j + 10; k++)
            s += ext[k];
        A[j] = s / 10;
    }

    for (int i = f; i <= e - 4; i++) {
        const int r = i - f;
        float b = A[r], c = A[r + 1], d = A[r + 2], g = A[r + 3], l = A[r + 4];
        float S1 = b, S2 = S1 + c, S3 = S2 + d, S4 = S3 + g, S5 = S4 + l;
        float t1 = (S1 + S2) / 2, t2 = (S2 + S3) / 2, t3 = (S3 + S4) / 2, t4 = (S4 + S5) / 2;
        float u = t1 + t2 + t3 + t4;
        float v = S5 - S1;
        float cxy = c * t1 + d * t2 + g * t3 + l * t4;
        float txx = t1 * t1 + t2 * t2 + t3 * t3 + t4 * t4;
        float w = 4 * txx - u * u;
        float uv = u * v, n = uv - 4 * cxy;
        float a = n / w;
        float q = (v * txx - u * cxy) / w;
        float C;
        if (std::fabs(n) <= 1e-5f * std::fabs(uv)) {
            // The two products agree to their rounding (nearly even means):
            // a is noise, and k = q / a a huge number that the next step
            // subtracts from itself. The same curve written without k, with
            // (1 - e^(-5a)) / a going to 5 as a goes to 0.
            const float fRatio = a == 0 ? 5.0f : -std::expm1(-5 * a) / a;
            C = q * fRatio + std::exp(-5 * a) * b - S5;
        } else {
            float k = q / a;
            C = k + std::exp(-5 * a) * (b - k) - S5;
        }
        float value = (C - l) * 10 + ext[r + 4];
        // A wild (or undefined) value keeps the line where it was.
        if (!std::isfinite(value) || value > 5 * b || value < 0.2f * b)
            value = i == 0 ? b : m_pSmx[i + 2];
        m_pSmx[i + 3] = value;
    }
}
