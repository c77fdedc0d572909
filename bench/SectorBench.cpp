// The sector classes listed (the sector dialog's tree, the F6 menu) in an
// application folder of program folders and classes, and a day's sector
// package installed over the day before's (its three class folders of 100
// dated sector files each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/StockGroup.h"
#include "net/GroupUpdateManager.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct AppFolder
{
    fs::path dir;
    AppFolder()
    {
        dir = fs::temp_directory_path() / ("sector-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SetAppFolder(CString(dir.string().c_str()));
    }
    ~AppFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_ListGroupClasses(benchmark::State& state)
{
    AppFolder app;
    // The program's folders (one of many files) and the user's classes.
    for (const char* pszFolder : {"Group", "temp", "update", "user", "Hzk"})
        WriteFile(app.dir / pszFolder / "a.txt", "x");
    for (int i = 0; i < 2000; ++i) WriteFile(app.dir / "data" / ("f" + std::to_string(i) + ".dat"), "x");
    for (int c = 0; c < 6; ++c)
        for (int s = 0; s < 20; ++s)
            WriteFile(app.dir / ("Class" + std::to_string(c)) / ("S" + std::to_string(s) + ".BLK"), "");
    std::vector<CString> classes;
    for (auto _ : state) {
        ListGroupClasses(classes);
        benchmark::DoNotOptimize(classes.data());
    }
    state.counters["classes"] = static_cast<double>(classes.size());
}
BENCHMARK(BM_ListGroupClasses)->Unit(benchmark::kMicrosecond);

std::string Package(const std::string& strDay)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* pszClass : {"001Hy", "002Dy", "003Gn"})
        for (int s = 0; s < 100; ++s)
            files.emplace_back(std::string(pszClass) + "\\" + std::to_string(s) + "S" + strDay + ".BLK", "abcd");
    files.emplace_back("UpdateTime.txt", "20" + strDay + " 083000\r\n");
    return testsupport::MakeBundlePackage(files);
}

void BM_InstallSectorPackage(benchmark::State& state)
{
    AppFolder app;
    const std::string days[2] = {Package("240102"), Package("240103")};
    CGroupUpdateManager manager;
    // The day before's package installed: each timed install goes over it.
    SaveFileAtomically("Group.zip", days[0]);
    manager.UnpackPackage();
    int nDay = 1;
    for (auto _ : state) {
        state.PauseTiming();
        SaveFileAtomically("Group.zip", days[nDay++ % 2]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(manager.UnpackPackage());
    }
    state.counters["files"] = static_cast<double>(ListFolder("Group\\001Hy", "*", LIST_FILES).size());
}
BENCHMARK(BM_InstallSectorPackage)->Unit(benchmark::kMillisecond);

}  // namespace
