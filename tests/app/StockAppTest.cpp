/*
 * Exercises the application object's stock table, its request serials, trade date and web
 * settings, mostly by changing the state through the public calls and reading it back. Each test
 * starts from a reset application whose folder is a fresh temporary directory, so the stock list
 * file is private to the test. The load tests share one path: records are built in memory,
 * serialized to the list file, damaged if the case wants it, loaded, and then compared by full
 * code. A full code is the market times 1000000 plus the code, and the table is ordered by it. The
 * application object is global, so pointers taken from it before a reload serve to prove that
 * records keep their identity.
 */
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/StockApp.h"
#include "data/DataRequests.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "formula/FormulaHost.h"
#include "webservice/SoapEndpoint.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "data/StockListFile.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "ChildProcess.h"
#include "TestSupport.h"
#include "news/WebIndex.h"
#include "platform/Profile.h"

namespace {

using testsupport::U8;

class StockAppTest : public ::testing::Test
{
protected:
    // The application folder is set first, because the relative paths used by the tests, the stock
    // list's among them, resolve against it. The reset comes last, so the application starts in
    // the folder that is already prepared.
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        ASSERT_TRUE(MakeSureDirectoryPathExists("Group\\"));
        app_testing::ResetApp();
    }
    // Disarms a simulated write failure even when an assertion left the test early; otherwise the
    // next test's saves would fail too.
    void TearDown() override { platform_testing::ClearWriteFailure(); }

    // Returns a record the caller owns until the table accepts it or WriteList deletes it. The
    // name is cut to the field's size and copied without a terminator. The type mask is set last
    // because it follows from the market and the code: market 1 with code 2001 gives the Shenzhen
    // A-share and SME bits.
    static CGoods* Make(int nMarket, int nCode, const char* pszName = "股票")
    {
        auto* g = new CGoods;
        g->m_cMarket = static_cast<signed char>(nMarket);
        g->m_nCode = nCode;
        std::memcpy(g->m_szName, pszName, std::min(std::strlen(pszName), size_t{GOODS_NAME_SIZE}));
        g->SetTypeMask();
        return g;
    }

    std::string ListPath() const { return ToRealPath(STOCK_LIST_FILE); }

    // Means "leave the count as built". At 1048576 it lies outside the 16-bit range of the file's
    // count, so it cannot be confused with a count a test wants written, negative ones included.
    static constexpr int kTrueCount = 1 << 20;

    // Writes a stock list file of the records (deleted afterwards), with
    // another count and the last nCut bytes cut off when asked.
    void WriteList(const std::vector<CGoods*>& records, int nCount = kTrueCount, size_t nCut = 0)
    {
        // The records are serialized before they are deleted below. WriteList takes ownership, so
        // a caller must set every field beforehand and must not touch the pointers afterwards.
        std::string bytes = BuildStockList(records);
        if (nCount != kTrueCount) {
            // The file begins with a 16-bit record count; only these two bytes are replaced, and
            // the records behind them stay as built.
            const int16_t n = static_cast<int16_t>(nCount);
            std::memcpy(bytes.data(), &n, 2);
        }
        // Limiting the cut to the size keeps the unsigned subtraction from wrapping. With no cut
        // the position equals the size and nothing is erased.
        bytes.erase(bytes.size() - std::min(nCut, bytes.size()));
        testsupport::WriteFileBytes(ListPath(), bytes);
        for (CGoods* p : records)
            delete p;
    }

    static std::vector<int> FullCodes()
    {
        std::vector<int> codes;
        for (CGoods* p : theApp.GetStocks())
            codes.push_back(p->GetFullCode());
        return codes;
    }

    testsupport::TempDir m_dir;
};

