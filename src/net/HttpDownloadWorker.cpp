/*
 * Carries one download step from its job to the procedure that performs it, and supplies the
 * helpers those procedures share. The constructor copies the job's parameters and the login, so
 * the step later works from its own values, and Run picks the procedure by job kind. Procedures
 * build their URLs and sessions here, read replies through the exact-count helpers, and report
 * progress through the dialog under the run's id. Stopping is cooperative: a procedure has to ask
 * IsStopped between items, while its sessions carry the dialog's shutdown flag.
 */
#include "net/HttpDownloadWorker.h"

#include <vector>

#include <cstring>
#include <memory>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadJob.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

int GetHttpServerPort()
{
    const UINT nPort = GetPrivateProfileInt("System", "HttpPort", HTTP_SERVER_PORT, "TVORK.ini");
    // Zero and anything above 65535 fall back to the default port.
    return nPort > 0 && nPort <= 65535 ? static_cast<int>(nPort) : HTTP_SERVER_PORT;
}

CString MakeHttpUrl(const CString& strHostAndPath)
{
    int nSlash = strHostAndPath.Find('/');
    CString strHost = nSlash < 0 ? strHostAndPath : strHostAndPath.Left(nSlash);
    CString strPath = nSlash < 0 ? CString("/") : strHostAndPath.Mid(nSlash);
    const int nPort = GetHttpServerPort();
    if (strHost.Find(':') < 0 && nPort != HTTP_SERVER_PORT) strHost.AppendFormat(":%d", nPort);
    return "http://" + strHost + strPath;
}

CJobParams ReadJobParams(const CDownloadJob& job)
{
    CJobParams p;
    p.wType = job.GetKind();
    // The three casts are separate tests, not alternatives: a job that matches several types fills
    // the fields of each, and fields of types it does not match keep their defaults.
    if (const auto* pInfo = dynamic_cast<const CStockInfoJob*>(&job)) {
        p.nTypeMask = pInfo->m_nTypeMask;
        p.codes = pInfo->m_codes;
        p.nFromCode = pInfo->m_nFromCode;
        p.nToCode = pInfo->m_nToCode;
    }
    if (const auto* pBars = dynamic_cast<const CDayBarJob*>(&job)) {
        p.bDayBars = pBars->m_bDayBars;
        p.nFromDate = pBars->m_nFromDate;
        p.nToDate = pBars->m_nToDate;
    }
    if (const auto* pNews = dynamic_cast<const CNewsJob*>(&job)) {
        p.wCategory = pNews->m_wCategory;
        p.nFromDate = pNews->m_nFromDate;
        p.nToDate = pNews->m_nToDate;
    }
    return p;
}

CHttpWorker::CHttpWorker(CDownLoadDlg& dlg, int nRunId, const CDownloadJob& job)
    : m_dlg(dlg),
      m_nRunId(nRunId),
      m_params(ReadJobParams(job)),
      m_strServer(GetAppSession().m_strServer),
      m_strUser(GetAppSession().m_strUser),
      m_strPassword(GetAppSession().m_strPassword)
{
}

void CHttpWorker::Run()
{
    switch (m_params.wType) {
    case JOB_STOCK_INFO: StockInfoThread(*this); break;
    case JOB_NEWS: NewsArchiveThread(*this); break;
    case JOB_TODAY_TREND: TodayTrendThread(*this); break;
    case JOB_ANNUAL_REPORT: AnnualReportThread(*this); break;
    case JOB_BASE_INFO: CompanyBasicsThread(*this); break;
    case JOB_DAY_BARS: DayBarThread(*this); break;
    case JOB_UPDATE_CHECK: NewVersionThread(*this); break;
    case JOB_HOLDER: HolderImportProc(*this); break;
    case JOB_MAIN_FORCE: MainForceImportProc(*this); break;
    default: break;
    }
}

CHttpSession CHttpWorker::MakeSession(const char* pszAgent) const
{
    CHttpSession session(pszAgent);
    session.SetAbortFlag(m_dlg.GetShutdownFlag());
    return session;
}

CString CHttpWorker::MakeQueryUrl(const CString& strQuery) const
{
    return MakeHttpUrl(m_strServer + "/" + strQuery);
}

BOOL CHttpWorker::IsStopped() const
{
    // Either flag ends the step, the user's stop or the dialog's shutdown.
    return m_dlg.IsStopped() || m_dlg.GetShutdownFlag()->load() != 0;
}

std::vector<int> CHttpWorker::SelectCodes(BOOL bBounds) const
{
    std::vector<int> codes;
    if (m_params.nTypeMask != 0) {
        for (CGoods* pGoods : GetDataTables().GetStocks()) {
            if (!pGoods || (pGoods->m_nTypeMask & m_params.nTypeMask) == 0) continue;
            if (bBounds) {
                const int nCode = pGoods->m_nCode;
                // A bound of 0 is open, and both ends are inclusive. The bounds are compared with
                // m_nCode, but the list receives the full code.
                if (m_params.nFromCode != 0 && nCode < m_params.nFromCode) continue;
                if (m_params.nToCode != 0 && nCode > m_params.nToCode) continue;
            }
            codes.push_back(pGoods->GetFullCode());
        }
    } else {
        for (DWORD dwCode : m_params.codes) codes.push_back(static_cast<int>(dwCode));
    }
    return codes;
}

