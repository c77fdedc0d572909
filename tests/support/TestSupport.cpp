/*
 * Gives tests temporary folders, file and package bytes, waits that keep Qt's event loop turning,
 * and a look at the process's own memory mappings. PumpUntil and PumpFor share one loop,
 * PumpWhile, and differ in what ends it: a condition under a ScaledLimit, or a plain clock. Both
 * make the application object if there is none; AtLimit only sets a timer, which needs a running
 * loop to fire.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <unistd.h>
#include <zlib.h>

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
    // With an error code remove_all reports failure there instead of throwing a filesystem error
    // out of the destructor, which would end the program.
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
    // Qt keeps references to argc and argv as long as the application lives, so they must be
    // static.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
}

std::string MakeBundlePackage(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string bundle;
    for (const auto& [name, bytes] : files) {
        std::string header(512, '\0');
        header.replace(0, name.size(), name);
        bundle += header;
        // The size follows its 512-byte header as four bytes, lowest first: 300 bytes are written
        // as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) bundle.push_back(static_cast<char>((bytes.size() >> (8 * i)) & 0xFF));
        bundle += bytes;
    }
    // compressBound gives the worst case; compress2 then puts the real length in n, to which the
    // buffer is cut.
    uLongf n = compressBound(static_cast<uLong>(bundle.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bundle.data()),
              static_cast<uLong>(bundle.size()), 6);
    out.resize(n);
    return out;
}

namespace {

// Runs the event loop until cond holds or passed() does.
bool PumpWhile(const std::function<bool()>& cond, const std::function<bool()>& passed)
{
    EnsureCoreApp();
    while (!cond()) {
        // cond is asked once more after the limit, so something that came true just then still
        // counts.
        if (passed()) return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deferred deletions alone when no outer loop runs, so objects given
        // to deleteLater() would otherwise stay alive during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        usleep(1000);
    }
    return true;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    ScaledLimit limit(timeoutMs);
    return PumpWhile(cond, [&] { return limit.Passed(); });
}

void PumpFor(int ms)
{
    EnsureCoreApp();
    // With ms 0 PumpWhile returns before its first turn, so waiting events are handled here.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer t;
    t.start();
    PumpWhile([&] { return t.elapsed() >= ms; }, [] { return false; });
}

void AtLimit(QObject* context, int timeoutMs, std::function<void()> f)
{
    // As a child of context the timer is destroyed with it, and f is then never called.
    auto* pTimer = new QTimer(context);
    auto limit = std::make_shared<ScaledLimit>(timeoutMs);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, limit, f = std::move(f)] {
        if (!limit->Passed()) return;
        // Stopped before f() runs, so an event loop entered inside f() cannot fire it a second
        // time.
        pTimer->stop();
        pTimer->deleteLater();
        f();
    });
    // The limit can move with the load, so it is looked at every 250 ms instead of being set once
    // as the timer's interval.
    pTimer->start(250);
}

namespace {

// The start address and the flags (VmFlags) of the mapping of /proc/self/smaps
// that holds p; false when none does.
bool FindMapping(const void* p, unsigned long long& nStart, std::string& flags)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
    std::string line;
    bool bInside = false;
    while (std::getline(smaps, line)) {
        // A mapping's first line: "start-end perms offset dev inode path".
        unsigned long long nFrom = 0, nTo = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &nFrom, &nTo) == 2 && line.find('-') < line.find(' ')) {
            // The end address is exclusive: 1000-2000 holds 1fff but not 2000.
            bInside = nAddress >= nFrom && nAddress < nTo;
            if (bInside) nStart = nFrom;
            continue;
        }
        if (bInside && line.rfind("VmFlags:", 0) == 0) {
            flags = line.substr(8);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string MappingFlags(const void* p)
{
    unsigned long long nStart = 0;
    std::string flags;
    return FindMapping(p, nStart, flags) ? flags : std::string();
}

bool InHugePageMapping(const void* p)
{
    unsigned long long nStart = 0;
    std::string flags;
    if (!FindMapping(p, nStart, flags)) return false;
    // 2u << 20 is 2097152 bytes. The added spaces let "hg" match as a whole flag even when it
    // stands first or last.
    return nStart % (2u << 20) == 0 && (" " + flags + " ").find(" hg ") != std::string::npos;
}

}  // namespace testsupport