TEST_F(StockAppTest, ConstructionSeedsTheEightIndexRecords)
{
    // The last four are market 1 records: 1399001 is 1 * 1000000 + 399001. The order is the
    // table's own, ascending by full code.
    EXPECT_EQ(FullCodes(), (std::vector<int>{1, 2, 3, 10, 1399001, 1399002, 1399003, 1399106}));
    struct Row { int fullCode; const char* name; int mask; };
    const Row rows[] = {
        {1, "上证指数", TYPE_SH_INDEX},       {2, "上证Ａ股", TYPE_SH_INDEX},
        {3, "上证Ｂ股", TYPE_SH_INDEX},       {10, "上证１８", TYPE_SH_INDEX},  // first 8 bytes of 上证１８０
        {1399001, "深证成指", TYPE_SZ_INDEX}, {1399002, "深证Ａ股", TYPE_SZ_INDEX},
        {1399003, "深证Ｂ股", TYPE_SZ_INDEX}, {1399106, "深证综指", TYPE_SZ_INDEX},
    };
    for (const Row& r : rows) {
        CGoods* g = theApp.FindStock(r.fullCode);
        ASSERT_NE(g, nullptr) << r.fullCode;
        EXPECT_EQ(g->GetName(), CString(r.name));
        EXPECT_EQ(g->m_nTypeMask, r.mask);
        EXPECT_EQ(g->m_cKind, 7);
    }
    // The counter holds the serial given out last, so the first request after a reset gets 101.
    EXPECT_EQ(theApp.m_nRequestSerial.load(), 100);
}

TEST_F(StockAppTest, TheApplicationObjectInstallsItsFormulaHost)
{
    // Formulas reach other indicators, the index bars and the stock records
    // only through the installed host; the empty one answers "absent".
    CFormulaHost& host = GetFormulaHost();
    EXPECT_TRUE(host.IsIndexStock(1)) << "the seeded Shanghai composite";
    float fPrice = -1;
    EXPECT_TRUE(host.GetLastPrice(1399001, fPrice));
    theApp.GetFormulas().LoadFormulas();
    // Stops the test before GetAt(0) is dereferenced on an empty formula list.
    ASSERT_GT(theApp.GetFormulas().GetCount(), 0);
    const CString strName = theApp.GetFormulas().GetAt(0)->m_strName;
    EXPECT_EQ(host.FindFormula(strName), theApp.GetFormulas().FindFormula(strName));
    EXPECT_EQ(host.FindFormula("NO_SUCH_INDICATOR"), nullptr);
}

TEST_F(StockAppTest, WebServiceCallsTakeTheEndpointOfTheUrlList)
{
    // The built-in base must be checked before SetWebUrls, which replaces it. Afterwards the
    // endpoint is the address of the "webservice" entry followed by the service path; the "news"
    // entry has no part in it.
    EXPECT_EQ(GetDefaultSoapEndpoint(), CString(BUILTIN_WEB_SERVICE_BASE) + SOAP_SERVICE_PATH);
    theApp.SetWebUrls({{"news", "http://127.0.0.1:1/news"}, {"webservice", "http://127.0.0.1:8080"}});
    EXPECT_EQ(GetDefaultSoapEndpoint(), "http://127.0.0.1:8080/MorvaneServices/service.asmx");
    EXPECT_EQ(theApp.m_strWebService, "http://127.0.0.1:8080");
}

TEST_F(StockAppTest, AddStockKeepsFullCodeOrder)
{
    theApp.ClearStocks();
    // AddStock returns the position at which the record was inserted, not the count. 1000002
    // enters the empty table at 0, 600000 goes before it at 0, 1000001 fits between them at 1, and
    // 1300001 goes to the end at 3.
    EXPECT_EQ(theApp.AddStock(Make(1, 2)), 0);
    EXPECT_EQ(theApp.AddStock(Make(0, 600000)), 0);
    EXPECT_EQ(theApp.AddStock(Make(1, 1)), 1);
    EXPECT_EQ(theApp.AddStock(Make(1, 300001)), 3);
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 1000001, 1000002, 1300001}));
    EXPECT_EQ(theApp.GetStockCount(), 4);
    EXPECT_EQ(theApp.GetStockAt(1)->GetFullCode(), 1000001);
    // Positions outside 0 to count - 1 give null rather than a neighbouring record; 4 is the first
    // one past the end here.
    EXPECT_EQ(theApp.GetStockAt(4), nullptr);
    EXPECT_EQ(theApp.GetStockAt(-1), nullptr);
    EXPECT_EQ(FindStockByCode(1, 2), theApp.FindStock(1000002));
    EXPECT_EQ(theApp.FindStock(1000003), nullptr);
}

