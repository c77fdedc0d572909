// The embedded browser on Qt WebEngine, a shared library: the program loads
// it with its first browser (InstallWebBrowserModule), tests link it and
// install it (InstallWebEngineBrowser); tests and tools without it have no
// browser.
#include "platform/WebEngineBrowser.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QPointer>
#include <QWebEngineView>

#include "platform/Gbk.h"

namespace {

class CWebEngineBrowser;

// The page tells the browser of each main-frame navigation as it starts and
// lets every one go on.
class CNotifyingPage : public QWebEnginePage
{
public:
    CNotifyingPage(CWebEngineBrowser* pOwner, QObject* pParent) : QWebEnginePage(pParent), m_pOwner(pOwner) {}
    // The widget outlives the browser object for a moment (deleted later).
    void Orphan() { m_pOwner = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    CWebEngineBrowser* m_pOwner;
};

// Key presses and button releases of the page's input widget, which the
// engine makes (and may make anew) inside the view.
class CInputFilter : public QObject
{
public:
    explicit CInputFilter(CWebEngineBrowser* pOwner) : m_pOwner(pOwner) {}
    void Orphan() { m_pOwner = nullptr; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    CWebEngineBrowser* m_pOwner;
};

// The view offers on its right-click menu only the engine's commands that
// work in the program: no other window, tab or download is ever made.
class CEngineView : public QWebEngineView
{
protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override
    {
        // Only the engine's own request says what was clicked.
        if (!lastContextMenuRequest()) return;
        QMenu* pMenu = createStandardContextMenu();
        if (!pMenu) return;
        KeepWorkingEngineActions(pMenu, page());
        if (pMenu->actions().isEmpty()) {
            delete pMenu;
            return;
        }
        pMenu->setAttribute(Qt::WA_DeleteOnClose, true);
        pMenu->popup(pEvent->globalPos());
    }
};

class CWebEngineBrowser : public CWebBrowser
{
public:
    ~CWebEngineBrowser() override
    {
        *m_pAlive = false;
        if (m_pPage) {
            m_pPage->Orphan();
            QObject::disconnect(m_pPage, nullptr, m_pView, nullptr);
        }
        if (m_pFilter) m_pFilter->Orphan();
    }

