/*
 * Carries the tower box forward bar by bar: after a seed bar, the tower, upper, lower and colour
 * come from the bar's close, the previous close and the previous bar's stored values. A range that
 * starts later therefore needs the bar before it already computed.
 */
#include "formula/TwrCalc.h"

void CTwrCalc::Alloc()
{
    AllocSeries(m_pColour);
    AllocSeries(m_pUpper);
    AllocSeries(m_pLower);
    AllocSeries(m_pTower);
}

void CTwrCalc::Clear()
{
    ClearSeries(m_pColour);
    ClearSeries(m_pUpper);
    ClearSeries(m_pLower);
    ClearSeries(m_pTower);
}

void CTwrCalc::Calc(int nStart, int nEnd)
{
    if (!m_pColour || !m_pUpper || !m_pLower || !m_pTower || !ClipRange(nStart, nEnd))
        return;
    const FormulaBar* b = m_pBars;
    int i = nStart;
    if (nStart == m_nFirst || nStart == 0) {
        m_pTower[i] = m_pUpper[i] = m_pLower[i] = b[i].close;
        m_pColour[i] = TWR_BLACK;
        i++;
    }
    for (; i < nEnd; i++) {
        float c = b[i].close, p = b[i - 1].close;
        float T = m_pTower[i - 1], U = m_pUpper[i - 1], L = m_pLower[i - 1];
        BYTE colour = m_pColour[i - 1];
        float tower = T, upper = U, lower = L;
        // An unchanged close collapses the box to zero height but keeps the colour, so the next
        // move is still judged by the old one.
        if (c == p) {
            tower = upper = lower = c;
        } else if (colour == TWR_BLACK) {
            if (c > p) {
                // Black turns red only above T: with T = 10, a close of 11 gives a red box from 10
                // to 11, while 9.5 stays black.
                tower = c > T ? T : c;
                colour = c > T ? TWR_RED : TWR_BLACK;
                upper = c;
                lower = L;
            } else {
                tower = c < L ? L : U;
                colour = TWR_BLACK;
                upper = tower;
                lower = c;
            }
        } else {
            if (c < p) {
                tower = c < T ? T : c;
                colour = c < T ? TWR_BLACK : TWR_RED;
                upper = U;
                lower = c;
            } else {
                tower = c > U ? U : L;
                colour = TWR_RED;
                upper = c;
                lower = tower;
            }
        }
        m_pTower[i] = tower;
        m_pUpper[i] = upper;
        m_pLower[i] = lower;
        m_pColour[i] = colour;
    }
}
