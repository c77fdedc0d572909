// A power cut at any moment of any save the program makes: the disk steps of
// each save are recorded, every state the cut may leave on the disk is
// worked out (what was synced stays; unsynced bytes are lost, torn or kept;
// entries changed since their folder's last sync are as they were or as
// any change left them), and the next start (its sweep, its finish of a
// save, its loader) runs on each. Every file the save writes must then be
// whole and of one save, the last or this one, what the program loads must
// be what one of them stored, and once the save said it was done, it must be
// there. A cut during the start's own work is tried the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "PowerCut.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/AppSession.h"
#include "net/DownloadExRightJob.h"
#include "net/GroupUpdateManager.h"
#include "net/MessageBodies.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountFile.h"

namespace fs = std::filesystem;
using testsupport::DiskTree;

using testsupport::DividendEvent;

namespace {

// A save of the program: what it writes, how the next start reads it.
struct SavePath
{
    const char* pszWhat;
    // The files the save writes (paths below the application folder, as the
    // disk spells them).
    std::vector<std::string> targets;
    // Leaves the files of the last save (the folder is empty before).
    std::function<void()> last;
    // The save, as the program makes it: TRUE when it said it was done.
    std::function<bool()> save;
    // The next start's work on the files: what the program then holds.
    std::function<std::string()> start;
    // A save that fails: the files it would have written.
    std::map<std::string, std::string> failedSaveFiles = {};
    // A fault the save met that is gone by the next start.
    std::function<void()> faultGone = [] {};
    // For a file the save appends to in place (its other files stay of one
    // save): what a start may hold when only some of the appended lines
    // landed, each of them whole.
    std::function<std::vector<std::string>()> partlyAppended = [] { return std::vector<std::string>(); };
};

// The target files of a tree ("-" for one that is not there).
using Files = std::map<std::string, std::string>;

Files TargetsOf(const DiskTree& tree, const std::vector<std::string>& targets)
{
    Files files;
    for (const std::string& t : targets) {
        auto it = tree.files.find(t);
        files[t] = it == tree.files.end() ? (tree.folders.count(t) ? "<folder>" : "-") : it->second;
    }
    return files;
}

std::string Describe(const DiskTree& tree)
{
    std::string s;
    for (const auto& [path, bytes] : tree.files) s += "  " + path + " (" + std::to_string(bytes.size()) + " bytes)\n";
    for (const auto& folder : tree.folders) s += "  " + folder + "/\n";
    return s;
}

std::string Held(const CExRightArray& records)
{
    return std::string(reinterpret_cast<const char*>(records.GetData()),
                       static_cast<size_t>(records.GetSize()) * sizeof(ExRightRecord));
}

// What the program holds of the ex-rights table after a start.
std::string ExRightsHeld()
{
    data_testing::ResetTables();
    GetDataTables().LoadExRights();
    std::string held = Held(GetDataTables().GetServerExRights()) + "|" + Held(GetDataTables().GetUserExRights()) + "|";
    for (int nCode : {600000, 600036}) {
        CExRightArray rows;
        GetDataTables().GetStockExRights(rows, nCode);
        held += Held(rows) + "|";
    }
    return held + GetDataTables().GetExRightsNote().GetString();
}

CExRightArray Events(std::initializer_list<ExRightRecord> records)
{
    CExRightArray events;
    for (const ExRightRecord& r : records) events.InsertSorted(r);
    return events;
}

class PowerCut : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        platform_testing::NoteSyncsOnly(true);
    }
    void TearDown() override
    {
        platform_testing::StopRecordingDiskSteps();
        platform_testing::NoteSyncsOnly(false);
        data_testing::ResetTables();
        AppFolderTest::TearDown();
    }

    // The application folder as the platform names it in its disk steps.
    std::string Root() const
    {
        std::string root = ToRealPath(GetAppFolder());
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }
    // A system path as the path below the application folder the disk has.
    std::string Rel(const CString& sysPath) const
    {
        return fs::path(ToRealPath(sysPath)).lexically_relative(Root()).generic_string();
    }

    // The next start on the disk as it is: the sweep of what runs gone left,
    // then the path's own work.
    std::string Start(const SavePath& path)
    {
        path.faultGone();
        RemoveStaleSaveFiles(GetAppFolder(), 6);
        return path.start();
    }

    // Runs the save and the start on every state a power cut may leave.
    void Prove(const SavePath& path)
    {
        SCOPED_TRACE(path.pszWhat);
        const std::string root = Root();
        WriteDiskTree(root, DiskTree{});
        path.last();
        const DiskTree before = testsupport::ReadDiskTree(root);
        const std::vector<std::string> partHelds = path.partlyAppended();
        WriteDiskTree(root, before);
        const std::string oldHeld = path.start();
        EXPECT_TRUE(testsupport::ReadDiskTree(root) == before) << "a start on whole files writes nothing";
        const Files oldFiles = TargetsOf(before, path.targets);

        testsupport::DiskStepRecorder recorder;
        const bool bSaved = path.save();
        const std::vector<platform_testing::DiskStep> steps = recorder.Take();
        EXPECT_EQ(bSaved, path.failedSaveFiles.empty()) << "the save ends as the case says";

        // The files of this save, and what a start finds in them.
        DiskTree saved = before;
        const Files written = bSaved ? TargetsOf(testsupport::ReadDiskTree(root), path.targets) : path.failedSaveFiles;
        for (const auto& [target, bytes] : written) {
            if (bytes == "-") {
                saved.files.erase(target);
                continue;
            }
            saved.files[target] = bytes;
            for (fs::path folder = fs::path(target).parent_path(); !folder.empty(); folder = folder.parent_path())
                saved.folders.insert(folder.generic_string());
        }
        EXPECT_NE(written, oldFiles) << "the save changes its files";
        WriteDiskTree(root, saved);
        const std::string newHeld = Start(path);
        EXPECT_NE(newHeld, oldHeld) << "the start tells the saves apart";

        int nTried = 0, nOld = 0, nNew = 0, nFailed = 0;
        std::set<std::pair<bool, DiskTree>> tried;
        // A start on the tree: the files and what it holds are of one save,
        // and of this one once it said so (of the last one when it failed).
        const auto Check = [&](const DiskTree& tree, bool bReturned, const char* pszWhen) {
            if (!tried.insert({bReturned, tree}).second) return;
            WriteDiskTree(root, tree);
            const std::string held = Start(path);
            const Files files = TargetsOf(testsupport::ReadDiskTree(root), path.targets);
            const bool bOld = files == oldFiles && held == oldHeld;
            const bool bNew = files == written && held == newHeld;
            // Lines appended whole with the files not yet saved: the start
            // reads them as the save would have stored them.
            const bool bPart = files == oldFiles && !partHelds.empty() &&
                               (held == newHeld ||
                                std::find(partHelds.begin(), partHelds.end(), held) != partHelds.end());
            const bool bGood = bReturned ? (bSaved ? bNew : bOld) : (bOld || bNew || bPart);
            ++nTried;
            nOld += bOld;
            nNew += bNew;
            if (!bGood && ++nFailed <= 3) {
                std::string what;
                for (const auto& [target, bytes] : files)
                    what += "  " + target + ": " +
                            (bytes == oldFiles.at(target) ? "last save's"
                             : bytes == written.at(target) ? "this save's"
                                                           : "neither (" + std::to_string(bytes.size()) + " bytes)") +
                            "\n";
                ADD_FAILURE() << "a cut " << pszWhen << (bSaved ? " (the save said done)" : " (the save failed)")
                              << " left\n"
                              << Describe(tree) << "and the start found\n"
                              << what << "holding "
                              << (held == oldHeld ? "the last save's" : held == newHeld ? "this save's" : "neither")
                              << " (note: " << testsupport::U8(GetDataTables().GetExRightsNote()) << ")";
            }
        };
        const testsupport::PowerCutStates states = testsupport::PowerCutStatesOf(root, before, steps);
        EXPECT_FALSE(states.after.empty());
        for (const bool bReturned : {false, true}) {
            for (const DiskTree& tree : bReturned ? states.after : states.during) {
                const char* pszWhen = bReturned ? "after the save returned" : "during the save";
                Check(tree, bReturned, pszWhen);
                // A cut again while that start finished the save or swept.
                WriteDiskTree(root, tree);
                path.faultGone();
                const DiskTree atStart = testsupport::ReadDiskTree(root);
                std::vector<platform_testing::DiskStep> startSteps;
                {
                    testsupport::DiskStepRecorder startRecorder;
                    Start(path);
                    startSteps = startRecorder.Take();
                }
                const testsupport::PowerCutStates again = testsupport::PowerCutStatesOf(root, atStart, startSteps);
                for (const std::set<DiskTree>* pSet : {&again.during, &again.after})
                    for (const DiskTree& cut : *pSet)
                        if (!(cut == atStart))
                            Check(cut, bReturned,
                                  bReturned ? "after the save returned, then in the start"
                                            : "during the save, then in the start");
            }
        }
        EXPECT_EQ(nFailed, 0) << "of " << nTried << " states";
        EXPECT_GT(nOld, 0) << "some cuts leave the last save";
        if (bSaved) {
            EXPECT_GT(nNew, 0) << "some cuts leave this save";
        }
    }
};

