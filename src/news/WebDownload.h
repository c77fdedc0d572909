// The downloads of the web-content indexes, the URL list, the per-stock news
// indexes and the F10 files: a GET of an address on the web-service host
// whose body becomes a local file. Only a complete 2xx answer counts: an
// error page or a cut transfer is a failed download that leaves the local
// copy of the previous download as it was.
#pragma once

#include <string>

#include "platform/CString.h"

class CHttpSession;

enum class WebDownloadResult
{
    Ok,
    NetFailed,     // no answer, or the transfer broke off
    ServerFailed,  // the server failed the request (a 5xx status: down, overloaded)
    HttpStatus,    // another status that is not 2xx (nothing there), or an HTML page
    TooLarge,      // a body beyond WEB_DOWNLOAD_MAX_BYTES
    WriteFailed,   // the local file could not be written
};

// What a screen shows in place of web content whose fetch got no answer (no
// connection, a time-out, a cut transfer, a server error), until it comes.
constexpr char WEB_NO_ANSWER_TEXT[] = "网络出现错误,请稍后再试!";
// The service did not answer, as against an answer that there is nothing.
inline BOOL IsWebNoAnswer(WebDownloadResult r)
{
    return r == WebDownloadResult::NetFailed || r == WebDownloadResult::ServerFailed;
}

// The copy buffer of a download: reads ask for one byte less than this.
constexpr int WEB_DOWNLOAD_BUFFER = 102400;
// No index, list or text the provider serves comes near this.
constexpr int WEB_DOWNLOAD_MAX_BYTES = 16 * 1024 * 1024;

// Fetches the address into memory. Ok only for a 2xx answer read to its end
// that is not an HTML page (the error pages of the provider's servers).
WebDownloadResult FetchWebBody(const CHttpSession& session, const CString& strUrl, std::string& body);

// Fetches the address and replaces the local file (a system path; its
// folders are created) with the body in one step. On any failure the file is
// left as it was. body (when given) receives what was stored.
WebDownloadResult DownloadWebFile(const CHttpSession& session, const CString& strUrl, const CString& strLocalPath,
                                  std::string* pBody = nullptr);
