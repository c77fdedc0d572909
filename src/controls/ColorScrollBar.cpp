/*
 * Drives two scroll bars whose positions depend on their owner. The first applies step codes
 * handed back to it and reinstates the resulting position when the mouse is released. The second
 * turns mouse and timer events into codes sent through a callback and does not move its own
 * position: the owner answers with SetScrollInfo, which repaints. Painting and hit testing both
 * derive the part boundaries from the scroll information, with the tracking position taking
 * precedence during a drag.
 */
#include "controls/ColorScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

// -- CColorScrollBar

CColorScrollBar::CColorScrollBar(Qt::Orientation orientation, QWidget* pParent) : QScrollBar(orientation, pParent)
{
    setStyleSheet(QStringLiteral("QScrollBar { background: rgb(0, 0, 255); }"));
}

void CColorScrollBar::OnScrollStep(int nCode, int nPos)
{
    // Steps start from the bar's present value, and a page is a fixed 5 units, whatever page step
    // the bar has.
    int nNew = value();
    switch (nCode) {
    case SB_LINEUP: nNew -= 1; break;
    case SB_LINEDOWN: nNew += 1; break;
    case SB_PAGEUP: nNew -= 5; break;
    case SB_PAGEDOWN: nNew += 5; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nNew = nPos; break;
    default: return;
    }
    setValue(nNew);
    // Read back rather than copied from nNew, because setValue limits the value to the bar's
    // range: at a maximum of 100, a page down from 98 asks for 103 and stores 100.
    m_nLastPos = value();
    m_bScrolling = TRUE;
}

void CColorScrollBar::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::MiddleButton) {
        // Restored before the base class handles the release, so that handling starts from the
        // last stepped position.
        setValue(m_nLastPos);
        m_bScrolling = FALSE;
    }
    QScrollBar::mouseReleaseEvent(pEvent);
}

// -- CScrollBarEx

CScrollBarEx::CScrollBarEx(BOOL bVertical, QWidget* pParent) : QWidget(pParent), m_bVertical(bVertical)
{
    // Without tracking, Qt sends moves only while a button is down, and the hot part could not
    // follow the pointer.
    setMouseTracking(true);
}

CScrollBarEx::~CScrollBarEx() = default;

void CScrollBarEx::SetSkin(const QImage& skin)
{
    m_skin = skin;
    m_nCell = skin.width() / 9;
    if (m_bVertical) resize(m_nCell, height());
    else resize(width(), m_nCell);
    update();
}

// Leaves nTrackPos alone, so an owner may call this from the callback in mid-drag without making
// the thumb lose the pointer.
void CScrollBarEx::SetScrollInfo(int nMin, int nMax, int nPage, int nPos, BOOL bRedraw)
{
    m_si.nMin = nMin;
    m_si.nMax = nMax;
    m_si.nPage = nPage;
    m_si.nPos = nPos;
    if (bRedraw) update();
}

// The thumb takes the page's share of the track, but at least 6 pixels; a track of 5 or less has
// none. When everything fits on one page (Range() is 0), painting passes FALSE and gets no thumb,
// while HitTest passes TRUE and still gets a length.
int CScrollBarEx::ThumbLength(BOOL bKeepMinimum) const
{
    const int T = TrackLength();
    const int nSpan = m_si.nMax - m_si.nMin + 1;
    if (T <= 5 || (Range() == 0 && !bKeepMinimum) || nSpan <= 0) return 0;
    return std::max(m_si.nPage * T / nSpan, 6);
}

void CScrollBarEx::GetPartSpan(int nPart, int& nFrom, int& nTo) const
{
    const int L = Length(), T = TrackLength();
    const int nThumb = ThumbLength(FALSE);
    // With no track left, the two arrows split the bar in half.
    const int A = T == 0 ? L / 2 : m_nCell;
    const int R = Range();
    const int P = m_si.nTrackPos != -1 ? m_si.nTrackPos : m_si.nPos;
    // Example: length 200, cell 16, range 0 to 99, page 10, position 45. The track is 168, the
    // thumb 16 and R 90, so the thumb starts at 16 + 45 * 152 / 90 = 92 and ends before 108.
    const int S = R == 0 ? A + (T - nThumb) / 2 : A + (P - m_si.nMin) * (T - nThumb) / R;
    switch (nPart) {
    case SB_LINEUP: nFrom = 0; nTo = A; break;
    case SB_PAGEUP: nFrom = A; nTo = S; break;
    case PART_THUMB: nFrom = S; nTo = S + nThumb; break;
    case SB_PAGEDOWN: nFrom = S + nThumb; nTo = L - A; break;
    case SB_LINEDOWN: nFrom = L - A; nTo = L; break;
    default: nFrom = nTo = 0; break;
    }
}

