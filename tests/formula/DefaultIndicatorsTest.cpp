// The default formula file generated in the build ("TVORK.ind" from
// tools/indgen/Indicators.txt): every indicator it holds is run over a fixed
// bar series by the evaluator and compared with the same indicator computed
// here directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "FormulaTestSupport.h"
#include "ReferenceIndicators.h"
#include "formula/FormulaList.h"

using namespace formulatest;

namespace {

using Expect = std::map<std::string, Ser>;

// Helpers the file's indicators need beyond the shared reference.
struct More
{
    // Held by reference and not copied, so a More must not outlive its Reference; the lambdas
    // below build one locally for each call.
    const Reference& r;
    Ser Open() const { return r.Field(&FormulaBar::open); }
    Ser Sum(const Ser& x, int N) const
    {
        // Window hands the lambda k values starting at p. An N of 0 takes the other path and
        // totals everything from the series' first bar on, which is how ASI accumulates.
        if (N > 0)
            return r.Window(x, N, [](const double* p, int k) {
                double s = 0;
                for (int j = 0; j < k; j++)
                    s += p[j];
                return s;
            });
        // Bars before x.first keep the vector's zeros. They carry no meaning, and the comparison
        // starts at first, so they are not read as results.
        Ser s{std::vector<double>(r.n), x.first};
        double acc = 0;
        for (int i = x.first; i < r.n; i++)
            s.v[i] = acc += x.v[i];
        return s;
    }
    // IF(c, a, b) with the condition given per bar; the result starts where
    // all three do.
    Ser If(const Ser& c, const std::function<bool(int)>& cond, const Ser& a, const Ser& b) const
    {
        // Only c.first is used here, since cond reads the values itself by bar index. Starting at
        // the latest of the three keeps cond and both branches off bars where an operand has no
        // value yet.
        Ser s{std::vector<double>(r.n), std::max({c.first, a.first, b.first})};
        for (int i = s.first; i < r.n; i++)
            s.v[i] = cond(i) ? a.v[i] : b.v[i];
        return s;
    }
    // The weighted mean of the N bars up to i, the newest weighing most.
    Ser Fall(const Ser& x, int N) const
    {
        Ser s{std::vector<double>(r.n), x.first};
        for (int i = x.first; i < r.n; i++) {
            double sw = 0, swx = 0;
            auto add = [&](int j, double w) {
                // For N = 1 the add of bar i - 1 would reach before the series on its first bar;
                // this keeps that index from being read.
                if (j < x.first) return;
                sw += w;
                swx += w * x.v[j];
            };
            // With N bars at hand the weights are squares of 1 to N, the last two raised by 1.3
            // and 1.5. For N = 5 they are 1, 4, 9, 20.8 and 37.5, adding up to 72.3.
            if (i - x.first >= N - 1) {
                for (int j = i - N + 1; j <= i - 2; j++) add(j, (N - (i - j)) * static_cast<double>(N - (i - j)));
                add(i - 1, 1.3 * (N - 1) * (N - 1));
                add(i, 1.5 * N * N);
            } else {
                // With fewer than N bars the squares stay unraised and still count down from N:
                // for N = 5 the second bar gives (16 * x0 + 25 * x1) / 41.
                for (int j = x.first; j <= i; j++) add(j, (N - (i - j)) * static_cast<double>(N - (i - j)));
            }
            s.v[i] = sw != 0 ? swx / sw : 0;
        }
        return s;
    }
    Ser Max(const Ser& a, const Ser& b) const { return r.Map2(a, b, [](double x, double y) { return std::max(x, y); }); }
    Ser Rsi(int N) const
    {
        // The rises' smoothed size as a percentage of the smoothed size of all moves, so closes
        // that only rise give 100 and closes that only fall give 0.
        Ser lc = r.Ref(r.Close(), 1);
        Ser d = r.Sub(r.Close(), lc);
        return r.Scale(r.Div(r.Sma(r.Max0(d), N, 1), r.Sma(r.Abs(d), N, 1)), 100);
    }
};

// Maps an indicator's name to a function giving its expected lines by name. Only the lines listed
// are compared, and an indicator of the file without an entry fails the test, SAR and DPLX
// excepted, which are checked on their own.
std::map<std::string, std::function<Expect(const Reference&)>> Expectations()
{
    std::map<std::string, std::function<Expect(const Reference&)>> e;
    e["VOL"] = [](const Reference& r) {
        return Expect{{"VOLUME", r.Vol()}, {"MAVOL1", r.Ma(r.Vol(), 5)}, {"MAVOL2", r.Ma(r.Vol(), 10)}};
    };
    e["MA"] = [](const Reference& r) {
        return Expect{{"MA1", r.Ma(r.Close(), 5)}, {"MA2", r.Ma(r.Close(), 10)}, {"MA3", r.Ma(r.Close(), 30)},
                      {"MA4", r.Ma(r.Close(), 60)}};
    };
    e["EMA"] = [](const Reference& r) { return Expect{{"EMA1", r.Ema(r.Close(), 12)}, {"EMA2", r.Ema(r.Close(), 50)}}; };
    e["BOLL"] = [](const Reference& r) {
        Ser mid = r.Ma(r.Close(), 20), sd = r.Std(r.Close(), 20);
        return Expect{{"BOLL", mid}, {"UPPER", r.Add(mid, r.Scale(sd, 2))}, {"LOWER", r.Sub(mid, r.Scale(sd, 2))}};
    };
    e["ENV"] = [](const Reference& r) {
        Ser ma = r.Ma(r.Close(), 14);
        // The bands lie 6% above and below the mean: a mean of 50 gives 53 and 47.
        return Expect{{"UPPER", r.Scale(ma, 1.06)}, {"LOWER", r.Scale(ma, 0.94)}};
    };
    e["CDP"] = [](const Reference& r) {
        // All levels come from the bar before. With high 12, low 9 and close 12 there, CDP is 11,
        // AH 16, NH 13, NL 10 and AL 7.
        Ser ch = r.Ref(r.High(), 1), cl = r.Ref(r.Low(), 1), cc = r.Ref(r.Close(), 1);
        Ser cdp = r.Scale(r.Add(r.Add(ch, cl), cc), 1.0 / 3);
        return Expect{{"CDP", cdp},
                      {"AH", r.Sub(r.Add(r.Scale(cdp, 2), ch), r.Scale(cl, 2))},
                      {"NH", r.Sub(r.Scale(cdp, 2), cl)},
                      {"NL", r.Sub(r.Scale(cdp, 2), ch)},
                      {"AL", r.Add(r.Sub(r.Scale(cdp, 2), r.Scale(ch, 2)), cl)}};
    };
    e["MIKE"] = [](const Reference& r) {
        Ser typ = r.Scale(r.Add(r.Add(r.High(), r.Low()), r.Close()), 1.0 / 3);
        Ser ll = r.Llv(r.Low(), 10), hh = r.Hhv(r.High(), 10);
        // Three levels up and three down from the typical price and the ten-bar range. With typ
        // 10, ll 8 and hh 11, Y1 to Y3 are 12, 13, 14 and C1 to C3 are 9, 7, 5.
        return Expect{{"Y1", r.Sub(r.Scale(typ, 2), ll)},
                      {"Y2", r.Add(typ, r.Sub(hh, ll))},
                      {"Y3", r.Sub(r.Scale(hh, 2), ll)},
                      {"C1", r.Sub(r.Scale(typ, 2), hh)},
                      {"C2", r.Sub(typ, r.Sub(hh, ll))},
                      {"C3", r.Sub(r.Scale(ll, 2), hh)}};
    };
    e["HRK"] = [](const Reference& r) {
        Ser slow = r.Ema(r.Close(), 26);
        // The gap between the two means as a percentage of the slow one, so its sign tells which
        // mean is higher whatever the price level.
        return Expect{{"HRK", r.Scale(r.Div(r.Sub(r.Ema(r.Close(), 12), slow), slow), 100)}};
    };
    e["FALL"] = [](const Reference& r) {
        const More m{r};
        Ser slow = m.Fall(r.Close(), 20);
        Ser trend = r.Scale(r.Div(r.Sub(m.Fall(r.Close(), 5), slow), slow), 100);
        return Expect{{"TREND", trend}, {"MATREND", r.Ma(trend, 5)}};
    };
    e["AVX"] = [](const Reference& r) {
        Ser ll = r.Llv(r.Low(), 20), hh = r.Hhv(r.High(), 20);
        // Where the close stands in the 20-bar range, 0 at its low and 100 at its high, then
        // smoothed over 3 bars.
        Ser band = r.Ema(r.Scale(r.Div(r.Sub(r.Close(), ll), r.Sub(hh, ll)), 100), 3);
        return Expect{{"LL", ll}, {"HH", hh}, {"BAND", band}, {"BANDMA", r.Ma(band, 5)}};
    };
    e["ME"] = [](const Reference& r) {
        const More m{r};
        Ser lc = r.Ref(r.Close(), 1), close = r.Close(), vol = r.Vol();
        // lc is passed as the condition series only to start the result where a previous close
        // exists. This step gives each changed bar its volume and an unchanged bar 0; the loop
        // below then turns the falling bars negative.
        Ser flow = m.If(lc, [&](int i) { return close.v[i] != lc.v[i]; }, vol, r.Const(0));
        for (int i = flow.first; i < r.n; i++)
            if (close.v[i] < lc.v[i]) flow.v[i] = -vol.v[i];
        // Signed volume over total volume: ten rising bars give 100 and ten falling ones -100,
        // while on even volume six rises and four falls give 20.
        Ser me = r.Scale(r.Div(m.Sum(flow, 10), m.Sum(vol, 10)), 100);
        return Expect{{"LC", lc}, {"FLOW", flow}, {"ME", me}, {"MAME", r.Ma(me, 5)}};
    };
    e["CHQS"] = [](const Reference& r) {
        const More m{r};
        Ser lc = r.Ref(r.Close(), 1);
        // The path adds up each bar's move whatever its direction, so STRONG is the net ten-bar
        // move as a share of the distance travelled: a net 4 over a path of 10 gives 40, and a
        // move without a step back gives 100.
        Ser path = m.Sum(r.Abs(r.Sub(r.Close(), lc)), 10);
        Ser strong = r.Scale(r.Div(r.Sub(r.Close(), r.Ref(r.Close(), 10)), path), 100);
        return Expect{{"LC", lc}, {"STRONG", strong}, {"MASTRONG", r.Ma(strong, 5)}};
    };
    e["TOP"] = [](const Reference& r) {
        const More m{r};
        Ser ll = r.Llv(r.Low(), 60), hh = r.Hhv(r.High(), 60), mv = r.Ma(r.Vol(), 5);
        // Range, mean volume and close are all taken one bar back, so that the jump being tested
        // does not shift the thresholds it is measured against.
        Ser pll = r.Ref(ll, 1), phh = r.Ref(hh, 1), pmv = r.Ref(mv, 1), pc = r.Ref(r.Close(), 1);
        Ser close = r.Close(), vol = r.Vol();
        Ser cond = r.Add(r.Add(pll, phh), r.Add(pmv, pc));  // starts where every operand does
        Ser top = m.If(
            cond,
            [&](int i) {
                // The previous close must lie in the lowest fifth of the earlier range, for a
                // range of 10 to 20 at most 12. The close must then be at least 5% higher, on at
                // least twice the earlier mean volume.
                return pc.v[i] <= pll.v[i] + (phh.v[i] - pll.v[i]) / 5 && close.v[i] >= pc.v[i] * 1.05 &&
                       vol.v[i] >= pmv.v[i] * 2;
            },
            r.Const(100), r.Const(0));
        return Expect{{"LL", ll}, {"HH", hh}, {"MV", mv}, {"TOP", top}};
    };
    // One function serves both names, so the two entries cannot drift apart. MACD is twice the gap
    // between DIFF and its own 9-bar mean.
    auto macd = [](const Reference& r) {
        Ser diff = r.Sub(r.Ema(r.Close(), 12), r.Ema(r.Close(), 26));
        Ser dea = r.Ema(diff, 9);
        return Expect{{"DIFF", diff}, {"DEA", dea}, {"MACD", r.Scale(r.Sub(diff, dea), 2)}};
    };
    e["MACD"] = macd;
    e["IMACD"] = macd;
    auto kdj = [](const Reference& r) {
        Ser ll = r.Llv(r.Low(), 9);
        Ser rsv = r.Scale(r.Div(r.Sub(r.Close(), ll), r.Sub(r.Hhv(r.High(), 9), ll)), 100);
        Ser k = r.Sma(rsv, 3, 1), d = r.Sma(k, 3, 1);
        // J overshoots in the direction K leads D and can leave the range 0 to 100: K 90 and D 70
        // give 130.
        return Expect{{"RSV", rsv}, {"K", k}, {"D", d}, {"J", r.Sub(r.Scale(k, 3), r.Scale(d, 2))}};
    };
    e["KDJ"] = kdj;
    e["IKDJ"] = kdj;
    e["RSI"] = [](const Reference& r) {  // SMA weights by the parameter M = 1
        More m{r};
        return Expect{{"RSI1", m.Rsi(6)}, {"RSI2", m.Rsi(12)}, {"RSI3", m.Rsi(24)}};
    };
    e["DMI"] = [](const Reference& r) {
        More m{r};
        Ser pc = r.Ref(r.Close(), 1);
        // The true range: the largest of the bar's own span and the distances of its high and its
        // low from the previous close, so a gap between bars counts too.
        Ser tr1 = m.Max(m.Max(r.Sub(r.High(), r.Low()), r.Abs(r.Sub(r.High(), pc))), r.Abs(r.Sub(r.Low(), pc)));
        Ser tr = m.Sum(tr1, 14);
        // Both are positive when the range widens: hd by how far the high rose, ld by how far the
        // low fell.
        Ser hd = r.Sub(r.High(), r.Ref(r.High(), 1)), ld = r.Sub(r.Ref(r.Low(), 1), r.Low());
        Ser zero = r.Const(0);
        // Only the larger of the two moves counts on a bar, and a tie counts for neither: hd 2 and
        // ld 1 add 2 to DMP and nothing to DMM.
        Ser dmp = m.Sum(m.If(hd, [&](int i) { return hd.v[i] > 0 && hd.v[i] > ld.v[i]; }, hd, zero), 14);
        Ser dmm = m.Sum(m.If(ld, [&](int i) { return ld.v[i] > 0 && ld.v[i] > hd.v[i]; }, ld, zero), 14);
        Ser pdi = r.Div(r.Scale(dmp, 100), tr), mdi = r.Div(r.Scale(dmm, 100), tr);
        // The gap between the two directions relative to their sum, averaged over 6 bars. ADXR
        // then averages that with its value 6 bars earlier, so it starts 6 bars after ADX.
        Ser adx = r.Ma(r.Scale(r.Div(r.Abs(r.Sub(mdi, pdi)), r.Add(mdi, pdi)), 100), 6);
        return Expect{{"PDI", pdi}, {"MDI", mdi}, {"ADX", adx}, {"ADXR", r.Scale(r.Add(adx, r.Ref(adx, 6)), 0.5)}};
    };
    e["DMA"] = [](const Reference& r) {
        Ser ddd = r.Sub(r.Ma(r.Close(), 10), r.Ma(r.Close(), 50));
        return Expect{{"DDD", ddd}, {"AMA", r.Ma(ddd, 10)}};
    };
    e["TRIX"] = [](const Reference& r) {
        Ser tr = r.Ema(r.Ema(r.Ema(r.Close(), 12), 12), 12);
        // The change of the triple mean over one bar, as a percentage of the earlier value.
        Ser trix = r.Scale(r.Div(r.Sub(tr, r.Ref(tr, 1)), r.Ref(tr, 1)), 100);
        return Expect{{"TRIX", trix}, {"MATRIX", r.Ma(trix, 9)}};
    };
    e["BRAR"] = [](const Reference& r) {
        More m{r};
        Ser pc = r.Ref(r.Close(), 1);
        // BR measures from the previous close and drops negative differences, as a bar may lie
        // wholly on one side of it. AR measures from the bar's own open and sums the differences
        // as they are.
        Ser br = r.Scale(r.Div(m.Sum(r.Max0(r.Sub(r.High(), pc)), 26), m.Sum(r.Max0(r.Sub(pc, r.Low())), 26)), 100);
        Ser ar = r.Scale(r.Div(m.Sum(r.Sub(r.High(), m.Open()), 26), m.Sum(r.Sub(m.Open(), r.Low()), 26)), 100);
        return Expect{{"BR", br}, {"AR", ar}};
    };
    e["CR"] = [](const Reference& r) {
        More m{r};
        Ser mid = r.Scale(r.Ref(r.Add(r.High(), r.Low()), 1), 0.5);
        Ser cr = r.Scale(r.Div(m.Sum(r.Max0(r.Sub(r.High(), mid)), 26), m.Sum(r.Max0(r.Sub(mid, r.Low())), 26)), 100);
        // Both means are shifted, by 5 and by 9 bars, so each starts that much later than the mean
        // itself.
        return Expect{{"CR", cr}, {"MA1", r.Ref(r.Ma(cr, 10), 5)}, {"MA2", r.Ref(r.Ma(cr, 20), 9)}};
    };
    e["VR"] = [](const Reference& r) {
        More m{r};
        Ser pc = r.Ref(r.Close(), 1), zero = r.Const(0), vol = r.Vol();
        // The volume is split by whether the close rose, fell or stayed, each part summed over 26
        // bars.
        Ser th = m.Sum(m.If(pc, [&](int i) { return r.Close().v[i] > pc.v[i]; }, vol, zero), 26);
        Ser tl = m.Sum(m.If(pc, [&](int i) { return r.Close().v[i] < pc.v[i]; }, vol, zero), 26);
        Ser tq = m.Sum(m.If(pc, [&](int i) { return r.Close().v[i] == pc.v[i]; }, vol, zero), 26);
        // Unchanged bars count half as much as the others, on both sides of the ratio: th 300, tl
        // 100 and tq 100 give 700 / 300 * 100, about 233.
        Ser vr = r.Scale(r.Div(r.Add(r.Scale(th, 2), tq), r.Add(r.Scale(tl, 2), tq)), 100);
        return Expect{{"VR", vr}, {"MAVR", r.Ma(vr, 6)}};
    };
    e["OBV"] = [](const Reference& r) {
        // Starts at bar 1, the first with a previous close. The total begins at 0 there, and an
        // unchanged close leaves it as it was.
        Ser obv{std::vector<double>(r.n), 1};
        double s = 0;
        for (int i = 1; i < r.n; i++) {
            const double c = r.Close().v[i], p = r.Close().v[i - 1];
            s += c > p ? r.Vol().v[i] : (c < p ? -r.Vol().v[i] : 0);
            obv.v[i] = s;
        }
        return Expect{{"OBV", obv}, {"MAOBV", r.Ma(obv, 30)}};
    };
    e["ASI"] = [](const Reference& r) {
        More m{r};
        Ser lc = r.Ref(r.Close(), 1), po = r.Ref(m.Open(), 1);
        Ser aa = r.Abs(r.Sub(r.High(), lc)), bb = r.Abs(r.Sub(r.Low(), lc));
        Ser cc = r.Abs(r.Sub(r.High(), r.Ref(r.Low(), 1))), dd = r.Abs(r.Sub(lc, po));
        Ser rr{std::vector<double>(r.n), std::max({aa.first, bb.first, cc.first, dd.first})};
        for (int i = rr.first; i < r.n; i++) {
            const double a = aa.v[i], b = bb.v[i], c = cc.v[i], d = dd.v[i];
            // The divisor depends on which distance is strictly the largest: a 4, b 1, c 3, d 2
            // give 4 + 0.5 + 0.5 = 5. A tie of a and b at the top matches neither of the first two
            // cases and falls to c + d / 4.
            rr.v[i] = a > b && a > c ? a + b / 2 + d / 4 : (b > c && b > a ? b + a / 2 + d / 4 : c + d / 4);
        }
        // The previous close is subtracted and added again, so x comes to close - po plus half the
        // bar's own move: close 11, open 10 and po 9 give 2.5.
        Ser x = r.Sub(r.Add(r.Add(r.Sub(r.Close(), lc), r.Scale(r.Sub(r.Close(), m.Open()), 0.5)), lc), po);
        Ser si = r.Mul(r.Div(r.Scale(x, 16), rr), m.Max(aa, bb));
        // N = 0 makes this a running total from the first bar of si, not a sum over a window.
        Ser asi = m.Sum(si, 0);
        return Expect{{"ASI", asi}, {"MASI", r.Ma(asi, 6)}};
    };
    e["EMV"] = [](const Reference& r) {
        // The mean volume over the bar's own, so a move on heavy volume counts for less: twice the
        // mean gives 0.5.
        Ser volume = r.Div(r.Ma(r.Vol(), 14), r.Vol());
        Ser hl = r.Add(r.High(), r.Low());
        Ser mid = r.Div(r.Scale(r.Sub(hl, r.Ref(hl, 1)), 100), hl);
        Ser range = r.Sub(r.High(), r.Low());
        Ser emv = r.Ma(r.Div(r.Mul(r.Mul(mid, volume), range), r.Ma(range, 14)), 14);
        return Expect{{"EMV", emv}, {"MAEMV", r.Ma(emv, 9)}};
    };
    e["WVAD"] = [](const Reference& r) {
        More m{r};
        // Each volume is weighted by the share of the bar's range that lies between open and
        // close, with its sign: a bar opening at its low and closing at its high counts in full,
        // the reverse counts fully negative.
        Ser w = r.Scale(m.Sum(r.Mul(r.Div(r.Sub(r.Close(), m.Open()), r.Sub(r.High(), r.Low())), r.Vol()), 24), 1e-4);
        return Expect{{"WVAD", w}, {"MAWVAD", r.Ma(w, 6)}};
    };
    e["WR"] = [](const Reference& r) {
        auto wr = [&](int N) {
            Ser hh = r.Hhv(r.High(), N);
            // Measured down from the top of the range: a close at the N-bar high gives 0, one at
            // the low gives 100.
            return r.Div(r.Scale(r.Sub(hh, r.Close()), 100), r.Sub(hh, r.Llv(r.Low(), N)));
        };
        return Expect{{"WR1", wr(10)}, {"WR2", wr(6)}};
    };
    e["CCI"] = [](const Reference& r) {
        Ser typ = r.Scale(r.Add(r.Add(r.High(), r.Low()), r.Close()), 1.0 / 3);
        return Expect{{"CCI", r.Div(r.Sub(typ, r.Ma(typ, 14)), r.Scale(r.AveDev(typ, 14), 0.015))}};
    };
    e["ROC"] = [](const Reference& r) {
        Ser roc = r.Div(r.Scale(r.Sub(r.Close(), r.Ref(r.Close(), 12)), 100), r.Ref(r.Close(), 12));
        return Expect{{"ROC", roc}, {"MAROC", r.Ma(roc, 6)}};
    };
    e["BIAS"] = [](const Reference& r) {
        auto bias = [&](int N) {
            Ser ma = r.Ma(r.Close(), N);
            return r.Scale(r.Div(r.Sub(r.Close(), ma), ma), 100);
        };
        return Expect{{"BIAS1", bias(6)}, {"BIAS2", bias(12)}, {"BIAS3", bias(24)}};
    };
    e["B3612"] = [](const Reference& r) {
        return Expect{{"B36", r.Sub(r.Ma(r.Close(), 3), r.Ma(r.Close(), 6))},
                      {"B612", r.Sub(r.Ma(r.Close(), 6), r.Ma(r.Close(), 12))}};
    };
    e["MTM"] = [](const Reference& r) {
        Ser mtm = r.Sub(r.Close(), r.Ref(r.Close(), 12));
        return Expect{{"MTM", mtm}, {"MTMMA", r.Ma(mtm, 6)}};
    };
    e["PSY"] = [](const Reference& r) {
        // A flag per bar, 1 for a higher close; an unchanged close counts as 0, like a fall.
        // Scaling the 12-bar count by 100 / 12 makes it a percentage, so 6 rises give 50.
        Ser up{std::vector<double>(r.n), 1};
        for (int i = 1; i < r.n; i++)
            up.v[i] = r.Close().v[i] > r.Close().v[i - 1] ? 1 : 0;
        More m{r};
        Ser psy = r.Scale(m.Sum(up, 12), 100.0 / 12);
        return Expect{{"PSY", psy}, {"PSYMA", r.Ma(psy, 6)}};
    };
    return e;
}

std::string GeneratedFile()
{
    // Without the variable the file is looked for in the working directory, so a run by hand has
    // to start where the build put it.
    const char* dir = std::getenv("TVORK_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/TVORK.ind";
}

// The parameter selects the evaluator. Instantiated tests carry the prefix BothEvaluators/ in
// their suite name, so the plain TESTs below under the same name form a separate suite that runs
// once.
class DefaultIndicators : public ::testing::TestWithParam<FormulaEvalMode>
{
};

TEST_P(DefaultIndicators, EveryIndicatorMatchesAnIndependentComputation)
{
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile(GeneratedFile().c_str(), defs)) << GeneratedFile();
    const auto bars = RandomBars(300, 23);
    // IMACD and IKDJ are MACD and KDJ over the bars bound (the index's bars
    // once chosen from a sub-chart's menu).
    Reference ref(bars);
    const auto expectations = Expectations();
    int nChecked = 0;
    for (const auto& pDef : defs) {
        const std::string name = pDef->m_strName.GetString();
        SCOPED_TRACE(name);
        CIndicatorDef def;
        // The run works on a copy, so the mode and the bound bars do not touch the loaded
        // definitions, whose names are looked through again after the loop.
        def.CopyFrom(*pDef);
        def.m_evalMode = GetParam();
        Bind(def, bars);
        def.SetBarCount(300);
        if (name == "SAR" || name == "DPLX") {
            // Lines of the calculators' series: the series bound, bar for bar.
            std::vector<float> series(300);
            // The added bar index keeps the series apart from a scaled close, so a line that read
            // prices or was shifted by a bar would not match.
            for (int i = 0; i < 300; i++)
                series[static_cast<size_t>(i)] = bars[static_cast<size_t>(i)].close * 0.9f + static_cast<float>(i);
            def.m_pSar = def.m_pDplx = series.data();
            ASSERT_TRUE(def.RunIndicator(0, 299));
            const CIndicatorLine* l = def.FindLine(name.c_str());
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->m_bValid, 1);
            for (int i = l->m_nLineFirst; i < 300; i++)
                ASSERT_FLOAT_EQ(l->m_pValues[i], series[static_cast<size_t>(i)]);
            ++nChecked;
            continue;
        }
        auto it = expectations.find(name);
        // This makes the table above complete by force: an indicator added to the default file
        // needs an entry there before this test passes again.
        ASSERT_NE(it, expectations.end()) << "no independent computation for " << name;
        ASSERT_TRUE(def.RunIndicator(0, 299));
        for (const auto& [line, expect] : it->second(ref)) {
            SCOPED_TRACE(line);
            const CIndicatorLine* l = def.FindLine(line.c_str());
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->m_bValid, 1);
            EXPECT_EQ(l->m_nLineFirst, expect.first);
            EXPECT_EQ(l->m_nLineEnd, 300);
            // Starts at the later of the two first bars, so when they differ, already reported
            // above, neither side is read before it has values.
            for (int i = std::max(expect.first, l->m_nLineFirst); i < 300; i++) {
                const double a = l->m_pValues[i], b = expect.v[static_cast<size_t>(i)];
                // The tolerance is 0.002 for values up to 1 in size and 0.2% beyond: an expected
                // 50 allows 0.1. A NaN difference fails the comparison too.
                ASSERT_LE(std::fabs(a - b), 2e-3 * std::max(1.0, std::fabs(b))) << "bar " << i << ": " << a << " vs " << b;
            }
        }
        ++nChecked;
    }
    // Every indicator name the charts show by default or cycle through.
    for (const char* pszName : {"VOL", "MACD", "KDJ", "RSI", "BOLL", "DMI", "BIAS", "MA", "EMA", "TRIX", "BRAR", "CR",
                                "VR", "OBV", "ASI", "EMV", "WVAD", "WR", "ENV", "CCI", "ROC", "CDP", "SAR", "B3612",
                                "MTM", "PSY", "DMA", "MIKE", "IMACD", "IKDJ", "DPLX"}) {
        bool bFound = false;
        for (const auto& p : defs) bFound = bFound || p->m_strName == pszName;
        EXPECT_TRUE(bFound) << pszName;
    }
    EXPECT_EQ(nChecked, static_cast<int>(defs.size()));
}

