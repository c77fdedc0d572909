// Starts the application object: start-up, the event loop, shut-down.
#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QIcon>
#include <QAbstractButton>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "app/MainFrame.h"
#include "app/ProgramIcon.h"
#include "app/StockApp.h"
#include "platform/AbruptExit.h"
#include "platform/Environment.h"
#include "platform/Fonts.h"
#include "platform/GuiApplication.h"
#include "platform/GuiMessageBox.h"
#include "platform/PasteGuard.h"
#include "platform/HeapPrefault.h"
#include "platform/Menu.h"
#include "platform/QtTranslations.h"
#include "platform/WebBrowser.h"
#include "platform/Wnd.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Set while the event loop runs. The toolkit ends the process with exit()
// when the display's connection breaks (the X server went away): the state
// is still saved then, and the process ends at once, without the static
// destructors, which would wait on windows that can no longer be reached.
std::atomic<bool> g_bLoopRunning{false};
// Set once the event loop has started, never cleared.
std::atomic<bool> g_bLoopStarted{false};

void SaveStateOnAbruptExit()
{
    if (!g_bLoopRunning.exchange(false)) return;
    // The browser engine's own threads (its compositor among them) go on
    // running against a display that is gone, and one was seen to fault in
    // the middle of the save: such a fault no longer ends the process before
    // the state is on disk.
    SaveAndExitAbruptly(
        [] {
            // In the order of a normal close: the sweep of stale saves is
            // stopped and its thread joined before the save.
            theApp.EndStaleSweep(TRUE);
            theApp.StopWebThreads();
            theApp.SaveState();
        },
        1, 20);
}

// The toolkit says so just before it calls exit() on a broken display
// connection: the state is saved at that point, in the main thread, before
// any library's exit-time clean-up tears down what the browser engine's
// threads still use. exit() from elsewhere still reaches the handler above.
QtMessageHandler g_pfnPreviousMessageHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& strText)
{
    g_pfnPreviousMessageHandler(type, context, strText);
    // A display gone before the application object could reach it: the
    // toolkit would abort; there is nothing to save yet.
    if (type == QtFatalMsg && !g_bLoopStarted &&
        strText.startsWith(QLatin1String("This application failed to start because no Qt platform plugin"))) {
        std::fflush(nullptr);
        ::_exit(1);
    }
    if (type == QtWarningMsg && strText.startsWith(QLatin1String("The X11 connection broke")) &&
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        SaveStateOnAbruptExit();
        // Before the loop (the start) nothing of this run is to be saved and
        // the files stay as the start found them; after it only a box of the
        // close can be waiting on the display once what could be saved is on
        // disk. exit()'s clean-up would tear down what the start's readers
        // and the browser engine's threads still use (a heap found corrupt
        // was seen), or wait on windows that can no longer be reached.
        if (!g_bLoopStarted || theApp.m_bStateSaved) {
            std::fflush(nullptr);
            ::_exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // About what the start takes from the heap before the window first
    // paints, mapped in one call rather than a page fault at a time.
    PrefaultHeap(std::size_t(2) << 20);
    // The embedded browser shares its drawing contexts; set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before the first thread: the application object's display connection
    // starts one, and the program's workers read the environment as it is.
    SettleEnvironment();
    g_pfnPreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
    // The application object sets up OpenGL on the X display, and the GL
    // library faults there, rather than failing, when the display goes away
    // meanwhile: before the loop such a fault ends the start with status 1.
    const char* pszPlatform = std::getenv("QT_QPA_PLATFORM");
    if (!pszPlatform || !*pszPlatform || std::strncmp(pszPlatform, "xcb", 3) == 0)
        BeginStartFaultGuard(std::getenv("DISPLAY"), 1);
    CGuiApplication app(argc, argv);
    // Before any window: the browser builds its menu texts as it starts.
    InstallQtTranslations();
    // The browser engine is a library beside the program, loaded with the
    // first web page, after the window has shown; it resets the signal
    // handlers as it starts.
    InstallWebBrowserModule(QFile::encodeName(QCoreApplication::applicationDirPath() + u'/' +
                                              QStringLiteral(TVORK_WEB_MODULE))
                                .toStdString(),
                            [] {
                                if (g_signalPipe[1] >= 0) InstallStopSignals();
                                // The engine's start is the last place that
                                // writes it; a write there races the workers.
                                for (const std::string& strName : EnvironmentChangesSinceSettled())
                                    qWarning("The environment variable %s was written while threads ran.",
                                             strName.c_str());
                            });
    // SIGTERM and SIGINT close the frame as its close box does, so the
    // settings and tables are saved; whichever thread takes the signal tells
    // the loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) InstallStopSignals();
    // The frame hides itself in the tray; only its destruction ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(MakeProgramIcon());
    InstallFontSubstitutions();
    // The installed fonts are listed beside the rest of the start.
    const CFontListReader fontList;
    InstallApplicationStyle();
    InstallGuiMessageBox();
    // Also Qt's own dialogs (file choice, input boxes) paste through it.
    InstallPasteGuard();

    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    // Until the program ends, every dialog or box that waits for the user is
    // answered with Cancel, then the frame is closed.
    QTimer stopping;
    stopping.setInterval(100);
    QObject::connect(&stopping, &QTimer::timeout, [] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            QAbstractButton* pNo = nullptr;
            // A box: its Cancel, else its last button (No of Yes and No).
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
                pNo = pBox->escapeButton();
                if (!pNo && !pBox->buttons().isEmpty()) pNo = pBox->buttons().last();
            }
            if (pNo)
                pNo->click();
            else if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
            else
                pModal->close();
            return;
        }
        if (g_pMainFrame && g_pMainFrame->IsWindow())
            g_pMainFrame->PostMessage(WM_CLOSE);
        else
            QCoreApplication::quit();
    });
    QObject::connect(&notifier, &QSocketNotifier::activated, [&stopping] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
        if (!stopping.isActive()) stopping.start();
    });

    if (!theApp.InitInstance(argc, argv)) return 1;
    // Without a main window (started embedded) there is nothing to run.
    if (theApp.m_pMainWnd) {
        std::atexit(SaveStateOnAbruptExit);
        EndStartFaultGuard();
        g_bLoopStarted = true;
        g_bLoopRunning = true;
        app.exec();
        g_bLoopRunning = false;
    }
    const int nCode = theApp.ExitInstance();
    // The frame's widgets, the browser's pages among them, wait for a loop
    // that no longer runs (the start menu's 退出 ends it with the frame still
    // up): they go before the application object and the engine's end.
    DeleteDestroyedWindows();
    return nCode;
}
