// The news of one category and date range as one archive (QueryNewsID):
// every item becomes a text file under data\news and, when the news list
// lacks it, a headline.
#include <cstdlib>

#include "net/DownloadArchive.h"
#include "net/HttpDownloadWorker.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

constexpr char kNewsFolder[] = "data\\news\\";

// A new temporary file "TMP.<run's mark>.tmp" in the news folder, created
// empty and never through a link; one a run leaves (stopped at the exit, or
// killed) goes with the next start's sweep.
CString CreateTempFile(CFile& file)
{
    const CString strFolder = GetAppFolder() + kNewsFolder;
    MakeSureDirectoryPathExists(strFolder);
    CString strPath;
    return OpenTempFileBeside(file, strFolder + "TMP", strPath) ? strPath : CString();
}

class CNewsItems : public CArchiveEntryHandler
{
public:
    CString TargetOf(const CString& strEntryName) override
    {
        return ConfinedPath(GetAppFolder() + kNewsFolder, "", strEntryName);
    }

    int OnFirstBlock(const CString& strEntryName, const BYTE* pBlock, int nLength) override
    {
        const CString strText = BlockText(pBlock, nLength);
        const int b1 = FindNthBlank(strText, 1);
        const int b2 = FindNthBlank(strText, 2);
        const int b5 = FindNthBlank(strText, 5);
        // The title keeps the blank that ends it.
        const CString strTitle = b1 >= 0 && b2 > b1 ? strText.Mid(b1 + 1, b2 - b1) : CString();
        const int nCategory = b5 >= 0 ? std::atoi(strText.GetString() + b5 + 1) : 0;
        RegisterEntryTitle(strEntryName, 7, nCategory, strTitle);
        // The byte right after the line feed is not part of the text.
        return ContentAfterLineFeed(pBlock, nLength, 2, 1);
    }
};

}  // namespace

void NewsArchiveThread(CHttpWorker& worker)
{
    if (!worker.IsLoggedIn()) {
        worker.Message("请先登录!");
        return;
    }
    const CHttpSession session = worker.MakeSession("My Session");
    CString strQuery;
    strQuery.Format("isapidll\\download.dll?QueryNewsID&%d&%d&%d&%s&%s", worker.m_params.wCategory,
                    worker.m_params.nFromDate, worker.m_params.nToDate, worker.m_strUser.GetString(),
                    worker.m_strPassword.GetString());
    CHttpRequest request;
    if (!request.Open(session, worker.MakeQueryUrl(strQuery)) || request.GetStatusCode() != 200) return;
    LONGLONG nLength = 0;
    request.GetContentLength(nLength);
    if (nLength > DOWNLOAD_MAX_ARCHIVE) return;
    CFile temp;
    const CString strTemp = CreateTempFile(temp);
    if (strTemp.IsEmpty()) return;
    worker.SetState("正在下载资讯信息...");
    worker.SetRange(0, static_cast<int>(nLength > 0x7FFFFFFF ? 0x7FFFFFFF : nLength));
    BYTE buf[4096];
    LONGLONG nReceived = 0;
    for (;;) {
        // Stopped: the temporary file stays as it is.
        if (worker.IsStopped()) return;
        const int n = request.Read(buf, sizeof(buf));
        if (n < 0) break;
        // An archive past the bound is not read on, nor unpacked.
        if (nReceived + n > DOWNLOAD_MAX_ARCHIVE) {
            nReceived = -1;
            break;
        }
        if (n > 0 && !temp.Write(buf, static_cast<UINT>(n))) break;
        nReceived += n;
        worker.SetPos(static_cast<int>(nReceived > 0x7FFFFFFF ? 0x7FFFFFFF : nReceived));
        if (n < static_cast<int>(sizeof(buf))) break;
    }
    temp.Close();
    // A cut reply is a network failure: no item is taken from it.
    if (!request.IsFailed() && nReceived >= 0) {
        CNewsItems items;
        CUnpackLimits limits;
        limits.isStopped = [&worker] { return worker.IsStopped(); };
        for (const CString& strNote : UnpackNotes(UnpackArchive(strTemp, items, limits))) worker.Message(strNote);
    }
    DeleteFile(strTemp);
}
