// The web-content thread: fetches the F10 index of 600000 once, then every
// five minutes the marquee, the stock news, the news-column list with each
// column's headlines, the market commentary and the research indexes, and
// replaces the web lists from what parsed. Each list is built privately and
// published in one step; a step whose download or parse failed keeps what the
// list held (so commentary and research never appear twice). The thread is
// stopped and joined before the lists go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/CString.h"

class CHttpSession;
struct CWebLists;

// Server paths of the indexes under the web-service base.
constexpr char WEB_MARQUEE_PATH[] = "/MorvaneServices/xml/Marquee.xml";
constexpr char WEB_NEWS_PATH[] = "/MorvaneServices/xml/news.xml";
constexpr char WEB_F9LIST_PATH[] = "/MorvaneServices/xml/F9List.xml";
constexpr char WEB_F9_PATH[] = "/MorvaneServices/xml/F9/";
constexpr char WEB_DAPAN_PATH[] = "/MorvaneServices/xml/NewsDapan.xml";
constexpr char WEB_YANJIU_PATH[] = "/MorvaneServices/xml/NewsYanjiu.xml";
// The local copies, relative to the application folder.
constexpr char WEB_MARQUEE_LOCAL[] = "Group\\xml\\TodayNewsMarqueeIndexs.xml";
constexpr char WEB_NEWS_LOCAL[] = "Group\\xml\\TodayNewsIndexs.xml";
constexpr char WEB_F9LIST_LOCAL[] = "group\\xml\\F9list.xml";
constexpr char WEB_F9_LOCAL[] = "Group\\MorvaneServices\\F9\\";
constexpr char WEB_DAPAN_LOCAL[] = "Group\\xml\\TodayNewsDapanIndexs.xml";
constexpr char WEB_YANJIU_LOCAL[] = "Group\\xml\\TodayNewsYanjiuIndexs.xml";

// TRUE for a name of letters, digits, '_' and '-' (1 to 64 bytes): the only
// downloaded names that become part of a local file name.
BOOL IsSafeFileToken(const CString& strName);

// One pass over the indexes into the lists, with the base address of the
// web-service host. Sets m_bWebIdle to 0 for its duration and to 1 after.
void RunWebContentPass(const CHttpSession& session, const CString& strBase, CWebLists& lists);

class CWebContentThread
{
public:
    // The base address is asked anew for every download (the URL list may
    // arrive later).
    explicit CWebContentThread(std::function<CString()> baseUrl);
    ~CWebContentThread();
    CWebContentThread(const CWebContentThread&) = delete;
    CWebContentThread& operator=(const CWebContentThread&) = delete;

    // Starts the thread on the lists (once). A pass after which the lists
    // hold no column list is followed by the next one after the web retry
    // pause (GetWebRetryInterval) in place of the period.
    void Start(CWebLists& lists, int nFirstDelayMs = 1500, int nPeriodMs = 300000, int nFailPauseMs = 60000);
    // Wakes the thread for a pass now.
    void Wake();
    // Signals the stop, aborts a download in progress and joins the thread.
    void Stop();
    int PassCount() const;

private:
    void Run(CWebLists& lists, int nFirstDelayMs, int nPeriodMs, int nFailPauseMs);
    // Waits the time unless stopped or woken; FALSE when stopped.
    bool Wait(int nMs);

    std::function<CString()> m_baseUrl;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bStop = false;
    bool m_bWake = false;
    int m_nPasses = 0;
    std::atomic<int> m_nAbort{0};
};
