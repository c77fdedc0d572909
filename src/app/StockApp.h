// The application object: the process-wide store of the session values, the
// settings read at start, the shared tables (stock table, formula list,
// ex-rights table, URL list), the request serials and the two process-wide
// locks; it starts the program (InitInstance) and saves its state at the end
// (ExitInstance). One static instance, `theApp`.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <shared_mutex>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "webservice/SoapEndpoint.h"
#include "data/ExRight.h"
#include "data/IndexDayData.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "news/UrlList.h"
#include "platform/Sync.h"

class CGoods;
class CFormulaList;
class CMainFrame;
class CAppFormulaHost;
class CWebContentThread;


class CStockApp : public CAppSession, public CSoapEndpointSource
{
public:
    CStockApp();
    ~CStockApp() override;
    CStockApp(const CStockApp&) = delete;
    CStockApp& operator=(const CStockApp&) = delete;

    // -- the shared tables live in the data layer (data/DataTables.h); these
    // forward to them.
    int AddStock(CGoods* pGoods) { return GetDataTables().AddStock(pGoods); }
    CGoods* FindStock(int nFullCode) const { return GetDataTables().FindStock(nFullCode); }
    void ClearStocks() { GetDataTables().ClearStocks(); }
    void SeedIndexStocks() { GetDataTables().SeedIndexStocks(); }
    void LoadStockList() { GetDataTables().LoadStockList(); }
    BOOL SaveStockList() const { return GetDataTables().SaveStockList(); }
    int GetStockCount() const { return GetDataTables().GetStockCount(); }
    CGoods* GetStockAt(int nIndex) const { return GetDataTables().GetStockAt(nIndex); }
    std::vector<CGoods*> GetStocks() const { return GetDataTables().GetStocks(); }
    int NextRequestSerial() { return GetDataTables().NextRequestSerial(); }
    CTime GetTradeDate() { return GetDataTables().GetTradeDate(); }

    // -- start-up and shut-down
    // The whole start-up: single instance, command line, settings, folders,
    // tables, the main frame. FALSE ends the program at once.
    BOOL InitInstance(int argc = 0, char** argv = nullptr);
    // Saves what the run changed; returns the exit code.
    int ExitInstance();
    // The steps of the start-up that need no window, in their order: the
    // application folder (bFromCurrentDir: the current directory), the
    // settings, the local date and time, the folder tree and the tables.
    void InitAppFolder(BOOL bFromCurrentDir);
    void ReadStartupSettings();
    void CreateFolderTree();
    void LoadTables();
    // A damaged settings file (FindDamagedProfileLines) is kept as
    // "TVORKBak.ini" (KeepDamagedCopy) and rewritten without its damaged
    // lines; the start box tells it.
    void RepairSettingsFile(const std::string& bytes);
    // Removes what saves killed half way left in the program's folder tree,
    // on a thread of its own.
    void RemoveStaleSaves();
    // Waits for that thread to end, stopping it first with bAbort.
    void EndStaleSweep(BOOL bAbort);
    // Tells the user, once, which files could not be read at start and what
    // was kept of them.
    void ReportLoadProblems();
    // The end of ExitInstance once the windows are gone: the web threads
    // stopped, the state saved, the single-instance lock released, then what
    // could not be saved told (ReportSaveProblems).
    void FinishExit();
    // The saving part of ExitInstance; what it could not write is noted
    // (NoteUnsaved).
    void SaveState();
    // Keeps the name of something the close could not save, once each, until
    // ReportSaveProblems tells it (the frame's and the view's own saves at
    // close note theirs too).
    void NoteUnsaved(const CString& strWhat);
    // One box naming what the close could not save; it closes by itself
    // after UNSAVED_BOX_TIMEOUT_MS. Nothing when all was saved.
    void ReportSaveProblems();
    // Creates m_strAppDir + the relative folder name (one level); failures
    // are not reported.
    void CreateAppFolder(const char* pszName);
    // The settings file (a system path).
    CString GetIniFile() const { return m_strAppDir + "TVORK.ini"; }

    // Hands the help file "Stock.chm" to the desktop (command 32787).
    void OnHelp();

    // -- display mode: exactly one of the three flags is set
    void SetBlockMode();
    void SetHomeMode();
    void SetWindowMode();

    // -- the URL list (GetUrlList) and the web-content threads
    // The address of that exact name, or empty.
    CString GetWebUrl(const CString& strName) const;
    // The web-service base: the list's "webservice" address or the built-in one.
    CString GetWebServiceUrl() const;
    // Starts the URL-list thread and the web-content thread (once).
    void StartWebThreads();
    // Signals both to stop and joins them; the web lists stay readable.
    void StopWebThreads();
    // The news web service's endpoint: the URL list's "webservice" address
    // (the built-in one while the list has none) and the service path.
    CString GetSoapEndpoint() override;
    void SetWebUrls(std::vector<CUrlItem> urls);
    // The provider's web server ("http://host[:port]", no closing slash), or
    // with bPublic its public site: settings System WebServer / PublicSite,
    // the provider's own hosts by default.
    CString GetProviderSite(BOOL bPublic) const;

