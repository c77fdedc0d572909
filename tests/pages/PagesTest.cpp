// What the stock pages keep beside their blocks: the indicator quick-button
// file's line rule and its rewrites, and the F10 index of the page's stock:
// the URL, the fixed-width entries, and the download against the simulator
// with overtaken fetches dropped and no fetch for an index.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "ChildProcess.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "news/F10Text.h"
#include "pages/F10Index.h"
#include "formula/QuickButtonFile.h"
#include "platform/File.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

using namespace nettest;
using namespace testsupport;

namespace {

std::vector<CString> Names(std::initializer_list<const char*> list)
{
    std::vector<CString> out;
    for (const char* p : list) out.emplace_back(p);
    return out;
}

TEST(QuickButtonFile, LineRule)
{
    struct Case
    {
        std::string bytes;
        std::vector<CString> names;
    } cases[] = {
        {"MACD\r\nKDJ\r\n", Names({"MACD", "KDJ"})},
        // The last line without CR LF keeps every character.
        {"MACD\r\nKDJ", Names({"MACD", "KDJ"})},
        // A lone LF ends a line without taking a character.
        {"MACD\nKDJ\n", Names({"MACD", "KDJ"})},
        {"\r\nMA\r\n", Names({"", "MA"})},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitIndicatorLines(c.bytes), c.names) << c.bytes;
}

class QuickButtonFileTest : public AppFolderTest
{
};

TEST_F(QuickButtonFileTest, AbsentShortAndWrittenFiles)
{
    // Absent: nothing read, nothing created by the read.
    BOOL bExists = TRUE;
    EXPECT_TRUE(ReadIndicatorButtons(&bExists).empty());
    EXPECT_FALSE(bExists);
    EXPECT_FALSE(FileExists(".\\Group\\DefaultZB.txt"));
    // The user's choice makes it: the bars and the next start show it.
    EXPECT_TRUE(WriteIndicatorButtons(Names({"MA", "KDJ"})));
    EXPECT_EQ(ReadIndicatorButtons(&bExists), Names({"MA", "KDJ"}));
    EXPECT_TRUE(bExists);

    // One line: that name is read, the file now holds the ten defaults.
    ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", "KDJ\r\n"));
    EXPECT_EQ(ReadIndicatorButtons(&bExists), Names({"KDJ"}));
    EXPECT_TRUE(bExists);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(".\\Group\\DefaultZB.txt", bytes));
    EXPECT_EQ(bytes, "BOLL\r\nCCI\r\nDMI\r\nEMA\r\nKDJ\r\nMACD\r\nMA\r\nOBV\r\nPSY\r\nWR\r\n");
    EXPECT_EQ(ReadIndicatorButtons(), DefaultIndicatorButtons());

    // An existing file takes the bar's captions.
    EXPECT_TRUE(WriteIndicatorButtons(Names({"MACD", "资金流"})));
    ASSERT_TRUE(ReadWholeFile(".\\Group\\DefaultZB.txt", bytes));
    EXPECT_EQ(bytes, std::string("MACD\r\n") + "资金流" + "\r\n");
    EXPECT_EQ(ReadIndicatorButtons(), Names({"MACD", "资金流"}));
}