// The ex-rights table: the server's events, the user's records and the
// table, one save of three files with its journal.
TEST_F(PowerCut, TheExRightsFilesAreOfOneSave)
{
    const SavePath path{
        "ex-rights",
        {"data/TVcqServer.dat", "data/TVcqUser.dat", "data/TVcq.dat"},
        [] {
            ASSERT_TRUE(MakeSureDirectoryPathExists("data\\"));
            data_testing::ResetTables();
            GetDataTables().RebuildExRights(
                Events({DividendEvent(600000, 20231201, 100), DividendEvent(600036, 20231130, 400)}));
            ASSERT_TRUE(GetDataTables().SaveExRights());
        },
        [] {
            // A download, then the user's own record in 除权管理.
            data_testing::ResetTables();
            GetDataTables().LoadExRights();
            GetDataTables().RebuildExRights(Events({DividendEvent(600000, 20231201, 120),
                                                    DividendEvent(600000, 20240102, 50),
                                                    DividendEvent(600036, 20231130, 400)}));
            CExRightArray shown;
            shown.m_nOrder = 0;
            GetDataTables().GetStockExRights(shown, 600000);
            CExRightArray left = shown;
            left.InsertSorted(DividendEvent(600000, 20231205, 70));
            GetDataTables().SetStockExRights(left, 600000, shown);
            return GetDataTables().SaveExRights() != FALSE;
        },
        ExRightsHeld,
    };
    Prove(path);
}

