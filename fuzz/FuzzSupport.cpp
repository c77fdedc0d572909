#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "FuzzTarget.h"
#include "platform/SystemPath.h"

namespace fs = std::filesystem;

namespace fuzz {

void FuzzCheck(bool bHolds, const char* pszWhat)
{
    if (bHolds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", pszWhat);
    std::abort();
}

int ListenOnLoopback(int& nPort, bool bNonBlocking)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (bNonBlocking ? SOCK_NONBLOCK : 0), 0);
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 16) != 0) {
        std::perror("loopback listener");
        std::abort();
    }
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    nPort = ntohs(addr.sin_port);
    return s;
}

Scratch& Scratch::Get()
{
    static Scratch* s = new Scratch;
    return *s;
}

Scratch::Scratch()
{
    std::string tmpl = (fs::temp_directory_path() / "tvork-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_root = tmpl;
    // The folder goes with the process (libFuzzer ends it with exit()).
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Scratch::Get().Root(), ec);
    });
    Reset();
}

void Scratch::Reset()
{
    // The path lookups keep a folder's listing only once its modification
    // time is some way in the past; a folder emptied just now would be
    // listed again at every lookup of the next input. An old time of its
    // own for each emptied state lets the listing be kept; anything made in
    // the folder gives it the current time again, so the folder still
    // carrying the time it was given is still empty.
    struct stat st;
    const bool bUntouched = m_nEmptiedStamp != 0 && stat(m_root.c_str(), &st) == 0 &&
                            st.st_mtim.tv_sec == m_nEmptiedStamp && st.st_mtim.tv_nsec == 0;
    if (!bUntouched) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(m_root, ec))
            fs::remove_all(e.path(), ec);
        static long nStamp = 1'000'000'000;
        const timespec times[2] = {{nStamp, 0}, {nStamp, 0}};
        m_nEmptiedStamp = utimensat(AT_FDCWD, m_root.c_str(), times, 0) == 0 ? nStamp : 0;
        ++nStamp;
    }
    SetAppFolder(FromRealPath(m_root));
}

void Scratch::Write(std::string_view rel, std::string_view bytes) const
{
    const fs::path path = File(rel);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scratch::Read(std::string_view rel) const
{
    std::ifstream in(File(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Scratch::Files() const
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), m_root, ec).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace fuzz
