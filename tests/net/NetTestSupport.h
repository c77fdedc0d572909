// Shared by the socket and integration tests: the Qt event loop, child
// processes (the simulator, the SOCKS servers), a raw loopback peer and a main
// view that records what the sockets tell it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "net/ViewServices.h"
#include "net/AuthSocket.h"
#include "net/QuoteServerSocket.h"

namespace nettest {

// The application's Qt core object, made once.
void EnsureQtApp();
using testsupport::PumpFor;
using testsupport::PumpUntil;
// A loopback port held bound and not listening: a connection to it is
// refused, and no other socket is given it while it is held (the kernel hands
// no bound port to another bind of port 0 or to an outgoing connection).
// Reuse::Address lets a server started on it bind it meanwhile when its
// listener sets SO_REUSEADDR, as servers do; Reuse::Port also lets a listener
// with SO_REUSEPORT have it (the simulator under --reuse-port); Reuse::None
// keeps it from every other bind, so nothing can serve it while it is held.
class HeldPort
{
public:
    enum class Reuse { None, Address, Port };
    // nPort 0: a port nobody holds.
    explicit HeldPort(int nPort = 0, Reuse reuse = Reuse::None);
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    // 0 when the port could not be had.
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
// TRUE once something accepts connections on the loopback port.
bool WaitForListener(int port, int timeoutMs = 5000);
// The body a GET of the address answers with (empty when it cannot be had).
std::string HttpGet(const char* pszUrl);

using ChildProcess = testsupport::ChildProcess;

// The simulator's market clock held at its start time (--hold-clock-file)
// until the test has opened what must be open before a moment of the day
// (the open): however long that takes on a loaded machine, the moment comes
// after it. Args() go on the simulator's command line (restarts included);
// Release() starts the clock, as does the end of the object.
class HeldClock
{
public:
    // The file is made in the folder (a test's own temporary folder).
    explicit HeldClock(const std::string& folder);
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    // False when the file could not be made (the clock would not be held).
    bool Held() const { return m_bHeld; }
    std::vector<std::string> Args() const { return {"--hold-clock-file", m_path}; }
    void Release();
    // The clock runs on to nTime (HHMMSS) and stands there (where it is,
    // when it is past it) until the next StopAt or Release.
    bool StopAt(int nTime);

private:
    std::string m_path;
    bool m_bHeld = false;
};

// The market simulator on loopback ports it picks and says.
class Simulator
{
public:
    // Starts it with the extra arguments; false when it does not report ready.
    bool Start(const std::string& root, const std::vector<std::string>& extra = {});
    // Stops it (unless stopped) and starts it again on the ports it had, as a
    // server that went down and came back; false when it cannot have them
    // again.
    bool Restart(const std::string& root, const std::vector<std::string>& extra = {});
    // Starts it writing its stock list into the root, as the stock-code
    // download would.
    bool StartWithStockList(const std::string& root, const std::vector<std::string>& extra = {});
    int AuthPort() const { return m_authPort; }
    int QuotePort() const { return m_quotePort; }
    // The HTTP server's port as the simulator reported it (0: none), so a
    // test can start it on "--http-port 0" and race no other run for a port.
    int HttpPort() const { return m_httpPort; }
    // Stops it. Its ports stay held (connections to them are refused) until
    // it starts again or goes, so no other test's server or connection takes
    // them before a restart.
    void Stop();

private:
    bool StartOn(const std::string& root, int authPort, int quotePort, const std::vector<std::string>& extra,
                 bool bStockList = false);

    ChildProcess m_process;
    std::vector<std::unique_ptr<HeldPort>> m_held;
    int m_authPort = 0;
    int m_quotePort = 0;
    int m_httpPort = 0;
};

// The main view as the sockets see it: both sockets, the status texts, and
// what the view was asked to do.
class TestView : public CViewServices
{
public:
    TestView();
    ~TestView() override;

