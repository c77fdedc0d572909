// Logging in through real SOCKS servers started on loopback: dante (SOCKS4
// and SOCKS5 without authentication) and microsocks (SOCKS5 with user name
// and password), with the refusals and the fall-back from one kind to the
// next.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

// The simulator is started on this trading day, and Online() waits until the server's date equals
// it.
constexpr int kDate = 20240104;

// Each test starts its proxy, calls UseProxy and then view.Connect, and pumps the event loop until
// the outcome shows. The members are destroyed in reverse order, so the view's sockets go before
// the proxy process, the held port and the simulator they talk to.
class Proxy : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on a running
    // simulator. The short push interval lets a test see several pushes soon after login.
    void SetUp() override
    {
        StartCleanSession(dir.path());
        ASSERT_TRUE(sim.Start(dir.path(), {"--date", std::to_string(kDate), "--push-ms", "50"}));
    }

    // The configuration offers no authentication method other than "none", so dante never asks for
    // a user name. Only loopback clients are let through.
    bool StartDante()
    {
        std::string conf = dir.file("danted.conf");
        std::ofstream out(conf);
        out << "logoutput: " << dir.file("danted.log") << "\n"
            << "internal: 127.0.0.1 port = " << proxyPort << "\n"
            << "external: 127.0.0.1\n"
            << "socksmethod: none\n"
            << "clientmethod: none\n";
        // Started as root, dante gives up its rights for ordinary work and needs to know which
        // account to change to; an ordinary user has no rights to give up.
        if (geteuid() == 0) out << "user.privileged: root\nuser.unprivileged: nobody\n";
        out << "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
            << "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n";
        // Closing flushes the text to disk before the child process opens the file.
        out.close();
        if (!proxy.Start("/usr/sbin/danted", {"-f", conf, "-p", dir.file("danted.pid"), "-N", "1"})) return false;
        // A started process need not be listening yet; a login sent too early would be refused and
        // look like a proxy failure.
        return WaitForListener(proxyPort);
    }

    // With -u and -P given, microsocks refuses a greeting that offers only "no authentication",
    // which the fall-back test relies on.
    bool StartMicrosocks(const std::string& user, const std::string& password)
    {
        if (!proxy.Start("/usr/bin/microsocks",
                         {"-i", "127.0.0.1", "-p", std::to_string(proxyPort), "-u", user, "-P", password}))
            return false;
        return WaitForListener(proxyPort);
    }

    // Call this before view.Connect. The address and the credentials go into the application
    // session, but the kind to try first goes to the authentication socket, which hands the kind
    // that worked on to the quote socket.
    void UseProxy(short kind, const char* user = "", const char* password = "")
    {
        CAppSession& app = GetAppSession();
        app.m_bUseProxy = TRUE;
        app.m_strProxyAddr = "127.0.0.1";
        // The setting is a 16-bit signed value, so a port above 32767 is stored negative: 40000
        // becomes -25536 with the same bits.
        app.m_nProxyPort = static_cast<short>(proxyPort);
        app.m_strProxyUser = user;
        app.m_strProxyPassword = password;
        view.m_auth.m_nProxyKind = kind;
    }

    // The date comes in a message after the login reply, so both conditions together show that the
    // quote connection carries traffic beyond the login.
    bool Online() const { return GetAppSession().m_bOnline && g_nServerDate == kDate; }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    Simulator sim;
    // The proxies bind a port the test holds, so no other test's server or
    // connection has it first.
    HeldPort proxyHold{0, HeldPort::Reuse::Address};
    // Must stay below proxyHold: members are initialized in the order of declaration.
    const int proxyPort = proxyHold.Port();
    ChildProcess proxy;
    TestView view;
};

