/*
 * Starts an X server and, when asked, a window manager as child processes, and runs the current
 * test program again on that display. Start reads the display number from the server's output, and
 * the window manager and the test runs are then pointed at it through DISPLAY. RunTests needs a
 * successful Start; RunTestsOnDisplay works with any display number it is given.
 */
#include "DisplayRun.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testsupport {

DisplayRun::~DisplayRun()
{
    // The window manager is a client of the server, so it is stopped first; its settings folder
    // goes once it no longer uses it.
    m_wm.Stop();
    m_xvfb.Stop();
    if (!m_strConfig.empty()) std::system(("rm -rf '" + m_strConfig + "'").c_str());
}

bool DisplayRun::ToolsThere(bool bWindowManager)
{
    const char* pszCheck = bWindowManager ? "command -v Xvfb >/dev/null 2>&1 && command -v icewm >/dev/null 2>&1"
                                          : "command -v Xvfb >/dev/null 2>&1";
    return std::system(pszCheck) == 0;
}

bool DisplayRun::Start(const char* pszScreen, bool bWindowManager)
{
    // exec replaces the shell, so the SIGTERM from Stop reaches Xvfb itself. A pszScreen of
    // "1280x1024" becomes "1280x1024x24", that is, 24-bit colour.
    if (!m_xvfb.Start("/bin/sh", {"-c", std::string("exec Xvfb -displayfd 1 -nolisten tcp -screen 0 ") + pszScreen +
                                            "x24 2>/dev/null"}))
        return false;
    // Xvfb writes the number once it is ready for clients, so this line also serves as the ready
    // signal.
    m_strDisplay = m_xvfb.ReadLine(20000);
    if (m_strDisplay.empty()) return false;
    if (!bWindowManager) return true;
    char szConfig[] = "/tmp/tvork-icewm.XXXXXX";
    if (!mkdtemp(szConfig)) return false;
    // Stored before icewm starts, so the destructor removes the folder even if that fails.
    m_strConfig = szConfig;
    return m_wm.Start("/bin/sh", {"-c", "DISPLAY=:" + m_strDisplay + " ICEWM_PRIVCFG=" + m_strConfig +
                                            " exec icewm >/dev/null 2>&1"});
}

std::string DisplayRun::RunTests(const char* pszVar, const char* pszFilter, int* pStatus) const
{
    return RunTestsOnDisplay(m_strDisplay, pszVar, pszFilter, pStatus);
}

std::string RunTestsOnDisplay(const std::string& display, const char* pszVar, const char* pszFilter, int* pStatus)
{
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    // For display "5" the command begins DISPLAY=:5. The quotes around the filter keep the shell
    // from expanding its * and ? characters.
    const std::string command = "DISPLAY=:" + display + " QT_QPA_PLATFORM=xcb " + pszVar + "=1 exec '" + self +
                                "' --gtest_filter='" + pszFilter + "'";
    ChildProcess child;
    *pStatus = -1;
    if (!child.Start("/bin/sh", {"-c", command})) return "the test program did not start";
    // Each line is passed on as it comes, so that a run that hangs or is
    // ended shows how far the tests on the display got.
    std::string out, line;
    const auto take = [&] {
        out += line + "\n";
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    // Reading between the short waits keeps the pipe from filling up, which would block the tests
    // in a write and keep them from ending.
    while (!child.WaitExit(10, pStatus)) {
        line = child.ReadLine(100);
        if (!line.empty()) take();
    }
    for (line = child.ReadLine(100); !line.empty(); line = child.ReadLine(100)) take();
    return out;
}

}  // namespace testsupport
