// Windows: showing, placing, repainting, focus, capture and style.
#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/FullScreen.h"
#include "platform/Gbk.h"
#include "platform/WindowRoles.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

// --- visibility and placement

namespace {

// A top-level window's rectangle, its frame included. The toolkit knows the
// frame only once the window shows; before that, the window system's window,
// when made, tells its frame's margins (none where the window manager adds
// its frame only as the window maps).
QRect FrameRect(const QWidget* w)
{
    // In Qt, frameGeometry equals geometry as long as no frame is known, so a difference between
    // them means the toolkit already has real margins, even for a hidden window.
    const QRect frame = w->frameGeometry();
    if (w->isVisible() || frame != w->geometry()) return frame;
    const QWindow* native = w->windowHandle();
    // With margins of 8, 31, 8 and 8 (left, top, right, bottom), a client area of 400x300 at (100,
    // 100) gives a frame of 416x339 at (92, 69). Without a native handle the bare geometry is all
    // that can be told.
    return native && native->handle() ? w->geometry().marginsAdded(native->frameMargins()) : frame;
}

}  // namespace

// In Qt, winId forces the native window into being without showing it, which lets FrameRect ask
// for margins before the first show. Child widgets are left alone, since asking one for its id
// would make it native too.
void CWnd::CreateNativeWindow()
{
    if (m_hWnd && m_hWnd->isWindow()) m_hWnd->winId();
}

// Returns whether the window was visible before the call, not whether the call succeeded. The
// state is read first, so a show that is held back still reports it.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd) return FALSE;
    const BOOL wasVisible = m_hWnd->isVisible();
    // A helper whose owner is away or under a modal dialog shows when it is
    // back; a hide asked here ends that.
    if (nCmdShow == SW_HIDE) platform_detail::ReleaseHelper(m_hWnd);
    else if (platform_detail::HoldHelper(m_hWnd)) return wasVisible;
    switch (nCmdShow) {
    case SW_HIDE: m_hWnd->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: m_hWnd->showMinimized(); break;
    case SW_SHOWMAXIMIZED: m_hWnd->showMaximized(); break;
    case SW_RESTORE:
        // A minimised window comes back as it was before, maximised too.
        if (m_hWnd->isWindow() && m_hWnd->isMinimized()) {
            // Only the minimised bit is cleared. A window both minimised and maximised therefore
            // keeps its maximised bit, which showNormal would drop; for the same reason the
            // minimised test comes before the maximised one.
            m_hWnd->setWindowState(m_hWnd->windowState() & ~Qt::WindowMinimized);
            m_hWnd->show();
        } else if (m_hWnd->isWindow() && m_hWnd->isMaximized()) {
            m_hWnd->showNormal();
        } else {
            m_hWnd->show();
        }
        break;
    // Unlike SW_RESTORE, this drops both the minimised and the maximised state, whichever is set.
    case SW_SHOWNORMAL:
        if (m_hWnd->isWindow() && (m_hWnd->isMinimized() || m_hWnd->isMaximized())) m_hWnd->showNormal();
        else m_hWnd->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: {
        // The attribute is lent for this one show and then put back, otherwise later ordinary
        // shows would no longer activate the window.
        const bool had = m_hWnd->testAttribute(Qt::WA_ShowWithoutActivating);
        m_hWnd->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_hWnd->show();
        m_hWnd->setAttribute(Qt::WA_ShowWithoutActivating, had);
        break;
    }
    default: m_hWnd->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->isVisible();
}

// Returns TRUE when the window was disabled before. Qt's isEnabled also counts the ancestors, so a
// child of a disabled parent reports as disabled whatever its own setting.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_hWnd) return FALSE;
    const BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_hWnd->isEnabled();
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && m_hWnd->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    return m_hWnd && m_hWnd->isMaximized();
}