TEST_F(StockAppTest, AddStockRefusals)
{
    theApp.ClearStocks();
    CGoods* first = Make(0, 600000, "first");
    ASSERT_EQ(theApp.AddStock(first), 0);

    // A refused record stays the caller's, so the unique_ptrs free these. The table owns only
    // "first", which was accepted.
    std::unique_ptr<CGoods> refused[] = {
        std::unique_ptr<CGoods>(Make(0, 600000, "second")),   // same full code
        std::unique_ptr<CGoods>(Make(0, 600001, "")),         // empty name
        std::unique_ptr<CGoods>(Make(0, 600002, "\x01name")), // first byte 0x01
    };
    for (auto& g : refused)
        EXPECT_EQ(theApp.AddStock(g.get()), -1) << g->GetFullCode();
    EXPECT_EQ(theApp.AddStock(nullptr), -1);
    EXPECT_EQ(theApp.GetStockCount(), 1);
    // Compares the pointer and not just the code, so a second record of the same code cannot have
    // replaced the one held.
    EXPECT_EQ(theApp.FindStock(600000), first);
}

TEST_F(StockAppTest, FindStockOnEmptyTable)
{
    theApp.ClearStocks();
    EXPECT_EQ(theApp.GetStockCount(), 0);
    EXPECT_EQ(theApp.FindStock(1), nullptr);
    EXPECT_EQ(FindStockByCode(0, 1), nullptr);
}

TEST_F(StockAppTest, RequestSerialsWrapFrom3001To100)
{
    EXPECT_EQ(theApp.NextRequestSerial(), 101);
    int last = 0;
    // The first call gave 101, and the loop makes 2900 more, which brings the counter to 3001. The
    // next call wraps to 100, and counting goes on from there.
    for (int i = 1; i < 2901; ++i)
        last = theApp.NextRequestSerial();
    EXPECT_EQ(last, 3001);
    EXPECT_EQ(theApp.NextRequestSerial(), 100);
    EXPECT_EQ(theApp.NextRequestSerial(), 101);
}

// A socket's request records as the serial allocator sees them.
class HeldSerials : public CDataRequestSink
{
public:
    // Registers itself as the global request sink for its lifetime. The destructor sets the sink
    // to null instead of restoring an earlier one, so two of these must not overlap.
    explicit HeldSerials(std::vector<DWORD> held) : m_held(std::move(held)) { SetDataRequestSink(this); }
    ~HeldSerials() override { SetDataRequestSink(nullptr); }
    void SendRequest(DWORD, WORD, const BYTE*, int) override {}
    void WithdrawRequest(DWORD) override {}
    BOOL HoldsSerial(DWORD dwSerial) override
    {
        return std::find(m_held.begin(), m_held.end(), dwSerial) != m_held.end();
    }

    // Public so that a test can add held serials while the sink is installed.
    std::vector<DWORD> m_held;
};

// A serial that a request record still holds is passed over, also where the
// counter comes round; the others keep their order.
TEST_F(StockAppTest, RequestSerialsPassOverThoseStillHeld)
{
    // From 100 the allocator skips 101 and gives 102, then skips 103 to 105 and gives 106, 107 and
    // 108. From 2999 it gives 3000, skips 3001, wraps, skips 100 and 101, and gives 102, then 106.
    HeldSerials held({101, 103, 104, 3001, 100, 105});
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(theApp.NextRequestSerial());
    EXPECT_EQ(got, (std::vector<int>{102, 106, 107, 108}));
    theApp.m_nRequestSerial = 2999;
    got.clear();
    for (int i = 0; i < 3; ++i) got.push_back(theApp.NextRequestSerial());
    EXPECT_EQ(got, (std::vector<int>{3000, 102, 106})) << "3001, 100, 101 held";
    // Every serial held: the counter still moves on, it does not spin.
    for (int n = REQUEST_SERIAL_FIRST; n <= REQUEST_SERIAL_LAST; ++n) held.m_held.push_back(static_cast<DWORD>(n));
    // With no free serial to find, the search has to end after a bounded number of steps and hand
    // out the next number, 501, although it is held.
    theApp.m_nRequestSerial = 500;
    EXPECT_EQ(theApp.NextRequestSerial(), 501);
}

TEST_F(StockAppTest, RequestSerialsFromSeveralThreadsAreNeitherLostNorRepeated)
{
    constexpr int kThreads = 4;
    // The total stays below 3001, so the counter never wraps in this test and a number seen twice
    // can only come from two threads getting the same one.
    constexpr int kEach = 700;  // 2800 in all: 101 .. 2900, each once
    std::vector<std::vector<int>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] {
            // Each thread appends only to its own vector, and the outer vector was sized before
            // the threads started, so the results need no lock.
            for (int i = 0; i < kEach; ++i)
                got[t].push_back(theApp.NextRequestSerial());
        });
    for (auto& th : threads)
        th.join();
    std::vector<int> all;
    for (auto& v : got)
        all.insert(all.end(), v.begin(), v.end());
    // The threads interleave in an unknown order; sorting leaves just the set of numbers to
    // compare with 101 to 2900.
    std::sort(all.begin(), all.end());
    std::vector<int> expected(kThreads * kEach);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = 101 + static_cast<int>(i);
    EXPECT_EQ(all, expected);
}

