// The sector-file update: chunks assembled into the package, the package
// unpacked into "Group" only when it is whole and sound, the stock list
// reloaded; the request's body and the installed stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "net/ViewServices.h"
#include "data/Goods.h"
#include "data/StockListFile.h"
#include "net/GroupUpdateManager.h"
#include "net/QuoteServerSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/SystemPath.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Stands in for the main window behind GetViewServices(). Only three members do real work: the
// socket the manager queues its requests on, the last byte count it reports, and the number of
// times it says it is done. The other overrides are empty or return a fixed answer, so a test sees
// the update alone.
class FakeView : public CViewServices
{
public:
    void SetStatusText(const CString&) override {}
    BOOL IsShowMessages() const override { return FALSE; }
    void OnConnectionLost(UINT) override {}
    void SetSendMeter(int) override {}
    void SetReceiveMeter(int) override {}
    void OnDataArrived() override {}
    void RequestScreenData() override {}
    CQuoteServerSocket* GetDataSocket() override { return &m_socket; }
    BOOL HasMainFrame() const override { return TRUE; }
    BOOL StartGroupUpdate() override { return TRUE; }
    BOOL HasGroupUpdate() const override { return TRUE; }
    void OnGroupUpdateData(const BYTE*, int) override {}
    void SetGroupUpdateBytes(int n) override { m_nBytes = n; }
    void OnGroupUpdateDone() override { ++m_nDone; }
    BOOL IsRunningJob(DWORD) const override { return FALSE; }
    void OnJobData(const BYTE*, WORD) override {}
    void QueueFirstJobs(BOOL) override {}
    void AddFileTask(int, const CString&, const CString&, const CString&) override {}

    // Never connected here; a queued request stays in it, where the tests look it up by
    // GROUP_UPDATE_SERIAL.
    CQuoteServerSocket m_socket;
    // Holds the latest report, not a sum: after a whole package it equals the package size.
    int m_nBytes = 0;
    // Counted rather than flagged, so that a second completion for the same exchange fails the
    // checks for 1.
    int m_nDone = 0;
};

// Appends the low byte first. The cast to unsigned keeps the shift well defined for negative
// values: -1 becomes FF FF FF FF, and 83005 (0x1443D) becomes 3D 44 01 00.
void PutLe32(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// One 11260 message: header, the 24-byte chunk header, the chunk bytes.
std::vector<BYTE> Chunk(int32_t nFirst, uint32_t nTotal, int32_t nChunks, int32_t nNumber, const std::string& bytes,
                        int32_t nCount = -1)
{
    // The six fields go out in a fixed order: first field, a zero, total size, number of chunks,
    // this chunk's number, byte count. None is checked here, so a test can pass values the manager
    // must refuse.
    std::string body;
    PutLe32(body, nFirst);
    PutLe32(body, 0);
    PutLe32(body, static_cast<int32_t>(nTotal));
    PutLe32(body, nChunks);
    PutLe32(body, nNumber);
    // A negative nCount means "the real size". Any other value is written as given while the bytes
    // and the message's own length stay true, which is how a count reaching past the message is
    // made.
    PutLe32(body, nCount < 0 ? static_cast<int32_t>(bytes.size()) : nCount);
    body += bytes;
    ReqHeader h;
    InitReqHeader(h);
    h.dwSerial = GROUP_UPDATE_SERIAL;
    h.wType = 11260;
    h.dwBodyLen = static_cast<DWORD>(body.size());
    std::vector<BYTE> message(REQ_HEADER_SIZE + body.size());
    BuildReqHeader(message.data(), h);
    std::memcpy(message.data() + REQ_HEADER_SIZE, body.data(), body.size());
    return message;
}

// Builds the bytes of a stock list file holding one stock of market 0. The record is a local whose
// address is only needed until BuildStockList returns its string.
std::string StockListOf(int nCode, const char* pszName)
{
    CGoods goods;
    goods.m_cMarket = 0;
    goods.m_nCode = nCode;
    goods.SetName(pszName, static_cast<int>(std::strlen(pszName)));
    std::vector<CGoods*> records{&goods};
    return BuildStockList(records);
}

// Gives each test a temporary application folder with an installed Group, a fake view, and a
// manager that has already sent one request, so a test can feed chunks at once.
class GroupUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the files and the request, because the code under test uses relative names
        // such as "Group" that must lead into the temporary folder.
        SetAppFolder(CString(m_dir.path().c_str()));
        data_testing::ResetTables();
        net_testing::ResetSession();
        // Set before the request is sent, since the request is queued on this view's socket.
        SetViewServices(&m_view);
        // The installed Group folder: an old stock list and a user file.
        WriteFileBytes(m_dir.file("Group/TVGoods.dat"), StockListOf(600001, "旧股票"));
        WriteFileBytes(m_dir.file("Group/Mine.txt"), "mine");
        // No UpdateTime.txt exists at this point; a test that cares about the stamp writes the
        // file and sends the request again.
        m_manager.SendUpdateRequest();
    }
    // m_view dies with the fixture, so the global pointer to it must be cleared first.
    void TearDown() override { SetViewServices(nullptr); }

    // Hands over one complete message, header included, directly to the manager; no socket or
    // event loop takes part.
    void Feed(const std::vector<BYTE>& message)
    {
        m_manager.InRecvGroupUpdateTimeData(message.data(), static_cast<int>(message.size()));
    }
    // The package cut in three and sent in the given order of chunk numbers.
    void SendInThree(const std::string& package, const std::vector<int>& order)
    {
        // The last part takes the remainder: 100 bytes are cut into 33, 33 and 34. Chunk numbers
        // count from 1, hence parts[n - 1], so the order may hold only 1, 2 and 3, though it may
        // leave some out.
        const size_t third = package.size() / 3;
        const std::string parts[3] = {package.substr(0, third), package.substr(third, third),
                                      package.substr(2 * third)};
        for (int n : order) Feed(Chunk(1, static_cast<uint32_t>(package.size()), 3, n, parts[n - 1]));
    }
    // Compares whole contents with what SetUp wrote. The user file shows that the folder was not
    // swapped away, the stock list that no file of the package got in.
    BOOL OldGroupIntact() const
    {
        return ReadFileBytes(m_dir.file("Group/Mine.txt")) == "mine" &&
               ReadFileBytes(m_dir.file("Group/TVGoods.dat")) == StockListOf(600001, "旧股票");
    }

    testsupport::TempDir m_dir;
    FakeView m_view;
    // Declared last and so destroyed first, while the view and the folder it works with still
    // exist.
    CGroupUpdateManager m_manager;
};

