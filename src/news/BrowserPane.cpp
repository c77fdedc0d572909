/*
 * Ties a browser's lifetime and navigation hook to one pane object.
 */
#include "news/BrowserPane.h"

#include "platform/WebBrowser.h"

CBrowserPane::CBrowserPane(CWebBrowser* pBrowser) : m_pBrowser(pBrowser)
{
    if (m_pBrowser) m_pBrowser->SetBeforeNavigate([this](const CString& strUrl) { OnBeforeNavigate2(strUrl); });
}

CBrowserPane::~CBrowserPane()
{
    if (!m_pBrowser) return;
    // Unhooked before the window goes, because the callback calls a pure virtual through a pane
    // whose derived part is already destroyed.
    m_pBrowser->SetBeforeNavigate(nullptr);
    if (m_pBrowser->IsWindow()) m_pBrowser->DestroyWindow();
}

void CBrowserPane::OpenUrl(const CString& strUrl)
{
    if (m_pBrowser) m_pBrowser->OpenUrl(strUrl);
}
