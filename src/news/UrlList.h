// The URL list: page names and their addresses, from the provider's
// "/web/ini/OrkUrlList.xml", fetched once after start. Lookups may come
// from any thread; the list is published whole.
#pragma once

#include <atomic>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/CString.h"

class CHttpSession;

struct CUrlItem
{
    CString m_strName;
    CString m_strUrl;
};

// The web server that serves the URL list and the fallback pages, and the
// list's path on it.
constexpr char BUILTIN_WEB_SERVER[] = "http://www.tavrinorlesk.com";
constexpr char URL_LIST_PATH[] = "/web/ini/OrkUrlList.xml";
// The local copy while the list is parsed (relative to the application folder).
constexpr char URL_LIST_LOCAL[] = "Group\\xml\\OrkUrlList.xml";

// The taginfo entries of a URL list document in order; FALSE when the text
// is no XML document. A missing name or url is empty.
BOOL ParseUrlList(const std::string& xml, std::vector<CUrlItem>& out);

class CUrlList
{
public:
    // The url of the first entry of exactly that name (bytes, case and
    // blanks count), or empty.
    CString GetWebUrl(const CString& strName) const;
    // The "webservice" entry when not empty, else the built-in base of the
    // web-service host; no trailing slash is added or removed.
    CString GetWebServiceUrl() const;
    void Set(std::vector<CUrlItem> items);
    std::vector<CUrlItem> Items() const;

private:
    mutable std::shared_mutex m_lock;
    std::vector<CUrlItem> m_items;
};

// The process's list.
CUrlList& GetUrlList();

// One pass of the URL-list thread: fetches the list from strServer +
// URL_LIST_PATH through the local copy, replaces the list when the answer is
// a 2xx XML document (an error page or a network failure keeps the list as
// it was) and removes the local copy. TRUE when the list was replaced.
BOOL FetchUrlList(const CHttpSession& session, const CString& strServer, CUrlList& list);
// The thread procedure: FetchUrlList on the process's list from the web
// server (the built-in one when empty), with an abort flag asked again after
// each retry pause (GetWebRetryInterval) until the list comes; a non-zero
// abort flag ends a fetch in progress and the waiting. Non-zero when the
// list was replaced.
int UrlListThread(const CString& strServer = CString(), const std::atomic<int>* pAbort = nullptr);
