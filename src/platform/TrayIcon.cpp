/*
 * Shows one system tray icon for a window and turns its activations into the mouse messages a
 * Windows program expects from its tray icon. Add stores the window, message and id, then creates
 * the icon; from then on clicks run through Post to the window. Whether the icon object exists is
 * the state the other calls go by: Modify, SetTip, ShowBalloon and Remove return FALSE without it.
 */
#include "platform/TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/Gbk.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace platform_detail {

class TrayIconImpl
{
public:
    std::unique_ptr<QSystemTrayIcon> icon;
    CWnd* pWnd = nullptr;
    QPointer<QWidget> widget;
    UINT message = 0;
    UINT id = 0;

    // The id travels in wParam and the mouse message in lParam. The QPointer turns null when the
    // widget is destroyed, and the handle lookup confirms that the widget still belongs to this
    // CWnd, so pWnd is not dereferenced before both hold.
    void Post(UINT mouseMessage)
    {
        if (!pWnd || !widget || CWnd::FromHandlePermanent(widget) != pWnd) return;
        pWnd->PostMessage(message, id, static_cast<LPARAM>(mouseMessage));
    }
};

}  // namespace platform_detail

using platform_detail::TrayIconImpl;

namespace {

// Tries the file, then the application's icon, then a small drawn picture. A name starting with
// ":/" is a Qt resource and must not go through the file system mapping.
QIcon LoadIcon(const CString& file)
{
    if (!file.IsEmpty()) {
        const QString name = file.Left(2) == ":/" ? GbkToQString(file) : QString::fromStdString(ToRealPath(file));
        QIcon icon(name);
        // A QIcon made from a missing file need not be null, so the list of sizes is checked too.
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    }
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon;
    // Something to show when the program has no icon of its own.
    QPixmap pix(16, 16);
    pix.fill(QColor(0, 0, 128));
    QPainter p(&pix);
    p.fillRect(3, 8, 3, 5, QColor(255, 0, 0));
    p.fillRect(7, 5, 3, 8, QColor(255, 255, 0));
    p.fillRect(11, 2, 3, 11, QColor(0, 255, 0));
    return QIcon(pix);
}

}  // namespace

CTrayIcon::CTrayIcon() : m_pImpl(std::make_unique<TrayIconImpl>()) {}

CTrayIcon::~CTrayIcon() = default;

namespace {
int g_nTrayAvailable = -1;  // what tests say the desktop has; -1 asks it
}  // namespace

BOOL CTrayIcon::IsAvailable()
{
    if (g_nTrayAvailable >= 0) return g_nTrayAvailable != 0;
    return qApp && QSystemTrayIcon::isSystemTrayAvailable();
}

void platform_testing::SetTrayAvailable(int nAvailable)
{
    g_nTrayAvailable = nAvailable;
}

// Fails while an icon is already there; Remove must come first.
BOOL CTrayIcon::Add(CWnd* pNotifyWnd, UINT nCallbackMessage, UINT nIconID, const CString& strIconFile,
                    const CString& strTip)
{
    if (m_pImpl->icon || !pNotifyWnd || !pNotifyWnd->m_hWnd || !qApp) return FALSE;
    m_pImpl->pWnd = pNotifyWnd;
    m_pImpl->widget = pNotifyWnd->m_hWnd;
    m_pImpl->message = nCallbackMessage;
    m_pImpl->id = nIconID;
    m_pImpl->icon = std::make_unique<QSystemTrayIcon>(LoadIcon(strIconFile));
    m_pImpl->icon->setToolTip(GbkToQString(strTip));
    TrayIconImpl* impl = m_pImpl.get();
    // The raw pointer is good for as long as the connection, since the impl owns the icon that
    // sends the signal.
    QObject::connect(m_pImpl->icon.get(), &QSystemTrayIcon::activated, [impl](QSystemTrayIcon::ActivationReason r) {
        switch (r) {
        case QSystemTrayIcon::Trigger:
            // Qt reports one activation for a whole click, so both halves are posted, in order,
            // for handlers that wait for either.
            impl->Post(WM_LBUTTONDOWN);
            impl->Post(WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick: impl->Post(WM_LBUTTONDBLCLK); break;
        case QSystemTrayIcon::Context:
            impl->Post(WM_RBUTTONDOWN);
            impl->Post(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::MiddleClick: impl->Post(WM_MBUTTONUP); break;
        default: break;
        }
    });
    if (!qApp || !QSystemTrayIcon::isSystemTrayAvailable()) {
        // Dropping the icon keeps IsShown false and lets a later Add try again.
        m_pImpl->icon.reset();
        return FALSE;
    }
    m_pImpl->icon->show();
    return TRUE;
}

// An empty or unreadable icon file switches to the fallback icon; it does not keep the current
// one.
BOOL CTrayIcon::Modify(const CString& strIconFile, const CString& strTip)
{
    if (!m_pImpl->icon) return FALSE;
    m_pImpl->icon->setIcon(LoadIcon(strIconFile));
    m_pImpl->icon->setToolTip(GbkToQString(strTip));
    return TRUE;
}

BOOL CTrayIcon::SetTip(const CString& strTip)
{
    if (!m_pImpl->icon) return FALSE;
    m_pImpl->icon->setToolTip(GbkToQString(strTip));
    return TRUE;
}

BOOL CTrayIcon::ShowBalloon(const CString& strTitle, const CString& strText, UINT nTimeout)
{
    if (!m_pImpl->icon) return FALSE;
    m_pImpl->icon->showMessage(GbkToQString(strTitle), GbkToQString(strText), QSystemTrayIcon::Information,
                               static_cast<int>(nTimeout));
    return TRUE;
}

BOOL CTrayIcon::Remove()
{
    if (!m_pImpl->icon) return FALSE;
    m_pImpl->icon->hide();
    m_pImpl->icon.reset();
    return TRUE;
}

BOOL CTrayIcon::IsShown() const
{
    return m_pImpl->icon != nullptr;
}

// Takes the same path as a real click. It needs no icon, only a window stored by an earlier Add;
// before that, nothing is posted.
void CTrayIcon::Notify(UINT nMouseMessage)
{
    m_pImpl->Post(nMouseMessage);
}