// Does nothing for null, for a window without a widget and for child widgets. Leaving touches only
// a window that is full screen now, so a maximised one is not shrunk by a needless call with
// FALSE.
void SetWindowFullScreen(CWnd* pWnd, BOOL bFullScreen)
{
    QWidget* w = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (!w || !w->isWindow()) return;
    if (bFullScreen) {
        // Placed first where a window manager would put it: without one
        // nobody else does.
        if (QScreen* screen = w->screen()) w->setGeometry(screen->geometry());
        w->showFullScreen();
    } else if (w->isFullScreen()) {
        w->showNormal();
    }
}

BOOL IsWindowFullScreen(const CWnd* pWnd)
{
    return pWnd && pWnd->GetSafeHwnd() && pWnd->GetSafeHwnd()->isFullScreen();
}

// For a top-level window the size includes the frame while Qt's resize takes the client area, so
// the frame's share is subtracted. For a child, x and y are in the parent's client coordinates and
// the size is used as it is. Negative sizes count as zero.
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!m_hWnd) return;
    nWidth = std::max(0, nWidth);
    nHeight = std::max(0, nHeight);
    if (m_hWnd->isWindow()) {
        // The rectangle includes the frame, as the system gives it.
        const QRect frame = FrameRect(m_hWnd), client = m_hWnd->geometry();
        // With a frame of 816x639 around a client area of 800x600 the extras are 16 and 39, so a
        // request for 400x300 leaves a client area of 384x261.
        const int extraW = frame.width() - client.width(), extraH = frame.height() - client.height();
        // Qt's move places the frame's corner, not the client area's, so x and y need no
        // correction here.
        m_hWnd->move(x, y);
        const QSize size(std::max(0, nWidth - extraW), std::max(0, nHeight - extraH));
        // A window the user may not size (a dialog without a sizing frame)
        // still takes the size its program gives it.
        if (m_hWnd->minimumSize() == m_hWnd->maximumSize())
            m_hWnd->setFixedSize(size);
        else
            m_hWnd->resize(size);
    } else {
        m_hWnd->setGeometry(x, y, nWidth, nHeight);
    }
    if (bRepaint) Invalidate();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect) MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

// Works in a fixed order: place and size, then stacking, then show or hide. The SWP_NO flags each
// switch a step off, and a null pWndInsertAfter leaves the stacking alone.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_hWnd) return FALSE;
    if (!(nFlags & (SWP_NOMOVE | SWP_NOSIZE))) {
        MoveWindow(x, y, cx, cy, !(nFlags & SWP_NOREDRAW));
    } else if (!(nFlags & SWP_NOMOVE)) {
        if (m_hWnd->isWindow()) m_hWnd->move(x, y);
        else m_hWnd->move(x, y);
    } else if (!(nFlags & SWP_NOSIZE)) {
        // Sizing alone goes through MoveWindow, which also needs a position, so the current one is
        // read back. GetWindowRect answers in screen coordinates; a child's must be turned into
        // its parent's client coordinates or it would jump.
        CRect rc;
        GetWindowRect(&rc);
        if (!m_hWnd->isWindow() && GetParent()) GetParent()->ScreenToClient(&rc);
        MoveWindow(rc.left, rc.top, cx, cy, !(nFlags & SWP_NOREDRAW));
    }
    if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter) {
        if (pWndInsertAfter == &wndTopMost || pWndInsertAfter == &wndNoTopMost) {
            const bool top = pWndInsertAfter == &wndTopMost;
            if (m_hWnd->isWindow() && m_hWnd->testAttribute(Qt::WA_WState_Created) &&
                bool(m_hWnd->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
                // Qt hides a window when its flags change after creation, so its visibility is
                // noted first and a visible window is shown again.
                const bool visible = m_hWnd->isVisible();
                m_hWnd->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible) m_hWnd->show();
            } else if (m_hWnd->isWindow()) {
                // Reached when the window is not created yet or already has the wanted flag;
                // nothing has to be shown again then.
                m_hWnd->setWindowFlag(Qt::WindowStaysOnTopHint, top);
            }
            if (top) m_hWnd->raise();
        } else if (pWndInsertAfter == &wndBottom) {
            m_hWnd->lower();
        } else if (pWndInsertAfter == &wndTop) {
            m_hWnd->raise();
        } else if (pWndInsertAfter->m_hWnd) {
            // Qt restacks this way only between widgets of the same parent; for others the call
            // has no effect.
            m_hWnd->stackUnder(pWndInsertAfter->m_hWnd);
        }
    }
    if (nFlags & SWP_SHOWWINDOW) {
        if (nFlags & SWP_NOACTIVATE) ShowWindow(SW_SHOWNA);
        else m_hWnd->show();
    }
    if (nFlags & SWP_HIDEWINDOW) m_hWnd->hide();
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect) return;
    if (!m_hWnd) {
        SetRectEmpty(lpRect);
        return;
    }
    SetRect(lpRect, 0, 0, m_hWnd->width(), m_hWnd->height());
}

