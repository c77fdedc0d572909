// The download step records without a socket: request bodies, the stock-code
// replies, the information package's chunks and the ex-rights lines, each
// bounded by the body it is given.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "net/DownloadExRightJob.h"
#include "net/DownloadJob.h"
#include "net/DownloadPackageJob.h"
#include "net/MessageBodies.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

using Bytes = std::vector<BYTE>;

// A record of a stored table that no line of the server's holds (an older
// client's, which kept no note of what its user did).
const ExRightRecord kSavedRecord = {600003, 20230701, 0, 0, 0, 300, {0, 0, 0, 0}};

class DownloadJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        SetAppFolder(CString(dir.path().c_str()));
        // The folder of the stored ex-rights table, as a start makes it.
        CreateDirectory("data");
    }

    static void PutName(Bytes& out, const char* name, size_t width, char pad)
    {
        const size_t n = std::strlen(name);
        for (size_t i = 0; i < width; ++i) out.push_back(static_cast<BYTE>(i < n ? name[i] : pad));
    }

    static Bytes CodesReply(WORD total, WORD done, std::vector<std::pair<DWORD, const char*>> entries, int announced = -1)
    {
        Bytes b;
        AppendNetWord(b, total);
        AppendNetWord(b, done);
        AppendNetWord(b, static_cast<WORD>(announced < 0 ? entries.size() : announced));
        for (auto& [code, name] : entries) {
            AppendNetLong(b, code);
            PutName(b, name, 8, '\0');
        }
        return b;
    }

    static Bytes PackageReply(DWORD id, const char* name, DWORD size, DWORD offset, const Bytes& chunk,
                              int chunkLen = -1)
    {
        Bytes b;
        AppendNetLong(b, id);
        PutName(b, name, 20, ' ');
        PutName(b, "公告", 20, '\0');
        AppendNetLong(b, size);
        AppendNetLong(b, offset);
        AppendNetLong(b, static_cast<DWORD>(chunkLen < 0 ? chunk.size() : chunkLen));
        b.insert(b.end(), chunk.begin(), chunk.end());
        return b;
    }

    static Bytes LinesReply(DWORD total, DWORD done, const std::vector<std::string>& lines)
    {
        Bytes b;
        AppendNetLong(b, total);
        AppendNetLong(b, done);
        AppendNetWord(b, static_cast<WORD>(lines.size()));
        for (const std::string& l : lines) {
            AppendNetWord(b, static_cast<WORD>(l.size()));
            b.insert(b.end(), l.begin(), l.end());
        }
        return b;
    }

    static void Reply(CDownloadJob& job, const Bytes& b) { job.OnReply(b.data(), static_cast<short>(b.size())); }

    testsupport::TempDir dir;
};

