// Starts the application object: start-up, the event loop, shut-down.
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/MainFrame.h"
#include "app/ProgramIcon.h"
#include "app/StockApp.h"
#include "platform/Fonts.h"
#include "platform/GuiMessageBox.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The frame hides itself in the tray; only its destruction ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(MakeProgramIcon());
    InstallFontSubstitutions();
    InstallGuiMessageBox();

    // SIGTERM and SIGINT close the frame as its close box does, so the
    // settings and tables are saved.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        std::signal(SIGTERM, OnStopSignal);
        std::signal(SIGINT, OnStopSignal);
    }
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
    if (theApp.m_pMainWnd) app.exec();
    return theApp.ExitInstance();
}
