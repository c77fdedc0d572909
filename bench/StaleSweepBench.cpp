// The start's sweep of temporary files that killed saves left: the seven
// folders it once swept against the whole application folder tree, in the
// folder of a returning user (two markets of day, minute and Level-2 cache
// files, forty sector folders, two thousand news articles; about 20,000
// files in 60 folders), with no stale file to remove.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

namespace fs = std::filesystem;

struct UserFolder
{
    fs::path dir;

    UserFolder()
    {
        dir = fs::temp_directory_path() / ("stale-sweep-bench-" + std::to_string(::getpid()));
        auto fill = [&](const fs::path& folder, int nFiles, const char* pszExt) {
            fs::create_directories(dir / folder);
            for (int i = 0; i < nFiles; ++i) std::ofstream(dir / folder / (std::to_string(600000 + i) + pszExt)) << 'x';
        };
        for (const char* pszMarket : {"Data/shanghai", "Data/shenzhen"}) {
            const fs::path market = pszMarket;
            fill(market / "hisday", 1500, ".day");
            fill(market / "minute", 1500, ".min");
            fill(market / "hismin", 500, ".min");
            fill(market / "info", 300, ".txt");
            fill(market / "Tool", 200, ".dat");
            for (const char* pszSub : {"bs", "bs2", "tranExp", "bg", "bb"}) fill(market / "buysell" / pszSub, 500, ".dat");
        }
        fill("Data/news", 2000, ".txt");
        for (int i = 0; i < 40; ++i) fill("Group/" + std::to_string(i) + "行业板块", 30, ".BLK");
        fill("Group/xml", 10, ".xml");
        fill("Group/MorvaneServices/F9", 20, ".xml");
        fill("自定义板块", 5, ".BLK");
        fill("User/account", 3, ".act");
        fill("Temp", 20, ".dat");
        SetAppFolder(CString(dir.string().c_str()));
    }
    ~UserFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

UserFolder& Folder()
{
    static UserFolder folder;
    return folder;
}

void BM_SweepNamedFolders(benchmark::State& state)
{
    Folder();
    const CString strAppDir = GetAppFolder();
    for (auto _ : state) {
        int n = 0;
        for (const char* pszFolder : {"", "Group", "Group\\xml", "User", "User\\account", "Temp", "Data"})
            n += RemoveStaleSaveFiles(strAppDir + pszFolder);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SweepNamedFolders)->Unit(benchmark::kMillisecond);

void BM_SweepFolderTree(benchmark::State& state)
{
    Folder();
    const CString strAppDir = GetAppFolder();
    for (auto _ : state) benchmark::DoNotOptimize(RemoveStaleSaveFiles(strAppDir, 6));
}
BENCHMARK(BM_SweepFolderTree)->Unit(benchmark::kMillisecond);

}  // namespace