    void SetStatusText(const CString& strText) override { m_statuses.push_back(strText); }
    BOOL IsShowMessages() const override { return m_bShowMessages; }
    void OnConnectionLost(UINT nElapse) override { m_nLostTimer = static_cast<int>(nElapse); }
    void SetSendMeter(int nBytes) override { m_nSendMeter = nBytes; }
    void SetReceiveMeter(int nBytes) override { m_nReceiveMeter = nBytes; }
    void OnDataArrived() override { ++m_nDataArrived; }
    void RequestScreenData() override { ++m_nScreenRequests; }
    CQuoteServerSocket* GetDataSocket() override { return &m_data; }
    BOOL HasMainFrame() const override { return TRUE; }
    BOOL StartGroupUpdate() override
    {
        ++m_nGroupUpdates;
        return TRUE;
    }
    BOOL HasGroupUpdate() const override { return m_bGroupUpdate; }
    void OnGroupUpdateData(const BYTE*, int nLength) override { m_groupChunks.push_back(nLength); }
    BOOL IsRunningJob(DWORD dwSerial) const override { return m_bJobRunning && dwSerial == m_dwJobSerial; }
    void OnJobData(const BYTE*, WORD nLength) override { m_jobReplies.push_back(nLength); }
    void QueueFirstJobs(BOOL bExRights) override { m_firstJobs.push_back(bExRights); }
    void AddFileTask(int nKind, const CString& strName, const CString& strUrl, const CString& strLocalFile) override
    {
        m_fileTasks.push_back({nKind, strName, strUrl, strLocalFile});
    }

    // Logs in through the authentication server at the port, as the login
    // dialog does.
    void Connect(int authPort);
    bool StatusSeen(const CString& text) const;

    struct FileTask
    {
        int nKind;
        CString strName, strUrl, strLocalFile;
    };

    CAuthSocket m_auth;
    CQuoteServerSocket m_data;
    BOOL m_bShowMessages = TRUE;
    std::vector<CString> m_statuses;
    int m_nLostTimer = 0;
    int m_nSendMeter = 0;
    int m_nReceiveMeter = 0;
    int m_nDataArrived = 0;
    int m_nScreenRequests = 0;
    int m_nGroupUpdates = 0;
    std::vector<BOOL> m_firstJobs;
    BOOL m_bGroupUpdate = FALSE;
    std::vector<int> m_groupChunks;
    BOOL m_bJobRunning = FALSE;
    DWORD m_dwJobSerial = 0;
    std::vector<int> m_jobReplies;
    std::vector<FileTask> m_fileTasks;
};

// Restores the connection settings of the application between tests.
void ResetSession();
// A clean start for a test: the Qt loop, a fresh application object, the
// application folder, default connection settings and no server clock.
void StartCleanSession(const std::string& appFolder);

class TestView;
// The simulator on the trading day nDate (extra options after it), its stock
// list loaded into the stock table, and the view logged in; true once online
// with the server's date.
bool StartMarketAndLogIn(Simulator& sim, TestView& view, const std::string& root, int nDate,
                         const std::vector<std::string>& extra = {});

// A raw loopback server that accepts one connection and writes exactly the
// bytes a test gives it.
class RawPeer
{
public:
    RawPeer();
    ~RawPeer();
    int Port() const { return m_port; }
    // Accepts the waiting connection (the event loop runs meanwhile).
    bool Accept(int timeoutMs = 5000);
    bool Write(const std::string& bytes);
    bool Write(const std::vector<unsigned char>& bytes);
    // Everything received so far.
    std::string ReadAvailable();
    // Reads until at least n bytes have come or timeoutMs passes.
    std::string ReadAtLeast(size_t n, int timeoutMs = 5000);
    void CloseConnection();
    // Ends the connection with a reset, as a peer that went away abruptly.
    void ResetConnection();
    // TRUE when the client has closed its end.
    bool PeerClosed(int timeoutMs = 5000);

private:
    int m_listener = -1;
    int m_conn = -1;
    int m_port = 0;
};

// A whole message: header with the serial, type and flags, then the body.
std::vector<unsigned char> MakeMessage(DWORD dwSerial, WORD wType, const std::vector<unsigned char>& body,
                                       BYTE byFlags = 0, DWORD dwSession = 0);

}  // namespace nettest