std::vector<CString> CHttpWorker::MakeBatches(const std::vector<int>& codes)
{
    std::vector<CString> batches;
    for (size_t i = 0; i < codes.size(); i += HTTP_BATCH_CODES) {
        CString strList;
        // Codes are joined without a separator, which works because each is padded to seven
        // digits. 250 codes give batches of 100, 100 and 50; an empty selection gives none.
        for (size_t j = i; j < codes.size() && j < i + HTTP_BATCH_CODES; ++j)
            strList.AppendFormat("%07ld", static_cast<long>(codes[j]));
        batches.push_back(strList);
    }
    return batches;
}

void CHttpWorker::SetState(const CString& strText)
{
    m_dlg.SetWorkerState(m_nRunId, strText);
}

void CHttpWorker::SetMessage(const CString& strText)
{
    m_dlg.SetWorkerMessage(m_nRunId, strText);
}

void CHttpWorker::SetRange(int nLower, int nUpper)
{
    m_dlg.SetWorkerRange(m_nRunId, nLower, nUpper);
}

void CHttpWorker::SetPos(int nPos)
{
    m_dlg.SetWorkerPos(m_nRunId, nPos);
}

void CHttpWorker::Message(const CString& strText)
{
    m_dlg.ShowWorkerMessage(strText);
}

void CHttpWorker::NotifyNewVersion()
{
    m_dlg.NotifyNewVersion();
}

// ---------------------------------------------------------------------------

BOOL FetchUrlBytes(const CString& strUrl, std::string& bytes, size_t nMaxBytes)
{
    // A failure midway leaves the bytes received so far in the buffer, so callers must go by the
    // result and not by the content.
    bytes.clear();
    CHttpSession session;
    session.SetConnectRetries(0);
    session.SetReceiveTimeout(20000);
    CHttpRequest request;
    if (!request.Open(session, strUrl) || request.GetStatusCode() != 200) return FALSE;
    std::vector<char> buf(102400);
    for (;;) {
        const int n = request.Read(buf.data(), static_cast<UINT>(buf.size()));
        if (n < 0) return FALSE;
        if (n == 0) break;
        // Tested before appending, so the buffer never exceeds the limit; a body of exactly
        // nMaxBytes passes.
        if (bytes.size() + static_cast<size_t>(n) > nMaxBytes) return FALSE;
        bytes.append(buf.data(), static_cast<size_t>(n));
    }
    return TRUE;
}

BOOL ReadReplyExact(CHttpRequest& request, void* pBuf, UINT nCount)
{
    return request.Read(pBuf, nCount) == static_cast<int>(nCount);
}

BOOL ReadReplyLong(CHttpRequest& request, int32_t& value)
{
    BYTE b[4];
    if (!ReadReplyExact(request, b, 4)) return FALSE;
    // Assembled byte by byte, so the host's byte order does not matter: 10 27 00 00 in hex gives
    // 10000. The casts to DWORD keep the top byte's shift unsigned.
    value = static_cast<int32_t>(DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24));
    return TRUE;
}

BOOL SkipReply(CHttpRequest& request, LONGLONG nCount)
{
    BYTE buf[4096];
    // A count of zero or less reads nothing and succeeds.
    while (nCount > 0) {
        const UINT nWant = nCount < static_cast<LONGLONG>(sizeof(buf)) ? static_cast<UINT>(nCount) : sizeof(buf);
        const int n = request.Read(buf, nWant);
        if (n <= 0) return FALSE;
        nCount -= n;
        // A read shorter than asked is taken as the end of the body, so this fails even though
        // some bytes came.
        if (static_cast<UINT>(n) < nWant) return FALSE;
    }
    return TRUE;
}

BOOL CopyReplyToFile(CHttpRequest& request, const CString& strPath, LONGLONG nLength, BOOL& bComplete)
{
    bComplete = FALSE;
    MakeSureDirectoryPathExists(strPath);
    CString strTemp;
    CFile file;
    if (!OpenTempFileBeside(file, strPath, strTemp)) return FALSE;
    BYTE buf[4096];
    LONGLONG nLeft = nLength;
    BOOL bWritten = TRUE;
    while (nLeft > 0) {
        // Never asks for more than is left, so whatever follows in the reply stays unread for the
        // caller: 10000 bytes are read as 4096, 4096 and 1808.
        const UINT nWant = nLeft < static_cast<LONGLONG>(sizeof(buf)) ? static_cast<UINT>(nLeft) : sizeof(buf);
        const int n = request.Read(buf, nWant);
        // Leaves bWritten TRUE: a cut reply is reported through bComplete, and only a failed write
        // makes the result FALSE.
        if (n <= 0) break;
        if (!file.Write(buf, static_cast<UINT>(n))) {
            bWritten = FALSE;
            break;
        }
        nLeft -= n;
        if (static_cast<UINT>(n) < nWant) break;
    }
    // Flush stands first so that it runs even after a failed write, and its own failure counts as
    // one.
    bWritten = file.Flush() && bWritten;
    file.Close();
    // A cut reply leaves the file it was to replace as it was.
    bComplete = nLeft == 0;
    if (!bWritten || !bComplete || !MoveFileReplace(strTemp, strPath)) {
        DeleteFile(strTemp);
        return bWritten;
    }
    return TRUE;
}
