// The start-up that builds the windows and the shut-down that takes them down
// before the application saves its state.
#include <cstring>
#include <strings.h>

#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "controls/ColorTable.h"
#include "net/GroupUpdateManager.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SingleInstance.h"

namespace {

constexpr char kInstanceName[] = "ork20";

enum class CommandLine { Run, Register, Embedded };

// Words after "-" or "/": "RegServer" and "UnregServer" end the program,
// "Embedding" and "Automation" start it without a window.
CommandLine ParseCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc && argv; ++i) {
        const char* p = argv[i];
        if (!p || (p[0] != '-' && p[0] != '/')) continue;
        ++p;
        if (strcasecmp(p, "UnregServer") == 0 || strcasecmp(p, "RegServer") == 0) return CommandLine::Register;
        if (strcasecmp(p, "Embedding") == 0 || strcasecmp(p, "Automation") == 0) return CommandLine::Embedded;
    }
    return CommandLine::Run;
}

}  // namespace

BOOL CStockApp::InitInstance(int argc, char** argv)
{
    SetMessageBoxCaption(APP_TITLE);
    // The lock lies in the application folder: one copy works on a folder at
    // a time, so no copy's exit writes its lists over another's.
    InitAppFolder(FALSE);
    if (!CreateSingleInstanceLock(kInstanceName)) {
        CChildView::WriteStatusFile(0, 0, FALSE, "已经运行一个副本");
        AfxMessageBox("已经运行一个副本", MB_OK);
        m_hSingleMutex.reset();
        return FALSE;
    }
    m_hSingleMutex = std::shared_ptr<void>(this, [](void*) { ReleaseSingleInstanceLock(kInstanceName); });

    // There is no registry to write: the registration switches only end the
    // program, as they always did.
    const CommandLine command = ParseCommandLine(argc, argv);
    if (command == CommandLine::Register) return FALSE;
    if (command == CommandLine::Embedded) return TRUE;

    ReadStartupSettings();
    CreateFolderTree();
    // Before anything reads the sector files: an update a kill stopped.
    FinishGroupUpdate();
    RemoveStaleSaves();
    LoadTables();

    char buffer[100];
    GetPrivateProfileString("User", "Color", DEFAULT_COLOR_SCHEME, buffer, sizeof(buffer), GetIniFile());
    g_strColorScheme = buffer;
    LoadColorScheme(g_strColorScheme, g_colorTable);

    auto* pFrame = new CMainFrame;
    if (!pFrame->LoadFrame()) {
        delete pFrame;
        return FALSE;
    }
    m_pMainWnd = pFrame;
    // The web-content threads start once the window has first painted; what
    // could not be read at start is told right after, over the painted window
    // (the view asks for ReportLoadProblems).
    pFrame->GetChildView()->m_onHeavyParts = [this] { StartWebThreads(); };
    pFrame->InstallMenu();
    pFrame->ShowAtStart();
    return TRUE;
}

int CStockApp::ExitInstance()
{
    // The frame's close work and the view's disconnect run before the state
    // is saved.
    if (m_pMainWnd) {
        CMainFrame* pFrame = m_pMainWnd;
        m_pMainWnd = nullptr;
        delete pFrame;
    }
    FinishExit();
    return 0;
}