// Several files saved as one that fails half way (the last one's name is
// taken by a folder, gone by the next start): the files stay the last
// save's, also when the power goes after the save told its failure.
TEST_F(PowerCut, AFailedSaveOfSeveralFilesLeavesTheLastOne)
{
    const std::vector<CString> names = {"data\\a.dat", "data\\b.dat", "data\\c.dat"};
    const SavePath path{
        "three files, the last one's rename failing",
        {"data/a.dat", "data/b.dat", "data/c.dat"},
        [this] {
            testsupport::WriteFileBytes(Real("data/a.dat"), "old a");
            testsupport::WriteFileBytes(Real("data/b.dat"), "old b");
        },
        [this] {
            fs::create_directory(Real("data/c.dat"));
            return SaveFilesAtomically({{"data\\a.dat", "new a"}, {"data\\b.dat", "new b"}, {"data\\c.dat", "new c"}},
                                       "data\\save.jnl") != FALSE;
        },
        [names] {
            FinishFilesSave("data\\save.jnl", names);
            std::string held;
            for (const CString& name : names) {
                std::string bytes;
                held += (ReadWholeFile(name, bytes) ? bytes : std::string("-")) + "|";
            }
            return held;
        },
        {{"data/a.dat", "new a"}, {"data/b.dat", "new b"}, {"data/c.dat", "new c"}},
        [this] {
            std::error_code ec;
            if (fs::is_directory(Real("data/c.dat"))) fs::remove(Real("data/c.dat"), ec);
        },
    };
    Prove(path);
}

// The account book: one file, replaced whole.
TEST_F(PowerCut, TheAccountBookIsOfOneSave)
{
    const CString strPath = "user\\account\\HH00000001.DAT";
    const auto Book = [](int nRecords) {
        std::vector<AccountRecord> records(static_cast<size_t>(nRecords));
        for (int i = 0; i < nRecords; ++i) {
            std::memset(&records[i], 0, sizeof records[i]);
            records[i].sequence = i + 1;
            records[i].type = OP_DEPOSIT;
            records[i].amount = 1000.0 * (i + 1);
        }
        return records;
    };
    AccountFileHeader header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, "HRMANA", 6);
    header.version = 2;
    std::memcpy(header.currency, "CN", 2);
    const SavePath path{
        "the account book",
        {"user/account/HH00000001.DAT"},
        [&] {
            ASSERT_TRUE(MakeSureDirectoryPathExists(strPath));
            ASSERT_TRUE(SaveAccountFile(strPath, header, Book(2)));
        },
        [&] { return SaveAccountFile(strPath, header, Book(3)) != FALSE; },
        [&] {
            AccountFileHeader read;
            std::vector<AccountRecord> records;
            const int nRead = ReadAccountFile(strPath, read, records);
            return std::to_string(nRead) + ":" + std::to_string(records.size()) + ":" +
                   (records.empty() ? std::string() : std::to_string(records.back().amount));
        },
    };
    Prove(path);
}

