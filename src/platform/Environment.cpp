/*
 * Sets environment variables while the process is still single-threaded and later reports which
 * names have changed. The order matters because setenv can move or replace storage that another
 * thread is reading through getenv. SettleEnvironment writes its defaults and stores a sorted
 * snapshot under g_settledLock; EnvironmentChangesSinceSettled compares the current environment
 * with it and returns an empty list before then.
 */
#include "platform/Environment.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

std::mutex g_settledLock;
bool g_bSettled = false;
std::vector<std::string> g_settled;  // "NAME=value", sorted

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> entries;
    for (char** p = environ; p && *p; ++p) entries.emplace_back(*p);
    // set_symmetric_difference needs both lists sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

// Linux keeps one entry per thread in this directory. A failed open gives 0, which callers testing
// for exactly 1 treat as not alone.
int CountProcessThreads()
{
    DIR* pDir = ::opendir("/proc/self/task");
    if (!pDir) return 0;
    int n = 0;
    while (const dirent* e = ::readdir(pDir))
        if (e->d_name[0] != '.') ++n;
    ::closedir(pDir);
    return n;
}

BOOL SetEnvironmentBeforeThreads(const char* pszName, const char* pszValue)
{
    if (!pszName || !*pszName || std::strchr(pszName, '=') || !pszValue) return FALSE;
    if (CountProcessThreads() != 1) return FALSE;
    return ::setenv(pszName, pszValue, 1) == 0;
}

BOOL SettleEnvironment()
{
    // Written even when a library's constructor already started a thread:
    // this is the earliest the program can, and without the first the
    // browser cannot start as root.
    const BOOL bAlone = CountProcessThreads() == 1;
    // A variable that is already set wins, even with an empty value, since getenv then returns
    // non-null.
    if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    if (!std::getenv("force_s3tc_enable")) ::setenv("force_s3tc_enable", "true", 1);
    std::lock_guard<std::mutex> lock(g_settledLock);
    g_settled = CurrentEnvironment();
    g_bSettled = true;
    return bAlone;
}

std::vector<std::string> EnvironmentChangesSinceSettled()
{
    std::lock_guard<std::mutex> lock(g_settledLock);
    std::vector<std::string> names;
    if (!g_bSettled) return names;
    const std::vector<std::string> now = CurrentEnvironment();
    // Entries in one list and not the other: added, removed or changed.
    std::vector<std::string> diff;
    std::set_symmetric_difference(g_settled.begin(), g_settled.end(), now.begin(), now.end(),
                                  std::back_inserter(diff));
    for (const std::string& entry : diff) names.push_back(NameOf(entry));
    std::sort(names.begin(), names.end());
    // A changed value leaves two entries, "A=1" and "A=2", which both yield A; sorting makes them
    // neighbours so one is dropped.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