TEST_F(GroupUpdate, RequestCarriesTheInstalledStampLittleEndian)
{
    // The stamp is on the first line; the second shows that text after it does no harm.
    WriteFileBytes(m_dir.file("Group/UpdateTime.txt"), "2024-01-02 08:30:05\r\nmore\r\n");
    m_manager.SendUpdateRequest();
    // Dates are packed as year * 10000 + month * 100 + day and times as hour * 10000 + minute *
    // 100 + second, so 08:30:05 gives 80000 + 3000 + 5 = 83005.
    EXPECT_EQ(m_manager.m_nUpdateDate, 20240102);
    EXPECT_EQ(m_manager.m_nUpdateTime, 83005);
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_REQUESTED);
    CSockData* pData = m_view.m_socket.GetSockData(GROUP_UPDATE_SERIAL);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, 11259);
    ASSERT_EQ(pData->m_nBodyLen, 8);
    // Date first, then time, each low byte first: 20240102 is 0x0134D6E6 and 83005 is 0x0001443D.
    const BYTE expected[8] = {0xE6, 0xD6, 0x34, 0x01, 0x3D, 0x44, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(pData->m_pBody, expected, 8), 0);
}

TEST_F(GroupUpdate, ParsesStampTexts)
{
    struct Row
    {
        const char* text;
        BOOL ok;
        int date, time;
    };
    // Accepted: dashes or slashes, one-digit parts, a missing time (taken as 0) and the packed
    // form. Refused: month 13, hour 25, plain words and empty text.
    const Row rows[] = {
        {"2024-01-02 08:30:05", TRUE, 20240102, 83005}, {"2024/1/2 8:30:05", TRUE, 20240102, 83005},
        {"2024-01-02", TRUE, 20240102, 0},              {"20240102 153000", TRUE, 20240102, 153000},
        {"2024-13-02 08:30:05", FALSE, 0, 0},           {"yesterday", FALSE, 0, 0},
        {"", FALSE, 0, 0},                              {"2024-01-02 25:00:00", FALSE, 0, 0},
    };
    for (const Row& r : rows) {
        int d = 0, t = 0;
        EXPECT_EQ(ParseUpdateTime(r.text, d, t), r.ok) << r.text;
        // For a refused text only the return value is checked; what is left in d and t is not part
        // of the contract tested here.
        if (r.ok) {
            EXPECT_EQ(d, r.date) << r.text;
            EXPECT_EQ(t, r.time) << r.text;
        }
    }
}