TEST_F(DownloadJobs, StockCodeRepliesFillTheTableAndEndWithTheLastPart)
{
    const int nBase = GetDataTables().GetStockCount();  // the index records
    CStockCodeJob job;
    EXPECT_EQ(job.GetKind(), JOB_STOCK_CODES);
    // First part: two of three, one of them a Shenzhen code 1.
    Reply(job, CodesReply(3, 0, {{600000, "浦发银行"}, {1000001, "平安银行"}}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_RUNNING);
    EXPECT_EQ(job.GetTotal(), 3);
    CGoods* sz = GetDataTables().FindStock(1000001);
    ASSERT_NE(sz, nullptr);
    EXPECT_EQ(sz->m_cMarket, 1);
    EXPECT_EQ(sz->m_nCode, 1);
    EXPECT_EQ(sz->GetName(), "平安银行");
    // An empty part while more are due changes nothing.
    Reply(job, CodesReply(3, 2, {}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_RUNNING);
    EXPECT_EQ(GetDataTables().GetStockCount(), nBase + 2);
    // A known code gets its new name; the last part ends the step.
    Reply(job, CodesReply(3, 2, {{600000, "浦发新名"}}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    EXPECT_EQ(GetDataTables().FindStock(600000)->GetName(), "浦发新名");
    EXPECT_EQ(GetDataTables().GetStockCount(), nBase + 2);
}

TEST_F(DownloadJobs, StockCodeReplyReadsOnlyTheEntriesInsideTheBody)
{
    CStockCodeJob empty;
    Reply(empty, CodesReply(0, 0, {}));
    EXPECT_EQ(empty.m_byStatus, JOB_STATUS_DONE) << "a list of 0 stocks ends at once";

    const int nBase = GetDataTables().GetStockCount();
    CStockCodeJob job;
    // 100 entries announced, two sent; a market digit 5 and an empty name
    // are refused.
    Reply(job, CodesReply(200, 0, {{600001, "邯郸钢铁"}, {5000001, "坏代码"}}, 100));
    Reply(job, CodesReply(200, 100, {{600002, ""}}));
    EXPECT_NE(GetDataTables().FindStock(600001), nullptr);
    EXPECT_EQ(GetDataTables().FindStock(5000001), nullptr);
    EXPECT_EQ(GetDataTables().FindStock(600002), nullptr);
    EXPECT_EQ(GetDataTables().GetStockCount(), nBase + 1);
    // A body shorter than its head changes nothing.
    Bytes shortBody = {0, 1};
    Reply(job, shortBody);
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_RUNNING);
}

TEST_F(DownloadJobs, CountsAreReadBackAsTheirLow16Bits)
{
    CStockCodeJob job;
    job.m_nTotal = 0x12345;
    job.m_nDone = 0x1FFFF;
    EXPECT_EQ(job.GetTotal(), 0x2345);
    EXPECT_EQ(job.GetDone(), -1);
}

TEST_F(DownloadJobs, RequestBodiesAndTheWithdrawnStep)
{
    GetAppSession().m_nCqUpDate = 20240102;
    CExRightJob exRights;
    BYTE buf[REQ_HEADER_SIZE + SOCKDATA_BUFFER_SIZE];
    ASSERT_EQ(exRights.Build(buf), REQ_HEADER_SIZE + 4);
    DWORD date = 0;
    GetNetField(&date, buf + REQ_HEADER_SIZE, 4);
    EXPECT_EQ(date, 20240102u);

    CPackageJob package;
    package.m_nPackageId = 2;
    package.m_strPackageName = "MACD";
    ASSERT_EQ(package.Build(buf), REQ_HEADER_SIZE + 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf) + REQ_HEADER_SIZE + 4, 20), "MACD                ");

    // Withdrawn: a bare header.
    package.m_header.wType = 0;
    ASSERT_EQ(package.Build(buf), REQ_HEADER_SIZE);
    ReqHeader h;
    ParseReqHeader(h, buf);
    EXPECT_EQ(h.wType, 0);
    EXPECT_EQ(h.dwBodyLen, 0u);
}

TEST_F(DownloadJobs, PackageArrivesInOrderAndIsHandedOverWhole)
{
    CPackageJob job;
    Bytes first(4000, 'a'), second(1000, 'b');
    // A chunk ahead of what has come is dropped.
    Reply(job, PackageReply(0, "", 5000, 4000, second));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_RUNNING);
    EXPECT_EQ(job.m_nReceived, 0);
    Reply(job, PackageReply(0, "", 5000, 0, first));
    EXPECT_EQ(job.GetTotal(), 4);
    EXPECT_EQ(job.GetDone(), 3);
    // Another package's reply changes nothing.
    Reply(job, PackageReply(1, "", 5000, 4000, second));
    EXPECT_EQ(job.m_nReceived, 4000);
    Reply(job, PackageReply(0, "", 5000, 4000, second));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    EXPECT_TRUE(job.m_bDelivered);
    ASSERT_EQ(GetAppSession().m_pPackage.size(), 5000u);
    EXPECT_EQ(GetAppSession().m_pPackage[3999], 'a');
    EXPECT_EQ(GetAppSession().m_pPackage[4000], 'b');
    EXPECT_EQ(GetAppSession().m_nPackageId, 0);
    EXPECT_EQ(GetAppSession().m_strPackageText, "公告");
}

