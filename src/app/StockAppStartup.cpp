// The parts of start-up and shut-down that need no window: the application
// folder, the start-up settings, the folder tree, the tables and what is
// written back at exit.
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "net/SecretSetting.h"
#include "app/StockApp.h"
#include "app/NewsList.h"
#include "data/Pinyin.h"
#include "net/DownloadArchive.h"
#include "news/WebContent.h"
#include "news/WebIndex.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "formula/FormulaList.h"
#include "level2/tick/Level2Settings.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/Wnd.h"
#include "platform/SystemPath.h"

int g_nCyIndexCode = 1399300;

namespace {

// The default of section Proxy key Address.
constexpr char kDefaultProxyAddress[] = "192.168.0.1";

// Start-up texts are read into 100-byte buffers, as they always were.
CString ReadText(const char* pszSection, const char* pszKey, const char* pszDefault, const CString& strFile)
{
    char buffer[100];
    GetPrivateProfileString(pszSection, pszKey, pszDefault, buffer, sizeof(buffer), strFile);
    return buffer;
}

int ReadInt(const char* pszSection, const char* pszKey, int nDefault, const CString& strFile)
{
    return static_cast<int>(GetPrivateProfileInt(pszSection, pszKey, nDefault, strFile));
}

// "n" keys pszFormat % 1..n, the count itself a text taken as a number.
void ReadNumberedTexts(const char* pszSection, const char* pszCountKey, const char* pszFormat,
                       const CString& strFile, std::vector<CString>& out)
{
    out.clear();
    const int nCount = std::atoi(ReadText(pszSection, pszCountKey, "1", strFile));
    for (int i = 1; i <= nCount && i <= 10000; ++i) {
        CString strKey;
        strKey.Format(pszFormat, i);
        out.push_back(ReadText(pszSection, strKey, "", strFile));
    }
}

}  // namespace

void CStockApp::InitAppFolder(BOOL bFromCurrentDir)
{
    if (bFromCurrentDir) SetAppFolder(".");
    m_strAppDir = GetAppFolder();
    if (m_strAppDir.IsEmpty() || m_strAppDir[m_strAppDir.GetLength() - 1] != '\\') m_strAppDir += '\\';
}

