#include "platform/WebBrowser.h"

namespace {

WebBrowserFactory g_factory = nullptr;

}  // namespace

void SetWebBrowserFactory(WebBrowserFactory factory)
{
    g_factory = factory;
}

CWebBrowser* CreateWebBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    return g_factory ? g_factory(pParent, rect, nID) : nullptr;
}