TEST_F(StockAppTest, SaveAndLoadRoundTrip)
{
    theApp.ClearStocks();
    for (int code : {600000, 600001, 900901})
        theApp.AddStock(Make(0, code, "沪股"));
    for (int code : {1, 2001, 300001})
        theApp.AddStock(Make(1, code, "深股"));
    CGoods* g = theApp.FindStock(600001);
    // 12.5 and 0.25 are exact in binary floating point, so the loaded values can be compared for
    // equality.
    g->m_fValues[2] = 12.5f;
    g->m_fEps = 0.25f;
    g->m_nReportDate = 20091231;
    g->m_strBasicText = "银行";
    ASSERT_TRUE(theApp.SaveStockList());

    // The reset drops the records in memory, so what is checked below has to come from the file.
    // It also seeds the index records again, and their absence from the codes afterwards shows
    // that a load replaces the table's contents rather than adding to them.
    app_testing::ResetApp();
    theApp.LoadStockList();
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 600001, 900901, 1000001, 1002001, 1300001}));
    CGoods* back = theApp.FindStock(600001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), CString("沪股"));
    EXPECT_EQ(back->m_fValues[2], 12.5f);
    EXPECT_EQ(back->m_fEps, 0.25f);
    EXPECT_EQ(back->m_nReportDate, 20091231);
    EXPECT_EQ(back->m_strBasicText, CString("银行"));
    EXPECT_EQ(theApp.FindStock(1002001)->m_nTypeMask, TYPE_SZ_A | TYPE_SZ_SME);
    // Saving what was loaded gives the same file.
    const std::string saved = testsupport::ReadFileBytes(ListPath());
    ASSERT_TRUE(theApp.SaveStockList());
    EXPECT_EQ(testsupport::ReadFileBytes(ListPath()), saved);
}

TEST_F(StockAppTest, LoadWithoutFileLeavesTableEmpty)
{
    // A missing file counts as an empty list: the load still clears the table, seeded records
    // included.
    theApp.LoadStockList();
    EXPECT_EQ(theApp.GetStockCount(), 0);  // not even the index records
    EXPECT_EQ(theApp.FindStock(1), nullptr);
}

TEST_F(StockAppTest, LoadSkipsRepeatsNamelessAndForeignRecords)
{
    // The valid record stands last, so the test also proves that the load carries on after each
    // bad one instead of stopping there.
    WriteList({
        Make(0, 600000, "first"),
        Make(0, 600000, "second"),   // repeat: the first wins
        Make(0, 600001, ""),         // nameless
        Make(0, 600002, "\x01x"),    // refused by the table
        Make(2, 1, "market2"),       // market other than 0 or 1
        Make(0, 0, "zero"),          // code 0
        Make(1, -5, "negative"),
        Make(1, 1, "ok"),
    });
    theApp.LoadStockList();
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 1000001}));
    EXPECT_EQ(theApp.FindStock(600000)->GetName(), "first");
}

// A code beyond six digits names no stock: such records (as random bytes
// give) are dropped on load, not saved again, and the load says so.
TEST_F(StockAppTest, LoadDropsRecordsThatCannotBeStocksAndSaysSo)
{
    // 999999 is the highest code accepted and 1000000 the first one refused. Two of the four
    // records fall out, and the note has to give that number.
    WriteList({Make(0, 600000, "a"), Make(0, 1959847527, "bogus"), Make(1, 999999, "b"), Make(1, 1000000, "c")});
    theApp.LoadStockList();
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 1999999}));
    EXPECT_NE(GetDataTables().GetStockListNote().Find("有2条"), -1) << GetDataTables().GetStockListNote();
    ASSERT_TRUE(theApp.SaveStockList());
    WriteList({Make(0, 600000, "a")});
    theApp.LoadStockList();
    // The note belongs to the latest load: a list without faults clears what the load before it
    // reported.
    EXPECT_TRUE(GetDataTables().GetStockListNote().IsEmpty());

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1959847527u);
    std::string bytes(2 << 20, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    // The two bytes form the count 0x7FFF, 32767, the largest a signed 16-bit field holds. At 653
    // bytes a record that would take about 21 MB, while the file has 2 MiB, so the load must stop
    // at the end of the data and not trust the count.
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = 0x7F;
    testsupport::WriteFileBytes(ListPath(), bytes);
    theApp.LoadStockList();
    for (CGoods* p : theApp.GetStocks()) {
        EXPECT_TRUE(p->m_cMarket == 0 || p->m_cMarket == 1);
        EXPECT_GT(p->m_nCode, 0);
        EXPECT_LE(p->m_nCode, 999999);
    }
    EXPECT_FALSE(GetDataTables().GetStockListNote().IsEmpty());
}

