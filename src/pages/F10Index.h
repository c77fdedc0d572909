// The F10 index of the stock on the single-stock page: the list of its
// company-information documents (title, file name, date) from the web
// server, which the F10 text block shows as its tabs. A worker fetches and
// parses it; the UI thread swaps the finished list in and keeps the cached
// copy ".\Group\xml\RaDuzoF10.xml". A fetch overtaken by a newer stock change
// is dropped, so the list is always the last stock's.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/Sync.h"

struct F10IndexEntry
{
    char szTitle[80] = {};  // GBK; a text of the full width has no terminator
    char szFile[20] = {};
    char szDate[20] = {};
    CRect rcTab;            // where the F10 text block last drew the entry's tab

    CString Title() const { return CString(szTitle, static_cast<int>(strnlen(szTitle, sizeof(szTitle)))); }
    CString File() const { return CString(szFile, static_cast<int>(strnlen(szFile, sizeof(szFile)))); }
    CString Date() const { return CString(szDate, static_cast<int>(strnlen(szDate, sizeof(szDate)))); }
};

// The six-digit code text of a full code ("%ld", zeros in front, the last
// six characters).
CString F10CodeText(int nFullCode);
// base + "/MorvaneServices/txt/F10/" + "SH/" or "SZ/" + code + "/" + code + ".xml".
CString F10IndexUrl(const CString& strBase, int nFullCode);
// The entries of an index document; FALSE when it does not parse.
BOOL ParseF10Index(const std::string& doc, std::vector<F10IndexEntry>& entries);

class CF10Index
{
public:
    CF10Index() = default;
    ~CF10Index();
    CF10Index(const CF10Index&) = delete;
    CF10Index& operator=(const CF10Index&) = delete;

    // A stock change of the page. An index has no F10 of its own (its six
    // digits would name a stock's file): its list is emptied, nothing fetched.
    void Start(int nFullCode, BOOL bIndex);
    // The list, on the UI thread (a finished fetch of the current stock is
    // swapped in and cached first).
    std::vector<F10IndexEntry>& Entries();
    int GetStock() const { return m_nStock; }
    // Waits for the running fetches (tests and shut-down).
    void Join();

    std::function<CString()> m_baseUrl;
    std::function<void()> m_onArrived;

private:
    void Fetch(unsigned nGeneration, CString strUrl);
    void TakePending();

    std::vector<F10IndexEntry> m_entries;
    int m_nStock = 0;
    std::atomic<unsigned> m_nGeneration{0};
    CCriticalSection m_lock;  // guards the pending result
    std::vector<F10IndexEntry> m_pending;
    std::string m_pendingBytes;
    unsigned m_nPendingGeneration = 0;
    bool m_bPending = false;
    std::vector<std::thread> m_threads;
};

// The application's one list.
CF10Index& GetF10Index();
