// The embedded browser on Qt WebEngine. The program installs it at start
// (InstallWebEngineBrowser); tests and tools that do not link this library
// have no browser.
#include "platform/WebEngineBrowser.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/Gbk.h"

namespace {

class CWebEngineBrowser : public CWebBrowser
{
public:
    BOOL Make(CWnd* pParent, const RECT& rect, UINT nID)
    {
        auto* pView = new QWebEngineView;
        QObject::connect(pView, &QWebEngineView::loadFinished, pView, [this, pView](bool) {
            m_strUrl = QStringToGbk(pView->url().toString());
        });
        // The page takes the keys only when clicked: the view keeps them.
        pView->setFocusPolicy(Qt::ClickFocus);
        m_pView = pView;
        return AttachControl(pView, WS_CHILD | WS_VISIBLE, rect, pParent, nID);
    }

    void Navigate(const CString& strUrl) override
    {
        if (m_pView) m_pView->setUrl(QUrl(GbkToQString(strUrl)));
    }
    void LoadHtml(const CString& strHtml) override
    {
        if (m_pView) m_pView->setHtml(GbkToQString(strHtml));
    }
    CString GetLocationURL() const override { return m_strUrl; }

private:
    QWebEngineView* m_pView = nullptr;
    CString m_strUrl;
};

CWebBrowser* MakeBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    auto* p = new CWebEngineBrowser;
    if (!p->Make(pParent, rect, nID)) {
        delete p;
        return nullptr;
    }
    return p;
}

}  // namespace

void InstallWebEngineBrowser()
{
    // The engine starts with its profile (and resets the process's signal
    // handlers then): it is started now, before the program sets its own.
    QWebEngineProfile::defaultProfile();
    SetWebBrowserFactory(MakeBrowser);
}
