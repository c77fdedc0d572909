// A save killed from outside at a chosen step: the work runs in a child
// process that platform_testing::KillAtSaveStep ends with SIGKILL there.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/File.h"

namespace testsupport {

// TRUE when the child died at step nStep (counted from 1 over the saves of
// several files and their completions that the work makes); FALSE when the
// work ended first, having taken fewer steps.
inline bool RunKilledAtSaveStep(int nStep, const std::function<void()>& work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        platform_testing::KillAtSaveStep(nStep);
        work();
        _exit(0);
    }
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace testsupport
