// The sector update from the simulator killed at many points: the next
// start leaves every class with one day's whole set of sector files, the
// stamp telling which.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "PowerCut.h"
#include "SaveKill.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/StockGroup.h"
#include "net/GroupUpdateManager.h"
#include "net/ReqHeader.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace nettest;
using testsupport::DiskTree;

namespace {

// The view keeps the update's messages as they came.
class ChunkView : public TestView
{
public:
    void OnGroupUpdateData(const BYTE* p, int n) override { m_chunks.emplace_back(p, p + n); }
    // Every chunk the first one announced has come.
    bool Whole() const
    {
        if (m_chunks.empty() || m_chunks.front().size() < static_cast<size_t>(REQ_HEADER_SIZE + 16)) return false;
        const BYTE* p = m_chunks.front().data() + REQ_HEADER_SIZE + 12;
        const size_t n = size_t(p[0]) | (size_t(p[1]) << 8) | (size_t(p[2]) << 16) | (size_t(p[3]) << 24);
        return m_chunks.size() >= n;
    }
    std::vector<std::vector<BYTE>> m_chunks;
};

// The chunks of the simulator's package of the trading day.
std::vector<std::vector<BYTE>> FetchPackage(const std::string& root, int nDate)
{
    Simulator sim;
    ChunkView view;
    if (!StartMarketAndLogIn(sim, view, root, nDate)) return {};
    view.m_bGroupUpdate = TRUE;
    CGroupUpdateManager manager;
    manager.SendUpdateRequest();
    if (!PumpUntil([&] { return view.Whole(); }, 20000)) return {};
    manager.Cancel();
    return view.m_chunks;
}

void Install(const std::vector<std::vector<BYTE>>& chunks)
{
    CGroupUpdateManager manager;
    for (const std::vector<BYTE>& m : chunks) manager.InRecvGroupUpdateTimeData(m.data(), static_cast<int>(m.size()));
}

// The sector files of the class folders below Group (class -> file -> bytes).
using Classes = std::map<std::string, std::map<std::string, std::string>>;
Classes ClassesOf(const DiskTree& tree)
{
    Classes classes;
    for (const std::string& folder : tree.folders)
        if (folder.compare(0, 6, "Group/") == 0 && folder.find('/', 6) == std::string::npos) classes[folder];
    for (const auto& [path, bytes] : tree.files) {
        const size_t slash = path.rfind('/');
        if (path.compare(0, 6, "Group/") != 0 || slash == 5) continue;
        const std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : std::string();
        if (ext != ".BLK" && ext != ".BIL") continue;
        classes[path.substr(0, slash)][path.substr(slash + 1)] = bytes;
    }
    return classes;
}

TEST(SectorUpdateKill, EachClassHoldsOneDaysWholeSetAfterAKillAnywhere)
{
    testsupport::TempDir dir;
    StartCleanSession(dir.path());
    // A kill keeps what was written whether or not it was synced: the syncs
    // are noted, not made.
    platform_testing::NoteSyncsOnly(true);
    struct SyncsBack
    {
        ~SyncsBack() { platform_testing::NoteSyncsOnly(false); }
    } syncsBack;
    const std::vector<std::vector<BYTE>> day1 = FetchPackage(dir.path(), 20240102);
    ASSERT_FALSE(day1.empty());
    const std::vector<std::vector<BYTE>> day2 = FetchPackage(dir.path(), 20240103);
    ASSERT_FALSE(day2.empty());

    // The day before's package installed, the user's own class beside it.
    Install(day1);
    ASSERT_TRUE(CreateGroupClass("自选板块"));
    ASSERT_TRUE(WriteGroupFile("自选板块", "我的", {600000, 600036}));
    const std::string root = dir.path();
    const DiskTree before = testsupport::ReadDiskTree(root);
    const Classes oldClasses = ClassesOf(before);
    const std::string oldStamp = before.files.at("Group/UpdateTime.txt");
    // The day's package over it, whole: the steps it takes, what it leaves.
    std::vector<platform_testing::DiskStep> steps;
    {
        testsupport::DiskStepRecorder recorder;
        Install(day2);
        steps = recorder.Take();
    }
    const DiskTree after = testsupport::ReadDiskTree(root);
    const Classes newClasses = ClassesOf(after);
    const std::string newStamp = after.files.at("Group/UpdateTime.txt");
    ASSERT_NE(oldStamp, newStamp);
    ASSERT_EQ(oldClasses.size(), newClasses.size());
    int nDated = 0;
    for (const auto& [folder, files] : newClasses) {
        ASSERT_FALSE(files.empty()) << folder;
        nDated += files != oldClasses.at(folder);
    }
    ASSERT_GE(nDated, 3) << "the sector classes' files are named by their day";
    ASSERT_GT(steps.size(), 100u);

    // Kills spread over every step, the first and last ones each.
    std::set<int> points;
    const int nSteps = static_cast<int>(steps.size());
    for (int i = 1; i <= 6; ++i) points.insert({i, nSteps + 1 - i});
    for (int i = 1; i < 40; ++i) points.insert(nSteps * i / 40);
    int nOld = 0, nNew = 0;
    for (const int nStep : points) {
        SCOPED_TRACE("killed after disk step " + std::to_string(nStep) + " of " + std::to_string(nSteps));
        testsupport::WriteDiskTree(root, before);
        ASSERT_TRUE(testsupport::RunKilledAtDiskStep(nStep, [&] { Install(day2); }));
        // The next start.
        RemoveStaleSaveFiles(GetAppFolder(), 6);
        FinishGroupUpdate();
        const DiskTree started = testsupport::ReadDiskTree(root);
        const std::string stamp = started.files.count("Group/UpdateTime.txt") ? started.files.at("Group/UpdateTime.txt")
                                                                              : std::string("-");
        const Classes classes = ClassesOf(started);
        if (stamp == newStamp) {
            ++nNew;
            EXPECT_TRUE(classes == newClasses) << "the new stamp over another set";
        } else {
            ++nOld;
            EXPECT_EQ(stamp, oldStamp);
            EXPECT_TRUE(classes == oldClasses) << "the old stamp over another set";
        }
        // What the menus list of a class folder: one day's sectors.
        const Classes& expected = stamp == newStamp ? newClasses : oldClasses;
        for (const auto& [folder, files] : expected) {
            const CString strFolder = FromRealPath(root + "/" + folder);
            EXPECT_EQ(ListFolder(strFolder, "*.BLK", LIST_FILES).size() + ListFolder(strFolder, "*.BIL", LIST_FILES).size(),
                      files.size())
                << folder;
        }
        std::vector<CString> mine;
        ListGroups("自选板块", mine);
        EXPECT_EQ(mine.size(), 1u) << "the user's class stays";
        EXPECT_FALSE(FolderExists("Group.new")) << "the start leaves no unpacked copy";
        EXPECT_FALSE(FileExists("Group.jnl"));
        if (HasFailure()) break;
    }
    EXPECT_GT(nOld, 0);
    EXPECT_GT(nNew, 0);
}

}  // namespace