TEST_F(StockAppTest, TruncatedOrBadCountFileKeepsWholeRecords)
{
    // The count still says 3, but 100 bytes are missing from the last record, less than its whole
    // length. The two complete ones are kept, and the incomplete one is not reported as dropped.
    WriteList({Make(0, 600000, "a"), Make(0, 600001, "b"), Make(0, 600002, "c")}, 3, 100);
    theApp.LoadStockList();
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 600001}));
    EXPECT_NE(GetDataTables().GetStockListNote().Find("2只"), -1)
        << "a file cut short is told with what was kept: " << GetDataTables().GetStockListNote();
    EXPECT_EQ(GetDataTables().GetStockListNote().Find("0条"), -1) << "no record was dropped";

    // A negative count gives an empty table even though a whole record follows it.
    WriteList({Make(0, 600000, "a")}, -3);
    theApp.LoadStockList();
    EXPECT_EQ(theApp.GetStockCount(), 0);
    EXPECT_NE(GetDataTables().GetStockListNote().Find("没有读出"), -1)
        << "a count below zero is told: " << GetDataTables().GetStockListNote();

    WriteList({Make(0, 600000, "a"), Make(0, 600001, "b")}, 1);
    theApp.LoadStockList();
    EXPECT_FALSE(GetDataTables().GetStockListNote().IsEmpty()) << "records after the count are told";

    // One byte is shorter than the count itself, so there is not even a number of records to read.
    testsupport::WriteFileBytes(ListPath(), "\x01");
    theApp.LoadStockList();
    EXPECT_EQ(theApp.GetStockCount(), 0);
}

TEST_F(StockAppTest, ReloadKeepsRecordsOthersHold)
{
    // Taken before the first load, to show that records made at construction are also updated in
    // place and not replaced.
    CGoods* index = theApp.FindStock(1);
    WriteList({Make(0, 1, "上证综指"), Make(0, 600000, "浦发银行"), Make(1, 1, "深发展Ａ")});
    theApp.LoadStockList();
    // The index record of construction is the record of full code 1 now.
    EXPECT_EQ(theApp.FindStock(1), index);
    EXPECT_EQ(index->GetName(), CString("上证综指"));

    CGoods* pufa = theApp.FindStock(600000);
    CGoods* sfz = theApp.FindStock(1000001);
    ASSERT_NE(pufa, nullptr);
    ASSERT_NE(sfz, nullptr);
    pufa->m_mapIndicatorValues[CString("MA-MA1")] = {3.5, TRUE, 0};  // a cache the reload must not drop

    // A new package: 600000 renamed with a new quote, 1000001 gone.
    CGoods* renamed = Make(0, 600000, "浦发新");
    // Has to be set before WriteList, which serializes the record and then deletes it.
    renamed->m_fValues[2] = 9.5f;
    WriteList({renamed, Make(1, 2, "万科Ａ")});
    theApp.LoadStockList();
    EXPECT_EQ(FullCodes(), (std::vector<int>{600000, 1000002}));
    EXPECT_EQ(theApp.FindStock(600000), pufa);  // updated in place
    EXPECT_EQ(pufa->GetName(), CString("浦发新"));
    // The pinyin initials follow the new name on reload; a stale value would let the stock be
    // found under its old name.
    EXPECT_EQ(pufa->m_strPinyin, "PFX");
    EXPECT_EQ(pufa->m_fValues[2], 9.5f);
    EXPECT_EQ(pufa->m_mapIndicatorValues.count(CString("MA-MA1")), 1u);
    // The vanished record is off the table but still a valid record...
    EXPECT_EQ(theApp.FindStock(1000001), nullptr);
    EXPECT_EQ(sfz->GetName(), CString("深发展Ａ"));
    EXPECT_EQ(sfz->GetFullCode(), 1000001);

    // ...and comes back as the same record when a later list holds it again.
    WriteList({Make(1, 1, "平安银行")});
    theApp.LoadStockList();
    EXPECT_EQ(theApp.FindStock(1000001), sfz);
    EXPECT_EQ(sfz->GetName(), CString("平安银行"));
    EXPECT_EQ(theApp.FindStock(600000), nullptr);
}