TEST_F(GroupUpdate, ChunksInAnyOrderCompleteOnlyWhenAllHaveCome)
{
    const std::string package =
        testsupport::MakeBundlePackage({{"TVGoods.dat", StockListOf(600519, "新股票")}, {"UpdateTime.txt", "2024-01-03 08:30:00\r\n"}});
    // Chunk 3 of 3 arrives second. Completion must depend on how many different chunks have come,
    // not on seeing the highest number.
    SendInThree(package, {1, 3});
    // The last-numbered chunk has come but the second has not.
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_RECEIVING);
    EXPECT_TRUE(OldGroupIntact());
    EXPECT_EQ(m_view.m_nDone, 0);
    const size_t third = package.size() / 3;
    // Chunks are placed in arrival order, so the second part must come last
    // for the package to be whole.
    Feed(Chunk(1, static_cast<uint32_t>(package.size()), 3, 2, package.substr(third, third)));
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED);
    EXPECT_EQ(m_view.m_nDone, 1);
    // Placed 1, 3, 2 the bytes are scrambled: the package does not unpack
    // and the installed folder stays.
    EXPECT_TRUE(OldGroupIntact());
    // ResetTables emptied the tables in SetUp, so finding 600001 shows that the old file was read
    // again after the failed unpacking.
    EXPECT_NE(GetDataTables().FindStock(600001), nullptr) << "the stock list is reloaded all the same";
}

TEST_F(GroupUpdate, AWholePackageReplacesGroupAndReloadsTheStockList)
{
    const std::string package =
        testsupport::MakeBundlePackage({{"TVGoods.dat", StockListOf(600519, "新股票")}, {"UpdateTime.txt", "2024-01-03 08:30:00\r\n"}});
    // Arrival order equals chunk order here, which is what makes the assembled bytes a valid
    // package.
    SendInThree(package, {1, 2, 3});
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED);
    EXPECT_EQ(m_view.m_nDone, 1);
    EXPECT_EQ(m_view.m_nBytes, static_cast<int>(package.size()));
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group.zip")), package) << "the package stays on disk";
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/UpdateTime.txt")), "2024-01-03 08:30:00\r\n");
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/Mine.txt")), "mine") << "a file the package does not hold stays";
    // Neither working folder may be left over once the new files are in place.
    EXPECT_FALSE(FolderExists("Group.new"));
    EXPECT_FALSE(FolderExists("Group.old"));
    ASSERT_NE(GetDataTables().FindStock(600519), nullptr);
    EXPECT_EQ(GetDataTables().FindStock(600519)->GetName(), "新股票");
    // The old stock must be gone from the tables: the reload replaces the list instead of adding
    // to it.
    EXPECT_EQ(GetDataTables().FindStock(600001), nullptr);
    // The request was withdrawn: type 0 queued under its serial.
    CSockData* pData = m_view.m_socket.GetSockData(GROUP_UPDATE_SERIAL);
    ASSERT_NE(pData, nullptr);
    // SetUp queued type 11259 under the same serial, so a 0 here means that entry has given way to
    // the withdrawal.
    EXPECT_EQ(pData->m_header.wType, 0);
    EXPECT_FALSE(m_manager.m_bRequested);
    // The next request carries the new stamp.
    m_manager.SendUpdateRequest();
    EXPECT_EQ(m_manager.m_nUpdateDate, 20240103);
    EXPECT_EQ(m_manager.m_nUpdateTime, 83000);
}

// The package's files replace their namesakes, in subfolders too (matched
// whatever their case); what the program wrote into Group beside them stays.
TEST_F(GroupUpdate, APackageLeavesTheFilesItDoesNotHold)
{
    // The xml folder holds one file the package lacks and one it replaces under the name
    // "XML\old.blk". Both the case and the backslash must lead to the existing folder, not to a
    // second one beside it.
    WriteFileBytes(m_dir.file("Group/xml/F9list.xml"), "<list/>");
    WriteFileBytes(m_dir.file("Group/xml/old.blk"), "old");
    WriteFileBytes(m_dir.file("Group/UpdateTime.txt"), "2023-01-01\r\n");
    const std::string package = testsupport::MakeBundlePackage({{"TVGoods.dat", StockListOf(600519, "新股票")},
                                             {"UpdateTime.txt", "2024-01-03 08:30:00\r\n"},
                                             {"XML\\old.blk", "new"},
                                             {"sub\\deep\\a.BLK", "a"}});
    SendInThree(package, {1, 2, 3});
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED);
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/xml/F9list.xml")), "<list/>");
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/xml/old.blk")), "new");
    // Neither sub nor deep existed before, so unpacking has to create the folders on the way.
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/sub/deep/a.BLK")), "a");
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/Mine.txt")), "mine");
    EXPECT_EQ(ReadFileBytes(m_dir.file("Group/UpdateTime.txt")), "2024-01-03 08:30:00\r\n");
    EXPECT_FALSE(FolderExists("Group.new"));
    ASSERT_NE(GetDataTables().FindStock(600519), nullptr);
}

