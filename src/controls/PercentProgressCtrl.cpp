/*
 * Draws a progress bar itself instead of leaving it to the Qt style, while keeping the native
 * bar's range and value in step. The setters store their values under one lock and, where a
 * repaint is wanted, release it and call Refresh, which works at once on the widget's own thread
 * and otherwise posts the work there. Painting copies the values under the lock and draws without
 * holding it: first the gradient up to the position, then the texts in two clipped passes.
 */
#include "controls/PercentProgressCtrl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cstdlib>

#include "platform/Gbk.h"

namespace {

// A COLORREF keeps red in its low byte, so 0xFF0000 is blue; the channels are therefore taken one
// by one.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure blue 29.
int Luminance(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

// The text colour where it stands apart from the background, else black or
// white, whichever reads on it.
COLORREF TextColourOn(COLORREF crBk, COLORREF crText)
{
    // White text (255) on a grey of 240 differs by only 15 and turns black; on a grey of 40 it
    // differs by 215 and stays white.
    if (std::abs(Luminance(crBk) - Luminance(crText)) >= 96) return crText;
    return Luminance(crBk) >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* pParent)
    : QProgressBar(pParent), m_crBk(FromQColor(QApplication::palette().color(QPalette::Button)))
{
    // The same bounds as the members start with, so the native bar agrees before the first
    // Refresh.
    QProgressBar::setRange(0, 100);
    QProgressBar::setValue(0);
    setTextVisible(false);
}

void CPercentProgressCtrl::SetRange(int nLower, int nUpper)
{
    {
        // Bounds and position change under one lock, so a paint never pairs new bounds with the
        // old position. The inner block ends before Refresh, which takes the lock itself.
        CSingleLock lock(&m_lock, TRUE);
        m_nLower = nLower;
        m_nUpper = nUpper;
        m_nPos = nLower;
    }
    Refresh();
}

void CPercentProgressCtrl::SetStep(int nStep)
{
    CSingleLock lock(&m_lock, TRUE);
    m_nStep = nStep;
}

void CPercentProgressCtrl::SetPos(int nPos)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        // Stored unclamped, and GetPos returns it so; Refresh clamps only what the native bar
        // receives, and Paint shows a position above the upper bound as an empty bar.
        m_nPos = nPos;
    }
    Refresh();
}

void CPercentProgressCtrl::SetText(const CString& strText, BOOL bRedraw)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_strText = strText.Left(31);
    }
    if (bRedraw) Refresh();
}

void CPercentProgressCtrl::SetBkColour(COLORREF crBk)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_crBk = crBk;
    }
    Refresh();
}

void CPercentProgressCtrl::SetShowPercent(BOOL bShow)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_bShowPercent = bShow;
    }
    Refresh();
}

int CPercentProgressCtrl::GetLower() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nLower;
}

int CPercentProgressCtrl::GetUpper() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nUpper;
}

int CPercentProgressCtrl::GetPos() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nPos;
}

void CPercentProgressCtrl::Refresh()
{
    // The values are read when this runs, not when it is posted, so a call that waited in the
    // queue applies the latest ones.
    auto apply = [this] {
        int nLower, nUpper, nPos;
        {
            CSingleLock lock(&m_lock, TRUE);
            nLower = m_nLower;
            nUpper = m_nUpper;
            nPos = m_nPos;
        }
        // Bounds given in reverse order are sorted first, because std::clamp is undefined when its
        // low limit exceeds the high one.
        QProgressBar::setRange(std::min(nLower, nUpper), std::max(nLower, nUpper));
        QProgressBar::setValue(std::clamp(nPos, std::min(nLower, nUpper), std::max(nLower, nUpper)));
        update();
    };
    if (QThread::currentThread() == thread())
        apply();
    else
        // Dropped when the bar is gone before the UI thread gets to it.
        m_uiCalls.PostCall(apply);
}

void CPercentProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, width(), height());
}

