// The two database import steps of the download queue, apart from the
// dialog they run in: step 11256 fetches the shareholder file and then the
// stock-code file, step 11257 the main-force file, each from the HTTP data
// server into a temporary file and from there into the database.
#pragma once

#include <atomic>

#include "net/DbImportRecords.h"

class CDatabase;

// Where a step shows its progress: the download dialog's step line, message
// line and progress bar. Called from the step's worker thread.
class CDbImportDisplay
{
public:
    virtual ~CDbImportDisplay() = default;
    virtual void SetStateText(const CString& strText) = 0;
    virtual void SetMessageText(const CString& strText) = 0;
    virtual void SetProgressRange(int nLower, int nUpper) = 0;
    virtual void SetProgressPos(int nPos) = 0;
    // A message for the user, and a question (MB_* buttons) with its
    // answer (ID*). By default the message box of the calling thread; a
    // dialog whose boxes belong to its user-interface thread hands them on.
    virtual void ShowMessage(const CString& strText);
    virtual int Ask(const CString& strText, UINT nType);
};

// What a step reads when it starts.
struct DbImportStepParams
{
    CDatabase* pDatabase = nullptr;   // NULL or closed: the step reports it
    CString strServer;                // host of the data server
    int nPort = 80;
    CString strUser;
    CString strPassword;
    CString strAppDir;                // application folder, trailing backslash
    int nTradeDate = 0;               // YYYYMMDD
    // The pause after the request that has the server prepare the file.
    DWORD dwTriggerWaitMs = 2000;
    CDbImportDisplay* pDisplay = nullptr;
    // Non-zero gives up the requests and the pause (the program is ending).
    const std::atomic<int>* pAbort = nullptr;
};

// How the import of one file ended.
enum DbFileResult
{
    DBFILE_IMPORTED = 0,  // read and inserted (possibly no rows)
    DBFILE_NOT_FOUND,     // the server answered with another status than 200
    DBFILE_FAILED,        // anything else that ends the step
};

// Step 11256: shareholders into TOP10_STOCKHOLDER_DETAIL_TAB (GDLastRecv
// written after the last insert), then stock codes into STOCK_CODE_TAB.
void RunHolderImport(const DbImportStepParams& params);
// Step 11257: main force into PUBLIC_NEWS_TAB (ZLLastRecv written after
// the last insert).
void RunMainForceImport(const DbImportStepParams& params);

// One file of a step: trigger request, wait, file request, download into the
// temporary file, insert. pHeader receives the file's header when it was
// read. The sessions are the names of the trigger's and the file's.
DbFileResult ImportServerFile(const DbImportStepParams& params, DbImportKind nKind, const CString& strArgument,
                              const char* pszTriggerSession, const char* pszFileSession, CString* pHeader);

// The getfile query of a kind, its argument, the user and the password.
CString GetImportTriggerUrl(const DbImportStepParams& params, const char* pszKind, const CString& strArgument);
CString GetImportFileUrl(const DbImportStepParams& params, DbImportKind nKind);

// Texts of the steps.
extern const char* const DB_NOT_OPEN_TEXT;
extern const char* const DB_UP_TO_DATE_TEXT;