TEST(DefaultIndicators, FileLoadsAsTheFormulaListAndKeepsTheBuiltins)
{
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile(GeneratedFile().c_str(), defs));
    // The formula list falls back to the backup file below 2048 bytes.
    std::string bytes;
    // Opened in binary mode so that the position at the end is the size in bytes.
    FILE* f = std::fopen(GeneratedFile().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_GE(std::ftell(f), 2048);
    std::fclose(f);
    CFormulaList list;
    // After release() the entries of defs are null, so from here on the formulas are reached only
    // through the list.
    for (auto& p : defs) ASSERT_GE(list.AddFormula(p.release()), 0);
    // Added after the file's formulas; the lookups below then expect names from both sources in
    // the one list.
    list.AddBuiltinFormulas();
    for (const char* pszName : {"SMX", "NDB", "XDT", "DDX", "DDY", "KDJ", "VOL"}) EXPECT_NE(list.FindFormula(pszName), nullptr) << pszName;
    EXPECT_EQ(list.FindFormula("KDJ")->m_refLines.size(), 3u);
    EXPECT_EQ(list.FindFormula("MA")->m_bOverlay, 1);
    // Descriptions are GBK in the file.
    EXPECT_EQ(list.FindFormula("KDJ")->m_strDesc, CString("随机指标"));
}