    BOOL Make(CWnd* pParent, const RECT& rect, UINT nID)
    {
        auto* pView = new CEngineView;
        m_pPage = new CNotifyingPage(this, pView);
        pView->setPage(m_pPage);
        m_pFilter = new CInputFilter(this);
        m_pFilter->setParent(pView);
        pView->installEventFilter(m_pFilter);
        for (QWidget* pChild : pView->findChildren<QWidget*>()) WatchInputWidget(pChild);
        QObject::connect(m_pPage, &QWebEnginePage::loadingChanged, pView,
                         [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
        // A link to another fragment of the page shown is no navigation to
        // the engine: its address change is reported instead.
        QObject::connect(m_pPage, &QWebEnginePage::urlChanged, pView, [this](const QUrl& url) { OnUrlChanged(url); });
        // The page takes the keys only when clicked: the view keeps them.
        pView->setFocusPolicy(Qt::ClickFocus);
        m_pView = pView;
        return AttachControl(pView, WS_CHILD | WS_VISIBLE, rect, pParent, nID);
    }

    void Navigate(const CString& strUrl) override
    {
        if (!m_pView) return;
        m_bPending = TRUE;
        m_requested = QUrl(GbkToQString(strUrl));
        m_pView->setUrl(m_requested);
    }
    void OpenUrl(const CString& strUrl) override
    {
        if (!m_pView) return;
        m_requested = QUrl(GbkToQString(strUrl));
        QWebEngineHttpRequest request(m_requested);
        request.setHeader("Cache-Control", "no-cache");
        request.setHeader("Pragma", "no-cache");
        m_bPending = TRUE;
        m_pView->load(request);
    }
    void LoadHtml(const CString& strHtml) override
    {
        if (!m_pView) return;
        m_bPending = TRUE;
        m_requested.clear();
        m_pView->setHtml(GbkToQString(strHtml));
    }
    CString GetLocationURL() const override { return m_strUrl; }
    BOOL IsNavigationPending() const override { return m_bPending; }
    BOOL HasLoadFailed() const override { return m_bLoadFailed; }

    // Runs the handler once the engine's notification has returned.
    void NotifyBeforeNavigate(const QUrl& url)
    {
        m_lastNotified = url;
        if (!m_beforeNavigate || !m_pView) return;
        std::shared_ptr<bool> pAlive = m_pAlive;
        const CString strUrl = QStringToGbk(url.toString());
        QMetaObject::invokeMethod(
            m_pView,
            [this, pAlive, strUrl]() {
                if (!*pAlive || !m_beforeNavigate) return;
                // The handler may close the browser while it runs.
                const BeforeNavigateHandler handler = m_beforeNavigate;
                handler(strUrl);
            },
            Qt::QueuedConnection);
    }

    BOOL PreTranslate(UINT nMessage, UINT nChar) { return m_preTranslate ? m_preTranslate(nMessage, nChar) : FALSE; }

    // A page nobody sees is frozen: its scripts, timers and animations stop
    // and it draws nothing until the window shows again. Queued, so that
    // the view has told the page of its visibility first.
    void OnShownOrHidden()
    {
        if (!m_pView) return;
        std::shared_ptr<bool> pAlive = m_pAlive;
        QMetaObject::invokeMethod(
            m_pView,
            [this, pAlive]() {
                if (!*pAlive || !m_pView || !m_pPage) return;
                const bool bShown = m_pView->isVisible();
                const QWebEnginePage::LifecycleState state =
                    bShown ? QWebEnginePage::LifecycleState::Active : QWebEnginePage::LifecycleState::Frozen;
                // A page still visible to the engine may not be frozen.
                if (m_pPage->lifecycleState() == state || (!bShown && m_pPage->isVisible())) return;
                m_pPage->setLifecycleState(state);
            },
            Qt::QueuedConnection);
    }

    void WatchInputWidget(QObject* pObject)
    {
        if (pObject && pObject->isWidgetType() && pObject != m_pView) pObject->installEventFilter(m_pFilter);
    }

private:
    // The program's navigation has ended: told on the loop.
    void EndPending()
    {
        m_bPending = FALSE;
        if (!m_navigationDone) return;
        std::shared_ptr<bool> pAlive = m_pAlive;
        QMetaObject::invokeMethod(
            m_pView,
            [this, pAlive]() {
                if (*pAlive && m_navigationDone) m_navigationDone();
            },
            Qt::QueuedConnection);
    }

    void OnLoadingChanged(const QWebEngineLoadingInfo& info)
    {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && m_bPending) EndPending();
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            // The error page of an address that cannot be reached is no page
            // of the site: the failure stands.
            if (!m_bErrorPage) {
                m_strUrl = QStringToGbk(info.url().toString());
                m_bLoadFailed = FALSE;
            }
            m_bErrorPage = FALSE;
            return;
        }
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
        // Also an answer with an error status ("503 down"): the engine shows
        // the server's text, but the page asked for has not come.
        m_bLoadFailed = TRUE;
        // An address that cannot be reached: the browser goes to its own
        // error page, whose address carries the failed one after a "#".
        if (info.errorDomain() != QWebEngineLoadingInfo::ConnectionErrorDomain &&
            info.errorDomain() != QWebEngineLoadingInfo::DnsErrorDomain)
            return;
        const QString failed = info.url().toString();
        const QUrl errorUrl(QString::fromLatin1(WEB_DNSERROR_PREFIX) + QLatin1Char('#') + failed);
        m_strUrl = QStringToGbk(errorUrl.toString());
        m_bErrorPage = TRUE;
        NotifyBeforeNavigate(errorUrl);
        const CString strPage = CString("<html><head><title>无法显示网页</title></head><body><h3>无法显示网页</h3><p>") +
                                QStringToGbk(failed.toHtmlEscaped()) + "</p></body></html>";
        m_pView->setHtml(GbkToQString(strPage), QUrl(QStringLiteral("about:blank")));
    }

