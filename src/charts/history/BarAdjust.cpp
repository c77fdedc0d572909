// Where an ex-rights event takes effect on a bar series, and the 前复权 /
// 后复权 adjustment that applies it there. A day without a bar (a weekend, a
// suspension) and a period longer or shorter than a day all follow the same
// rule: the first bar on or after the event's day.
#include <algorithm>
#include <vector>

#include "charts/history/HisPic.h"

int BarDayDate(short nPeriod, int nBarDate, int nKeyDate)
{
    if (nPeriod <= PERIOD_YEAR) return nBarDate;
    return static_cast<int>(MinuteBarDayKey(nBarDate, nKeyDate));
}

int ExRightBarIndex(const BarRecord* pBars, int nFirst, int nEnd, short nPeriod, int nDate, int nKeyDate)
{
    if (!pBars) return nEnd;
    while (nFirst < nEnd) {
        const int nMid = nFirst + (nEnd - nFirst) / 2;
        if (BarDayDate(nPeriod, pBars[nMid].m_nDate, nKeyDate) < nDate) nFirst = nMid + 1;
        else nEnd = nMid;
    }
    return nFirst;
}

void AdjustBars(const BarRecord* pRaw, BarRecord* pAdj, int r, int e, int nMode, const CExRightArray& exRights,
                int nCode, short nPeriod, int nLaterTo, int nEarlierFrom)
{
    if (!pRaw || !pAdj || (nMode != 1 && nMode != 2) || r >= e) return;
    // The held run from r: a bar not held (dated 0) ends it. The bars after
    // keep their prices; none of them is drawn with the run.
    int nEnd = r;
    while (nEnd < e && pRaw[nEnd].m_nDate != 0) ++nEnd;
    if (nEnd <= r) return;
    const int nKeyDate = nPeriod > PERIOD_YEAR ? GetMinuteKeyDate() : 0;
    struct Effect
    {
        int nBar;
        int nDate;
        float f;
        float o;
    };
    std::vector<Effect> effects;
    for (int n = 0; n < exRights.GetSize(); ++n) {
        const ExRightRecord* p = exRights.ElementAt(n);
        if (!p || p->m_nCode != nCode) continue;
        const int nBar = ExRightBarIndex(pRaw, r, nEnd, nPeriod, p->m_nDate, nKeyDate);
        // At the range's first bar or before it an event moves no bar of the
        // range: 前复权 changes the bars before it, 后复权 keeps that bar,
        // unless the history goes back past the range: then 后复权 takes the
        // events after the history's first day at the range's first bar, as
        // it would with every bar between held.
        if (nBar <= r) {
            if (nMode != 2 || nEarlierFrom < 0 || p->m_nDate <= nEarlierFrom) continue;
            Effect x{r, p->m_nDate, 1, 0};
            p->GetForwardAdjust(&x.f, &x.o);
            effects.push_back(x);
            continue;
        }
        // After the range's last bar: a bar not held takes it, or none has.
        if (nBar == nEnd && (nMode != 1 || p->m_nDate > nLaterTo)) continue;
        Effect x{nBar, p->m_nDate, 1, 0};
        if (nMode == 2) p->GetForwardAdjust(&x.f, &x.o);
        else p->GetBackwardAdjust(&x.f, &x.o);
        effects.push_back(x);
    }
    std::sort(effects.begin(), effects.end(),
              [](const Effect& a, const Effect& b) { return a.nBar != b.nBar ? a.nBar < b.nBar : a.nDate < b.nDate; });
    // The running transform p -> k p + c; an event's own transform goes
    // first, so the events are taken from the adjusted bar outwards.
    float k = 1, c = 0;
    auto apply = [&](const Effect& x) {
        c = k * x.o + c;
        k = k * x.f;
    };
    auto adjust = [&](int i) {
        BarRecord& b = pAdj[i];
        b.m_fOpen = k * b.m_fOpen + c;
        b.m_fHigh = k * b.m_fHigh + c;
        b.m_fLow = k * b.m_fLow + c;
        b.m_fClose = k * b.m_fClose + c;
        if (b.m_fClose != 0) b.m_fVolume = b.m_fAmount * 10 / b.m_fClose;
    };
    if (nMode == 2) {
        auto it = effects.begin();
        for (int i = r; i < nEnd; ++i) {
            for (; it != effects.end() && it->nBar == i; ++it) apply(*it);
            adjust(i);
        }
        return;
    }
    auto it = effects.rbegin();
    for (; it != effects.rend() && it->nBar == nEnd; ++it) apply(*it);
    for (int i = nEnd - 1; i >= r; --i) {
        adjust(i);
        for (; it != effects.rend() && it->nBar == i; ++it) apply(*it);
    }
}