// Gives screen coordinates, with right and bottom just past the last pixel: left 10 and width 100
// give right 110. Top-level windows include their frame, children are their bare widget area.
// Without a widget the rectangle is emptied.
void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!lpRect) return;
    if (!m_hWnd) {
        SetRectEmpty(lpRect);
        return;
    }
    if (m_hWnd->isWindow()) {
        *lpRect = FromQRect(FrameRect(m_hWnd));
        return;
    }
    const QPoint tl = m_hWnd->mapToGlobal(QPoint(0, 0));
    SetRect(lpRect, tl.x(), tl.y(), tl.x() + m_hWnd->width(), tl.y() + m_hWnd->height());
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    if (!lpPoint || !m_hWnd) return;
    const QPoint p = m_hWnd->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

// The rectangle is only shifted by the client origin's screen position, so its size stays the
// same.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect || !m_hWnd) return;
    const QPoint d = m_hWnd->mapToGlobal(QPoint(0, 0));
    OffsetRect(lpRect, d.x(), d.y());
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    if (!lpPoint || !m_hWnd) return;
    const QPoint p = m_hWnd->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect || !m_hWnd) return;
    const QPoint d = m_hWnd->mapToGlobal(QPoint(0, 0));
    OffsetRect(lpRect, -d.x(), -d.y());
}

// Centres over the top-level window of the alternate owner or, when none is passed, of the parent.
// If that widget is missing or hidden, the screen's available area is used instead.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd) return;
    QRect area;
    QWidget* over = pAlternateOwner ? pAlternateOwner->m_hWnd : m_hWnd->parentWidget();
    if (over && over->isVisible()) {
        over = over->window();
        area = over->frameGeometry();
    } else if (QScreen* s = m_hWnd->screen() ? m_hWnd->screen() : QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    if (area.isEmpty()) return;
    CRect rc;
    GetWindowRect(&rc);
    // A 400x300 window over an area of 1000x800 at (0, 0) lands at (300, 250). One larger than the
    // area gets a start left of or above it.
    int x = area.left() + (area.width() - rc.Width()) / 2;
    int y = area.top() + (area.height() - rc.Height()) / 2;
    // The position so far is in screen coordinates, but Qt moves a child relative to its parent.
    if (!m_hWnd->isWindow()) {
        QPoint p = m_hWnd->parentWidget() ? m_hWnd->parentWidget()->mapFromGlobal(QPoint(x, y)) : QPoint(x, y);
        x = p.x();
        y = p.y();
    }
    m_hWnd->move(x, y);
}

BOOL CWnd::BringWindowToTop()
{
    if (!m_hWnd) return FALSE;
    m_hWnd->raise();
    return TRUE;
}

// Raises and activates the top-level window that holds this one, so it may be called on a child
// control.
BOOL CWnd::SetForegroundWindow()
{
    if (!m_hWnd) return FALSE;
    QWidget* top = m_hWnd->window();
    top->raise();
    top->activateWindow();
    return TRUE;
}

// --- repainting