TEST_F(Proxy, Socks5WithoutAuthenticationThroughDante)
{
    ASSERT_TRUE(StartDante());
    UseProxy(PROXY_SOCKS5);
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }));
    for (const char* s : {"连接代理服务器成功!", "通过代理连接目标...", "代理连接成功，正在等待数据...", "获取行情服务器信息...",
                          "检查用户信息...", "登录成功"})
        EXPECT_TRUE(view.StatusSeen(s)) << testsupport::U8(s);
    EXPECT_EQ(view.m_data.m_nProxyKind, PROXY_SOCKS5);
    EXPECT_EQ(view.m_data.m_nProxyState, 0);
    // Counted only after login, so the three further messages waited for cannot be part of the
    // login exchange.
    int before = view.m_data.m_nRecvMsgs;
    ASSERT_TRUE(PumpUntil([&] { return view.m_data.m_nRecvMsgs > before + 2; })) << "pushes through the tunnel";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Proxy, AKindThatDanteAnswersWithoutAuthenticationFallsBackToSocks4)
{
    ASSERT_TRUE(StartDante());
    // Dante picks "no authentication" for the user-name greeting: that counts
    // as a refusal, and SOCKS4 is tried next.
    UseProxy(PROXY_SOCKS5_AUTH, "someone", "secret");
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }));
    EXPECT_EQ(view.m_auth.m_nProxyKind, PROXY_SOCKS4);
    EXPECT_EQ(view.m_data.m_nProxyKind, PROXY_SOCKS4) << "the kind that worked is tried first for the quote server";
    EXPECT_FALSE(view.StatusSeen("通过代理连接目标...")) << "SOCKS4 has no second step";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Proxy, Socks5WithUserAndPasswordThroughMicrosocksAfterARefusedGreeting)
{
    ASSERT_TRUE(StartMicrosocks("alice", "s3cret"));
    // The credentials are set although this kind does not send them: the rotation moves on to
    // PROXY_SOCKS5_AUTH, which needs them.
    UseProxy(PROXY_SOCKS5, "alice", "s3cret");
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }));
    EXPECT_TRUE(view.StatusSeen("验证代理服务器口令"));
    EXPECT_EQ(view.m_auth.m_nProxyKind, PROXY_SOCKS5_AUTH);
    EXPECT_EQ(view.m_data.m_nProxyKind, PROXY_SOCKS5_AUTH);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Proxy, UserNamesAndPasswordsAreCutToTwentyBytes)
{
    const std::string user20 = "abcdefghijklmnopqrst";
    const std::string pass20 = "0123456789ABCDEFGHIJ";
    ASSERT_TRUE(StartMicrosocks(user20, pass20));
    // Both strings are 25 bytes long and only their first 20 match what the server expects, so the
    // login succeeds only if the client cuts each of them.
    UseProxy(PROXY_SOCKS5_AUTH, (user20 + "uvwxy").c_str(), (pass20 + "KLMNO").c_str());
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }));
}

TEST_F(Proxy, AWrongProxyPasswordEndsTheAttempt)
{
    ASSERT_TRUE(StartMicrosocks("alice", "s3cret"));
    UseProxy(PROXY_SOCKS5_AUTH, "alice", "wrong");
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_TRUE(boxes.Shown("代理连接用户名密码错误!"));
    ASSERT_TRUE(PumpUntil([&] { return view.StatusSeen("代理服务器验证失败"); }));
    EXPECT_FALSE(view.m_auth.m_bWanted);
    EXPECT_FALSE(view.m_auth.HasHandle());
    // Gives a mistaken retry time to show itself before the offline check.
    PumpFor(200);
    EXPECT_FALSE(Online());
}

TEST_F(Proxy, ARefusedSocks4RequestEndsTheRotation)
{
    // microsocks speaks SOCKS5 only: a SOCKS4 request is refused, and that
    // kind has no successor.
    ASSERT_TRUE(StartMicrosocks("alice", "s3cret"));
    UseProxy(PROXY_SOCKS4);
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_TRUE(boxes.Shown("代理连接的支持方式不适用!"));
    EXPECT_FALSE(view.m_auth.m_bWanted);
    EXPECT_FALSE(view.m_auth.HasHandle());
    EXPECT_EQ(view.m_auth.m_nProxyKind, PROXY_SOCKS4);
}

TEST_F(Proxy, ATargetTheProxyCannotReachIsReported)
{
    ASSERT_TRUE(StartDante());
    UseProxy(PROXY_SOCKS5);
    // Dante itself is reachable and accepts the greeting; the failure comes only in the second
    // step, when its own connection to this port is refused.
    const HeldPort nobody;  // no authentication server there
    view.Connect(nobody.Port());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_TRUE(boxes.Shown("代理连接目标服务器失败!"));
    EXPECT_FALSE(view.m_auth.m_bWanted);
    EXPECT_FALSE(view.m_auth.HasHandle());
}

TEST_F(Proxy, AProxyThatIsNotThereFailsTheConnect)
{
    UseProxy(PROXY_SOCKS5);  // nothing listens on the held port
    view.Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return view.StatusSeen("用户认证服务器连接失败!"); }));
    EXPECT_TRUE(boxes.Shown("用户认证服务器连接失败!"));
}

}  // namespace
