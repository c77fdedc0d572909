// A child process of a test (the simulator, a proxy server, the program),
// ended with SIGTERM when the object goes, and killed with the test if the
// test dies first. In a sanitized build the child writes what its sanitizers
// report into a folder of its own (log_path in its *SAN_OPTIONS); a report
// found there once the child has ended, or when it is stopped, fails the
// test that started it, as a report of the test program itself does.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The longest wait for a started program's ready line. It only keeps a
// program that never gets ready from hanging the test: the sanitized
// simulator on a loaded machine takes well over ten seconds to build its
// market before it answers.
constexpr int kReadyLineWaitMs = 120000;

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Starts the program; its standard output is kept readable through ReadLine.
    bool Start(const std::string& program, const std::vector<std::string>& args);
    // The next line of standard output, empty after timeoutMs.
    std::string ReadLine(int timeoutMs);
    // What is left of standard output up to its end (the program and all it
    // started have closed it), or what came within timeoutMs.
    std::string ReadToEnd(int timeoutMs);
    // Ends the program with SIGTERM (SIGKILL when it does not end in time);
    // its exit status in *pStatus.
    void Stop(int* pStatus = nullptr);
    // Ends the program at once (SIGKILL), as a crash or kill -9 would.
    void Kill();
    // Waits for the program to end by itself: TRUE when it did within
    // timeoutMs (its exit status in *pStatus), else it keeps running.
    bool WaitExit(int timeoutMs, int* pStatus = nullptr);
    bool Running() const { return m_pid > 0; }

private:
    // Fails the running test with each sanitizer report the child wrote.
    void CheckSanitizerReports();

    std::string m_strProgram;
    std::string m_strReportFolder;
    int m_pid = -1;
    int m_out = -1;
    std::string m_pending;
};

}  // namespace testsupport
