/*
 * Wraps a Qt scroll bar so that it reports user actions to the parent window as scroll messages
 * and leaves the new position to the parent. Signals of the widget are turned into SB_ codes and
 * go through SendAction, the one place where the message is sent.
 */
#include "platform/ScrollBar.h"

#include <QScrollBar>

namespace {

// Keeps a plain pointer to its CScrollBar, which therefore has to stay alive while the widget can
// emit signals.
class ScrollWidget : public QScrollBar
{
public:
    ScrollWidget(Qt::Orientation o, CScrollBar* pOwner) : QScrollBar(o), m_pOwner(pOwner)
    {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            m_pOwner->SendAction(SB_THUMBPOSITION, sliderPosition());
            m_pOwner->SendAction(SB_ENDSCROLL);
        });
    }

private:
    // Qt emits actionTriggered after moving the slider position but before the value follows.
    // Putting the position back cancels the step, and this happens before the message goes out, so
    // that a SetScrollPos made by the parent in reply is kept.
    void OnAction(int action)
    {
        UINT nCode;
        switch (action) {
        case SliderSingleStepSub: nCode = SB_LINEUP; break;
        case SliderSingleStepAdd: nCode = SB_LINEDOWN; break;
        case SliderPageStepSub: nCode = SB_PAGEUP; break;
        case SliderPageStepAdd: nCode = SB_PAGEDOWN; break;
        case SliderToMinimum: nCode = SB_TOP; break;
        case SliderToMaximum: nCode = SB_BOTTOM; break;
        case SliderMove:
            m_pOwner->SendAction(SB_THUMBTRACK, sliderPosition());
            return;
        default: return;
        }
        // The parent decides the new position.
        setSliderPosition(value());
        m_pOwner->SendAction(nCode, value());
    }

    CScrollBar* m_pOwner;
};

}  // namespace

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* pBar = new ScrollWidget((dwStyle & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, this);
    pBar->setPageStep(1);
    return AttachControl(pBar, dwStyle, rect, pParentWnd, nID);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL)
{
    if (auto* p = static_cast<QScrollBar*>(m_hWnd)) p->setRange(nMinPos, nMaxPos);
}

int CScrollBar::SetScrollPos(int nPos, BOOL)
{
    auto* p = static_cast<QScrollBar*>(m_hWnd);
    if (!p) return 0;
    // setValue clamps to the range, so set the range first. Signals are blocked so that a move
    // made by code is not announced by the widget.
    const int nOld = p->value();
    p->blockSignals(true);
    p->setValue(nPos);
    p->blockSignals(false);
    return nOld;
}

int CScrollBar::GetScrollPos() const
{
    auto* p = static_cast<QScrollBar*>(m_hWnd);
    return p ? p->value() : 0;
}

void CScrollBar::SendAction(UINT nCode, int nThumb)
{
    CWnd* pParent = GetParent();
    if (!pParent) return;
    const DWORD dwStyle = GetStyle();
    pParent->SendMessage((dwStyle & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                         MAKEWPARAM(static_cast<int>(nCode), nThumb), reinterpret_cast<LPARAM>(this));
}