int CWnd::SetWindowRgn(const CRgn* pRgn, BOOL bRedraw)
{
    if (!m_hWnd) return 0;
    // A null region lifts the mask and gives the window its full rectangle back.
    if (pRgn) m_hWnd->setMask(pRgn->GetRegion());
    else m_hWnd->clearMask();
    if (bRedraw) m_hWnd->update();
    return 1;
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

// A null rectangle means the whole client area. Anything outside it is cut off, and a request that
// misses it entirely is dropped.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    if (!m_hWnd) return;
    CRect client(0, 0, m_hWnd->width(), m_hWnd->height());
    CRect rc = lpRect ? CRect(*lpRect) : client;
    if (!IntersectRect(&rc, &rc, &client)) return;
    if (m_pBacking) {
        // The dirty area is one bounding rectangle: (0, 0, 10, 10) and (90, 90, 100, 100) together
        // become (0, 0, 100, 100). It is recorded even while redraw is off, so OnPaint still
        // learns of it later.
        UnionRect(&m_rcDirty, &m_rcDirty, &rc);
        // An erase request sticks until the next paint or a full validate; a later call with
        // bErase FALSE does not cancel it.
        if (bErase) m_bEraseDirty = TRUE;
    }
    if (m_bRedraw) m_hWnd->update(ToQRect(rc));
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    if (!lpRect) {
        SetRectEmpty(&m_rcDirty);
        m_bEraseDirty = FALSE;
        return;
    }
    // One rectangle cannot hold a hole. Taking (0, 0, 100, 40) from (0, 0, 100, 100) leaves (0,
    // 40, 100, 100), but taking a patch from the middle leaves the dirty area whole.
    CRect rest;
    if (SubtractRect(&rest, &m_rcDirty, lpRect)) m_rcDirty = rest;
    else SetRectEmpty(&m_rcDirty);
}

void CWnd::UpdateWindow()
{
    if (!m_hWnd || !m_hWnd->isVisible()) return;
    // Qt's repaint paints before it returns, where update only queues a paint.
    if (!IsRectEmpty(&m_rcDirty)) m_hWnd->repaint(ToQRect(m_rcDirty));
}

// When updates are enabled again, Qt itself queues a repaint of the widget.
void CWnd::SetRedraw(BOOL bRedraw)
{
    m_bRedraw = bRedraw;
    if (m_hWnd) m_hWnd->setUpdatesEnabled(bRedraw != FALSE);
}

// The size is checked on each call, so the backing follows the widget without a resize hook. It
// returns null only when there is no widget.
CBackingImage* CWnd::EnsureBacking()
{
    if (!EnsureBackingObject()) return nullptr;
    const CSize size = m_pBacking->GetSize();
    if (size.cx != m_hWnd->width() || size.cy != m_hWnd->height()) m_pBacking->SetSize(m_hWnd->width(), m_hWnd->height());
    return m_pBacking;
}

// The backing object can exist before it holds an image, so both are checked.
BOOL CWnd::HasBackingPixels() const
{
    return m_pBacking && !m_pBacking->GetImage().isNull();
}

CBackingImage* CWnd::EnsureBackingObject()
{
    if (!m_hWnd) return nullptr;
    if (!m_pBacking) {
        m_pBacking = new CBackingImage;
        // The callback queues a Qt update but leaves m_rcDirty alone, so PaintFromBacking finds
        // nothing dirty on its account and does not run OnPaint. While painting it stays quiet, or
        // each OnPaint would queue another paint.
        m_pBacking->SetTouchedCallback([this](const CRect& rc) {
            // Drawing outside a paint shows on the next paint, without OnPaint.
            if (!m_bInPaint && m_hWnd && m_bRedraw) m_hWnd->update(ToQRect(rc));
        });
    }
    return m_pBacking;
}

CDC* CWnd::GetDC()
{
    CBackingImage* backing = EnsureBacking();
    return backing ? backing->GetDC() : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return m_pBacking && pDC ? m_pBacking->ReleaseDC(pDC) : 0;
}

// Answers only while PaintFromBacking is running OnPaint; at other times it returns FALSE and
// leaves lpRect untouched.
BOOL CWnd::GetPaintingRect(LPRECT lpRect) const
{
    if (!m_bInPaint || !lpRect) return FALSE;
    *lpRect = m_rcPainting;
    return TRUE;
}