int CScrollBarEx::HitTest(int nAlong) const
{
    if (nAlong < 0) return PART_NONE;
    const int L = Length(), T = TrackLength();
    const int nThumb = ThumbLength(TRUE);
    const int A = T == 0 ? L / 2 : m_nCell;
    const int R = Range();
    const int P = m_si.nTrackPos != -1 ? m_si.nTrackPos : m_si.nPos;
    const int S = R == 0 ? A + (T - nThumb) / 2 : A + (P - m_si.nMin) * (T - nThumb) / R;
    if (nAlong < A) return SB_LINEUP;
    if (nAlong < S) return SB_PAGEUP;
    if (nAlong < S + nThumb) return PART_THUMB;
    if (nAlong < L - A) return SB_PAGEDOWN;
    if (nAlong < L) return SB_LINEDOWN;
    return PART_NONE;
}

QRect CScrollBarEx::GetSkinCell(int nPart, int nRow) const
{
    int nColumn = nPart == SB_LINEUP ? 0 : nPart == SB_LINEDOWN ? 1 : nPart == PART_THUMB ? 2 : 3;
    if (!m_bVertical) nColumn += 4;
    return QRect(nColumn * m_nCell, nRow * m_nCell, m_nCell, m_nCell);
}

void CScrollBarEx::resizeEvent(QResizeEvent*)
{
    m_nLength = m_bVertical ? height() : width();
}

void CScrollBarEx::paintEvent(QPaintEvent*)
{
    // The cell size is also the step of the tiling loop below, which would never end with a step
    // of 0.
    if (m_skin.isNull() || m_nCell <= 0) return;
    QPainter painter(this);
    auto partRect = [&](int nPart) {
        int a, b;
        GetPartSpan(nPart, a, b);
        return m_bVertical ? QRect(0, a, m_nCell, b - a) : QRect(a, 0, b - a, m_nCell);
    };
    auto rowOf = [&](int nPart) {
        // A pressed part looks released while the pointer is off it, and pressed again once it
        // returns.
        if (nPart == m_nPressedPart && !m_bOutsidePart) return 2;
        if (nPart == PART_THUMB && m_bDragging) return 2;
        return nPart == m_nHotPart ? 1 : 0;
    };
    for (int nPart : {SB_LINEUP, SB_LINEDOWN}) painter.drawImage(partRect(nPart), m_skin, GetSkinCell(nPart, rowOf(nPart)));
    for (int nPart : {SB_PAGEUP, SB_PAGEDOWN}) {
        const QRect rc = partRect(nPart);
        const QImage tile = m_skin.copy(GetSkinCell(nPart, 0));
        for (int at = 0; at < (m_bVertical ? rc.height() : rc.width()); at += m_nCell) {
            // The last tile is cut to the remaining length so that it does not run over the thumb
            // or arrow.
            const QRect dst = m_bVertical ? QRect(rc.left(), rc.top() + at, m_nCell, std::min(m_nCell, rc.height() - at))
                                          : QRect(rc.left() + at, rc.top(), std::min(m_nCell, rc.width() - at), m_nCell);
            painter.drawImage(dst.topLeft(), tile, QRect(0, 0, dst.width(), dst.height()));
        }
    }
    const QRect rcThumb = partRect(PART_THUMB);
    if (!rcThumb.isEmpty()) painter.drawImage(rcThumb, m_skin, GetSkinCell(PART_THUMB, rowOf(PART_THUMB)));
}

void CScrollBarEx::Notify(int nCode, int nPos)
{
    if (m_onScroll) m_onScroll(nCode, nPos);
}

