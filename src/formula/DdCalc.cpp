// The DDX and DDY calculators: copies of the bars' big-order figures.
#include <atomic>

#include "formula/DdxCalc.h"
#include "formula/DdyCalc.h"

namespace {
// Each guard is shared by every calculator of its class; being atomic, it can be set on one thread
// while another reads it.
std::atomic<float> g_fDdxCapital{0.0f};
std::atomic<float> g_fDdyCapital{0.0f};
}  // namespace

void CDdxCalc::SetCapitalGuard(float fCapital) { g_fDdxCapital.store(fCapital); }
float CDdxCalc::GetCapitalGuard() { return g_fDdxCapital.load(); }
void CDdyCalc::SetCapitalGuard(float fCapital) { g_fDdyCapital.store(fCapital); }
float CDdyCalc::GetCapitalGuard() { return g_fDdyCapital.load(); }

namespace {
// Copies two figures of each bar of [from, to) into two series.
void CopyFields(const FormulaBar* pBars, int nFrom, int nTo, float FormulaBar::*a, float* pA, float FormulaBar::*b,
                float* pB)
{
    // The range is not checked here, so callers must clip it first.
    for (int i = nFrom; i < nTo; i++) {
        pA[i] = pBars[i].*a;
        pB[i] = pBars[i].*b;
    }
}
}  // namespace

void CDdxCalc::Alloc()
{
    // Replaces earlier arrays with zeroed ones, so raw pointers taken before dangle; a capacity of
    // 0 leaves null, which Calc tests for.
    AllocSeries(m_pDdx);
    AllocSeries(m_pDdxv);
}

void CDdxCalc::Clear()
{
    // Zeroes in place by the current m_nCapacity, which must not have grown since Alloc.
    ClearSeries(m_pDdx);
    ClearSeries(m_pDdxv);
}

void CDdxCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    // On any of these conditions the series keep their former values; nothing is zeroed.
    if (!m_pDdx || !m_pDdxv || GetCapitalGuard() == 0 || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    CopyFields(m_pBars, nRangeFirst, nRangeEnd, &FormulaBar::ddx, m_pDdx.get(), &FormulaBar::ddxv, m_pDdxv.get());
}

void CDdyCalc::Alloc()
{
    AllocSeries(m_pDdy);
    AllocSeries(m_pDdyv);
}

void CDdyCalc::Clear()
{
    ClearSeries(m_pDdy);
    ClearSeries(m_pDdyv);
}

void CDdyCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    // Tests DDY's own guard, so a zero DDX guard does not stop this copy.
    if (!m_pDdy || !m_pDdyv || GetCapitalGuard() == 0 || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    CopyFields(m_pBars, nRangeFirst, nRangeEnd, &FormulaBar::ddy, m_pDdy.get(), &FormulaBar::ddyv, m_pDdyv.get());
}
