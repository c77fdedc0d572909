#include "platform/AbruptExit.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

namespace {

pthread_t g_savingThread;
int g_nExitCode = 1;

void OnFaultWhileSaving(int nSignal)
{
    // Another thread: it sleeps until the saving thread ends the process.
    if (!pthread_equal(pthread_self(), g_savingThread)) {
        for (;;) ::pause();
    }
    // The saving thread's own fault: the default action, on return.
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

void OnSaveTimeout(int)
{
    ::_exit(g_nExitCode);
}

}  // namespace

void SaveAndExitAbruptly(void (*pfnSave)(), int nExitCode, unsigned nTimeoutSeconds)
{
    g_savingThread = pthread_self();
    g_nExitCode = nExitCode;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnFaultWhileSaving;
    for (int nSignal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(nSignal, &action, nullptr);
    action.sa_handler = OnSaveTimeout;
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(nTimeoutSeconds);
    pfnSave();
    ::_exit(nExitCode);
}
