// Indicators computed directly in double precision, by the formula language's
// rules for first bars and seeding: the independent side of the tests that
// run indicator texts through the evaluator.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "formula/FormulaBar.h"

namespace formulatest {

// A series with the first bar where it has a value.
struct Ser
{
    // Has one element per bar; those before first stay 0 and are not meant as values.
    std::vector<double> v;
    int first = 0;
};

// Each method returns a new series of length n and leaves its arguments alone, so calls can be
// nested the way a formula nests its functions. The value at a bar counts only from first onwards,
// and each operation works out the first of its result from those of its inputs.
class Reference
{
public:
    explicit Reference(const std::vector<FormulaBar>& bars) : m_bars(bars), n(static_cast<int>(bars.size())) {}

    // The pointer to member picks the price or volume to copy, so one loop serves all four
    // accessors below.
    Ser Field(float FormulaBar::*f) const
    {
        Ser s{std::vector<double>(n), 0};
        for (int i = 0; i < n; i++)
            s.v[i] = m_bars[i].*f;
        return s;
    }
    Ser Close() const { return Field(&FormulaBar::close); }
    Ser High() const { return Field(&FormulaBar::high); }
    Ser Low() const { return Field(&FormulaBar::low); }
    Ser Vol() const { return Field(&FormulaBar::volume); }

    Ser Const(double c) const { return {std::vector<double>(n, c), 0}; }
    Ser Map2(const Ser& a, const Ser& b, const std::function<double(double, double)>& op) const
    {
        // A result exists only where both inputs do: firsts of 2 and 4 give 4. If that is n or
        // more, the loop doesn't run and the series stays all zeros.
        Ser s{std::vector<double>(n), std::max(a.first, b.first)};
        for (int i = s.first; i < n; i++)
            s.v[i] = op(a.v[i], b.v[i]);
        return s;
    }
    Ser Add(const Ser& a, const Ser& b) const { return Map2(a, b, std::plus<double>()); }
    Ser Sub(const Ser& a, const Ser& b) const { return Map2(a, b, std::minus<double>()); }
    Ser Mul(const Ser& a, const Ser& b) const { return Map2(a, b, std::multiplies<double>()); }
    Ser Div(const Ser& a, const Ser& b) const
    {
        Ser s{std::vector<double>(n), std::max(a.first, b.first)};
        // A divisor within 1e-6 of zero repeats the previous quotient, or gives 0 at the first
        // bar. For 6, 5 divided by 2, 0 the result is 3, 3.
        for (int i = s.first; i < n; i++)
            s.v[i] = std::fabs(b.v[i]) <= 1e-6 ? (i == s.first ? 0 : s.v[i - 1]) : a.v[i] / b.v[i];
        return s;
    }
    Ser Scale(const Ser& a, double k) const { return Mul(a, Const(k)); }

    Ser Window(const Ser& x, int N, const std::function<double(const double*, int)>& f) const
    {
        // The first full window ends N - 1 bars after x's first: with x.first = 2 and N = 5 it
        // covers bars 2 to 6, so no placeholder zero enters it. N must be at least 1.
        Ser s{std::vector<double>(n), x.first + N - 1};
        for (int i = s.first; i < n; i++)
            s.v[i] = f(&x.v[i - N + 1], N);
        return s;
    }
    Ser Ma(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double s = 0;
            for (int j = 0; j < k; j++)
                s += p[j];
            return s / k;
        });
    }
    Ser Hhv(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) { return *std::max_element(p, p + k); });
    }
    Ser Llv(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) { return *std::min_element(p, p + k); });
    }
    Ser Std(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double m = 0;
            for (int j = 0; j < k; j++)
                m += p[j] / k;
            double q = 0;
            for (int j = 0; j < k; j++)
                q += (p[j] - m) * (p[j] - m);
            // Divides by k - 1, the sample deviation, so N must be at least 2. For 1, 2, 3 the
            // squares sum to 2 and the result is 1.
            return std::sqrt(q / (k - 1));
        });
    }
    Ser AveDev(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double m = 0;
            for (int j = 0; j < k; j++)
                m += p[j] / k;
            double d = 0;
            for (int j = 0; j < k; j++)
                d += std::fabs(p[j] - m);
            // The mean distance from the mean, divided by the full k: 2/3 for 1, 2, 3.
            return d / k;
        });
    }
    Ser Ref(const Ser& x, int N) const
    {
        // The shift moves the first bar by N too, which keeps i - N from falling before x's first
        // value.
        Ser s{std::vector<double>(n), x.first + N};
        for (int i = s.first; i < n; i++)
            s.v[i] = x.v[i - N];
        return s;
    }
    Ser Ema(const Ser& x, int N) const
    {
        Ser s{std::vector<double>(n), x.first};
        // Seeded with x's own first value, so x.first must be below n. With N = 9, a previous 10
        // and a new 20 give (80 + 40) / 10 = 12.
        s.v[x.first] = x.v[x.first];
        for (int i = x.first + 1; i < n; i++)
            s.v[i] = ((N - 1) * s.v[i - 1] + 2 * x.v[i]) / (N + 1);
        return s;
    }
    // The first value averages the window ending at X's first bar, bars
    // before X's first bar counting as 0.
    Ser Sma(const Ser& x, int N, double M) const
    {
        Ser s{std::vector<double>(n), x.first};
        int f = x.first;
        // The smaller of N and f + 1, as the window can't reach before bar 0. For N = 3, f = 4
        // gives 3 and f = 1 gives 2.
        int count = f - std::max(0, f - N + 1) + 1;
        s.v[f] = x.v[f] / count;
        // M is a double, so the weights aren't cut to integers. With N = 3 and M = 1, a previous 6
        // and a new 9 give (12 + 9) / 3 = 7.
        for (int i = f + 1; i < n; i++)
            s.v[i] = ((N - M) * s.v[i - 1] + M * x.v[i]) / N;
        return s;
    }
    Ser Max0(const Ser& x) const
    {
        Ser s = x;
        for (int i = s.first; i < n; i++)
            s.v[i] = std::max(s.v[i], 0.0);
        return s;
    }
    Ser Abs(const Ser& x) const
    {
        Ser s = x;
        for (int i = s.first; i < n; i++)
            s.v[i] = std::fabs(s.v[i]);
        return s;
    }

private:
    // A reference, not a copy: the bars must outlive this object, so don't construct it from a
    // temporary vector.
    const std::vector<FormulaBar>& m_bars;

public:
    // Fixed at construction, so the bar vector must not shrink afterwards: Field would read past
    // its end.
    const int n;
};

}  // namespace formulatest