void CStockApp::ReadStartupSettings()
{
    const CString strIni = GetIniFile();
    m_loadNotes.clear();
    {
        // There but unreadable: every setting takes its default and the file
        // is not written over (the profile writer refuses a file it cannot read).
        std::string bytes;
        if (ReadWholeFile(strIni, bytes))
            RepairSettingsFile(bytes);
        else if (PathExists(strIni))
            m_loadNotes.push_back("设置文件TVORK.ini无法读取,本次使用默认设置,原文件保留不变。");
    }
    m_nPankouRefreshTime = static_cast<short>(ReadInt("Settings", "PankouRefreshTime", 2000, strIni));
    m_nPieNoShowPercent = static_cast<short>(ReadInt("Settings", "PieNoShowPercent", 55, strIni));
    m_nPankouWheelLines = ReadInt("Settings", "PankouWheelLines", 3, strIni);
    m_nPankouHilightCount = ReadInt("Settings", "PankouHilightCount", 400, strIni);
    m_nScrollLastSpaceCount = ReadInt("Settings", "ScrollLastSpaceCount", 80, strIni);
    m_nSpacing = ReadInt("Settings", "Spacing", 8, strIni);
    m_nMaxScrollCount = static_cast<short>(ReadInt("Settings", "MaxScrollCount", 20, strIni));
    m_nScrollAskInterval = static_cast<short>(ReadInt("Settings", "ScrollAskInterval", 30, strIni));
    g_nCyIndexCode = ReadInt("System", "CY_Index", 1399300, strIni);

    m_nLocalDate = GetLocalDateInt();
    m_nLocalTime = GetLocalTimeInt();

    const int nValueDate = ReadInt("System", "ValueDate", 20000216, strIni);
    {
        CSingleLock lock(&m_dataLock, TRUE);
        m_nTradeDate = nValueDate;
    }
    {
        CSingleLock lock(&m_dateLock, TRUE);
        m_nStartTradeDate = nValueDate;
    }
    m_nDownLoadDate = ReadInt("System", "DownLoadDate", 19990101, strIni);
    m_bUseProxy = ReadInt("Proxy", "Use", 0, strIni);
    m_strProxyAddr = ReadText("Proxy", "Address", kDefaultProxyAddress, strIni);
    m_nProxyPort = static_cast<short>(ReadInt("Proxy", "Port", 1080, strIni));
    m_strProxyUser = ReadText("Proxy", "UserName", "", strIni);
    m_strProxyPassword = ReadSecretSetting("Proxy", "Password", "", strIni);
    m_strTrade = ReadText("System", "Trade", "Trade.exe", strIni);
    m_strVersion = ReadText("System", "Version", "V 1.80", strIni);
    m_strPdf = ReadText("System", "PDF", "", strIni);
    m_nTranOneSecond = ReadInt("Settings", "TranOneSecond", 0, strIni);
    Level2Settings level2 = GetLevel2Settings();
    level2.m_nPankouRefreshTime = m_nPankouRefreshTime;
    level2.m_nPankouWheelLines = m_nPankouWheelLines;
    level2.m_nPankouHilightCount = m_nPankouHilightCount;
    level2.m_nTranOneSecond = m_nTranOneSecond;
    SetLevel2Settings(level2);
    m_strFontSize = ReadText("Settings", "FontSize", "0", strIni);
    m_strFullScreenButton = ReadText("Settings", "FullScreenButtonChoose", "0", strIni);
    m_strLevelShow = ReadText("Settings", "LevelShow", "0", strIni);
    ReadNumberedTexts("Host", "Hosttotal", "IP%d", strIni, m_hosts);
    ReadNumberedTexts("WebNotKey", "strcount", "NotKey%d", strIni, m_webNotKeys);
    m_strServer = ReadText("System", "Address", "", strIni);
    // The password used while none is saved.
    m_strPassword = ReadSecretSetting("System", "InitPassword", DEFAULT_INIT_PASSWORD, strIni);
}

void CStockApp::RepairSettingsFile(const std::string& bytes)
{
    std::string repaired;
    int nFirstLine = 0;
    const int nDamaged = FindDamagedProfileLines(bytes, &repaired, &nFirstLine);
    if (nDamaged == 0) return;
    // The damaged file is kept before its damaged lines go, so that nothing
    // is lost and the next start reads a sound file (and says nothing).
    const CString strKept = KeepDamagedCopy(m_strAppDir, SETTINGS_BACKUP, SETTINGS_BACKUP_EXT, bytes);
    CString strNote;
    if (strKept.IsEmpty())
        strNote.Format("设置文件TVORK.ini有%d行已损坏(第一处在第%d行),原文件无法另存,保留不变。", nDamaged, nFirstLine);
    else if (!SaveFileAtomically(GetIniFile(), repaired))
        strNote.Format("设置文件TVORK.ini有%d行已损坏(第一处在第%d行),原文件已另存为%s。", nDamaged, nFirstLine,
                       strKept.GetString());
    else
        strNote.Format("设置文件TVORK.ini有%d行已损坏(第一处在第%d行),这些设置改用默认值,原文件已另存为%s。",
                       nDamaged, nFirstLine, strKept.GetString());
    m_loadNotes.push_back(strNote);
}

void CStockApp::CreateAppFolder(const char* pszName)
{
    CreateDirectory(m_strAppDir + pszName);
}

void CStockApp::CreateFolderTree()
{
    for (const char* pszName : {"Group", "User", "Temp", "Data"}) CreateAppFolder(pszName);
    static const char* const kMarketFolders[] = {"", "\\buysell", "\\buysell\\bs", "\\buysell\\bs2",
                                                 "\\buysell\\tranExp", "\\buysell\\bg", "\\buysell\\bb",
                                                 "\\minute", "\\hismin", "\\hisday", "\\info", "\\Tool"};
    for (const char* pszMarket : {"Data\\shanghai", "Data\\shenzhen"})
        for (const char* pszSub : kMarketFolders) CreateAppFolder(CString(pszMarket) + pszSub);
    CreateAppFolder("Data\\news");
}

