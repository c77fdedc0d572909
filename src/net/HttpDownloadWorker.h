// What every HTTP worker of the download queue shares: the step's parameters
// and the login taken when the step starts, the data server's address, the
// code selection and batches, the dialog's texts and progress bar, messages
// for the user, and reading the reply's little-endian values.
#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/HttpClient.h"

class CDownLoadDlg;
class CDownloadJob;

// The HTTP data server's default port; section System key HttpPort of the
// settings file changes it.
constexpr int HTTP_SERVER_PORT = 80;
int GetHttpServerPort();
// "http://" + the host and path; the configured port is added when the host
// names none.
CString MakeHttpUrl(const CString& strHostAndPath);

// The most bytes a download of each kind may bring: a reply announcing more
// is refused, and one that brings more is not read on.
constexpr LONGLONG DOWNLOAD_MAX_ARCHIVE = 64LL << 20;      // information and news archives
constexpr LONGLONG DOWNLOAD_MAX_TEXT_FILE = 16LL << 20;    // a stock's text file, the company basics
constexpr LONGLONG DOWNLOAD_MAX_LIST = 1LL << 20;          // the update and sector lists
constexpr LONGLONG DOWNLOAD_MAX_UPDATE_FILE = 256LL << 20; // a file of an update

// Codes per request of the batched operations.
constexpr int HTTP_BATCH_CODES = 100;

// The parameters of an HTTP step, copied when it starts.
struct CJobParams
{
    WORD wType = 0;
    int nTypeMask = 0;
    std::vector<DWORD> codes;
    int nFromCode = 0;
    int nToCode = 0;
    BYTE bDayBars = 1;
    int nFromDate = 0;
    int nToDate = 0;
    WORD wCategory = 0;
};
CJobParams ReadJobParams(const CDownloadJob& job);

class CHttpWorker
{
public:
    // Takes the parameters and the application's login now (on the UI
    // thread).
    CHttpWorker(CDownLoadDlg& dlg, int nRunId, const CDownloadJob& job);

    // Runs the step's procedure on the calling thread.
    void Run();

    // A session that gives up when the dialog goes.
    CHttpSession MakeSession(const char* pszAgent) const;
    // The data server's URL of a query ("isapidll\download.dll?...").
    CString MakeQueryUrl(const CString& strQuery) const;
    BOOL IsLoggedIn() const { return !m_strUser.IsEmpty() && !m_strPassword.IsEmpty(); }
    // m_bStop of the dialog.
    BOOL IsStopped() const;

    // The selected full codes: a type mask selects from the stock table in
    // its order (within the code bounds when bBounds), otherwise the step's
    // own codes in their order.
    std::vector<int> SelectCodes(BOOL bBounds) const;
    // The code lists of the batches: up to 100 "%07ld" codes each.
    static std::vector<CString> MakeBatches(const std::vector<int>& codes);

    // The dialog's texts and progress bar, a message box.
    void SetState(const CString& strText);
    void SetMessage(const CString& strText);
    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    void Message(const CString& strText);
    void NotifyNewVersion();

    CDownLoadDlg& m_dlg;
    const int m_nRunId;
    CJobParams m_params;
    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
};

// Little-endian 32-bit values and exact reads of a reply. FALSE when fewer
// bytes came.
BOOL ReadReplyLong(CHttpRequest& request, int32_t& value);
BOOL ReadReplyExact(CHttpRequest& request, void* pBuf, UINT nCount);
// Skips nCount body bytes; FALSE when the body ended first.
BOOL SkipReply(CHttpRequest& request, LONGLONG nCount);
// Copies exactly nLength body bytes into a file, through a temporary file
// beside it that replaces the target only when every byte came (bComplete);
// a body that ended early leaves the file as it was. FALSE when the file
// cannot be written.
BOOL CopyReplyToFile(CHttpRequest& request, const CString& strPath, LONGLONG nLength, BOOL& bComplete);

// The whole body of a GET answered 200, at most nMaxBytes (a longer one
// fails); no connect retries, 20 s without progress. FALSE on any failure.
BOOL FetchUrlBytes(const CString& strUrl, std::string& bytes, size_t nMaxBytes = 4u << 20);

// The worker procedures (HttpDownloadStockFiles.cpp, HttpDownloadTrend.cpp,
// HttpDownloadNews.cpp, HttpDownloadBasics.cpp).
void StockInfoThread(CHttpWorker& worker);
void AnnualReportThread(CHttpWorker& worker);
void DayBarThread(CHttpWorker& worker);
void TodayTrendThread(CHttpWorker& worker);
void NewsArchiveThread(CHttpWorker& worker);
void CompanyBasicsThread(CHttpWorker& worker);
void NewVersionThread(CHttpWorker& worker);
// One line of the company-basics file into its stock record.
void ApplyCompanyBasicsLine(const CString& strLine);
// The shareholder (with the stock codes) and the main-force imports into the
// database; the application opens none, so both report it and end.
void HolderImportProc(CHttpWorker& worker);
void MainForceImportProc(CHttpWorker& worker);
// The stock's quote values of field ids 0 to 21, fetched on a session of
// its own.
void GetValueData(const CHttpWorker& worker, int nFullCode);