// TVORK.ini: a setting changed, every other line kept.
TEST_F(PowerCut, TheSettingsFileIsOfOneSave)
{
    const SavePath path{
        "TVORK.ini",
        {"TVORK.ini"},
        [this] { testsupport::WriteFileBytes(Real("TVORK.ini"), "[System]\r\nCQ_UpDate=20240102\r\nServer=1\r\n"); },
        [] { return WritePrivateProfileString("System", "CQ_UpDate", "20240103", "TVORK.ini") != FALSE; },
        [] {
            char value[32] = {};
            GetPrivateProfileString("System", "CQ_UpDate", "-", value, sizeof value, "TVORK.ini");
            return std::string(value) + "," + std::to_string(GetPrivateProfileInt("System", "Server", -1, "TVORK.ini"));
        },
    };
    Prove(path);
}

// TVORK.ind: the user's formulas.
TEST_F(PowerCut, TheFormulaFileIsOfOneSave)
{
    const auto Def = [](const char* pszName) {
        auto* pDef = new CIndicatorDef;
        pDef->m_strName = pszName;
        pDef->AddParam("N", 5);
        pDef->AddLine("L", "CLOSE");
        return pDef;
    };
    const SavePath path{
        "TVORK.ind",
        {"TVORK.ind"},
        [&] {
            CFormulaList list;
            list.AddFormula(Def("MINE"));
            ASSERT_TRUE(list.SaveFormulas());
        },
        [&] {
            CFormulaList list;
            list.LoadFormulas();
            list.AddFormula(Def("MORE"));
            return list.SaveFormulas() != FALSE;
        },
        [] {
            CFormulaList list;
            list.LoadFormulas();
            std::string held;
            for (int i = 0; i < list.GetCount(); ++i) held += list.GetAt(i)->m_strName.str() + ",";
            return held + list.GetLoadNote().str();
        },
    };
    Prove(path);
}

// A sector file: rewritten in its class folder, and the first one of a
// class whose folder the save makes.
TEST_F(PowerCut, ASectorFileIsOfOneSaveAlsoInAClassFolderJustMade)
{
    const auto Held = [](const char* pszClass, const char* pszGroup) {
        return [=] {
            std::string bytes;
            const bool bRead = ReadWholeFile(CString(pszClass) + "\\" + pszGroup + ".BLK", bytes) != FALSE;
            std::vector<CString> groups;
            ListGroups(pszClass, groups);
            std::string held = std::to_string(groups.size()) + ":";
            return held + (bRead ? bytes : std::string("-"));
        };
    };
    const SavePath rewritten{
        "a sector file",
        {Rel("我的板块\\科技.BLK")},
        [] {
            ASSERT_TRUE(CreateGroupClass("我的板块"));
            ASSERT_TRUE(WriteGroupFile("我的板块", "科技", {600000, 600036}));
        },
        [] { return WriteGroupFile("我的板块", "科技", {600000, 600036, 1000001}) != FALSE; },
        Held("我的板块", "科技"),
    };
    Prove(rewritten);
    const SavePath firstOfAClass{
        "a sector file in a class folder the save makes",
        {Rel("新板块类\\科技.BLK")},
        [] {},
        [] { return WriteGroupFile("新板块类", "科技", {600000, 600036}) != FALSE; },
        Held("新板块类", "科技"),
    };
    Prove(firstOfAClass);
}

