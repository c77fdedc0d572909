// The values of the application object that the server connection reads and
// writes: login, proxy, session value, online state and download progress.
// The application object derives from CAppSession and registers itself with
// SetAppSession; until it does, a default instance serves.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CAppSession
{
public:
    CAppSession() = default;
    virtual ~CAppSession() = default;
    CAppSession(const CAppSession&) = delete;
    CAppSession& operator=(const CAppSession&) = delete;

    // Writes the text of the first network adapter's address,
    // "%02X-%02X-..." (17 characters, no terminator), into a zero-filled
    // field of at least 18 bytes; six groups of 00 without an adapter.
    virtual void GetMacAddress(char* pBuffer);
    // Called under the data lock when a later trading date arrives: empties
    // the day caches and resets the daily values of every stock record.
    virtual void OnNewTradeDay();

    // -- login (section System)
    CString m_strUser = "guest";
    CString m_strPassword;
    CString m_strServer;
    // -- proxy (section Proxy)
    BOOL m_bUseProxy = FALSE;
    CString m_strProxyAddr;
    short m_nProxyPort = 1080;
    CString m_strProxyUser;
    CString m_strProxyPassword;
    // -- section System key DrawBuffer: data messages go through the receive ring
    BOOL m_bDrawBuffer = FALSE;
    // -- the session value of the last received header, sent with every request
    LONG m_nSession = 0;
    // -- 1 after an accepted login, 0 after a failed connect or login
    BOOL m_bOnline = FALSE;
    // -- the running download step's counts and the first step's end
    int m_nJobTotal = 0;
    int m_nJobDone = 0;
    BOOL m_bFirstJobDone = FALSE;
    // -- date of the last ex-rights update (section System key CQ_UpDate)
    int m_nCqUpDate = 0;
    // -- the last whole day when the last complete day download was asked (a
    //    bound: the trading date - 1 during the session; section System key
    //    DownLoadDate)
    int m_nDownLoadDate = 0;
    // -- the ex-rights step has loaded the table in this session
    BOOL m_bExRightsLoaded = FALSE;
    // -- quote hosts "name(address)" (section Host)
    std::vector<CString> m_hosts;
    // -- the login dialog's choices: keep to the chosen server, save the
    // password, log in as a free user; the first run of the program
    BOOL m_bLockServer = FALSE;
    BOOL m_bLock = FALSE;
    BOOL m_bFree = TRUE;
    BOOL m_bIsFirstRun = FALSE;
    // The K-line chart was left neither maximized nor with its chip
    // distribution at its last click; the single-stock page reads it.
    BOOL m_bPlainKLine = TRUE;
    // -- the information package the download step received whole
    std::vector<BYTE> m_pPackage;
    int m_nPackageSize = 0;
    int m_nPackageId = 0;
    CString m_strPackageName;
    CString m_strPackageText;
    // -- the program's version text (section System key Version)
    CString m_strVersion = "V1.70 Beta";
};

// The registered application object, or the default instance.
CAppSession& GetAppSession();
// NULL restores the default instance.
void SetAppSession(CAppSession* pSession);

namespace net_testing {
// Builds the default instance afresh (a test's clean start without an
// application object).
void ResetSession();
}  // namespace net_testing
