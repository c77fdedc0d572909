// The F10 index of the stock on the single-stock page: the list of its
// company-information documents (title, file name, date) from the web
// server, which the F10 text block shows as its tabs (the web lists'
// m_f10Index). A worker fetches and parses it; the UI thread swaps the
// finished list in and keeps the cached copy ".\Group\xml\RaDuzoF10.xml". A fetch overtaken by a newer stock change
// is dropped, so the list is always the last stock's.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "news/WebIndex.h"
#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/Sync.h"

// One document of the index: the news subsystem's F10 index record, which
// the F10 text block shows as a tab.
using F10IndexEntry = F10IndexItem;

class CF10Index
{
public:
    // Fills the application's list (the web lists' m_f10Index), or another.
    explicit CF10Index(CWebList<F10IndexEntry>& list = GetWebLists().m_f10Index) : m_list(list) {}
    ~CF10Index();
    CF10Index(const CF10Index&) = delete;
    CF10Index& operator=(const CF10Index&) = delete;

    // A stock change of the page. An index has no F10 of its own (its six
    // digits would name a stock's file): its list is emptied, nothing fetched.
    void Start(int nFullCode, BOOL bIndex);
    // The list, on the UI thread (a finished fetch of the current stock is
    // swapped in and cached first).
    std::vector<F10IndexEntry> Entries();
    int GetStock() const { return m_nStock; }
    // Waits for the running fetches (tests and shut-down).
    void Join();

    std::function<CString()> m_baseUrl;
    std::function<void()> m_onArrived;

private:
    void Fetch(unsigned nGeneration, CString strUrl);
    void TakePending();

    CWebList<F10IndexEntry>& m_list;
    int m_nStock = 0;
    std::atomic<unsigned> m_nGeneration{0};
    CCriticalSection m_lock;  // guards the pending result
    std::vector<F10IndexEntry> m_pending;
    std::string m_pendingBytes;
    unsigned m_nPendingGeneration = 0;
    bool m_bPending = false;
    std::vector<std::thread> m_threads;
    // Takes a finished fetch to the UI thread; its threads are joined before
    // it goes.
    CMessageTarget m_uiCalls;
};

// The application's one list.
CF10Index& GetF10Index();
