#include "platform/WebBrowser.h"

#include <cstdio>

#include <QLibrary>
#include <QString>

namespace {

WebBrowserFactory g_factory = nullptr;

// The browser library not yet loaded: its path and what it is handed.
std::string g_strModulePath;
std::function<void()> g_onEngineStarted;

CWebBrowser* LoadModuleAndMake(CWnd* pParent, const RECT& rect, UINT nID)
{
    // Every symbol resolved now: a library that does not fit the program
    // fails here, not in the middle of a call.
    QLibrary library(QString::fromLocal8Bit(g_strModulePath.c_str(), qsizetype(g_strModulePath.size())));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    auto entry = reinterpret_cast<WebBrowserModuleEntry>(library.resolve(WEB_BROWSER_MODULE_ENTRY));
    g_factory = nullptr;
    if (!entry) {
        const QByteArray error = library.isLoaded() ? library.fileName().toLocal8Bit() + " has no " + WEB_BROWSER_MODULE_ENTRY
                                                    : library.errorString().toLocal8Bit();
        std::fprintf(stderr, "No web browser: %s\n", error.constData());
        library.unload();
        return nullptr;
    }
    // The library stays loaded until the process ends (its engine keeps
    // threads that outlive any window). It installs its own factory.
    entry(&g_onEngineStarted);
    g_onEngineStarted = nullptr;
    if (!g_factory || g_factory == LoadModuleAndMake) {
        g_factory = nullptr;
        return nullptr;
    }
    return g_factory(pParent, rect, nID);
}

}  // namespace

void SetWebBrowserFactory(WebBrowserFactory factory)
{
    g_factory = factory;
}

CWebBrowser* CreateWebBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    return g_factory ? g_factory(pParent, rect, nID) : nullptr;
}

void InstallWebBrowserModule(const std::string& strPath, std::function<void()> onEngineStarted)
{
    g_strModulePath = strPath;
    g_onEngineStarted = std::move(onEngineStarted);
    g_factory = LoadModuleAndMake;
}