TEST_F(DownloadJobs, PackageEdgeCases)
{
    {
        CPackageJob empty;
        Reply(empty, PackageReply(0, "", 0, 0, {}));
        EXPECT_TRUE(empty.m_bDelivered) << "a package of 0 bytes completes with its first reply";
    }
    {
        // A name with blanks is matched although the reply's name is read
        // without them (it used to wait for ever).
        CPackageJob named;
        named.m_nPackageId = 2;
        named.m_strPackageName = "MA CD";
        Reply(named, PackageReply(2, "MA CD", 1500, 0, Bytes(1500, 'x')));
        EXPECT_TRUE(named.m_bDelivered);
    }
    {
        CPackageJob progress;
        Reply(progress, PackageReply(0, "", 1500, 0, Bytes(1000, 'x')));
        EXPECT_EQ(progress.GetTotal(), 1);
        EXPECT_EQ(progress.GetDone(), 0);
    }
    {
        // A chunk length beyond the body (or beyond 4000) is skipped.
        CPackageJob lying;
        Reply(lying, PackageReply(0, "", 3000, 0, Bytes(100, 'x'), 3000));
        EXPECT_EQ(lying.m_nReceived, 0);
        EXPECT_EQ(lying.m_byStatus, JOB_STATUS_RUNNING);
    }
    {
        // A chunk that would run past the announced size ends the step
        // without a package.
        CPackageJob over;
        Reply(over, PackageReply(0, "", 100, 0, Bytes(200, 'x')));
        EXPECT_EQ(over.m_byStatus, JOB_STATUS_DONE);
        EXPECT_FALSE(over.m_bDelivered);
    }
    {
        // The largest package announced, a few bytes sent: the buffer holds
        // what came, not the announced size.
        CPackageJob announced;
        Reply(announced, PackageReply(0, "", PACKAGE_SIZE_MAX, 0, Bytes(10, 'x')));
        EXPECT_EQ(announced.m_nReceived, 10);
        EXPECT_EQ(announced.m_byStatus, JOB_STATUS_RUNNING);
        EXPECT_EQ(GetAppSession().m_pPackage.size(), 10u);
        EXPECT_LT(GetAppSession().m_pPackage.capacity(), size_t{1} << 20);
    }
    {
        CPackageJob huge;
        Reply(huge, PackageReply(0, "", 0xFFFFFFF0u, 0, Bytes(10, 'x')));
        EXPECT_EQ(huge.m_byStatus, JOB_STATUS_DONE);
        EXPECT_FALSE(huge.m_bDelivered);
    }
}

