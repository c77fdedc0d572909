// A test program run again on an X11 display of its own (Xvfb, which picks a
// free display itself), under a window manager (icewm) when asked: the tests
// that need a real X server and a window manager's view of the windows run
// there, and the test that starts them reads their outcome.
#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace testsupport {

class DisplayRun
{
public:
    DisplayRun() = default;
    ~DisplayRun();
    DisplayRun(const DisplayRun&) = delete;
    DisplayRun& operator=(const DisplayRun&) = delete;

    // Whether the tools are installed: Xvfb, and icewm with bWindowManager.
    static bool ToolsThere(bool bWindowManager);
    // Starts Xvfb with a screen of the size ("1280x1024") and, with
    // bWindowManager, icewm on it with settings of its own (its task bar and
    // notification area as a desktop has them); FALSE when either did not
    // start.
    bool Start(const char* pszScreen, bool bWindowManager);
    // The display's number.
    const std::string& Display() const { return m_strDisplay; }
    // Runs this test program again on the display, with only the tests the
    // filter names and the variable set that lets them run there; their
    // output, and the exit status in *pStatus.
    std::string RunTests(const char* pszVar, const char* pszFilter, int* pStatus) const;

private:
    ChildProcess m_xvfb;
    ChildProcess m_wm;
    std::string m_strDisplay;
    std::string m_strConfig;
};

// The same, on a display already there (its number).
std::string RunTestsOnDisplay(const std::string& display, const char* pszVar, const char* pszFilter, int* pStatus);

}  // namespace testsupport