// A folder the package carries holds the package's sector files only: the
// server dates its files, so each day's copies would otherwise be listed
// beside the day before's. Its other files, the folders the package does
// not carry and the user's classes beside Group stay.
TEST_F(GroupUpdate, ThePackagesClassFoldersHoldThePackagesSectorsOnly)
{
    WriteFileBytes(m_dir.file("Group/001Hy/001Fazhan240101.BLK"), "1");
    WriteFileBytes(m_dir.file("Group/001Hy/001Fazhan240102.BLK"), "2");
    // The lower-case extension is deliberate: this file must be cleared out just like the .BLK
    // ones.
    WriteFileBytes(m_dir.file("Group/001Hy/002Jinrong240102.blk"), "2");
    WriteFileBytes(m_dir.file("Group/001Hy/readme.txt"), "keep");
    WriteFileBytes(m_dir.file("Group/Index/001Hy.BIL"), "old");
    // The package carries the Index folder but not this file, so it has to go.
    WriteFileBytes(m_dir.file("Group/Index/002Dy.BIL"), "gone");
    WriteFileBytes(m_dir.file("Group/xml/tags.blk"), "keep");
    WriteFileBytes(m_dir.file("Mine/Self.BLK"), "user");
    const auto SendDay = [&](const std::string& strDay) {
        // The exchange of the day before ended in STATE_FINISHED; a new request is needed before
        // more chunks are fed.
        m_manager.SendUpdateRequest();
        SendInThree(testsupport::MakeBundlePackage({{"001Hy\\001Fazhan" + strDay + ".BLK", strDay},
                                 {"001Hy\\002Jinrong" + strDay + ".BLK", strDay},
                                 {"Index\\001Hy.BIL", strDay},
                                 {"UpdateTime.txt", "20" + strDay + " 083000\r\n"}}),
                    {1, 2, 3});
        EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED);
    };
    // Returns the names sorted, each followed by a space, so the expected text ends in a space
    // too. Sorting keeps the check independent of the order in which the folder is listed.
    const auto Listing = [&](const char* pszFolder) {
        std::vector<std::string> sorted;
        for (const CString& strName : ListFolder(pszFolder, "*", LIST_FILES)) sorted.push_back(strName.str());
        std::sort(sorted.begin(), sorted.end());
        std::string names;
        for (const std::string& name : sorted) names += name + " ";
        return names;
    };
    // The first day clears out the files written above; the second clears out what the first day's
    // package installed. On 240104 no name with 240103 may remain, while readme.txt survives both.
    for (const std::string strDay : {"240103", "240104"}) {
        SCOPED_TRACE(strDay);
        SendDay(strDay);
        EXPECT_EQ(Listing("Group\\001Hy"), "001Fazhan" + strDay + ".BLK 002Jinrong" + strDay + ".BLK readme.txt ");
        EXPECT_EQ(Listing("Group\\Index"), "001Hy.BIL ");
        EXPECT_EQ(ReadFileBytes(m_dir.file("Group/Index/001Hy.BIL")), strDay);
        EXPECT_EQ(ReadFileBytes(m_dir.file("Group/xml/tags.blk")), "keep") << "a folder the package does not carry";
        EXPECT_EQ(ReadFileBytes(m_dir.file("Mine/Self.BLK")), "user") << "the user's class";
        EXPECT_EQ(ReadFileBytes(m_dir.file("Group/Mine.txt")), "mine");
    }
}