// The reload after a sector update (bKeepQuotes) takes names and kinds from
// the new list; the figures of a stock already held stay the day's (the
// live ones, or none after the day's reset), a stock new to the table takes
// the list's.
TEST_F(StockAppTest, ASectorUpdatesReloadKeepsTheDaysFiguresOfTheStocksHeld)
{
    WriteList({Make(0, 600000, "浦发银行"), Make(1, 1, "深发展Ａ")});
    theApp.LoadStockList();
    CGoods* pufa = theApp.FindStock(600000);
    CGoods* sfz = theApp.FindStock(1000001);
    ASSERT_TRUE(pufa && sfz);
    pufa->m_fValues[FIELD_PRECLOSE] = 9.8f;
    pufa->m_fValues[FIELD_LAST] = 10.1f;  // a live reply
    // Zero here is a kept value like any other: the reload must not take it for a gap to be filled
    // from the list.
    std::fill(std::begin(sfz->m_fValues), std::end(sfz->m_fValues), 0.0f);  // the day's reset, no reply yet

    std::vector<CGoods*> list = {Make(0, 600000, "浦发新"), Make(1, 1, "平安银行"), Make(1, 2, "万科Ａ")};
    // 7.5 differs from the figures set above, so each check below can tell whether a value came
    // from the list or from the record already held.
    for (CGoods* g : list) g->m_fValues[FIELD_PRECLOSE] = g->m_fValues[FIELD_LAST] = 7.5f;  // the stored close
    WriteList(list);
    GetDataTables().LoadStockList(TRUE);
    EXPECT_EQ(theApp.FindStock(600000), pufa);
    EXPECT_EQ(pufa->GetName(), CString("浦发新"));
    EXPECT_EQ(pufa->m_fValues[FIELD_LAST], 10.1f);
    EXPECT_EQ(pufa->m_fValues[FIELD_PRECLOSE], 9.8f);
    EXPECT_EQ(sfz->GetName(), CString("平安银行"));
    EXPECT_EQ(sfz->m_fValues[FIELD_LAST], 0.0f) << "no stored figure passed off as today's";
    CGoods* vanke = theApp.FindStock(1000002);
    ASSERT_NE(vanke, nullptr);
    EXPECT_EQ(vanke->m_fValues[FIELD_LAST], 7.5f) << "a new stock has the list's figures";
}

TEST_F(StockAppTest, FailedSaveLeavesTheOldList)
{
    theApp.SaveStockList();
    const std::string before = testsupport::ReadFileBytes(ListPath());
    // The file is the 2-byte count plus 653 bytes for each of the eight seeded records, 5226 in
    // all. The ninth record added below brings it to 5879.
    ASSERT_EQ(before.size(), 2u + 8 * 653);

    theApp.AddStock(Make(0, 600000));
    // The failure is armed only now, so that it strikes a save that has an intact older file to
    // lose. It must be cleared before the final save, which is expected to succeed.
    platform_testing::FailWritesAfter(1000);
    EXPECT_FALSE(theApp.SaveStockList());
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(testsupport::ReadFileBytes(ListPath()), before);

    EXPECT_TRUE(theApp.SaveStockList());
    EXPECT_EQ(testsupport::ReadFileBytes(ListPath()).size(), 2u + 9 * 653);
}

TEST_F(StockAppTest, SaveWithoutGroupFolderFails)
{
    // This folder has no Group directory. The save reports failure and does not create one.
    testsupport::TempDir other;
    SetAppFolder(CString(other.path().c_str()));
    EXPECT_FALSE(theApp.SaveStockList());
    EXPECT_FALSE(FileExists(STOCK_LIST_FILE));
}

