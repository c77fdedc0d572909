#include "net/DbImportStep.h"

#include <new>
#include <string>

#include "net/DbImport.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

const char* const DB_NOT_OPEN_TEXT = "初始化数据库错误!";
const char* const DB_UP_TO_DATE_TEXT = "您的数据已经更新到今天, 您确定还要更新吗?";

namespace {

constexpr char kReceiveSection[] = "Receive";
constexpr UINT kBufferSize = 2048;

void ShowState(const DbImportStepParams& params, const char* pszText)
{
    if (params.pDisplay) params.pDisplay->SetStateText(pszText);
}

void ShowPercent(const DbImportStepParams& params, const char* pszFormat, long long nPercent)
{
    if (!params.pDisplay) return;
    CString s;
    s.Format(pszFormat, static_cast<int>(nPercent));
    params.pDisplay->SetMessageText(s);
}

void ShowRange(const DbImportStepParams& params, long long nUpper)
{
    if (params.pDisplay) params.pDisplay->SetProgressRange(0, nUpper > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(nUpper));
}

void ShowPos(const DbImportStepParams& params, long long nPos)
{
    if (params.pDisplay) params.pDisplay->SetProgressPos(nPos > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(nPos));
}

CString GetIniFile(const DbImportStepParams& params)
{
    return params.strAppDir + "TVORK.ini";
}

CString ReadReceiveKey(const DbImportStepParams& params, const char* pszKey)
{
    char sz[16] = {0};
    GetPrivateProfileString(kReceiveSection, pszKey, "", sz, 15, GetIniFile(params));
    return CString(sz);
}

void WriteReceiveKey(const DbImportStepParams& params, const char* pszKey, const CString& strValue)
{
    WritePrivateProfileString(kReceiveSection, pszKey, strValue, GetIniFile(params));
}

BOOL IsDatabaseReady(const DbImportStepParams& params)
{
    if (params.pDatabase && params.pDatabase->IsOpen()) return TRUE;
    if (params.pDisplay)
        params.pDisplay->ShowMessage(DB_NOT_OPEN_TEXT);
    else
        AfxMessageBox(DB_NOT_OPEN_TEXT, MB_OK);
    return FALSE;
}

// The range argument of a dated kind; FALSE when the user declined to fetch
// again what was received today.
BOOL GetDateArgument(const DbImportStepParams& params, const char* pszKey, CString& strRange)
{
    const CString strLast = ReadReceiveKey(params, pszKey);
    if (IsImportUpToDate(strLast, params.nTradeDate)) {
        const UINT nType = MB_OKCANCEL | MB_DEFBUTTON2;
        const int nAnswer = params.pDisplay ? params.pDisplay->Ask(DB_UP_TO_DATE_TEXT, nType)
                                            : AfxMessageBox(DB_UP_TO_DATE_TEXT, nType);
        if (nAnswer != IDOK) return FALSE;
    }
    strRange = GetImportDateRange(strLast, params.nTradeDate);
    return TRUE;
}

CString ServerPrefix(const DbImportStepParams& params)
{
    CString s = "http://" + params.strServer;
    if (params.strServer.Find(':') < 0) s.AppendFormat(":%d", params.nPort);
    return s + "/";
}

CHttpSession MakeSession(const DbImportStepParams& params, const char* pszAgent)
{
    CHttpSession session(pszAgent);
    session.SetAbortFlag(params.pAbort);
    return session;
}

BOOL IsAborted(const DbImportStepParams& params)
{
    return params.pAbort && params.pAbort->load() != 0;
}

// The pause after the trigger, cut short when the program ends.
void Pause(const DbImportStepParams& params)
{
    for (DWORD dwWaited = 0; dwWaited < params.dwTriggerWaitMs && !IsAborted(params); dwWaited += 50)
        Sleep(params.dwTriggerWaitMs - dwWaited < 50 ? params.dwTriggerWaitMs - dwWaited : 50);
}

// Downloads the reply body into the temporary file; FALSE when the transfer
// or the file fails.
BOOL DownloadToFile(const DbImportStepParams& params, const DbImportFormat& fmt, CHttpRequest& request,
                    LONGLONG nLength, const CString& strTemp)
{
    std::unique_ptr<BYTE[]> pBuffer(new (std::nothrow) BYTE[kBufferSize]);
    if (!pBuffer) return FALSE;
    MakeSureDirectoryPathExists(params.strAppDir + "temp\\");
    // Made new: whatever stands at the name, a link included, is removed
    // first and never written through.
    CFile file;
    if (!OpenFreshFile(file, strTemp)) return FALSE;
    ShowRange(params, nLength / 1024);
    LONGLONG nReceived = 0;
    for (;;) {
        const int n = request.Read(pBuffer.get(), kBufferSize);
        if (n < 0) return FALSE;
        if (n == 0) break;
        if (!file.Write(pBuffer.get(), static_cast<UINT>(n))) return FALSE;
        nReceived += n;
        ShowPercent(params, fmt.pszDownloadText, nReceived * 100 / nLength);
        ShowState(params, fmt.pszDownloadState);
        ShowPos(params, nReceived / 1024);
    }
    return TRUE;
}

}  // namespace

