// The history news of the stock charted last: one XML file per stock from the
// web server, fetched on a worker thread, kept as a cache file under
// ".\Group\History\", and the list of its items that the price pane draws as
// icons. The worker builds its list apart; the UI thread swaps it in, and a
// fetch overtaken by a newer restart (another stock) is dropped. A fetch the
// web server did not answer is asked again on the chart's tick, after the
// web retry pause, so the icons come by themselves once the server is back.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "news/WebRetry.h"
#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/Message.h"
#include "platform/Sync.h"

struct HistoryNewsItem
{
    CString strNewsId;    // at most 79 bytes
    CString strTitle;     // at most 79 bytes
    CString strAuthor;    // at most 19 bytes
    CString strSource;    // at most 19 bytes
    CString strDate;      // YYYY-M-D, at most 19 bytes
    CString strTime;      // at most 19 bytes
    CRect rcIcon;         // where the price pane last drew the item's icon
};

class CHistoryNews
{
public:
    CHistoryNews();
    ~CHistoryNews();
    CHistoryNews(const CHistoryNews&) = delete;
    CHistoryNews& operator=(const CHistoryNews&) = delete;

    // The restart for a chart's stock: nothing when the list is already the
    // stock's; otherwise the list is emptied and a fetch starts (none for 0,
    // no stock).
    void Restart(int nFullCode);
    // The items, on the UI thread (a finished fetch of the current stock is
    // swapped in first).
    std::vector<HistoryNewsItem>& Items();
    int GetStock() const { return m_nStock; }
    // The chart's tick: a fetch of the stock that got no answer is asked
    // again once the retry pause has passed.
    void RetryDue();
    // TRUE while the stock's last fetch got no answer and waits to be asked
    // again.
    BOOL GotNoAnswer() const { return m_retry.HasFailed(); }
    // Counts the lists swapped in, on the UI thread: a chart that drew
    // another count draws again.
    unsigned GetArrivals() const { return m_nArrivals; }
    // Waits for a running fetch (tests and shut-down).
    void Join();

    // The base URL of the web server ("http://host:port"); the application
    // installs it, without one the data server of the session is used.
    std::function<CString()> m_baseUrl;
    // Called on the UI thread after a fetch of the current stock is swapped in.
    std::function<void()> m_onArrived;
    // The view's news-icon switch (the K-lines draw the icons while it is on)
    // and the signal-arrow switch of the kind-7 K-lines.
    BOOL m_bShowIcons = TRUE;
    BOOL m_bSignalArrows = FALSE;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pDone;
    };

    void StartFetch();
    void Fetch(int nFullCode, unsigned nGeneration, CString strUrl);
    void TakePending();

    std::vector<HistoryNewsItem> m_items;
    int m_nStock = 0;
    std::atomic<unsigned> m_nGeneration{0};
    CCriticalSection m_lock;  // guards the pending result
    std::vector<HistoryNewsItem> m_pending;
    unsigned m_nPendingGeneration = 0;
    bool m_bPending = false;
    unsigned m_nArrivals = 0;
    // The current stock's fetch got no answer (the worker reports it).
    CWebRetry m_retry;
    std::vector<Worker> m_threads;
    // Takes a finished fetch to the UI thread; its threads are joined before
    // it goes.
    CMessageTarget m_uiCalls;
};

// The application's one list.
CHistoryNews& GetHistoryNews();

// "600000.xml" for full code 1600000: the last six digits of "%ld", zeros in front.
CString HistoryNewsFileName(int nFullCode);
// The items of a history-news document; an empty list for a document that
// does not parse or has no "taginfo" elements.
std::vector<HistoryNewsItem> ParseHistoryNews(const CString& strPath);