void CStockApp::RemoveStaleSaves()
{
    // A save killed half way leaves its temporary file beside its target,
    // which nothing else would ever remove. Every file the program saves lies
    // in its folder tree (sector classes are folders of any name, downloads
    // mirror the server's paths), the deepest four levels down
    // (Data\shanghai\buysell\bs): the tree is swept, with room to spare.
    // Tens of thousands of cache files are listed on the way, beside the
    // start rather than before it: the sweep only removes files of other
    // processes, which nothing of this run reads or writes.
    if (m_sweepThread.joinable()) return;
    m_nSweepAbort = 0;
    m_sweepThread = std::thread([this, strAppDir = m_strAppDir] { RemoveStaleSaveFiles(strAppDir, 6, &m_nSweepAbort); });
}

void CStockApp::EndStaleSweep(BOOL bAbort)
{
    if (bAbort) m_nSweepAbort = 1;
    if (m_sweepThread.joinable()) m_sweepThread.join();
}

void CStockApp::LoadTables()
{
    CDataTables& tables = GetDataTables();
    tables.m_indexBarsSH.m_nFullCode = FULLCODE_SH_INDEX;
    tables.m_indexBarsSZ.m_nFullCode = FULLCODE_SZ_INDEX;
    tables.LoadIndexDayBars();
    LoadPinyinTable("Hzk.dat", tables.m_pinyinTable);
    tables.LoadStockList();
    int nStartDate;
    {
        CSingleLock lock(&m_dateLock, TRUE);
        nStartDate = m_nStartTradeDate;
    }
    GetNewsList().LoadNewsList(m_strAppDir, nStartDate);
    // The download steps insert the headlines they fetch.
    SetDownloadNewsList(&GetNewsList());
    tables.GetFormulas().LoadFormulas();
    tables.LoadExRights();
    for (const CString& strNote :
         {tables.GetStockListNote(), GetNewsList().GetLoadNote(), tables.GetFormulas().GetLoadNote(),
          tables.GetExRightsNote()})
        if (!strNote.IsEmpty()) m_loadNotes.push_back(strNote);
}

void CStockApp::ReportLoadProblems()
{
    if (m_loadNotes.empty()) return;
    CString strText;
    for (const CString& strNote : m_loadNotes) {
        if (!strText.IsEmpty()) strText += "\n";
        strText += strNote;
    }
    m_loadNotes.clear();
    AfxMessageBox(strText, MB_OK | MB_ICONWARNING);
}

void CStockApp::SaveState()
{
    StopTableWriters();
    if (!GetFormulas().SaveFormulas()) NoteUnsaved("公式文件TVORK.ind");
    const CString strIni = GetIniFile();
    int nTradeDate;
    {
        CSingleLock lock(&m_dataLock, TRUE);
        nTradeDate = m_nTradeDate;
    }
    CString strValue;
    BOOL bSettings = TRUE;
    strValue.Format("%ld", static_cast<long>(nTradeDate));
    bSettings &= WritePrivateProfileString("System", "ValueDate", strValue, strIni);
    strValue.Format("%ld", static_cast<long>(m_nCqUpDate));
    bSettings &= WritePrivateProfileString("System", "CQ_UpDate", strValue, strIni);
    strValue.Format("%ld", static_cast<long>(m_nDownLoadDate));
    bSettings &= WritePrivateProfileString("System", "DownLoadDate", strValue, strIni);
    bSettings &= WritePrivateProfileString("User", "Color", g_strColorScheme, strIni);
    if (!bSettings) NoteUnsaved(UNSAVED_SETTINGS);
    if (!SaveStockList()) NoteUnsaved("股票列表Group\\TVGoods.dat");
    if (!GetNewsList().SaveNewsList(m_strAppDir)) NoteUnsaved("新闻列表TVNews.dat");
    m_bStateSaved = TRUE;
}

void CStockApp::FinishExit()
{
    EndStaleSweep(TRUE);
    StopWebThreads();
    SaveState();
    // The files are as they will stay: a new start need not wait for the box.
    m_hSingleMutex.reset();
    ReportSaveProblems();
}

