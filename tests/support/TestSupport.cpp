#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <unistd.h>

#include "platform/Gbk.h"

void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << GbkToUtf8(s) << '"';
}

namespace testsupport {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tvork-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    m_path = made ? made : tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U8(const CString& s) { return GbkToUtf8(s); }

void EnsureCoreApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
}

int WaitScale()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return 4;
#else
    return 1;
#endif
#else
    return 1;
#endif
}

namespace {

bool PumpUntilMs(const std::function<bool()>& cond, long long limitMs)
{
    EnsureCoreApp();
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs) return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        usleep(1000);
    }
    return true;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    return PumpUntilMs(cond, ScaledWaitMs(timeoutMs));
}

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    PumpUntilMs([&] { return t.elapsed() >= ms; }, ms + 1000LL);
}

std::string MappingFlags(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
    std::string line;
    bool bInside = false;
    while (std::getline(smaps, line)) {
        // A mapping's first line: "start-end perms offset dev inode path".
        unsigned long long nStart = 0, nEnd = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &nStart, &nEnd) == 2 && line.find('-') < line.find(' ')) {
            bInside = nAddress >= nStart && nAddress < nEnd;
            continue;
        }
        if (bInside && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
    }
    return std::string();
}

bool InHugePageMapping(const void* p)
{
    std::ifstream maps("/proc/self/maps");
    const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long nStart = 0, nEnd = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx", &nStart, &nEnd) != 2) continue;
        if (nAddress < nStart || nAddress >= nEnd) continue;
        const std::string flags = " " + MappingFlags(p) + " ";
        return nStart % (2u << 20) == 0 && flags.find(" hg ") != std::string::npos;
    }
    return false;
}

}  // namespace testsupport
