// The application object: the process-wide store of the session values, the
// settings read at start, the shared tables (stock table, formula list,
// ex-rights table, URL list), the request serials and the two process-wide
// locks; it starts the program (InitInstance) and saves its state at the end
// (ExitInstance). One static instance, `theApp`.
#pragma once

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "app/AppSession.h"
#include "data/ExRight.h"
#include "data/IndexDayData.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/Sync.h"

class CGoods;
class CFormulaList;
class CMainFrame;

// An entry of the URL list: a name and its address.
struct CUrlItem
{
    CString m_strName;
    CString m_strUrl;
};

class CStockApp : public CAppSession
{
public:
    CStockApp();
    ~CStockApp() override;
    CStockApp(const CStockApp&) = delete;
    CStockApp& operator=(const CStockApp&) = delete;

    // -- the stock table, sorted by ascending full code, one record per full
    // code. Worker threads read it while the UI thread changes it: every
    // access goes through these calls, which take the table's lock.
    //
    // A record, once in the table, stays alive until the application object
    // goes: a reload refreshes the record of every full code it keeps in place
    // and moves the others off the table, so pointers held by lists, data sets
    // and workers never dangle.

    // Inserts the record at its sorted place and returns its index; -1 (the
    // caller keeps the record) when its name is empty, starts with byte 0x01,
    // or the full code is taken.
    int AddStock(CGoods* pGoods);
    // The record of a full code, or NULL.
    CGoods* FindStock(int nFullCode) const;
    // Takes every record off the table (they stay alive, off-table).
    void ClearStocks();
    // Puts the eight index records in the table.
    void SeedIndexStocks();
    // Replaces the table with the records of the stock list file; a missing
    // file leaves the table empty.
    void LoadStockList();
    // Writes the table to the stock list file, replacing it whole; FALSE when
    // it could not be written (the old file then stays as it was).
    BOOL SaveStockList() const;

    int GetStockCount() const;
    // The record at a table index, or NULL out of range.
    CGoods* GetStockAt(int nIndex) const;
    // The table as it stands now, for walking it in order without holding the
    // lock (the records stay valid, see above).
    std::vector<CGoods*> GetStocks() const;

    // -- request serials: 101, 102, ... 3001, then 100, 101 and on.
    int NextRequestSerial();

    // -- trading date
    // m_nTradeDate at local midnight, read under the data lock.
    CTime GetTradeDate();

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
    // The saving part of ExitInstance.
    void SaveState();
    // Creates m_strAppDir + the relative folder name (one level); failures
    // are not reported.
    void CreateAppFolder(const char* pszName);
    // The settings file (a system path).
    CString GetIniFile() const { return m_strAppDir + "TVORK.ini"; }

    // -- display mode: exactly one of the three flags is set
    void SetBlockMode();
    void SetHomeMode();
    void SetWindowMode();

    // -- the URL list
    // The address of that exact name, or empty.
    CString GetWebUrl(const CString& strName) const;
    void SetWebUrls(std::vector<CUrlItem> urls);

    // -- ex-rights table (read by workers, replaced by the download step)
    void LoadExRights();
    void SaveExRights();
    void GetStockExRights(CExRightArray& out, int nFullCode) const;
    void SetStockExRights(const CExRightArray& records, int nFullCode);
    void ReplaceExRights(const CExRightArray& records);
    int GetExRightCount() const;

    // -- workers that write the shared tables take a writer for the time of
    // each write; ExitInstance waits for the writers of the moment and refuses
    // new ones before it saves the tables.
    class CTableWriter
    {
    public:
        explicit CTableWriter(CStockApp& app);
        ~CTableWriter();
        CTableWriter(const CTableWriter&) = delete;
        CTableWriter& operator=(const CTableWriter&) = delete;
        // FALSE once the shut-down has begun: the worker must not write.
        BOOL IsGranted() const { return m_bGranted; }

    private:
        CStockApp& m_app;
        BOOL m_bGranted;
    };
    // Refuses new writers and waits until the current ones are done.
    void StopTableWriters();

    // The formula list (loaded at start, saved at exit).
    CFormulaList& GetFormulas() { return *m_pFormulas; }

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
    BOOL m_bExRightsLoaded = FALSE;
    int m_nTickerState = 0;
    int m_nRankPanelState = 1;
    CString m_strVersion = "V1.70 Beta";
    int m_nLoginState = 0;
    int m_nDadanState = 0;
    int m_nLocalDate = 0;  // YYYYMMDD
    int m_nLocalTime = 0;  // HHMMSS
    int m_nDownLoadDate = 0;
    CString m_strAppDir;
    BOOL m_bLockServer = FALSE;
    BOOL m_bLock = FALSE;
    BOOL m_bFree = TRUE;
    BOOL m_bIsFirstRun = FALSE;
    // Quote hosts "name(address)" (section Host) and the words of section
    // WebNotKey.
    std::vector<CString> m_hosts;
    std::vector<CString> m_webNotKeys;
    std::vector<BYTE> m_pPackage;
    int m_nPackageSize = 0;
    int m_nPackageId = 0;
    CString m_strPackageName;
    CString m_strPackageText;
    CString m_strTrade = "Trade.exe";
    CString m_strPdf;
    int m_nStateWnd = 0;
    int m_nChartState = 0;
    BOOL m_bWebIdle = FALSE;
    // Set by InitInstance when it created the main frame.
    CMainFrame* m_pMainWnd = nullptr;

    // Guards m_nTradeDate and the cache files, data sets, ranking caches and
    // index day bars.
    CMutex m_dataLock;
    // Guards m_nStartTradeDate and m_bStartDateSet.
    CMutex m_dateLock;
    int m_nTradeDate = 0;        // YYYYMMDD
    int m_nStartTradeDate = 0;   // YYYYMMDD, the server date first taken over
    BOOL m_bStartDateSet = FALSE;
    std::atomic<int> m_nRequestSerial{100};
    // The ex-rights table, ascending by (code, date); see the calls above.
    CExRightArray m_exRights;
    // Day bars of the two market indexes (full codes 1 and 1399001).
    CIndexDayData m_indexBarsSH;
    CIndexDayData m_indexBarsSZ;
    // Lines of the character table "Hzk.dat": an initial letter followed by
    // the characters with that pinyin initial.
    std::vector<CString> m_pinyinTable;

private:
    // Index of the first record whose full code is not below nFullCode.
    static size_t LowerBound(const std::vector<CGoods*>& table, int nFullCode);
    static int InsertSorted(std::vector<CGoods*>& table, CGoods* pGoods);

    mutable std::shared_mutex m_stocksLock;
    std::vector<CGoods*> m_stocks;
    mutable std::shared_mutex m_exRightsLock;
    mutable std::shared_mutex m_urlsLock;
    std::vector<CUrlItem> m_urls;
    std::unique_ptr<CFormulaList> m_pFormulas;
    // Writers of the tables hold it shared; the shut-down takes it whole.
    std::shared_mutex m_tableWriters;
    std::atomic<bool> m_bTablesClosed{false};

    // Records that left the table; owned, deleted with the application.
    std::vector<CGoods*> m_offTable;
};

extern CStockApp theApp;

// A third index full code of the index pages (section System key CY_Index).
extern int g_nCyIndexCode;

// The password the application logs in with while no password is saved
// (section System key InitPassword).
constexpr char DEFAULT_INIT_PASSWORD[] = "629";

// FindStock of market * 1000000 + code.
CGoods* FindStockByCode(signed char cMarket, int nCode);

namespace app_testing {
// Destroys the application object and builds it afresh (a test's clean start).
void ResetApp();
}  // namespace app_testing