TEST_F(GroupUpdate, BadExchangesLeaveGroupAsItWas)
{
    const std::string package = testsupport::MakeBundlePackage({{"TVGoods.dat", StockListOf(600519, "新股票")}});
    const uint32_t total = static_cast<uint32_t>(package.size());
    struct Case
    {
        const char* what;
        std::vector<std::vector<BYTE>> messages;
    };
    const std::string half1 = package.substr(0, package.size() / 2), half2 = package.substr(package.size() / 2);
    // Each case breaks one rule of the exchange. Most are refused from the chunk header or the
    // byte counts; the last one has consistent counts (6 bytes of 6, chunk 1 of 1) and can only
    // fail when the package is unpacked.
    const std::vector<Case> cases = {
        {"chunk number 0", {Chunk(1, total, 1, 0, package)}},
        {"chunk number above the count", {Chunk(1, total, 1, 2, package)}},
        {"first field not positive", {Chunk(0, total, 1, 1, package)}},
        {"no chunks", {Chunk(1, total, 0, 1, package)}},
        {"a chunk twice", {Chunk(1, total, 3, 1, half1), Chunk(1, total, 3, 1, half1)}},
        {"fewer bytes than announced", {Chunk(1, total + 10, 2, 1, half1), Chunk(1, total + 10, 2, 2, half2)}},
        {"more bytes than announced", {Chunk(1, total - 5, 1, 1, package)}},
        {"a total past the limit", {Chunk(1, MAX_GROUP_PACKAGE + 1, 1, 1, package)}},
        {"a byte count past the message", {Chunk(1, total, 1, 1, package, static_cast<int32_t>(package.size()) + 100)}},
        {"chunks that disagree on the count", {Chunk(1, total, 2, 1, half1), Chunk(1, total, 3, 2, half2)}},
        {"a header cut short", {std::vector<BYTE>(REQ_HEADER_SIZE + 10, 0)}},
        {"not a bundle", {Chunk(1, 6, 1, 1, "abcdef")}},
    };
    for (const Case& c : cases) {
        // Starts each case afresh. The folder is shared by all cases, so harm done by one would
        // show in the later ones as well.
        m_manager.SendUpdateRequest();
        m_view.m_nDone = 0;
        for (const auto& m : c.messages) Feed(m);
        EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED) << c.what;
        // Exactly one completion, also for cases of two messages: the update must end, not wait
        // forever, and must not report twice.
        EXPECT_EQ(m_view.m_nDone, 1) << c.what;
        EXPECT_TRUE(OldGroupIntact()) << c.what;
        EXPECT_FALSE(FolderExists("Group.new")) << c.what;
        // The collected bytes are released on failure too, so nothing carries over into the next
        // exchange.
        EXPECT_TRUE(m_manager.m_pData.empty()) << c.what;
    }
}

TEST_F(GroupUpdate, TheBufferHoldsWhatArrivedNotWhatTheHeaderAnnounces)
{
    // A header may announce the largest package and send a few bytes: the
    // client keeps those bytes, not a buffer of the announced size.
    Feed(Chunk(1, MAX_GROUP_PACKAGE, 3, 1, "abcdef"));
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_RECEIVING);
    EXPECT_EQ(m_manager.m_nTotal, MAX_GROUP_PACKAGE);
    EXPECT_EQ(m_manager.m_nReceived, 6u);
    // The bound of 1048576 bytes leaves the vector free to grow in its own steps, yet fails if
    // room for the announced total is reserved.
    EXPECT_LT(m_manager.m_pData.capacity(), size_t{1} << 20);
    Feed(Chunk(1, MAX_GROUP_PACKAGE, 3, 2, "ghi"));
    ASSERT_EQ(m_manager.m_pData.size(), 9u);
    EXPECT_EQ(std::string(m_manager.m_pData.begin(), m_manager.m_pData.end()), "abcdefghi");
    EXPECT_LT(m_manager.m_pData.capacity(), size_t{1} << 20);
    // The last chunk leaves the package short of its total: nothing is installed.
    Feed(Chunk(1, MAX_GROUP_PACKAGE, 3, 3, "j"));
    EXPECT_EQ(m_manager.m_nState, CGroupUpdateManager::STATE_FINISHED);
    EXPECT_TRUE(OldGroupIntact());
    EXPECT_TRUE(m_manager.m_pData.empty());
}

TEST_F(GroupUpdate, DeleteFolderRemovesEverythingBelow)
{
    WriteFileBytes(m_dir.file("Tree/a/b/c.txt"), "x");
    WriteFileBytes(m_dir.file("Tree/d.txt"), "y");
    EXPECT_TRUE(CGroupUpdateManager::DeleteFolder("Tree"));
    EXPECT_FALSE(FolderExists("Tree"));
    // The folder is already gone, so the second call reports failure rather than success.
    EXPECT_FALSE(CGroupUpdateManager::DeleteFolder("Tree"));
}

}  // namespace