// A rename reaches the lines that name the indicator exactly, and nothing
// else of the file: its line ends, a last line without one, a longer name
// that starts the same. No such line: nothing written. No file: the bar shows
// the defaults, so a rename of one of them creates the file as the defaults
// renamed (nothing for another name). A file that cannot be written stays as
// it was, and no file is left by a creation that failed.
TEST_F(QuickButtonFileTest, ARenameRewritesOnlyTheLinesOfTheName)
{
    enum Fault { NONE, READ_ONLY, DISK_FULL };
    const char* const kDefaultsRenamed = "BOLL\r\nCCI\r\nDMI\r\nEMA\r\nKDJ\r\nM2\r\nMA\r\nOBV\r\nPSY\r\nWR\r\n";
    const struct
    {
        const char* pszFile;  // nullptr: no file
        const char* pszOld;
        const char* pszAfter;  // nullptr: no file
        Fault fault;
        BOOL bResult;
    } cases[] = {
        {"MACD\r\nKDJ\r\n", "MACD", "M2\r\nKDJ\r\n", NONE, TRUE},
        {"KDJ\nMACD", "MACD", "KDJ\nM2", NONE, TRUE},
        {"MACD\r\nMACDX\r\nXMACD\r\nMACD\r\n", "MACD", "M2\r\nMACDX\r\nXMACD\r\nM2\r\n", NONE, TRUE},
        {"MACD\r\r\nKDJ\r\n", "MACD", "MACD\r\r\nKDJ\r\n", NONE, TRUE},
        {"KDJ\r\nMA\r\n", "MACD", "KDJ\r\nMA\r\n", NONE, TRUE},
        {"KDJ\r\nMA\r\n", "MACD", "KDJ\r\nMA\r\n", READ_ONLY, TRUE},
        {"MACD\r\nKDJ\r\n", "MACD", "MACD\r\nKDJ\r\n", READ_ONLY, FALSE},
        {"MACD\r\nKDJ\r\n", "MACD", "MACD\r\nKDJ\r\n", DISK_FULL, FALSE},
        {nullptr, "MACD", kDefaultsRenamed, NONE, TRUE},
        {nullptr, "资金流", nullptr, NONE, TRUE},
        {nullptr, "MACD", nullptr, DISK_FULL, FALSE},
    };
    const char* const kPath = ".\\Group\\DefaultZB.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszFile ? c.pszFile : "no file") + " " + c.pszOld);
        CreateDirectory(".\\Group");
        ::remove(Real("Group/DefaultZB.txt").c_str());
        if (c.pszFile) {
            ASSERT_TRUE(SaveFileAtomically(kPath, c.pszFile));
        }
        IndicatorButtonsBefore before;
        before.bytes = "stale";
        {
            std::unique_ptr<ScopedWriteFault> fault;
            if (c.fault == READ_ONLY) fault = std::make_unique<ScopedWriteFault>(WriteFault::ReadOnlyFile, Real("Group/DefaultZB.txt"));
            if (c.fault == DISK_FULL) fault = std::make_unique<ScopedWriteFault>(WriteFault::DiskFull, "");
            EXPECT_EQ(RenameIndicatorButton(c.pszOld, "M2", &before), c.bResult);
        }
        std::string bytes;
        if (!c.pszAfter) {
            EXPECT_FALSE(FileExists(kPath));
            EXPECT_FALSE(before.bWritten);
            continue;
        }
        ASSERT_TRUE(ReadWholeFile(kPath, bytes));
        EXPECT_EQ(bytes, c.pszAfter);
        // What a rewrite replaced comes back whole, for a rename undone; a
        // file the rename created goes.
        const bool bRewritten = !c.pszFile || bytes != c.pszFile;
        EXPECT_EQ(before.bWritten, bRewritten);
        if (!bRewritten) continue;
        EXPECT_EQ(before.bExisted, c.pszFile != nullptr);
        ASSERT_TRUE(RestoreIndicatorButtons(before));
        if (!c.pszFile) {
            EXPECT_FALSE(FileExists(kPath));
            continue;
        }
        ASSERT_TRUE(ReadWholeFile(kPath, bytes));
        EXPECT_EQ(bytes, c.pszFile);
    }
}

// Against the simulator's web server: the list is always the last stock's,
// an index fetches nothing and leaves the list empty.
TEST(F10IndexSim, TheListIsTheLastStocksAndIndexesFetchNothing)
{
    testsupport::TempDir dir;
    StartCleanSession(dir.path());
    ChildProcess sim;
    ASSERT_TRUE(sim.Start(MARKETSIM_PATH, {"--root", dir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port",
                                           "0", "--date", "20240103"}));
    int nAuth = 0, nQuote = 0, nHttp = 0;
    ASSERT_EQ(std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &nHttp), 3);
    CString strBase;
    strBase.Format("http://127.0.0.1:%d", nHttp);
    CF10Index index;
    index.m_baseUrl = [strBase] { return strBase; };
    int nArrived = 0;
    index.m_onArrived = [&] { ++nArrived; };

    // Every F10 screen of the stock is told of the list it took.
    std::vector<CString> told;
    CStoreWatcher watch(STORED_F10_INDEX, [&](const StoreChange& change) {
        const auto* pIndex = static_cast<const F10IndexSnapshot*>(change.pDetail);
        ASSERT_TRUE(pIndex && *pIndex && !(*pIndex)->empty());
        told.push_back(change.strKey + ":" + FieldText((**pIndex)[0].szFile));
    });
    index.Start(600000, FALSE);
    index.Start(600004, FALSE);
    index.Join();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !index.Entries().empty(); }));
    testsupport::PumpFor(200);
    ASSERT_EQ(index.Entries().size(), 5u);
    EXPECT_EQ(told, std::vector<CString>{"600004:600004_1.txt"});
    for (const F10IndexEntry& e : index.Entries()) EXPECT_EQ(FieldText(e.szFile).Left(6), CString("600004"));
    EXPECT_EQ(FieldText(index.Entries()[0].szTitle), CString("公司概况"));
    std::string cached;
    ASSERT_TRUE(ReadWholeFile(".\\Group\\xml\\RaDuzoF10.xml", cached));
    EXPECT_NE(cached.find("600004_1.txt"), std::string::npos);

    // The Shanghai index shares its six digits with Shenzhen 000001: it has
    // no F10 and must not show the stock's.
    const int nBefore = nArrived;
    index.Start(1, TRUE);
    index.Join();
    testsupport::PumpFor(200);
    EXPECT_TRUE(index.Entries().empty());
    EXPECT_EQ(nArrived, nBefore);
    // A stock without an index on the server leaves the list as it was.
    index.Start(600000, FALSE);
    index.Start(999999, FALSE);
    index.Join();
    testsupport::PumpFor(300);
    EXPECT_TRUE(index.Entries().empty());
}

}  // namespace
