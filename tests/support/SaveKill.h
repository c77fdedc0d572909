// A save killed from outside at a chosen step: the work runs in a child
// process that platform_testing::KillAtSaveStep ends with SIGKILL there.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/File.h"

namespace testsupport {

// Runs the work in a child process that arm() set to be killed; TRUE when
// it died of SIGKILL.
inline bool RunKilledChild(const std::function<void()>& arm, const std::function<void()>& work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        arm();
        work();
        _exit(0);
    }
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// TRUE when the child died at step nStep (counted from 1 over the saves of
// several files and their completions that the work makes); FALSE when the
// work ended first, having taken fewer steps.
inline bool RunKilledAtSaveStep(int nStep, const std::function<void()>& work)
{
    return RunKilledChild([nStep] { platform_testing::KillAtSaveStep(nStep); }, work);
}

// The same right after the nth disk step of any kind, counted as a run that
// records its disk steps counts them (DiskStepRecorder).
inline bool RunKilledAtDiskStep(int nStep, const std::function<void()>& work)
{
    return RunKilledChild(
        [nStep] {
            static std::vector<platform_testing::DiskStep> steps;
            platform_testing::RecordDiskSteps(&steps);
            platform_testing::KillAtDiskStep(nStep);
        },
        work);
}

}  // namespace testsupport