    void OnUrlChanged(const QUrl& url)
    {
        // Another fragment of the document shown is a navigation within it.
        // The document's own address decides, not the last navigation told:
        // that one may never have shown (a download, a redirect of the page
        // it replaced that lost the race), and a keyword link after it
        // would do nothing.
        const QUrl shown = m_shownUrl;
        m_shownUrl = url;
        if (m_bErrorPage || url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about")) return;
        // The start of a navigation to another document told it already.
        if (url == m_lastNotified) return;
        if (shown.isEmpty() || url.adjusted(QUrl::RemoveFragment) != shown.adjusted(QUrl::RemoveFragment)) return;
        // Within the page the navigation is complete at once.
        NotifyBeforeNavigate(url);
        m_strUrl = QStringToGbk(url.toString());
        if (m_bPending && url == m_requested) EndPending();
    }

    // Weak: the widget tree may go first (the parent window closed), and the
    // browser object is deleted after it.
    QPointer<QWebEngineView> m_pView;
    QPointer<CNotifyingPage> m_pPage;
    QPointer<CInputFilter> m_pFilter;
    CString m_strUrl;
    QUrl m_lastNotified;
    // The address of the document shown, as the page last reported it.
    QUrl m_shownUrl;
    // The address of the program's last navigation (empty for a page of text).
    QUrl m_requested;
    BOOL m_bErrorPage = FALSE;
    BOOL m_bLoadFailed = FALSE;
    BOOL m_bPending = FALSE;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

bool CNotifyingPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Pages the browser shows from text (its error page, LoadHtml) are not
    // navigations of the user's.
    if (m_pOwner && isMainFrame && url.scheme() != QLatin1String("data") && url.scheme() != QLatin1String("about"))
        m_pOwner->NotifyBeforeNavigate(url);
    return true;
}

bool CInputFilter::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (!m_pOwner) return QObject::eventFilter(pObject, pEvent);
    switch (pEvent->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // The view's own; its inner widgets come and go with it.
        if (qobject_cast<QWebEngineView*>(pObject)) m_pOwner->OnShownOrHidden();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        m_pOwner->WatchInputWidget(static_cast<QChildEvent*>(pEvent)->child());
        break;
    case QEvent::KeyPress: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        BOOL bConsumed = m_pOwner->PreTranslate(WM_KEYDOWN, VirtualKeyFromQtKey(pKey->key()));
        const std::string text = QStringToGbk(pKey->text()).str();
        for (unsigned char c : text)
            if (c >= 0x20 || c == '\r' || c == '\b') bConsumed = m_pOwner->PreTranslate(WM_CHAR, c) || bConsumed;
        if (bConsumed) return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) m_pOwner->PreTranslate(WM_LBUTTONUP, 0);
        break;
    default: break;
    }
    return QObject::eventFilter(pObject, pEvent);
}

std::function<void()> g_onEngineStarted;
BOOL g_bEngineStarted = FALSE;

// The renderer text of the display's OpenGL, read from the context shared
// with the engine; empty when there is none or it cannot be made current.
std::string ProbeGlRenderer()
{
    QOpenGLContext* pContext = QOpenGLContext::globalShareContext();
    if (!pContext || !pContext->isValid()) return std::string();
    QOffscreenSurface surface;
    surface.setFormat(pContext->format());
    surface.create();
    if (!surface.isValid() || !pContext->makeCurrent(&surface)) return std::string();
    const auto* pText = reinterpret_cast<const char*>(pContext->functions()->glGetString(GL_RENDERER));
    std::string strRenderer = pText ? pText : "";
    pContext->doneCurrent();
    return strRenderer;
}

// Without a GPU (virtual displays and machines, remote desktops) the engine
// draws in software: its GPU process would only fail to start and leave the
// pages white, and the toolkit's side would rasterise OpenGL on the processor
// for every repaint of the window. The engine turns its GPU off itself when
// the toolkit draws in software; the environment is not written here, with
// the program's threads running.
void ChooseRendering()
{
    BOOL bSoftware = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu");
    if (!bSoftware) bSoftware = IsSoftwareGlRenderer(ProbeGlRenderer().c_str());
    if (bSoftware) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The engine starts with its profile.
void StartEngine()
{
    if (g_bEngineStarted) return;
    g_bEngineStarted = TRUE;
    ChooseRendering();
    QWebEngineProfile::defaultProfile();
    if (g_onEngineStarted) g_onEngineStarted();
}

CWebBrowser* MakeBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    StartEngine();
    auto* p = new CWebEngineBrowser;
    if (!p->Make(pParent, rect, nID)) {
        delete p;
        return nullptr;
    }
    return p;
}

}  // namespace

void KeepWorkingEngineActions(QMenu* pMenu, QWebEnginePage* pPage)
{
    if (!pMenu || !pPage) return;
    // A new window or tab is never made, and nothing is saved or downloaded:
    // the program sets no handler for them, so these would do nothing.
    static const QWebEnginePage::WebAction kDead[] = {
        QWebEnginePage::OpenLinkInNewWindow,  QWebEnginePage::OpenLinkInNewTab,
        QWebEnginePage::OpenLinkInNewBackgroundTab, QWebEnginePage::DownloadLinkToDisk,
        QWebEnginePage::DownloadImageToDisk,  QWebEnginePage::DownloadMediaToDisk,
        QWebEnginePage::SavePage,             QWebEnginePage::ViewSource,
        QWebEnginePage::InspectElement,
    };
    for (QWebEnginePage::WebAction action : kDead)
        if (QAction* pAction = pPage->action(action)) pMenu->removeAction(pAction);
    // No separator at either end or beside another.
    bool bLastWasSeparator = true;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator() && bLastWasSeparator) pMenu->removeAction(pAction);
        else bLastWasSeparator = pAction->isSeparator();
    }
    const QList<QAction*> left = pMenu->actions();
    if (!left.isEmpty() && left.last()->isSeparator()) pMenu->removeAction(left.last());
}

void InstallWebEngineBrowser(std::function<void()> onEngineStarted)
{
    g_onEngineStarted = std::move(onEngineStarted);
    SetWebBrowserFactory(MakeBrowser);
}

extern "C" void InstallWebBrowserLibrary(const std::function<void()>* pOnEngineStarted)
{
    InstallWebEngineBrowser(pOnEngineStarted ? *pOnEngineStarted : std::function<void()>());
}

BOOL IsSoftwareGlRenderer(const char* pszRenderer)
{
    if (!pszRenderer || !*pszRenderer) return TRUE;
    // Mesa's rasterisers (llvmpipe, softpipe, the classic swrast) and the
    // rasteriser of Windows' own drivers under a Linux subsystem.
    for (const char* pszWord : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "basic render driver"}) {
        const size_t n = std::strlen(pszWord);
        for (const char* p = pszRenderer; *p; ++p)
            if (strncasecmp(p, pszWord, n) == 0) return TRUE;
    }
    return FALSE;
}