// Google Test builds the test names from this function's results, which must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothEvaluators, DefaultIndicators, ::testing::ValuesIn(kBothModes),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

}  // namespace

namespace {

// The last value of one line of the default file's indicator over the bars.
float LastValue(const char* pszIndicator, const char* pszLine, const std::vector<FormulaBar>& bars)
{
    // Every failure, from an unreadable file to an invalid line, returns -1e9. A caller testing
    // for a low value must rule that number out separately, since it would pass.
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    if (!ReadIndicatorFile(GeneratedFile().c_str(), defs)) return -1e9f;
    for (const auto& p : defs) {
        if (p->m_strName != pszIndicator) continue;
        CIndicatorDef def;
        def.CopyFrom(*p);
        Bind(def, bars);
        const int n = static_cast<int>(bars.size());
        def.SetBarCount(n);
        if (!def.RunIndicator(0, n - 1)) return -1e9f;
        const CIndicatorLine* l = def.FindLine(pszLine);
        return l && l->m_bValid ? l->m_pValues[n - 1] : -1e9f;
    }
    return -1e9f;
}

// Seventy days sliding from one price to another on an even volume, then
// one day that rises by the factor on the volume given.
std::vector<FormulaBar> SlideThenJump(float from, float to, float rise, float volume)
{
    std::vector<FormulaBar> bars;
    for (int i = 0; i < 70; i++) {
        FormulaBar b;
        // The dates are just a rising count from the first one, so after the end of the month they
        // are no longer calendar days.
        b.date = 20260101 + i;
        // Dividing by 69 puts the last of the 70 bars exactly on the target price. Together with
        // the final day that makes 71 bars, enough for a 60-bar range that ends the day before.
        b.close = from + (to - from) * static_cast<float>(i) / 69;
        b.open = b.close;
        b.high = b.close * 1.01f;
        b.low = b.close * 0.99f;
        b.volume = 1000;
        bars.push_back(b);
    }
    FormulaBar last = bars.back();
    last.date++;
    // Must come before the close is scaled, so the day opens at the previous close. The low stays
    // as copied, 1% under that close.
    last.open = last.close;
    last.close *= rise;
    last.high = last.close;
    last.volume = volume;
    bars.push_back(last);
    return bars;
}

}  // namespace