void CDbImportDisplay::ShowMessage(const CString& strText)
{
    AfxMessageBox(strText, MB_OK);
}

int CDbImportDisplay::Ask(const CString& strText, UINT nType)
{
    return AfxMessageBox(strText, nType);
}

CString GetImportTriggerUrl(const DbImportStepParams& params, const char* pszKind, const CString& strArgument)
{
    CString s;
    s.Format("isapidll\\download.dll?getfile&%s&%s&%s&%s", pszKind, strArgument.GetString(),
             params.strUser.GetString(), params.strPassword.GetString());
    return ServerPrefix(params) + s;
}

CString GetImportFileUrl(const DbImportStepParams& params, DbImportKind nKind)
{
    return ServerPrefix(params) + GetDbImportFormat(nKind).pszServerFile;
}

DbFileResult ImportServerFile(const DbImportStepParams& params, DbImportKind nKind, const CString& strArgument,
                              const char* pszTriggerSession, const char* pszFileSession, CString* pHeader)
{
    const DbImportFormat& fmt = GetDbImportFormat(nKind);

    // The first request has the server prepare the file; its reply is not
    // read, and a failure of it is only noticed through the file request.
    {
        const CHttpSession session = MakeSession(params, pszTriggerSession);
        CHttpRequest trigger;
        trigger.Open(session, GetImportTriggerUrl(params, fmt.pszKind, strArgument));
        Pause(params);
        trigger.Close();
    }

    const CHttpSession session = MakeSession(params, pszFileSession);
    CHttpRequest request;
    if (!request.Open(session, GetImportFileUrl(params, nKind))) return DBFILE_FAILED;
    if (request.GetStatusCode() != 200) return DBFILE_NOT_FOUND;
    LONGLONG nLength = 0;
    if (!request.GetContentLength(nLength) || nLength <= 0) return DBFILE_FAILED;

    const CString strTemp = params.strAppDir + fmt.pszTempFile;
    if (!DownloadToFile(params, fmt, request, nLength, strTemp)) return DBFILE_FAILED;
    request.Close();

    std::string bytes;
    DbImportFile file;
    try {
        if (!ReadWholeFile(strTemp, bytes)) return DBFILE_FAILED;
    } catch (const std::bad_alloc&) {
        // No memory for the records ends the step as a failed allocation would.
        return DBFILE_FAILED;
    }
    if (!SplitImportFile(nKind, bytes, file)) return DBFILE_FAILED;

    ShowRange(params, file.nCount / 100);
    const BOOL bInserted = InsertImportRows(*params.pDatabase, nKind, file, [&](int i) {
        ShowPercent(params, fmt.pszProcessText, static_cast<long long>(i) * 100 / file.nCount);
        ShowState(params, fmt.pszProcessState);
        ShowPos(params, i / 100);
    });
    // A table that cannot take rows at all stores nothing: the file counts
    // as not received, so its date is fetched again.
    if (!bInserted) return DBFILE_FAILED;
    DeleteFile(strTemp);
    if (pHeader) *pHeader = file.strHeader;
    return DBFILE_IMPORTED;
}

namespace {

// A dated file (shareholders or main force): the range from its key, the
// file, and the key once every row is in, so that an import that ends
// early asks for the same window again. DBFILE_FAILED also when the step
// may not run or the user declined.
DbFileResult ImportDatedFile(const DbImportStepParams& params, DbImportKind nKind)
{
    if (!IsDatabaseReady(params)) return DBFILE_FAILED;
    const DbImportFormat& fmt = GetDbImportFormat(nKind);
    CString strRange;
    if (!GetDateArgument(params, fmt.pszSettingsKey, strRange)) return DBFILE_FAILED;
    CString strHeader;
    const DbFileResult result = ImportServerFile(params, nKind, strRange, "My Session", "My Session1", &strHeader);
    // The header comes from the server: only a date is kept as the key.
    if (result == DBFILE_IMPORTED && IsImportDateKey(strHeader)) WriteReceiveKey(params, fmt.pszSettingsKey, strHeader);
    return result;
}

}  // namespace

void RunHolderImport(const DbImportStepParams& params)
{
    if (ImportDatedFile(params, IMPORT_HOLDER) == DBFILE_FAILED) return;
    // The stock codes link the holders' company ids to stocks; they follow
    // also when the server had no shareholder file.
    ImportServerFile(params, IMPORT_STOCK_CODE, "1000001", "My Session2", "My Session3", nullptr);
}

void RunMainForceImport(const DbImportStepParams& params)
{
    ImportDatedFile(params, IMPORT_MAIN_FORCE);
}
