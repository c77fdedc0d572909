/*
 * Fetches a web address into memory and, on request, on to a local file. The body is gathered in
 * blocks under a size limit, and an answer counts as good only with a 2xx status and content that
 * does not start like an HTML page. The file is written only after the whole body has passed those
 * checks, so a failed fetch leaves an earlier local copy in place.
 */
#include "news/WebDownload.h"

#include <cctype>
#include <vector>

#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"

namespace {

// An HTML page is the server's error page, whatever its status.
bool IsHtmlPage(const std::string& body)
{
    size_t i = 0;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\r' || body[i] == '\n')) ++i;
    // The 14 characters are the length of "<!doctype html"; a body of "\r\n<HTML>" gives "<html>"
    // here, which matches on its first five.
    std::string head = body.substr(i, 14);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.compare(0, 14, "<!doctype html") == 0 || head.compare(0, 5, "<html") == 0;
}

}  // namespace

WebDownloadResult FetchWebBody(const CHttpSession& session, const CString& strUrl, std::string& body)
{
    body.clear();
    CHttpRequest request;
    if (!request.Open(session, strUrl)) return WebDownloadResult::NetFailed;
    const int nStatus = request.GetStatusCode();
    if (nStatus < 200 || nStatus > 299) {
        request.Close();
        // A 503 becomes ServerFailed, while a 404 or a 304 becomes HttpStatus.
        return nStatus >= 500 && nStatus <= 599 ? WebDownloadResult::ServerFailed : WebDownloadResult::HttpStatus;
    }
    std::vector<char> buffer(WEB_DOWNLOAD_BUFFER);
    for (;;) {
        const int n = request.Read(buffer.data(), WEB_DOWNLOAD_BUFFER - 1);
        if (n < 0) {
            body.clear();
            return WebDownloadResult::NetFailed;
        }
        if (n == 0) break;
        // Tested before appending, so body never outgrows the limit, though one of exactly that
        // size passes.
        if (body.size() + static_cast<size_t>(n) > static_cast<size_t>(WEB_DOWNLOAD_MAX_BYTES)) {
            body.clear();
            return WebDownloadResult::TooLarge;
        }
        body.append(buffer.data(), static_cast<size_t>(n));
    }
    request.Close();
    if (IsHtmlPage(body)) {
        body.clear();
        return WebDownloadResult::HttpStatus;
    }
    return WebDownloadResult::Ok;
}

WebDownloadResult DownloadWebFile(const CHttpSession& session, const CString& strUrl, const CString& strLocalPath,
                                  std::string* pBody)
{
    std::string body;
    const WebDownloadResult result = FetchWebBody(session, strUrl, body);
    if (result != WebDownloadResult::Ok) return result;
    MakeSureDirectoryPathExists(strLocalPath);
    if (!SaveFileAtomically(strLocalPath, body)) return WebDownloadResult::WriteFailed;
    // The caller's string is touched only on full success; after any failure, a failed write
    // included, it keeps its old content.
    if (pBody) *pBody = std::move(body);
    return WebDownloadResult::Ok;
}