void CScrollBarEx::StopTimer()
{
    if (m_nTimerId) killTimer(m_nTimerId);
    m_nTimerId = 0;
    m_nTimer = 0;
    m_bRepeating = FALSE;
}

void CScrollBarEx::mousePressEvent(QMouseEvent* pEvent)
{
    const int v = Along(pEvent->position().toPoint());
    m_nPointer = v;
    const int nPart = HitTest(v);
    if (nPart == PART_THUMB) {
        m_bDragging = TRUE;
        m_nDragStart = v;
        m_nDragStartPos = m_si.nPos;
        m_si.nTrackPos = m_si.nPos;
    } else if (nPart != PART_NONE) {
        m_nPressedPart = nPart;
        Notify(nPart, 0);
        // StopTimer also clears m_nTimer, so it must run before the new timer and its 200 mark are
        // set. The mark is a state, not the delay, which is 500 ms.
        StopTimer();
        m_nTimerId = startTimer(500);
        m_nTimer = 200;
        m_bOutsidePart = FALSE;
    }
    update();
}

void CScrollBarEx::OnRepeatTick()
{
    // The first tick swaps the long delay for the 100 ms repeat, then goes on to send a step
    // itself.
    if (m_nTimer == 200) {
        StopTimer();
        m_nTimerId = startTimer(100);
        m_nTimer = 100;
        m_bRepeating = TRUE;
    }
    // The timer keeps running here, so repeating resumes when the pointer comes back to the part.
    if (m_bOutsidePart || m_nPressedPart == PART_NONE) return;
    if (m_nPressedPart == SB_LINEUP && m_si.nPos == m_si.nMin) return StopTimer();
    if (m_nPressedPart == SB_LINEDOWN && m_si.nPos == m_si.nMax) return StopTimer();
    if (m_nPressedPart == SB_PAGEUP || m_nPressedPart == SB_PAGEDOWN) {
        int a, b;
        GetPartSpan(PART_THUMB, a, b);
        // Paging ends once the thumb has reached the pointer; otherwise it would run past it.
        if (m_nPointer >= a && m_nPointer < b) return StopTimer();
    }
    Notify(m_nPressedPart, 0);
}

void CScrollBarEx::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_nTimerId) OnRepeatTick();
}

void CScrollBarEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    const int v = Along(pEvent->position().toPoint());
    m_nPointer = v;
    if (m_bDragging) {
        const int R = Range(), nSpace = TrackLength() - ThumbLength(FALSE);
        // Measured from the press point, not the previous move, so rounding does not build up.
        // With R 90 and 152 free pixels, a move of 38 gives 90 * 38 / 152 = 22 steps.
        const int nSteps = nSpace != 0 ? R * (v - m_nDragStart) / nSpace : 0;
        const int nTrack = std::clamp(m_nDragStartPos + nSteps, m_si.nMin, std::max(m_si.nMin, R));
        if (nTrack != m_si.nTrackPos) {
            m_si.nTrackPos = nTrack;
            update();
            Notify(SB_THUMBTRACK, nTrack);
        }
        return;
    }
    if (m_nPressedPart == PART_NONE) {
        const int nHot = HitTest(v);
        if (nHot != m_nHotPart) {
            m_nHotPart = nHot;
            update();
        }
        return;
    }
    int a, b;
    GetPartSpan(m_nPressedPart, a, b);
    const BOOL bOutside = v < a || v >= b;
    if (bOutside != m_bOutsidePart) {
        m_bOutsidePart = bOutside;
        update();
    }
}

void CScrollBarEx::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        Notify(SB_THUMBPOSITION, m_si.nTrackPos);
        // Cleared after the callback, which can therefore still read it. From here the thumb is
        // drawn at nPos, so it falls back unless the owner has stored the new position.
        m_si.nTrackPos = -1;
    } else if (m_nPressedPart != PART_NONE) {
        StopTimer();
        m_nPressedPart = PART_NONE;
    }
    update();
}

// Qt's default passes a double click on as another press; the empty body drops it, so the second
// click of a quick pair sends no step.
void CScrollBarEx::mouseDoubleClickEvent(QMouseEvent*) {}

void CScrollBarEx::leaveEvent(QEvent*)
{
    m_nHotPart = PART_NONE;
    update();
}