// Brings the backing up to date by running OnPaint for the area gathered in m_rcDirty. With
// nothing dirty, OnPaint is not called and the pixels already held stand.
void CWnd::PaintFromBacking(const RECT& rcUpdate)
{
    CBackingImage* backing = EnsureBacking();
    if (!backing) return;
    if (!IsRectEmpty(&m_rcDirty)) {
        // The dirty state is copied and cleared before OnPaint runs, so an InvalidateRect made
        // inside OnPaint is kept for the next paint instead of being wiped afterwards.
        const CRect dirty = m_rcDirty;
        const BOOL erase = m_bEraseDirty;
        SetRectEmpty(&m_rcDirty);
        m_bEraseDirty = FALSE;
        m_bInPaint = TRUE;
        m_rcPainting = dirty;
        if (CDC* dc = backing->GetDC()) {
            // The clip keeps OnPaint from touching pixels outside the dirty area, which still hold
            // their earlier drawing.
            dc->IntersectClipRect(&dirty);
            if (erase && m_crErase != CLR_INVALID) dc->FillSolidRect(&dirty, m_crErase);
            OnPaint(dc);
            backing->ReleaseDC(dc);
        }
        m_bInPaint = FALSE;
    }
}

// --- focus and capture

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_hWnd) m_hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture()
{
    // The earlier holder must be read before grabMouse replaces it. Hidden windows are passed
    // over, as Qt lets only visible widgets grab the mouse.
    CWnd* old = GetCapture();
    if (m_hWnd && m_hWnd->isVisible()) m_hWnd->grabMouse();
    return old;
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(QWidget::mouseGrabber());
}

BOOL CWnd::ReleaseCapture()
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (!grabber) return FALSE;
    // The grab is given up before OnCaptureChanged is called, so a handler that asks GetCapture no
    // longer finds this window holding it.
    grabber->releaseMouse();
    if (CWnd* p = FromHandlePermanent(grabber)) p->OnCaptureChanged(nullptr);
    return TRUE;
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(QApplication::activeWindow());
}

// --- style and font

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD old = m_dwStyle;
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    if (m_hWnd && ((old ^ m_dwStyle) & WS_DISABLED)) m_hWnd->setEnabled(!(m_dwStyle & WS_DISABLED));
    if (m_hWnd && ((old ^ m_dwStyle) & WS_VISIBLE)) m_hWnd->setVisible(m_dwStyle & WS_VISIBLE);
    return old != m_dwStyle;
}

// Only the stored value changes; the widget is not touched.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD old = m_dwExStyle;
    m_dwExStyle = (m_dwExStyle & ~dwRemove) | dwAdd;
    return old != m_dwExStyle;
}

void CWnd::SetFontFace(LPCTSTR lpszFace, int nHeight, BOOL bBold)
{
    if (!m_hWnd) return;
    QFont f = m_hWnd->font();
    if (lpszFace && *lpszFace) f.setFamily(Q(lpszFace));
    // The sign is ignored, so -12 and 12 both give 12 pixels, and 0 keeps the present size. An
    // empty face likewise keeps the family, but bold is set either way.
    if (nHeight != 0) f.setPixelSize(std::abs(nHeight));
    f.setBold(bBold != FALSE);
    m_hWnd->setFont(f);
}

namespace platform_detail {

void KeepInFrontOf(QWidget* pTopLevel, QWidget* pActive)
{
    // Widgets inside pTopLevel itself are turned away, as a window must not become its own
    // transient parent.
    if (!pTopLevel || !pActive || pActive->window() == pTopLevel) return;
    // The relation is carried by the native windows; make them now.
    pTopLevel->winId();
    // windowHandle returns null until the native window exists, so both winId calls must come
    // before the handles are read.
    pActive->window()->winId();
    QWindow* own = pTopLevel->windowHandle();
    QWindow* other = pActive->window()->windowHandle();
    if (own && other) own->setTransientParent(other);
}

}  // namespace platform_detail