TEST_F(StockAppTest, WorkersReadWhileTheTableIsReloadedAndExtended)
{
    std::vector<CGoods*> list;
    for (int code = 1; code <= 300; ++code)
        list.push_back(Make(code % 2, 600000 + code, "股票"));
    WriteList(list);
    theApp.LoadStockList();

    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::atomic<long> passes{0};
    std::thread reader([&] {
        // The reader takes no lock of its own. It relies on the table handing out pointers and
        // lists that remain usable while another thread reloads.
        while (!stop) {
            for (int code = 1; code <= 300; ++code)
                if (CGoods* g = theApp.FindStock(MakeFullCode(code % 2, 600000 + code)))
                    seen += g->GetName().GetLength() > 0;
            for (CGoods* g : theApp.GetStocks())
                seen += g->m_nCode > 0;
            ++passes;
        }
    });
    // The rounds go on until the reader has read through several of them,
    // however late the scheduler runs it (at least 30 rounds; the limit only
    // ends a reader that never runs).
    testsupport::ScaledLimit limit(60000);
    // A pass already under way is counted when it finishes, so asking for three ensures that at
    // least two began after this point.
    const long nFirst = passes;
    for (int round = 0; round < 30 || (passes - nFirst < 3 && !limit.Passed()); ++round) {
        theApp.LoadStockList();
        for (int code = 1; code <= 20; ++code) {
            // Round 0 adds 700001 to 700020 and round 1 adds 700021 to 700040; the numbers repeat
            // after 1000 rounds and never exceed 720000, so they stay within six digits.
            std::unique_ptr<CGoods> g(Make(1, 700000 + round % 1000 * 20 + code));
            // Ownership passes to the table only on acceptance; a refused record is freed by the
            // unique_ptr.
            if (theApp.AddStock(g.get()) >= 0)
                g.release();
        }
    }
    // Sampled before the stop flag is set, so only passes made while the table was changing count.
    // The expectations wait until after the join, because leaving the test with a joinable thread
    // would terminate the program.
    const long nDuring = passes - nFirst;
    stop = true;
    reader.join();
    EXPECT_GE(nDuring, 3) << "the reader read while the table changed";
    EXPECT_GT(seen.load(), 0);
    // Each reload removes the 20 stocks of the round before, leaving the 300 of the list and the
    // 20 added last.
    EXPECT_EQ(theApp.GetStockCount(), 320);
}

TEST_F(StockAppTest, TradeDateAtLocalMidnight)
{
    // The date is a decimal year, month and day: 20100503 splits into 2010, 05 and 03.
    theApp.m_nTradeDate = 20100503;
    const CTime t = theApp.GetTradeDate();
    EXPECT_EQ(t.GetYear(), 2010);
    EXPECT_EQ(t.GetMonth(), 5);
    EXPECT_EQ(t.GetDay(), 3);
    EXPECT_EQ(t.GetHour(), 0);
    EXPECT_EQ(t.GetMinute(), 0);
}

}  // namespace

// The web threads against the simulator's web server (a setting): the URL
// list arrives, the web-content thread fills the lists, and stopping joins
// both at once although the next pass is minutes away.
TEST_F(StockAppTest, WebThreadsFetchTheUrlListAndStopPromptly)
{
    testsupport::ChildProcess sim;
    int nAuth = 0, nQuote = 0, nHttp = 0;
    // Port 0 leaves the choice of free ports to the simulator, which reports them in its ready
    // line; all three numbers must be parsed before the address can be built.
    ASSERT_TRUE(sim.Start(MARKETSIM_PATH, {"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port", "0",
                                           "--no-stock-list", "--stocks", "200"}));
    ASSERT_EQ(3, std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &nHttp));
    const CString strBase = CString(("http://127.0.0.1:" + std::to_string(nHttp)).c_str());
    // The setting is written before the threads start, so that they find the simulator's address
    // when they look for their server.
    WritePrivateProfileString("System", "WebServer", strBase, theApp.GetIniFile());
    // The URL list and the news list are emptied so that the waits below can be satisfied only by
    // what the threads fetch in this test.
    theApp.SetWebUrls({});
    GetWebLists().m_todayNews.Set({});
    theApp.StartWebThreads();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return theApp.GetWebServiceUrl() == strBase; }, 15000));
    EXPECT_EQ(strBase + "/web/Default.aspx", theApp.GetWebUrl("我的首页"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !GetWebLists().m_todayNews.Get()->empty(); }, 20000));
    theApp.StopWebThreads();
    EXPECT_FALSE(FileExists(GetAppFolder() + URL_LIST_LOCAL));
    // The application object outlives the test, so the simulator's addresses are taken out of it
    // again.
    theApp.SetWebUrls({});
}