    // -- ex-rights table (read by workers; the server's events with the user's
    // records over them)
    void LoadExRights() { GetDataTables().LoadExRights(); }
    BOOL SaveExRights() { return GetDataTables().SaveExRights(); }
    void GetStockExRights(CExRightArray& out, int nFullCode) const { GetDataTables().GetStockExRights(out, nFullCode); }
    void SetStockExRights(const CExRightArray& records, int nFullCode, const CExRightArray& shown)
    {
        GetDataTables().SetStockExRights(records, nFullCode, shown);
    }
    int GetExRightCount() const { return GetDataTables().GetExRightCount(); }

    // -- workers that write the shared tables take a writer for the time of
    // each write; ExitInstance waits for the writers of the moment and refuses
    // new ones before it saves the tables.
    class CTableWriter : public CDataTables::CTableWriter
    {
    public:
        explicit CTableWriter(CStockApp&) : CDataTables::CTableWriter(GetDataTables()) {}
    };
    void StopTableWriters() { GetDataTables().StopTableWriters(); }

    // The formula list (loaded at start, saved at exit).
    CFormulaList& GetFormulas() { return GetDataTables().GetFormulas(); }

public:
    // -- the single-instance lock "ork20" while this process holds it
    std::shared_ptr<void> m_hSingleMutex;
    CString m_strWebService;
    // -- display mode
    BOOL m_bWindowMode = FALSE;
    BOOL m_bHomeMode = TRUE;
    BOOL m_bBlockMode = FALSE;
    BOOL m_bWebKeyInput = FALSE;
    std::atomic<int> m_bShuttingDown{0};
    BOOL m_bKLineFlag = TRUE;
    BOOL m_bChartFocus = TRUE;
    // -- section Settings
    CString m_strFontSize = "0";
    CString m_strFullScreenButton = "0";
    CString m_strLevelShow = "0";
    int m_nSpacing = 8;
    short m_nMaxScrollCount = 20;
    short m_nScrollAskInterval = 30;
    int m_nPankouHilightCount = 400;
    int m_nScrollLastSpaceCount = 80;
    int m_nPankouWheelLines = 3;
    short m_nPankouRefreshTime = 2000;
    short m_nPieNoShowPercent = 55;
    int m_nTranOneSecond = 0;
    BOOL m_bPanelFocus = FALSE;
    // -- information package of the download step 11250
    int m_nPackageChunks = -1;
    int m_nTickerState = 0;
    int m_nRankPanelState = 1;
    int m_nLoginState = 0;
    int m_nDadanState = 0;
    int m_nLocalDate = 0;  // YYYYMMDD
    int m_nLocalTime = 0;  // HHMMSS
    CString m_strAppDir;
    // The words of section WebNotKey.
    std::vector<CString> m_webNotKeys;
    CString m_strTrade = "Trade.exe";
    CString m_strPdf;
    int m_nStateWnd = 0;
    int m_nChartState = 0;
    BOOL m_bWebIdle = FALSE;
    // Set by InitInstance when it created the main frame.
    CMainFrame* m_pMainWnd = nullptr;

    // The data layer's lock, trading dates, serials and tables, by the names
    // the application's code has always used.
    CMutex& m_dataLock;
    CMutex& m_dateLock;
    int& m_nTradeDate;
    int& m_nStartTradeDate;
    BOOL& m_bStartDateSet;
    std::atomic<int>& m_nRequestSerial;
    CExRightArray& m_exRights;
    CIndexDayData& m_indexBarsSH;
    CIndexDayData& m_indexBarsSZ;
    std::vector<CString>& m_pinyinTable;

    // What start-up could not read (settings, stock list, news list, formula
    // file), one text each, until ReportLoadProblems shows them.
    std::vector<CString> m_loadNotes;

    // SaveState has run: what could be saved is on disk.
    std::atomic<BOOL> m_bStateSaved{FALSE};

private:
    CCriticalSection m_unsavedLock;
    std::vector<CString> m_unsaved;
    // Guards m_strWebService, which web-service calls on workers set.
    CCriticalSection m_webServiceLock;
    std::thread m_urlListThread;
    std::thread m_sweepThread;
    std::atomic<int> m_nSweepAbort{0};
    std::atomic<int> m_nWebAbort{0};
    std::unique_ptr<CWebContentThread> m_pWebContent;
    // Installed as the formula code's host while the application object lives.
    std::unique_ptr<CAppFormulaHost> m_pFormulaHost;
};

extern CStockApp theApp;

// A third index full code of the index pages (section System key CY_Index).
extern int g_nCyIndexCode;

// The application's title: the main window's caption, its tray tip and the
// caption of every message box that has none of its own.
constexpr char APP_TITLE[] = "TavrinOrlesk";

// The password the application logs in with while no password is saved
// (section System key InitPassword).
constexpr char DEFAULT_INIT_PASSWORD[] = "629";

// What NoteUnsaved calls the settings file.
constexpr char UNSAVED_SETTINGS[] = "设置文件TVORK.ini";
// How long the box naming what the close could not save waits for the user.
constexpr UINT UNSAVED_BOX_TIMEOUT_MS = 60000;

// Where a damaged settings file is kept: "TVORKBak.ini" ("TVORKBak2.ini" ...).
constexpr char SETTINGS_BACKUP[] = "TVORKBak";
constexpr char SETTINGS_BACKUP_EXT[] = ".ini";


namespace app_testing {
// Destroys the application object and builds it afresh (a test's clean start).
void ResetApp();
}  // namespace app_testing
