// A small HTTP client for what the system did with its internet session and
// request handles: synchronous GET requests on worker threads, the status
// code, Content-Length, resume from an offset, connect and receive time-outs
// and connect retries. Every network failure is a return value.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/CString.h"

// The settings of a session: its name and its time-outs.
class CHttpSession
{
public:
    explicit CHttpSession(const CString& strAgent = "My Session");

    const CString& GetAgent() const { return m_strAgent; }
    // Further attempts after a refused or timed-out connect.
    void SetConnectRetries(int nRetries) { m_nConnectRetries = nRetries < 0 ? 0 : nRetries; }
    int GetConnectRetries() const { return m_nConnectRetries; }
    void SetConnectTimeout(DWORD dwMs) { m_dwConnectTimeout = dwMs; }
    DWORD GetConnectTimeout() const { return m_dwConnectTimeout; }
    // The longest wait for the next bytes of a reply.
    void SetReceiveTimeout(DWORD dwMs) { m_dwReceiveTimeout = dwMs; }
    DWORD GetReceiveTimeout() const { return m_dwReceiveTimeout; }
    // A flag looked at while a request waits: non-zero ends the wait as a
    // failure (a stopped download). NULL: none.
    void SetAbortFlag(const std::atomic<int>* pFlag) { m_pAbort = pFlag; }
    const std::atomic<int>* GetAbortFlag() const { return m_pAbort; }
    BOOL IsAborted() const { return m_pAbort && m_pAbort->load() != 0; }

private:
    CString m_strAgent;
    int m_nConnectRetries = 5;
    DWORD m_dwConnectTimeout = 10000;
    DWORD m_dwReceiveTimeout = 60000;
    const std::atomic<int>* m_pAbort = nullptr;
};

class CHttpRequest
{
public:
    CHttpRequest();
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // Sends a GET for the URL ("http://host[:port]/path?query"; the path and
    // query go out as built, only the bytes a request line cannot carry
    // percent-encoded) and waits for the reply's status and headers. With nOffset >
    // 0 it asks for the bytes from that offset on. FALSE when no reply came
    // (no connection after the retries, a time-out, an abort).
    BOOL Open(const CHttpSession& session, const CString& strUrl, LONGLONG nOffset = 0);
    BOOL IsOpen() const;
    // 0 before a reply.
    int GetStatusCode() const { return m_nStatus; }
    // The Content-Length header; FALSE when the reply has none (or a bad one).
    BOOL GetContentLength(LONGLONG& nLength) const;
    // "Content-Range: bytes first-last/total" ("bytes */total" gives first
    // and last -1); FALSE when absent or malformed.
    BOOL GetContentRange(LONGLONG& nFirst, LONGLONG& nLast, LONGLONG& nTotal) const;
    // A header's value by name (ASCII case ignored); empty when absent.
    CString GetHeader(const char* pszName) const;

    // Reads up to nCount body bytes; fewer only at the end of the body or on
    // a failure. 0 at the end; -1 when nothing could be read because the
    // transfer failed (cut, a body shorter than announced, a time-out, an
    // abort).
    int Read(void* pBuf, UINT nCount);
    // The transfer failed (IsFailed) or has not been opened.
    BOOL IsFailed() const { return m_bFailed; }
    // The last failure as text (dropped by the callers, useful in tests).
    const CString& GetErrorText() const { return m_strError; }
    void Close();

private:
    struct Impl;
    BOOL Start(const CHttpSession& session, const std::string& url, LONGLONG nOffset);
    // Runs the transfer until bytes are buffered, the headers are in (when
    // bHeadersOnly) or it ended. FALSE when it failed.
    BOOL Pump(BOOL bHeadersOnly);

    std::unique_ptr<Impl> m_pImpl;
    int m_nStatus = 0;
    BOOL m_bFailed = FALSE;
    CString m_strError;
};

// Loads libcurl and runs its one-time set-up on the calling thread: the main
// thread calls it before it starts the first thread that makes requests, so
// the set-up never runs beside another thread. FALSE when it cannot be
// loaded (every request then fails as one that cannot start).
BOOL LoadHttpLibrary();

// The request text of a URL: control bytes, blanks and bytes of 0x7F and
// above as %XX, every other byte ('%', '#', '?' too) as it stands.
std::string EncodeUrlBytes(const CString& strUrl);
// The origin curl connects to ("http://host[:port]/") and the request target
// sent as it stands ("/path?query", "/" when the URL names none).
void SplitRequestUrl(const std::string& url, std::string& origin, std::string& target);