void CStockApp::NoteUnsaved(const CString& strWhat)
{
    CSingleLock lock(&m_unsavedLock, TRUE);
    for (const CString& s : m_unsaved)
        if (s == strWhat) return;
    m_unsaved.push_back(strWhat);
}

void CStockApp::ReportSaveProblems()
{
    std::vector<CString> unsaved;
    {
        CSingleLock lock(&m_unsavedLock, TRUE);
        unsaved.swap(m_unsaved);
    }
    if (unsaved.empty()) return;
    CString strText = "退出时以下文件未能保存(磁盘已满或无法写入),它们保留原来的内容:";
    for (const CString& strWhat : unsaved) strText += "\n" + strWhat;
    // Nobody may be at the screen as the program ends: the box goes by itself.
    MessageBoxTimeout(strText, GetMessageBoxCaption(), MB_OK | MB_ICONWARNING, UNSAVED_BOX_TIMEOUT_MS);
}

void CStockApp::OnHelp()
{
    ShellExecute(nullptr, "open", "Stock.chm", nullptr, nullptr, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------
// Display mode

void CStockApp::SetBlockMode()
{
    m_bBlockMode = TRUE;
    m_bHomeMode = FALSE;
    m_bWindowMode = FALSE;
}

void CStockApp::SetHomeMode()
{
    m_bBlockMode = FALSE;
    m_bHomeMode = TRUE;
    m_bWindowMode = FALSE;
}

void CStockApp::SetWindowMode()
{
    m_bBlockMode = FALSE;
    m_bHomeMode = FALSE;
    m_bWindowMode = TRUE;
}

// ---------------------------------------------------------------------------
// URL list

CString CStockApp::GetWebUrl(const CString& strName) const
{
    return GetUrlList().GetWebUrl(strName);
}

CString CStockApp::GetWebServiceUrl() const
{
    return GetUrlList().GetWebServiceUrl();
}

void CStockApp::StartWebThreads()
{
    if (m_pWebContent) return;
    m_nWebAbort = 0;
    // The provider's web server is a setting, like its other sites.
    char buffer[256];
    GetPrivateProfileString("System", "WebServer", BUILTIN_WEB_SERVER, buffer, sizeof(buffer), GetIniFile());
    const CString strServer = buffer;
    // The HTTP library's one-time set-up is done here, before its threads.
    LoadHttpLibrary();
    m_pWebContent = std::make_unique<CWebContentThread>([] { return GetUrlList().GetWebServiceUrl(); });
    m_pWebContent->Start(GetWebLists());
    // A list that arrives after the content thread's first pass (a slow
    // server) wakes it, so the lists are filled from the new host now and
    // not a period later.
    CWebContentThread* pContent = m_pWebContent.get();
    m_urlListThread = std::thread([this, strServer, pContent] {
        if (UrlListThread(strServer, &m_nWebAbort)) pContent->Wake();
    });
}

void CStockApp::StopWebThreads()
{
    m_nWebAbort = 1;
    if (m_pWebContent) m_pWebContent->Stop();
    if (m_urlListThread.joinable()) m_urlListThread.join();
}

CString CStockApp::GetSoapEndpoint()
{
    const CString strWebService = GetWebUrl("webservice");
    {
        CSingleLock lock(&m_webServiceLock, TRUE);
        m_strWebService = strWebService;
    }
    return MakeSoapEndpoint(strWebService);
}

CString CStockApp::GetProviderSite(BOOL bPublic) const
{
    CString strSite = bPublic ? ReadText("System", "PublicSite", "http://www.tavrinorlesk.net", GetIniFile())
                              : ReadText("System", "WebServer", "http://www.tavrinorlesk.com", GetIniFile());
    while (strSite.GetLength() > 0 && strSite[strSite.GetLength() - 1] == '/') strSite = strSite.Left(strSite.GetLength() - 1);
    return strSite;
}

void CStockApp::SetWebUrls(std::vector<CUrlItem> urls)
{
    GetUrlList().Set(std::move(urls));
}