TEST_F(DownloadJobs, ExRightLinesGrowTheFileAndRebuildTheTable)
{
    testsupport::WriteFileBytes(dir.file("tvcq.txt"), "代码,日期,配股,配股价,红利,送股\r\n600000,2023-06-01,0,0,0.2,0.3\r\n");
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = 20240103;
    }
    GetAppSession().m_nCqUpDate = 20230101;
    CExRightJob job;
    Reply(job, LinesReply(3, 0, {"600001,2023-12-01,3,5.5,0,0", "000001,2023-12-02,0,0,0.5,0"}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_RUNNING);
    EXPECT_EQ(GetAppSession().m_nCqUpDate, 20230101);
    Reply(job, LinesReply(3, 2, {"600002,2023-12-03,0,0,0.1,0"}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    EXPECT_EQ(GetDataTables().GetExRightCount(), 4);
    EXPECT_EQ(GetAppSession().m_nCqUpDate, 20240103);
    const std::string text = testsupport::ReadFileBytes(dir.file("tvcq.txt"));
    EXPECT_NE(text.find("600002,2023-12-03,0,0,0.1,0\r\n"), std::string::npos);
}

// A last line of tvcq.txt without its line end (as many an editor saves the
// file) is a line to every reader: a start without a stored table, 除权管理's
// 导入 and the download's rebuild take the same events, and the next
// download writes its line end before its own lines, so an event the user
// saw imported stays. (The download replaces the file whole, so no power
// cut leaves a line of its own torn.) What is no event (a date cut short,
// nothing but NULs) stays text and is no event to any of them.
TEST_F(DownloadJobs, ALastLineWithoutItsLineEndIsALineToEveryReader)
{
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = 20240103;
    }
    const std::string kWhole = "代码,日期,配股,配股价,红利,送股\r\n600000,2023-06-01,0,0,0.2,0.3\r\n";
    const struct
    {
        std::string tail;
        const char* pszEnd;       // what the download writes after it
        std::vector<int> before;  // the events read before the download
    } cases[] = {
        {"600036,2023-12-01,3,5.5,0,0", "\r\n", {600000, 600036}},
        {"600036,2023-12-01,3,5.5,0,0\r", "\n", {600000, 600036}},
        {"600036,2023-12-01,3,5.5,0,0.2", "\r\n", {600000, 600036}},
        {"600036,2023-12-0", "\r\n", {600000}},
        {std::string(12, '\0'), "\r\n", {600000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tail));
        DeleteFile(EXRIGHT_TABLE_FILE);
        DeleteFile(EXRIGHT_SERVER_FILE);
        testsupport::WriteFileBytes(dir.file("tvcq.txt"), kWhole + c.tail);
        GetDataTables().RebuildExRights(CExRightArray());
        GetDataTables().LoadExRights();
        EXPECT_EQ(GetDataTables().GetExRightCount(), static_cast<int>(c.before.size()));
        EXPECT_TRUE(GetDataTables().GetExRightsNote().IsEmpty());
        CExRightArray imported;
        EXPECT_EQ(ImportExRightText(EXRIGHT_TEXT_FILE, imported, FALSE), static_cast<int>(c.before.size()));

        CExRightJob job;
        Reply(job, LinesReply(1, 0, {"600001,2023-12-01,3,5.5,0,0"}));
        ASSERT_EQ(job.m_byStatus, JOB_STATUS_DONE);
        EXPECT_TRUE(job.m_bStored);
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("tvcq.txt")),
                  kWhole + c.tail + c.pszEnd + "600001,2023-12-01,3,5.5,0,0\r\n");
        std::vector<int> codes;
        for (int nCode : {600000, 600001, 600036}) {
            CExRightArray records;
            GetDataTables().GetStockExRights(records, nCode);
            for (int i = 0; i < records.GetSize(); ++i) codes.push_back(records.ElementAt(i)->m_nCode);
        }
        std::vector<int> after = c.before;
        after.push_back(600001);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(codes, after);
    }
    // 除权管理's import of the user's own file reads a last line without
    // its line end, and a first line that is an event is no heading.
    testsupport::WriteFileBytes(dir.file("mine.txt"), "600000,2023-06-01,0,0,0.2,0.3\r\n600036,2023-12-01,3,5.5,0,0");
    CExRightArray imported;
    EXPECT_EQ(ImportExRightText("mine.txt", imported, FALSE), 2);
    CExRightArray read;
    EXPECT_EQ(ImportExRightText("mine.txt", read, TRUE), 2);
}

