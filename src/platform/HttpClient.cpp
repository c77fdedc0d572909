/*
 * Performs blocking HTTP GET requests through a libcurl that is loaded at run time. Opening a
 * request builds a fresh Impl and one curl transfer, then pumps it until the reply's headers are
 * in; reading copies body bytes out of the Impl's buffer and pumps again whenever that buffer is
 * empty. The pump drives curl's multi interface on the caller's own thread, and curl calls back
 * into OnHeader and OnBody, which fill the Impl. The header getters and Read need a request that
 * is still open, because Close destroys the Impl along with its headers and buffered bytes.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/LoadedLibrary.h"

namespace {

// Body bytes buffered ahead of the reader before the transfer pauses.
constexpr size_t kMaxBuffered = 1 << 20;
// Upper limit of one wait in Pump, so the abort flag and the receive time-out are looked at about
// ten times a second even when the socket is silent.
constexpr int kPollMs = 100;

// libcurl is loaded with the first request, not with the program: it and
// the two dozen libraries it needs would otherwise be mapped and relocated at
// every start, before the main window shows.
struct CurlApi
{
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_pause) easy_pause = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    bool ok = false;
};

// The loaded library's functions; ok is false when it cannot be loaded, and
// every request then fails as one that cannot start.
const CurlApi& Curl()
{
    // A local static is initialised once, with other threads waiting for it, so a failed load is
    // remembered too and not tried again. The library is never closed, because these pointers stay
    // in use until the process ends.
    static const CurlApi api = [] {
        CurlApi a;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        bool ok = true;
        BindSymbol(lib, "curl_global_init", a.global_init, ok);
        BindSymbol(lib, "curl_easy_init", a.easy_init, ok);
        BindSymbol(lib, "curl_easy_setopt", a.easy_setopt, ok);
        BindSymbol(lib, "curl_easy_cleanup", a.easy_cleanup, ok);
        BindSymbol(lib, "curl_easy_strerror", a.easy_strerror, ok);
        BindSymbol(lib, "curl_easy_pause", a.easy_pause, ok);
        BindSymbol(lib, "curl_multi_init", a.multi_init, ok);
        BindSymbol(lib, "curl_multi_add_handle", a.multi_add_handle, ok);
        BindSymbol(lib, "curl_multi_remove_handle", a.multi_remove_handle, ok);
        BindSymbol(lib, "curl_multi_perform", a.multi_perform, ok);
        BindSymbol(lib, "curl_multi_info_read", a.multi_info_read, ok);
        BindSymbol(lib, "curl_multi_poll", a.multi_poll, ok);
        BindSymbol(lib, "curl_multi_cleanup", a.multi_cleanup, ok);
        // The && keeps global_init from being called once ok is false, when its pointer may not be
        // bound.
        a.ok = ok && a.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return a;
    }();
    return api;
}

// Taken from the steady clock, so setting the system time cannot trigger or delay a time-out. Only
// differences between two values mean anything.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Folds ASCII letters only and ignores the locale, as header names need: "content-length: 5"
// matches the prefix "Content-Length:".
bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::string TrimLine(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A whole decimal number without sign; FALSE for anything else.
BOOL ParseDecimal(const std::string& s, LONGLONG& out)
{
    // Eighteen digits are at most 999999999999999999, which is below the 64-bit limit of about
    // 9.2e18, so the multiplication below cannot overflow. On a FALSE return, out keeps its old
    // value.
    if (s.empty() || s.size() > 18) return FALSE;
    LONGLONG v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return FALSE;
        v = v * 10 + (c - '0');
    }
    out = v;
    return TRUE;
}

}  // namespace

BOOL LoadHttpLibrary() { return Curl().ok; }

std::string EncodeUrlBytes(const CString& strUrl)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<size_t>(strUrl.GetLength()) + 16);
    // The bytes are taken as unsigned: a negative char would fail the range test and index kHex
    // out of bounds. Byte 0xE9, for example, gives indexes 14 and 9, hence "%E9".
    for (unsigned char c : strUrl.str()) {
        // A request line is printable ASCII between two blanks; everything
        // else the caller built goes out as it stands.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void SplitRequestUrl(const std::string& url, std::string& origin, std::string& target)
{
    const size_t scheme = url.find("://");
    const size_t host = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t path = url.find_first_of("/?#", host);
    origin = url.substr(0, path) + "/";
    target = path == std::string::npos ? "/" : url.substr(path);
    if (target[0] != '/') target.insert(0, "/");
}

CHttpSession::CHttpSession(const CString& strAgent) : m_strAgent(strAgent) {}

// The state of one transfer. Curl holds its address as callback data and error buffer, so it lives
// on the heap and must not move or go before the easy handle is cleaned up.
struct CHttpRequest::Impl
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    std::string body;
    // Bytes of body before this position have already been handed to the reader.
    size_t readPos = 0;
    bool paused = false;
    // Set when curl reports the end, and also by Pump on an abort or time-out, so that later calls
    // do not resume the transfer.
    bool done = false;
    CURLcode result = CURLE_OK;
    bool headersDone = false;
    int status = 0;
    std::vector<std::string> headers;
    long long lastActivity = 0;
    DWORD receiveTimeout = 60000;
    // The session's abort flag, taken at the start: a request outlives a
    // session passed to it as a temporary.
    const std::atomic<int>* abort = nullptr;
    char errorBuf[CURL_ERROR_SIZE] = {};

    ~Impl() { Release(); }

    // The easy handle leaves the multi handle before either is cleaned up, the order libcurl asks
    // for. The null checks also cover a Start that got only one of the two.
    void Release()
    {
        if (multi && easy) Curl().multi_remove_handle(multi, easy);
        if (easy) Curl().easy_cleanup(easy);
        if (multi) Curl().multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
    }

    size_t Pending() const { return body.size() - readPos; }

    // Curl calls this once for each header line, which is not null-terminated. Returning anything
    // but the full length would make curl abort the transfer.
    static size_t OnHeader(char* p, size_t size, size_t n, void* user)
    {
        Impl* self = static_cast<Impl*>(user);
        const size_t len = size * n;
        std::string line(p, len);
        self->lastActivity = NowMs();
        if (StartsWithNoCase(line, "HTTP/")) {
            // A new response (after 1xx ones): its status and a fresh header list.
            const size_t sp = line.find(' ');
            // For "HTTP/1.1 206 Partial Content" the blank is at 8 and atoi reads 206 from
            // position 9, stopping at the next blank.
            self->status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
            self->headers.clear();
        } else if (TrimLine(line).empty()) {
            // An interim 1xx reply also ends in a blank line, but the real reply is still to come.
            if (self->status >= 200) self->headersDone = true;
        } else {
            self->headers.push_back(TrimLine(line));
        }
        return len;
    }

    static size_t OnBody(char* p, size_t size, size_t n, void* user)
    {
        Impl* self = static_cast<Impl*>(user);
        const size_t len = size * n;
        self->headersDone = true;
        // The limit is tested before appending, so the buffer can exceed it by one chunk. Curl
        // keeps a refused chunk and delivers it again after the pause, so no bytes are lost.
        if (self->Pending() >= kMaxBuffered) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (self->readPos > 0 && self->readPos == self->body.size()) {
            self->body.clear();
            self->readPos = 0;
        }
        self->body.append(p, len);
        self->lastActivity = NowMs();
        return len;
    }
};

CHttpRequest::CHttpRequest() = default;

CHttpRequest::~CHttpRequest()
{
    Close();
}

BOOL CHttpRequest::IsOpen() const
{
    return m_pImpl != nullptr;
}

void CHttpRequest::Close()
{
    m_pImpl.reset();
}

// On FALSE an Impl may be left half built; Open closes it.
BOOL CHttpRequest::Start(const CHttpSession& session, const std::string& url, LONGLONG nOffset)
{
    if (!Curl().ok) return FALSE;
    m_pImpl = std::make_unique<Impl>();
    Impl& d = *m_pImpl;
    d.abort = session.GetAbortFlag();
    d.receiveTimeout = session.GetReceiveTimeout();
    d.easy = Curl().easy_init();
    d.multi = Curl().multi_init();
    if (!d.easy || !d.multi) return FALSE;
    // curl connects to the origin and sends the target as given: its own URL
    // parser would cut a '#' and rework the path.
    std::string origin, target;
    SplitRequestUrl(url, origin, target);
    // Curl copies string options, so origin and target may go out of scope when this method
    // returns.
    Curl().easy_setopt(d.easy, CURLOPT_URL, origin.c_str());
    Curl().easy_setopt(d.easy, CURLOPT_REQUEST_TARGET, target.c_str());
    Curl().easy_setopt(d.easy, CURLOPT_USERAGENT, session.GetAgent().GetString());
    Curl().easy_setopt(d.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session.GetConnectTimeout()));
    // Keeps curl from using signals for its time-outs, which would not work with requests on
    // several threads.
    Curl().easy_setopt(d.easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed; the caller sees its 3xx status.
    Curl().easy_setopt(d.easy, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(d.easy, CURLOPT_PROXY, "");
    Curl().easy_setopt(d.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(d.easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    Curl().easy_setopt(d.easy, CURLOPT_HEADERDATA, &d);
    Curl().easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    Curl().easy_setopt(d.easy, CURLOPT_WRITEDATA, &d);
    Curl().easy_setopt(d.easy, CURLOPT_ERRORBUFFER, d.errorBuf);
    // Plain identity bodies: lengths and offsets are those of the file.
    Curl().easy_setopt(d.easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // An offset of 1000 is sent as "Range: bytes=1000-".
    if (nOffset > 0) Curl().easy_setopt(d.easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(nOffset));
    // The reply's status is the caller's business, also for a range the
    // server cannot give.
    Curl().easy_setopt(d.easy, CURLOPT_FAILONERROR, 0L);
    if (Curl().multi_add_handle(d.multi, d.easy) != CURLM_OK) return FALSE;
    // The idle time counts from here, so connecting and waiting for the first header line fall
    // under the receive time-out too.
    d.lastActivity = NowMs();
    return TRUE;
}

BOOL CHttpRequest::Pump(BOOL bHeadersOnly)
{
    if (!m_pImpl) return FALSE;
    Impl& d = *m_pImpl;
    for (;;) {
        // Tested before failure and abort, so bytes that arrived before a transfer broke are still
        // handed out.
        if (bHeadersOnly ? d.headersDone : d.Pending() > 0) return TRUE;
        if (d.done) {
            // For a body, TRUE with nothing pending means the end; Read recognises it by done and
            // result.
            if (d.result == CURLE_OK) return bHeadersOnly ? d.headersDone : TRUE;
            m_strError = d.errorBuf[0] ? CString(d.errorBuf) : CString(Curl().easy_strerror(d.result));
            return FALSE;
        }
        if (d.abort && d.abort->load() != 0) {
            m_strError = "aborted";
            d.done = true;
            d.result = CURLE_ABORTED_BY_CALLBACK;
            return FALSE;
        }
        if (d.paused && d.Pending() == 0) {
            // Cleared before the call because curl may run OnBody from inside easy_pause, and that
            // may pause again.
            d.paused = false;
            Curl().easy_pause(d.easy, CURLPAUSE_CONT);
            continue;
        }
        int running = 0;
        Curl().multi_perform(d.multi, &running);
        int left = 0;
        while (CURLMsg* msg = Curl().multi_info_read(d.multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                d.done = true;
                d.result = msg->data.result;
            }
        }
        if (d.done || (bHeadersOnly ? d.headersDone : d.Pending() > 0)) continue;
        // Comes after multi_perform, so data that arrived while the caller was busy elsewhere
        // first renews lastActivity. A receive time-out of 0 turns the check off.
        if (!d.paused && d.receiveTimeout > 0 && NowMs() - d.lastActivity > static_cast<long long>(d.receiveTimeout)) {
            m_strError = "receive time-out";
            d.done = true;
            d.result = CURLE_OPERATION_TIMEDOUT;
            return FALSE;
        }
        Curl().multi_poll(d.multi, nullptr, 0, kPollMs, nullptr);
    }
}

BOOL CHttpRequest::Open(const CHttpSession& session, const CString& strUrl, LONGLONG nOffset)
{
    Close();
    m_nStatus = 0;
    // Failure is assumed until the headers are in, so each early return leaves the right state.
    m_bFailed = TRUE;
    m_strError.Empty();
    const std::string url = EncodeUrlBytes(strUrl);
    // The first attempt is not a retry: 5 retries allow up to 6 attempts.
    for (int nAttempt = 0; nAttempt <= session.GetConnectRetries(); ++nAttempt) {
        if (!Start(session, url, nOffset)) {
            m_strError = "cannot start the request";
            Close();
            return FALSE;
        }
        if (Pump(TRUE)) {
            m_nStatus = m_pImpl->status;
            m_bFailed = FALSE;
            return TRUE;
        }
        // Both values are copied out first, since Close destroys the Impl.
        const CURLcode rc = m_pImpl->result;
        const bool bNoReply = m_pImpl->status == 0;
        Close();
        // Only a connection that could not be made is tried again.
        if (!bNoReply || session.IsAborted() || (rc != CURLE_COULDNT_CONNECT && rc != CURLE_OPERATION_TIMEDOUT))
            break;
    }
    return FALSE;
}

CString CHttpRequest::GetHeader(const char* pszName) const
{
    if (!m_pImpl || !pszName) return CString();
    // The colon makes the whole name match, so a longer name with the same beginning is not taken.
    // The first matching header wins.
    const std::string prefix = std::string(pszName) + ":";
    for (const std::string& h : m_pImpl->headers)
        if (StartsWithNoCase(h, prefix.c_str())) return CString(TrimLine(h.substr(prefix.size())));
    return CString();
}

// For a reply to a resumed request this is the length of the part sent, not of the whole file.
BOOL CHttpRequest::GetContentLength(LONGLONG& nLength) const
{
    const CString strValue = GetHeader("Content-Length");
    LONGLONG v = 0;
    if (!ParseDecimal(strValue.str(), v)) return FALSE;
    nLength = v;
    return TRUE;
}

BOOL CHttpRequest::GetContentRange(LONGLONG& nFirst, LONGLONG& nLast, LONGLONG& nTotal) const
{
    const std::string value = GetHeader("Content-Range").str();
    if (!StartsWithNoCase(value, "bytes ")) return FALSE;
    const std::string rest = TrimLine(value.substr(6));
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return FALSE;
    const std::string range = rest.substr(0, slash);
    // An unknown total ("*") fails here. nTotal may be set even if a later step returns FALSE, so
    // the outputs count only on TRUE. "bytes 100-199/200" gives 100, 199 and 200, and passes as
    // 199 < 200.
    if (!ParseDecimal(rest.substr(slash + 1), nTotal)) return FALSE;
    if (range == "*") {
        nFirst = nLast = -1;
        return TRUE;
    }
    const size_t dash = range.find('-');
    if (dash == std::string::npos) return FALSE;
    return ParseDecimal(range.substr(0, dash), nFirst) && ParseDecimal(range.substr(dash + 1), nLast) &&
           nFirst <= nLast && nLast < nTotal;
}

int CHttpRequest::Read(void* pBuf, UINT nCount)
{
    if (!m_pImpl || !pBuf) return -1;
    Impl& d = *m_pImpl;
    BYTE* pDst = static_cast<BYTE*>(pBuf);
    UINT nCopied = 0;
    while (nCopied < nCount) {
        if (d.Pending() > 0) {
            const size_t n = std::min<size_t>(d.Pending(), nCount - nCopied);
            std::memcpy(pDst + nCopied, d.body.data() + d.readPos, n);
            d.readPos += n;
            nCopied += static_cast<UINT>(n);
            continue;
        }
        if (d.done && d.result == CURLE_OK) break;
        if (!Pump(FALSE)) {
            m_bFailed = TRUE;
            // Bytes already copied are reported first; the failure stays recorded in the Impl, so
            // the next call returns -1.
            return nCopied > 0 ? static_cast<int>(nCopied) : -1;
        }
    }
    return static_cast<int>(nCopied);
}
