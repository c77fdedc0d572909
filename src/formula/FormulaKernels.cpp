#include "formula/FormulaKernels.h"

#include <cmath>
#include <memory>
#include <new>

namespace formula::kernels {

namespace {

float TinyFloat()
{
    float t = 1e-6f;
    if (static_cast<double>(t) > 1e-6)
        t = std::nextafter(t, 0.0f);
    return t;
}

// The window extremes: up to this window the window is swept once per
// element offset (branch-free, vectorised); wider ones split the bars into
// blocks of the window's length and combine a block's running extreme from
// the left with the next block's from the right.
constexpr int kSweepWindow = 16;

template <bool kMax>
inline float Pick(float m, float v)
{
    // The same comparison as a scan that keeps the first extreme it meets.
    if constexpr (kMax)
        return m < v ? v : m;
    else
        return v < m ? v : m;
}

template <bool kMax>
FORMULA_VECTOR_CLONES void MovingExtreme(const float* __restrict X, float* __restrict R, int first, int last, int n)
{
    if (first > last)
        return;
    const int count = last - first + 1;
    const int base = first - n + 1;
    if (n <= kSweepWindow) {
        const float* __restrict S = X + base;
        float* __restrict out = R + first;
        for (int i = 0; i < count; i++)
            out[i] = S[i];
        for (int k = 1; k < n; k++) {
            const float* __restrict Sk = S + k;
            for (int i = 0; i < count; i++)
                out[i] = Pick<kMax>(out[i], Sk[i]);
        }
        return;
    }
    const int span = last - base + 1;
    std::unique_ptr<float[]> tmp(new (std::nothrow) float[2 * static_cast<size_t>(span)]);
    if (!tmp) {
        for (int i = first; i <= last; i++) {
            float m = X[i - n + 1];
            for (int j = i - n + 2; j <= i; j++)
                m = Pick<kMax>(m, X[j]);
            R[i] = m;
        }
        return;
    }
    float* g = tmp.get();         // from the block's start up to j
    float* h = tmp.get() + span;  // from j up to the block's end
    const float* S = X + base;
    for (int b = 0; b < span; b += n) {
        const int e = b + n < span ? b + n : span;
        g[b] = S[b];
        for (int j = b + 1; j < e; j++)
            g[j] = Pick<kMax>(g[j - 1], S[j]);
        h[e - 1] = S[e - 1];
        for (int j = e - 2; j >= b; j--)
            h[j] = Pick<kMax>(S[j], h[j + 1]);
    }
    for (int i = 0; i < count; i++)
        R[first + i] = Pick<kMax>(h[i], g[i + n - 1]);
}

}  // namespace

FORMULA_VECTOR_CLONES
void SqrtInPlace(float* R, int first, int last)
{
    for (int i = first; i <= last; i++)
        R[i] = std::sqrt(R[i]);
}

const float kTinyFloat = TinyFloat();

void MovingSum(const float* X, float* R, int first, int last, int n, double scale)
{
    if (first > last)
        return;
    double s = 0;
    for (int j = first - n + 1; j <= first; j++)
        s += X[j];
    R[first] = static_cast<float>(s * scale);
    // The sum moves by d[i] = X[i] - X[i - n]. Four bars at a time: their
    // partial sums are formed aside, so the running sum waits on one
    // addition per four bars, not one per bar.
    auto d = [X, n](int i) { return static_cast<double>(X[i]) - static_cast<double>(X[i - n]); };
    int i = first + 1;
    for (; i + 3 <= last; i += 4) {
        const double p0 = d(i), p1 = p0 + d(i + 1), p2 = p1 + d(i + 2), p3 = p2 + d(i + 3);
        R[i] = static_cast<float>((s + p0) * scale);
        R[i + 1] = static_cast<float>((s + p1) * scale);
        R[i + 2] = static_cast<float>((s + p2) * scale);
        s += p3;
        R[i + 3] = static_cast<float>(s * scale);
    }
    for (; i <= last; i++) {
        s += d(i);
        R[i] = static_cast<float>(s * scale);
    }
}

void RunningSum(const float* X, float* R, int from, int last)
{
    double s = 0;
    for (int i = from; i <= last; i++) {
        s += X[i];
        R[i] = static_cast<float>(s);
    }
}

void MovingMax(const float* X, float* R, int first, int last, int n) { MovingExtreme<true>(X, R, first, last, n); }

void MovingMin(const float* X, float* R, int first, int last, int n) { MovingExtreme<false>(X, R, first, last, n); }

void MovingStd(const float* X, float* R, int first, int last, int n)
{
    if (first > last)
        return;
    double s = 0, s2 = 0;
    for (int j = first - n + 1; j <= first; j++) {
        const double x = X[j];
        s += x;
        s2 += x * x;
    }
    const double dn = n;
    const double k = 1.0 / (dn * (dn - 1));
    auto var = [dn, k](double a, double a2) { return static_cast<float>(std::fabs(dn * a2 - a * a) * k); };
    R[first] = var(s, s2);
    // As MovingSum: the sums of x and x^2 move by the bar entering less the
    // bar leaving (x^2 - xo^2 = (x - xo)(x + xo), exact in double).
    for (int i = first + 1; i <= last; i++) {
        const double x = X[i], xo = X[i - n];
        const double d = x - xo;
        s += d;
        s2 += d * (x + xo);
        R[i] = var(s, s2);
    }
    // The roots apart, where they vectorise.
    SqrtInPlace(R, first, last);
}

void MovingAveDev(const float* X, float* R, int first, int last, int n)
{
    for (int i = first; i <= last; i++) {
        double s = 0;
        for (int j = i - n + 1; j <= i; j++)
            s += X[j];
        const double m = s / n;
        double d = 0;
        for (int j = i - n + 1; j <= i; j++)
            d += std::fabs(X[j] - m);
        R[i] = static_cast<float>(d / n);
    }
}

void Recurrence(const float* X, float* R, int first, int last, double y0, double a, double b)
{
    if (first > last)
        return;
    R[first] = static_cast<float>(y0);
    if (first == last)
        return;
    // Two interleaved chains, y[i] = a^2 y[i - 2] + a b x[i - 1] + b x[i],
    // so that each bar waits on the bar two before it, not one.
    double even = y0;
    double odd = a * y0 + b * X[first + 1];
    R[first + 1] = static_cast<float>(odd);
    const double a2 = a * a, ab = a * b;
    int i = first + 2;
    for (; i + 1 <= last; i += 2) {
        const double x0 = X[i - 1], x1 = X[i], x2 = X[i + 1];
        even = a2 * even + (ab * x0 + b * x1);
        odd = a2 * odd + (ab * x1 + b * x2);
        R[i] = static_cast<float>(even);
        R[i + 1] = static_cast<float>(odd);
    }
    if (i <= last)
        R[i] = static_cast<float>(a * odd + b * X[i]);
}

void Fall(const float* X, float* R, int xFirst, int first, int last, int n)
{
    for (int i = first; i <= last; i++) {
        double sw = 0, swx = 0;
        auto add = [&](int j, double w) {
            if (j < xFirst)
                return;  // before X's first bar: counts as 0
            sw += w;
            swx += w * X[j];
        };
        if (i - xFirst >= n - 1) {
            for (int j = i - n + 1; j <= i - 2; j++) {
                const double k = n - (i - j);
                add(j, k * k);
            }
            add(i - 1, 1.3 * (n - 1.0) * (n - 1.0));
            add(i, 1.5 * n * static_cast<double>(n));
        } else {
            for (int j = xFirst; j <= i; j++) {
                const double k = n - (i - j);
                add(j, k * k);
            }
        }
        R[i] = sw != 0 ? static_cast<float>(swx / sw) : 0.0f;
    }
}

void MovingCount(const unsigned char* C, float* R, int from, int first, int last, int n)
{
    int cnt = 0;
    if (n == 0) {
        for (int i = from; i <= last; i++) {
            cnt += C[i] ? 1 : 0;
            R[i] = static_cast<float>(cnt);
        }
        return;
    }
    for (int j = from; j < first; j++)
        cnt += C[j] ? 1 : 0;
    for (int i = first; i <= last; i++) {
        cnt += C[i] ? 1 : 0;
        R[i] = static_cast<float>(cnt);
        cnt -= C[i - n + 1] ? 1 : 0;
    }
}

}  // namespace formula::kernels