// A new file's first line is read past as its heading: the first event of
// a client without the file (its ex-rights date set or not) reaches the
// table, and a heading the server sends stays the only one.
TEST_F(DownloadJobs, TheFirstEventOfANewFileReachesTheTable)
{
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = 20240103;
    }
    const struct
    {
        const char* what;
        std::vector<std::string> lines;
        int nRecords;
    } cases[] = {
        {"events only", {"600001,2023-12-01,3,5.5,0,0", "000001,2023-12-02,0,0,0.5,0"}, 2},
        {"a heading first", {EXRIGHT_TEXT_HEADING, "600001,2023-12-01,3,5.5,0,0"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFile(EXRIGHT_TEXT_FILE);
        CExRightJob job;
        Reply(job, LinesReply(static_cast<DWORD>(c.lines.size()), 0, c.lines));
        ASSERT_EQ(job.m_byStatus, JOB_STATUS_DONE);
        EXPECT_EQ(GetDataTables().GetExRightCount(), c.nRecords);
        const std::string text = testsupport::ReadFileBytes(dir.file("tvcq.txt"));
        EXPECT_EQ(text.rfind(EXRIGHT_TEXT_HEADING, 0), 0u) << text;
        EXPECT_EQ(text.find(EXRIGHT_TEXT_HEADING, 1), std::string::npos) << text;
        // 除权管理's import reads every line: the heading is no record there.
        CExRightArray all;
        EXPECT_EQ(ImportExRightText(EXRIGHT_TEXT_FILE, all, FALSE), c.nRecords);
    }
}

// The download stores the server's events it read and the table made of
// them: a start on the same trading day fetches nothing and makes the table
// again of "data\TVcqServer.dat", also where 除权管理 had saved the table
// before (an earlier version's folder, whose "data\TVcq.dat" is read
// without the server's file). A folder without either (an older client's)
// rebuilds the same table from the text file. A damaged server's file, or
// one at odds with the table beside it (empty beside a table of the
// server's events), is made again of the table and the text file, kept
// beside under a name of its own, and written whole; any other start writes
// no file.
TEST_F(DownloadJobs, TheNextStartHasTheTableTheDownloadBuilt)
{
    const std::string kOneRecord(reinterpret_cast<const char*>(&kSavedRecord), sizeof(kSavedRecord));
    const struct
    {
        const char* what;
        const std::string* pBefore;  // data\TVcq.dat before the download, nullptr: none
        const char* pszAfter;        // data\TVcqServer.dat written after it; nullptr: as the download left it
        bool bRemoveServer;          // data\TVcqServer.dat removed after the download
        bool bRemoveTable;           // data\TVcq.dat removed after the download
        std::vector<int> codes;      // of the table after the start
    } cases[] = {
        {"stored by the download", nullptr, nullptr, false, false, {1, 600000, 600001, 600002}},
        {"saved by 除权管理 before the download", &kOneRecord, nullptr, false, false, {1, 600000, 600001, 600002}},
        {"the table alone, as an earlier version kept it", nullptr, nullptr, true, false, {1, 600000, 600001, 600002}},
        {"never stored", nullptr, nullptr, true, true, {1, 600000, 600001, 600002}},
        {"saved empty", nullptr, "", false, false, {1, 600000, 600001, 600002}},
        {"damaged", nullptr, "part of a record", false, false, {1, 600000, 600001, 600002}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFileBytes(dir.file("tvcq.txt"), "代码,日期,配股,配股价,红利,送股\r\n600000,2023-06-01,0,0,0.2,0.3\r\n");
        DeleteFile(EXRIGHT_TABLE_FILE);
        DeleteFile(EXRIGHT_SERVER_FILE);
        GetDataTables().RebuildExRights(CExRightArray());
        if (c.pBefore) {
            testsupport::WriteFileBytes(dir.file("data/TVcq.dat"), *c.pBefore);
            GetDataTables().LoadExRights();
        }
        CExRightJob job;
        Reply(job, LinesReply(3, 0, {"600001,2023-12-01,3,5.5,0,0", "000001,2023-12-02,0,0,0.5,0",
                                     "600002,2023-12-03,0,0,0.1,0"}));
        ASSERT_EQ(job.m_byStatus, JOB_STATUS_DONE);
        ASSERT_EQ(GetDataTables().GetExRightCount(), 4);
        EXPECT_TRUE(job.m_bStored);
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcq.dat")).size(), 4 * sizeof(ExRightRecord));
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcq.dat")),
                  testsupport::ReadFileBytes(dir.file("data/TVcqServer.dat")))
            << "the user did nothing: the table is the server's events";
        if (c.pszAfter) testsupport::WriteFileBytes(dir.file("data/TVcqServer.dat"), c.pszAfter);
        if (c.bRemoveServer) DeleteFile(EXRIGHT_SERVER_FILE);
        if (c.bRemoveTable) DeleteFile(EXRIGHT_TABLE_FILE);
        const std::string stored = testsupport::ReadFileBytes(dir.file("data/TVcq.dat"));
        const std::string storedServer = testsupport::ReadFileBytes(dir.file("data/TVcqServer.dat"));

        GetDataTables().RebuildExRights(CExRightArray());
        GetDataTables().LoadExRights();
        std::vector<int> codes;
        for (int nCode : {1, 600000, 600001, 600002, 600003}) {
            CExRightArray records;
            GetDataTables().GetStockExRights(records, nCode);
            if (records.GetSize() == 1) codes.push_back(nCode);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(GetDataTables().GetExRightCount(), static_cast<int>(c.codes.size()));
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcq.dat")), stored) << "a start writes no file";
        const bool bDamaged = c.pszAfter != nullptr;
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcqServer.dat")), bDamaged ? stored : storedServer);
        EXPECT_EQ(FileExists("data\\TVcqServerBad.dat"), bDamaged);
        if (bDamaged) {
            EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcqServerBad.dat")), storedServer);
            DeleteFile("data\\TVcqServerBad.dat");
            DeleteFile("data\\TVcqBad.dat");
        }
        EXPECT_EQ(FileExists(EXRIGHT_TABLE_FILE), !c.bRemoveTable);
        EXPECT_EQ(FileExists(EXRIGHT_SERVER_FILE), !c.bRemoveServer);
    }
}

// A table the download cannot store is told, stays in memory, and the
// update is fetched again at the next login; the file keeps what it held.
TEST_F(DownloadJobs, ATableTheDownloadCannotStoreIsToldAndFetchedAgain)
{
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = 20240103;
    }
    GetAppSession().m_nCqUpDate = 20230101;
    const std::string kOneRecord(reinterpret_cast<const char*>(&kSavedRecord), sizeof(kSavedRecord));
    testsupport::WriteFileBytes(dir.file("data/TVcq.dat"), kOneRecord);
    GetDataTables().LoadExRights();
    testsupport::MessageBoxRecorder boxes;
    CExRightJob job;
    platform_testing::FailWritesAfter(0);
    Reply(job, LinesReply(1, 0, {"600001,2023-12-01,3,5.5,0,0"}));
    platform_testing::ClearWriteFailure();
    ASSERT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    EXPECT_TRUE(job.m_bRebuilt);
    EXPECT_FALSE(job.m_bStored);
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存除权文件出错，操作失败！"});
    EXPECT_EQ(GetAppSession().m_nCqUpDate, 20230101) << "the update is fetched again next time";
    CExRightArray records;
    GetDataTables().GetStockExRights(records, 600001);
    EXPECT_EQ(records.GetSize(), 1) << "the table holds the event that came";
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("data/TVcq.dat")), kOneRecord);
    EXPECT_FALSE(FileExists(EXRIGHT_SERVER_FILE)) << "no file of the failed save is left";
}