// The day's sector package installed over the day before's: a cut at any
// moment, and again during the next start's own finish of it, leaves after
// that start every class folder of the package with one day's files, whole:
// the old stamp with the last day's (the next login installs the package
// again) or the new one with the package's, the last day's files gone; once
// the update said it was done, the new. The user's class is never touched.
TEST_F(PowerCut, ASectorUpdateLeavesEachClassOneDaysWholeSet)
{
    const std::string root = Root();
    const std::string kOldStamp = "2024-01-02 08:30:00\r\n", kNewStamp = "2024-01-03 08:30:00\r\n";
    DiskTree before;
    before.files["Group/UpdateTime.txt"] = kOldStamp;
    before.files["Group/TVGoods.dat"] = "old list";
    before.files["Group/001Hy/001A240102.BLK"] = "a-old";
    before.files["Group/001Hy/002B240102.BLK"] = "b-old";
    before.files["Group/002Dy/001C240102.BLK"] = "c-old";
    before.files["Mine/Self.BLK"] = "user";
    before.folders = {"Group", "Group/001Hy", "Group/002Dy", "Mine"};
    WriteDiskTree(root, before);
    const std::map<std::string, std::string> oldClasses = {{"Group/001Hy/001A240102.BLK", "a-old"},
                                                           {"Group/001Hy/002B240102.BLK", "b-old"},
                                                           {"Group/002Dy/001C240102.BLK", "c-old"}};
    const std::map<std::string, std::string> newClasses = {{"Group/001Hy/001A240103.BLK", "a-new"},
                                                           {"Group/001Hy/002B240103.BLK", "b-new"},
                                                           {"Group/002Dy/001C240103.BLK", "c-new"}};
    const std::string package = testsupport::MakeBundlePackage({{"TVGoods.dat", "new list"},
                                                                {"001Hy\\001A240103.BLK", "a-new"},
                                                                {"001Hy\\002B240103.BLK", "b-new"},
                                                                {"002Dy\\001C240103.BLK", "c-new"},
                                                                {"UpdateTime.txt", kNewStamp}});
    std::vector<platform_testing::DiskStep> steps;
    {
        testsupport::DiskStepRecorder recorder;
        CGroupUpdateManager manager;
        manager.m_pData.assign(package.begin(), package.end());
        manager.m_nTotal = static_cast<DWORD>(package.size());
        ASSERT_TRUE(manager.WritePackage());
        ASSERT_TRUE(manager.UnpackPackage());
        steps = recorder.Take();
    }
    const auto ClassFiles = [](const DiskTree& tree) {
        std::map<std::string, std::string> files;
        for (const auto& [path, bytes] : tree.files)
            if (path.compare(0, 12, "Group/001Hy/") == 0 || path.compare(0, 12, "Group/002Dy/") == 0)
                files[path] = bytes;
        return files;
    };
    ASSERT_EQ(ClassFiles(testsupport::ReadDiskTree(root)), newClasses);
    int nNew = 0, nOld = 0, nFailed = 0;
    // The start on a tree: what it leaves.
    const auto Start = [&](const DiskTree& tree) {
        WriteDiskTree(root, tree);
        RemoveStaleSaveFiles(GetAppFolder(), 6);
        FinishGroupUpdate();
        return testsupport::ReadDiskTree(root);
    };
    const auto Check = [&](const DiskTree& cut, const DiskTree& started, bool bReturned, const char* pszWhen) {
        const auto stamp = started.files.find("Group/UpdateTime.txt");
        const bool bStampNew = stamp != started.files.end() && stamp->second == kNewStamp;
        const bool bStampOld = stamp != started.files.end() && stamp->second == kOldStamp;
        const std::map<std::string, std::string> classes = ClassFiles(started);
        const bool bGood = started.files.count("Mine/Self.BLK") == 1 &&
                           (bStampNew ? classes == newClasses && started.files.at("Group/TVGoods.dat") == "new list"
                                      : bStampOld && !bReturned && classes == oldClasses);
        nNew += bStampNew;
        nOld += bStampOld;
        if (!bGood && ++nFailed <= 3)
            ADD_FAILURE() << "a cut " << pszWhen << " left\n" << Describe(cut) << "and after the start\n"
                          << Describe(started);
    };
    // The package is unpacked into Group.new unsynced (one sync makes it
    // durable before Group changes); the start removes that folder, or makes
    // it anew, before anything reads it, so its cut contents are passed over.
    const std::vector<std::string> scratch = {"Group.new"};
    const testsupport::PowerCutStates states = testsupport::PowerCutStatesOf(root, before, steps, scratch);
    ASSERT_FALSE(states.after.empty());
    // States in which the start has the install to finish.
    std::vector<const DiskTree*> marked;
    for (const bool bReturned : {false, true}) {
        for (const DiskTree& tree : bReturned ? states.after : states.during) {
            Check(tree, Start(tree), bReturned, bReturned ? "after the update returned" : "during the update");
            if (!bReturned && tree.files.count("Group.jnl")) marked.push_back(&tree);
        }
    }
    ASSERT_FALSE(marked.empty());
    // A cut again while the start finished the install: from the first such
    // state, one half way and the last (each start's own cuts are many).
    for (const DiskTree* pTree : {marked.front(), marked[marked.size() / 2], marked.back()}) {
        const DiskTree& tree = *pTree;
        WriteDiskTree(root, tree);
        std::vector<platform_testing::DiskStep> startSteps;
        {
            testsupport::DiskStepRecorder startRecorder;
            FinishGroupUpdate();
            startSteps = startRecorder.Take();
        }
        const testsupport::PowerCutStates again = testsupport::PowerCutStatesOf(root, tree, startSteps, scratch);
        for (const std::set<DiskTree>* pSet : {&again.during, &again.after})
            for (const DiskTree& cut : *pSet)
                if (!(cut == tree)) Check(cut, Start(cut), false, "in the update, then in the start");
    }
    EXPECT_EQ(nFailed, 0);
    EXPECT_GT(nNew, 0);
    EXPECT_GT(nOld, 0);
}