void CPercentProgressCtrl::Paint(QPainter& painter, int nWidth, int nHeight) const
{
    int nLower, nUpper, nPos;
    COLORREF crBk, crText;
    BOOL bShowPercent, bShowText;
    CString strText;
    {
        // One snapshot under the lock keeps bounds, position, colours and text consistent for the
        // calculations below.
        CSingleLock lock(&m_lock, TRUE);
        nLower = m_nLower;
        nUpper = m_nUpper;
        nPos = m_nPos;
        crBk = m_crBk;
        crText = m_crText;
        bShowPercent = m_bShowPercent;
        bShowText = m_bShowText;
        strText = m_strText;
    }
    // A non-positive upper bound has no proportion to show.
    if (nPos <= nLower || nPos > nUpper || nUpper <= 0) {
        painter.fillRect(0, 0, nWidth, nHeight, ToQColor(crBk));
        return;
    }
    // The share is taken of the upper bound: position 30 of 120 on a bar 240 wide fills 60 pixels
    // and reads 25%.
    const int nFilled = static_cast<int>(static_cast<double>(nPos) / nUpper * nWidth);
    DrawGradient(painter, nWidth, nHeight, nFilled);

    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // The texts straddle the filled edge: the part over the gradient keeps the
    // text colour, the part over the unfilled background takes one that reads on it.
    const QRect filled(0, 0, nFilled, nHeight), unfilled(nFilled, 0, nWidth - nFilled, nHeight);
    const QColor colours[2] = {ToQColor(crText), ToQColor(TextColourOn(crBk, crText))};
    const QRect parts[2] = {filled, unfilled};
    for (int k = 0; k < 2; ++k) {
        // Skips a part without width, such as the unfilled one when the position equals the upper
        // bound.
        if (parts[k].isEmpty()) continue;
        painter.save();
        // Both passes draw the texts at the same place, so a glyph crossing the edge changes
        // colour exactly there. Save and restore keep this clip out of the next pass.
        painter.setClipRect(parts[k]);
        painter.setPen(colours[k]);
        if (bShowPercent) {
            CString strPercent;
            // Widened before multiplying, since a position above about 21 million times 100 would
            // overflow an int.
            strPercent.Format("%d%% ", static_cast<int>(static_cast<long long>(nPos) * 100 / nUpper));
            painter.drawText(QRect(0, 0, nWidth, nHeight), Qt::AlignCenter, GbkToQString(strPercent));
        }
        if (bShowText && !strText.IsEmpty())
            painter.drawText(QRect(nWidth / 2, 0, nWidth - nWidth / 2, nHeight), Qt::AlignCenter,
                             GbkToQString(strText));
        painter.restore();
    }
}

void CPercentProgressCtrl::DrawGradient(QPainter& painter, int nWidth, int nHeight, int nFilled) const
{
    COLORREF crStart, crEnd, crBk;
    {
        CSingleLock lock(&m_lock, TRUE);
        crStart = m_crStart;
        crEnd = m_crEnd;
        crBk = m_crBk;
    }
    const int dr = GetRValue(crEnd) - GetRValue(crStart);
    const int dg = GetGValue(crEnd) - GetGValue(crStart);
    const int db = GetBValue(crEnd) - GetBValue(crStart);
    // One band per step of the channel that changes most. Blue to red gives 255 bands, and band
    // 127 has red 127 and blue 128.
    const int n = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    if (n == 0) return;
    const double dBand = static_cast<double>(nWidth) / n;
    for (int i = 0; i < n; ++i) {
        const int x1 = static_cast<int>(i * dBand);
        // Computed just as the next band's left edge, so rounding leaves no gaps between bands; on
        // a bar narrower than n pixels some bands are empty.
        const int x2 = static_cast<int>((i + 1) * dBand);
        const QColor colour(GetRValue(crStart) + i * dr / n, GetGValue(crStart) + i * dg / n,
                            GetBValue(crStart) + i * db / n);
        painter.fillRect(x1, 0, x2 - x1, nHeight, colour);
        // The last band may run past the filled edge; the background fill below covers the excess.
        if (x2 > nFilled) break;
    }
    painter.fillRect(nFilled, 0, nWidth - nFilled, nHeight, ToQColor(crBk));
}