TEST_F(DownloadJobs, ExRightFailuresKeepTheTableAndTheDate)
{
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = 20240103;
    }
    CExRightArray old;
    ExRightRecord rec{};
    rec.m_nCode = 600000;
    rec.m_nDate = 20230601;
    old.InsertSorted(rec);
    GetDataTables().RebuildExRights(old);
    GetAppSession().m_nCqUpDate = 20230101;
    testsupport::MessageBoxRecorder boxes;
    // The text file cannot be written nor read (a folder of that name).
    CreateDirectory("tvcq.txt");
    CExRightJob job;
    Reply(job, LinesReply(1, 0, {"600001,2023-12-01,3,5.5,0,0"}));
    EXPECT_EQ(job.m_byStatus, JOB_STATUS_DONE);
    EXPECT_FALSE(job.m_bSaved);
    EXPECT_TRUE(boxes.Shown("引入文本除权文件不可读!"));
    EXPECT_EQ(GetDataTables().GetExRightCount(), 1) << "the table stays as it was";
    EXPECT_EQ(GetAppSession().m_nCqUpDate, 20230101) << "the update is fetched again next time";
}

TEST_F(DownloadJobs, ExRightLinesAreBoundedByTheBody)
{
    CExRightJob job;
    Bytes b = LinesReply(2, 0, {"600001,2023-12-01,3,5.5,0,0"});
    // The second line announces 500 bytes the body does not hold.
    AppendNetWord(b, 500);
    b.insert(b.end(), 10, 'x');
    b[9] = 2;  // n = 2
    Reply(job, b);
    ASSERT_EQ(job.m_lines.size(), 0u) << "the last reply writes the lines out";
    EXPECT_NE(testsupport::ReadFileBytes(dir.file("tvcq.txt")).find("600001,2023-12-01"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("tvcq.txt")).find("xxxx"), std::string::npos);

    // A line of 2000 bytes keeps 1023 of them.
    CExRightJob longLine;
    Reply(longLine, LinesReply(2, 0, {std::string(2000, '7')}));
    ASSERT_EQ(longLine.m_lines.size(), 1u);
    EXPECT_EQ(longLine.m_lines[0].GetLength(), EXRIGHT_LINE_MAX);
}

TEST(DownloadRound, RoundToDecimals)
{
    struct Case
    {
        float value;
        short digits;
        float expected;
    };
    const Case cases[] = {{1.234f, 2, 1.23f}, {1.235f, 2, 1.24f}, {1.2345f, 3, 1.235f}, {5.0f, 1, 0.0f}, {5.0f, 4, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(RoundToDecimals(c.value, c.digits), c.expected, 1e-5) << c.value;
}

}  // namespace