// The two signals the screening dialogs read from the default file: the
// sea-bottom volcano fires only on a strong, heavy rise off the bottom of the
// range; the Pellan line is above zero in a rising trend, below in a falling one.
TEST(DefaultIndicators, VolcanoAndPellanLineSignalOnTheirPatterns)
{
    struct Case
    {
        const char* what;
        float from, to, rise, volume, top;
    };
    // In the slide from 20 to 10 the earlier 60-bar range is about 9.9 to 18.74, so its lowest
    // fifth ends near 11.67 and the previous close of 10 is inside. The next two cases miss the 5%
    // rise and the doubled volume of 2000; the last closes at 20, far above the bottom fifth.
    for (const Case& c : {Case{"off the bottom", 20, 10, 1.06f, 2500, 100}, Case{"too small a rise", 20, 10, 1.04f, 2500, 0},
                          Case{"too little volume", 20, 10, 1.06f, 1900, 0}, Case{"at the top", 10, 20, 1.06f, 2500, 0}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LastValue("TOP", "TOP", SlideThenJump(c.from, c.to, c.rise, c.volume)), c.top);
    }
    // This check also guards the next one: the failure value of LastValue would pass as below -0.1
    // but cannot pass here.
    EXPECT_GT(LastValue("HRK", "HRK", SlideThenJump(10, 20, 1.0f, 1000)), 0.1f);
    EXPECT_LT(LastValue("HRK", "HRK", SlideThenJump(20, 10, 1.0f, 1000)), -0.1f);
}

