// Start-up timing: the program from exec to its first painted main window,
// logged in against the market simulator on loopback, next to the floor of
// the smallest Qt Widgets program with a full-screen window. Both run under
// Qt's offscreen platform and report their first paint through the status
// file ($TVORK_STATUS_FILE). Prints the median first-paint time and the peak
// resident memory (VmHWM) at first paint; for the program also the peak once
// the sector package of the login has landed.
//
//   build/bench/startup_bench [rounds]
//
// The application folder is prepared once (the simulator writes its stock
// list into it, as a returning user's folder holds one; the settings are
// those ./run writes, the ticker strip's three indexes among them) and kept
// for every round. A last set of starts without the ticker's settings shows
// the strip's 300 default entries (a folder the program made itself). Run
// by hand; asserts nothing.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The ticker strip's indexes as ./run writes them into a new folder (the
// settings' own encoding: this file's literals are compiled to GBK).
const std::string kTickerIndexes =
    "[Indexs]\r\ntotal=3\r\nIndexID1=1\r\nIndexNa1=上证指数\r\nIndexID2=1399001\r\nIndexNa2=深证成指\r\n"
    "IndexID3=10\r\nIndexNa3=上证180\r\n";

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

long long MTimeNs(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// Peak resident memory of a running process in kB, 0 when unknown.
long PeakRssKb(pid_t pid)
{
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Processor time of all threads of a running process in ms (from the
// scheduler's nanosecond counts): unlike the wall time, not stretched by
// other work on the machine.
double CpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            ns += std::atof(ReadFile(tasks + "/" + e->d_name + "/schedstat").c_str());
        }
        closedir(dir);
    }
    return ns / 1e6;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& cwd, const std::string& out)
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int fd = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 1500; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Round
{
    double dPaintMs = -1;
    double dPaintCpuMs = 0;
    long nPaintKb = 0;
    long nSettledKb = 0;
};