// A stock's drawing-tool file, as the chart's tool host saves it.
TEST_F(PowerCut, AToolFileIsOfOneSave)
{
    const auto Tools = [](int nCount) {
        std::vector<std::unique_ptr<BoxTool>> tools;
        for (int i = 0; i < nCount; ++i) {
            auto pTool = std::make_unique<QSLineTool>();
            pTool->m_lKey1 = 20240101 + i;
            pTool->m_lKey2 = 20240201 + i;
            pTool->m_lPrice1 = 1000 + i;
            pTool->m_lPrice2 = 2000 + i;
            tools.push_back(std::move(pTool));
        }
        return BuildToolFile(tools);
    };
    CString strPath;
    const SavePath path{
        "a tool file",
        {"data/shanghai/Tool/600000.tl0"},
        [&] {
            CGoods* pStock = testsupport::AddStock(600000, "浦发银行");
            ASSERT_NE(pStock, nullptr);
            strPath = pStock->GetToolFilePath(0);
            ASSERT_TRUE(MakeSureDirectoryPathExists(strPath));
            ASSERT_TRUE(SaveFileAtomically(strPath, Tools(1)));
        },
        [&] {
            CGoods* pStock = GetDataTables().FindStock(600000);
            return pStock && SaveFileAtomically(pStock->GetToolFilePath(0), Tools(2));
        },
        [&] {
            std::string bytes;
            if (!ReadWholeFile(strPath, bytes)) return std::string("-");
            std::string held;
            for (const auto& pTool : ParseToolFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()))
                held += pTool->GetName().str() + std::to_string(pTool->m_lKey1) + ",";
            return held;
        },
    };
    Prove(path);
}

// A download of ex-rights events: the lines appended in place to tvcq.txt,
// then the table stored. A start without a stored table reads the text:
// the lines that landed whole are events, a torn last one is none.
TEST_F(PowerCut, AnExRightsDownloadLeavesWholeLinesAndFilesOfOneSave)
{
    const std::string kOldText = std::string(EXRIGHT_TEXT_HEADING) + "\r\n600000,2023-06-01,0,0,0.2,0.3\r\n";
    const std::vector<std::string> kNewLines = {"600036,2023-12-01,3,5.5,0,0", "600000,2023-12-02,0,0,0.5,0.25"};
    const auto Download = [&] {
        {
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            GetDataTables().m_nTradeDate = 20240103;
        }
        std::vector<BYTE> body;
        AppendNetLong(body, static_cast<DWORD>(kNewLines.size()));
        AppendNetLong(body, 0);
        AppendNetWord(body, static_cast<WORD>(kNewLines.size()));
        for (const std::string& line : kNewLines) {
            AppendNetWord(body, static_cast<WORD>(line.size()));
            body.insert(body.end(), line.begin(), line.end());
        }
        CExRightJob job;
        job.OnReply(body.data(), static_cast<short>(body.size()));
        return job.m_bSaved && job.m_bStored;
    };
    const SavePath path{
        "an ex-rights download",
        {"data/TVcqServer.dat", "data/TVcq.dat"},
        [&] {
            ASSERT_TRUE(MakeSureDirectoryPathExists("data\\"));
            testsupport::WriteFileBytes(Real("tvcq.txt"), kOldText);
        },
        [&] {
            data_testing::ResetTables();
            GetDataTables().LoadExRights();
            return Download();
        },
        ExRightsHeld,
        {},
        [] {},
        [&] {
            // The table of a start on the text with the first of the new
            // lines alone.
            testsupport::WriteFileBytes(Real("tvcq.txt"), kOldText + kNewLines[0] + "\r\n");
            return std::vector<std::string>{ExRightsHeld()};
        },
    };
    Prove(path);
}

}  // namespace