// The four Pellan indicators of the chart's menu read a steady rise and a
// steady fall (the last day flat) the way their notes in the file say.
TEST(DefaultIndicators, PellanMenuIndicatorsReadRiseAndFall)
{
    struct Case
    {
        const char *indicator, *line;
        float aboveWhenRising, belowWhenFalling;
    };
    // The last day is flat, so ME reaches 9000 / 10000, that is 90, and not 100. BAND stays short
    // of 100 as well, because the highs lie 1% above the closes: on the rise its last unsmoothed
    // value is about 93.
    const Case cases[] = {
        {"FALL", "TREND", 1.0f, -1.0f},    // the fast mean at least 1% off the slow one
        {"AVX", "BAND", 85.0f, 15.0f},     // near the top, near the bottom of the range
        {"ME", "ME", 80.0f, -80.0f},       // nine of ten days rising (falling), the tenth flat
        {"CHQS", "STRONG", 99.9f, -99.9f}, // no day against the move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        const float down = LastValue(c.indicator, c.line, SlideThenJump(20, 10, 1.0f, 1000));
        // LastValue's failure value would satisfy the check for a fall below, so it is excluded
        // first; the check for a rise rejects it by itself.
        EXPECT_GT(down, -1e8f) << "the indicator ran";
        EXPECT_LT(down, c.belowWhenFalling);
        EXPECT_GT(LastValue(c.indicator, c.line, SlideThenJump(10, 20, 1.0f, 1000)), c.aboveWhenRising);
    }
}