// One start: exec, wait for the first paint, then (bSettle) for the sector
// package to replace the stock list.
Round Measure(const std::string& exe, const std::string& folder, bool bSettle)
{
    const std::string status = folder + "/paint-status.txt";
    unlink(status.c_str());
    const std::string stockList = folder + "/Group/TVGoods.dat";
    // Without the time of the last sector update the login fetches the whole
    // sector package again, as on a first login.
    if (bSettle)
        unlink((folder + "/Group/UpdateTime.txt").c_str());
    const long long nListBefore = MTimeNs(stockList);
    setenv("TVORK_STATUS_FILE", status.c_str(), 1);
    Round r;
    const auto t0 = Clock::now();
    pid_t pid = Spawn({exe}, folder, folder + "/run-output.txt");
    while (Clock::now() - t0 < std::chrono::seconds(30)) {
        // The status is written before the first paint too (paints=0).
        const std::string text = ReadFile(status);
        const size_t at = text.find("paints=");
        if (at != std::string::npos && std::atoi(text.c_str() + at + 7) > 0) {
            r.dPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            r.nPaintKb = PeakRssKb(pid);
            r.dPaintCpuMs = CpuMs(pid);
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return r;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (bSettle && r.dPaintMs >= 0) {
        const auto t1 = Clock::now();
        while (MTimeNs(stockList) == nListBefore && Clock::now() - t1 < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Let the reload that follows the new list finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        r.nSettledKb = PeakRssKb(pid);
    }
    Stop(pid);
    return r;
}

template <typename T>
T Median(std::vector<T> v)
{
    if (v.empty()) return T();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char tmpl[] = "/tmp/tvork-startup.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("TVORK_KEY_FILE", (folder + "/secret.key").c_str(), 1);

    // The simulator on loopback, its stock list in the application folder.
    const std::string ports = folder + "/.ports";
    pid_t sim = Spawn({SIM_PATH, "--root", folder, "--auth-port", "0", "--quote-port", "0", "--http-port", "0",
                       "--ports-file", ports, "--user", "guest:629"},
                      folder, folder + "/sim-output.txt");
    std::string portsText;
    for (int i = 0; i < 500 && portsText.find("http=") == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        portsText = ReadFile(ports);
    }
    auto port = [&](const char* key) {
        size_t at = portsText.find(key);
        return at == std::string::npos ? std::string() : std::to_string(std::atoi(portsText.c_str() + at + std::strlen(key)));
    };
    if (port("auth=").empty()) {
        std::fprintf(stderr, "The simulator did not start.\n");
        Stop(sim);
        return 1;
    }
    WriteFile(folder + "/TVORK.ini", "[System]\r\nUserName=guest\r\nAddress=127.0.0.1\r\nAuthPort=" + port("auth=") +
                                         "\r\nHttpPort=" + port("http=") +
                                         "\r\n[Host]\r\nHosttotal=1\r\nIP1=Simulator(127.0.0.1)\r\n" + kTickerIndexes);

    // A first start fills the folder as a user's first session would.
    Measure(TVORK_PATH, folder, true);

    std::vector<double> floorMs, programMs, floorCpu, programCpu;
    std::vector<long> floorKb, programKb, settledKb;
    for (int k = 0; k < nRounds; k++) {
        Round f = Measure(EMPTY_WINDOW_PATH, folder, false);
        Round p = Measure(TVORK_PATH, folder, true);
        if (f.dPaintMs >= 0) {
            floorMs.push_back(f.dPaintMs);
            floorCpu.push_back(f.dPaintCpuMs);
            floorKb.push_back(f.nPaintKb);
        }
        if (p.dPaintMs >= 0) {
            programMs.push_back(p.dPaintMs);
            programCpu.push_back(p.dPaintCpuMs);
            programKb.push_back(p.nPaintKb);
            settledKb.push_back(p.nSettledKb);
        }
    }
    // The same folder without the ticker's settings: the strip then makes
    // its 300 default entries (a folder the program made itself).
    std::string ini = ReadFile(folder + "/TVORK.ini");
    const size_t nIndexes = ini.find("[Indexs]");
    if (nIndexes != std::string::npos) {
        const size_t nNext = ini.find("\n[", nIndexes);
        ini.erase(nIndexes, nNext == std::string::npos ? std::string::npos : nNext + 1 - nIndexes);
        WriteFile(folder + "/TVORK.ini", ini);
    }
    std::vector<double> defaultMs;
    std::vector<long> defaultKb;
    for (int k = 0; k < nRounds; k++) {
        Round p = Measure(TVORK_PATH, folder, false);
        if (p.dPaintMs >= 0) {
            defaultMs.push_back(p.dPaintMs);
            defaultKb.push_back(p.nPaintKb);
        }
    }
    Stop(sim);

    std::printf("median of %d starts, offscreen platform, simulator on loopback\n\n", nRounds);
    std::printf("%-26s %14s %12s %12s %14s\n", "", "first paint ms", "processor ms", "peak RSS MB",
                "settled RSS MB");
    std::printf("%-26s %14.1f %12.1f %12.1f %14s\n", "empty full-screen window", Median(floorMs), Median(floorCpu),
                Median(floorKb) / 1024.0, "");
    std::printf("%-26s %14.1f %12.1f %12.1f %14.1f\n", "program", Median(programMs), Median(programCpu),
                Median(programKb) / 1024.0, Median(settledKb) / 1024.0);
    if (!floorMs.empty() && Median(floorMs) > 0 && Median(floorCpu) > 0 && Median(floorKb) > 0)
        std::printf("%-26s %14.2f %12.2f %12.2f %14.2f\n", "program / empty window", Median(programMs) / Median(floorMs),
                    Median(programCpu) / Median(floorCpu), static_cast<double>(Median(programKb)) / Median(floorKb),
                    static_cast<double>(Median(settledKb)) / Median(floorKb));
    std::printf("\nwithout the ticker's settings (300 entries), %d starts:\n", nRounds);
    std::printf("%-26s %14.1f %12s %12.1f\n", "program", Median(defaultMs), "", Median(defaultKb) / 1024.0);
    if (!floorMs.empty() && Median(floorMs) > 0 && Median(floorKb) > 0)
        std::printf("%-26s %14.2f %12s %12.2f\n", "program / empty window", Median(defaultMs) / Median(floorMs), "",
                    static_cast<double>(Median(defaultKb)) / Median(floorKb));
    std::printf("\n(application folder %s)\n", folder.c_str());
    return 0;
}
