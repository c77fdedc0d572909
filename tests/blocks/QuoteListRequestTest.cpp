// The page request 11010 byte for byte, and full pages and pushes applied to
// the rows and the stock records, bounded by the reply buffer.
#include "QuoteListFixture.h"

#include <cstring>

#include "data/GoodsFields.h"

using namespace blocktest;

namespace {

class QuoteListRequestTest : public QuoteListFixture
{
protected:
    static std::vector<BYTE> Body(const CSockData& d)
    {
        return std::vector<BYTE>(d.m_pBody, d.m_pBody + d.m_nBodyLen);
    }
    static std::vector<BYTE> Columns(const CQuoteListBlock& list)
    {
        std::vector<BYTE> out;
        PutWord(out, static_cast<WORD>(list.m_fields.size()));
        for (const CGridField* f : list.m_fields) PutWord(out, static_cast<WORD>(f->m_nFieldId));
        return out;
    }
};

TEST_F(QuoteListRequestTest, SystemSectorSendsItsKeyAndNoCodes)
{
    AddStocks(60);
    auto list = MakeList();
    CSockData* pData = Record(*list);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, MSG_QUOTE_LIST);
    EXPECT_EQ(pData->m_header.dwSerial, list->m_dwDataID);
    list->m_group.m_nSortField = FIELD_CHANGE_PERCENT;
    list->m_group.m_nSortDir = -1;
    list->m_nFirstRow = 40;
    list->m_nEndRow = 63;
    list->AddData();

    std::vector<BYTE> expected;
    PutLong(expected, static_cast<DWORD>(GetCategoryMask("沪A股")));
    PutWord(expected, 0);
    PutWord(expected, 25);
    expected.push_back(255);
    PutWord(expected, 63);
    PutWord(expected, 40);
    const std::vector<BYTE> cols = Columns(*list);
    expected.insert(expected.end(), cols.begin(), cols.end());
    EXPECT_EQ(Body(*pData), expected);
    EXPECT_EQ(pData->m_nBodyLen, 15 + 2 * 10);
    EXPECT_EQ(host.m_pSocket->GetQueuedCount(), 1) << "one serial, queued once";
}

TEST_F(QuoteListRequestTest, FileSectorSendsEveryCodeAndAnIndicatorSortKeepsItsOrder)
{
    AddStocks(5);
    CStockListBlock list;
    list.m_group.m_strClass = "自定义板块";
    list.m_group.m_strName = "测试";
    list.m_group.m_nTypeMask = 0;
    Show(list, CRect(0, 0, 1200, 700));
    list.m_group.m_arCodes = {600003, 600001, 1000001};
    list.m_group.m_nSortField = GRID_FIELD_INDICATOR;
    list.m_group.m_nSortDir = -1;
    list.m_nFirstRow = 0;
    list.m_nEndRow = 30;
    list.AddData();
    std::vector<BYTE> expected;
    PutLong(expected, 0);
    PutWord(expected, 3);
    PutLong(expected, 600003);
    PutLong(expected, 600001);
    PutLong(expected, 1000001);
    PutWord(expected, static_cast<WORD>(GRID_FIELD_INDICATOR));
    expected.push_back(0);  // no direction: the server keeps the local order
    PutWord(expected, 30);
    PutWord(expected, 0);
    const std::vector<BYTE> cols = Columns(list);
    expected.insert(expected.end(), cols.begin(), cols.end());
    EXPECT_EQ(Body(*Record(list)), expected);
}

// A file sector larger than one body goes as the codes of the rows asked, in
// the order the list shows, from the first row asked; its end row stays the
// list's, and every body fits one message with its columns whole.
TEST_F(QuoteListRequestTest, HugeFileSectorAsksByTheCodesOfItsRows)
{
    AddStocks(3);
    auto list = MakeList();
    list->m_group.m_nTypeMask = 0;
    list->m_group.m_nSortField = GRID_FIELD_INDICATOR;
    list->m_group.m_arCodes.clear();
    for (DWORD i = 0; i < 5000; ++i) list->m_group.m_arCodes.push_back(1000000 + 4999 - i);
    list->m_group.m_arStocks.clear();
    const std::vector<CGoods*>& stocks = GetDataTables().GetStocks();
    ASSERT_FALSE(stocks.empty());
    for (size_t i = 0; i < 5000; ++i) list->m_group.m_arStocks.push_back(stocks[i % stocks.size()]);
    ASSERT_TRUE(list->IsWindowed());
    struct Case
    {
        int nFirst, nEnd, nCodes;
    };
    const Case cases[] = {{0, 30, 30}, {2026, 2056, 30}, {3000, 3100, 100}, {4990, 5020, 10}, {4999, 5029, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFirst);
        list->m_nFirstRow = static_cast<short>(c.nFirst);
        list->m_nEndRow = static_cast<short>(c.nEnd);
        list->AddData();
        const CSockData* pData = Record(*list);
        ASSERT_NE(pData, nullptr);
        const BYTE* p = pData->m_pBody;
        const int n = p[4] << 8 | p[5];
        ASSERT_EQ(n, c.nCodes);
        ASSERT_EQ(pData->m_nBodyLen, 15 + 4 * n + 2 * 10);
        for (int i = 0; i < n; ++i) {
            const DWORD dwCode = static_cast<DWORD>(p[6 + 4 * i] << 24 | p[7 + 4 * i] << 16 | p[8 + 4 * i] << 8 | p[9 + 4 * i]);
            EXPECT_EQ(dwCode, list->m_group.m_arCodes[static_cast<size_t>(c.nFirst + i)]) << i;
        }
        const BYTE* pTail = p + 6 + 4 * n;
        EXPECT_EQ(static_cast<short>(pTail[0] << 8 | pTail[1]), GRID_FIELD_INDICATOR);
        EXPECT_EQ(pTail[2], 0) << "the server keeps the order sent";
        EXPECT_EQ(pTail[3] << 8 | pTail[4], c.nEnd);
        EXPECT_EQ(pTail[5] << 8 | pTail[6], 0) << "the rows asked are the codes sent";
        EXPECT_EQ(pTail[7] << 8 | pTail[8], 10);
        EXPECT_EQ(static_cast<short>(pTail[9] << 8 | pTail[10]), FIELD_NAME);
    }

    // The answer (the server counts only the codes sent) fills the rows
    // asked, and the list keeps its own size.
    std::vector<ReplyRow> rows;
    for (int i = 4999; i < 5000; ++i) rows.push_back({list->m_group.m_arCodes[static_cast<size_t>(i)], 10000, {}, "末"});
    std::vector<BYTE> body = Reply(*list, 1, 0, rows);
    list->RequestEcho(body.data(), 10);
    Deliver(*list, body);
    EXPECT_EQ(list->m_nPageRecords, 1);
    EXPECT_EQ(list->m_nRowCount, 5000);
    EXPECT_EQ(list->GetRow(4999)->m_nFullCode, 1000000);
    EXPECT_EQ(list->GetRow(4999)->GetName(), CString("末"));
}

TEST_F(QuoteListRequestTest, FullPageFillsItsRowsAndTheStockRecords)
{
    AddStocks(70);
    auto list = MakeList();
    list->m_nFirstRow = 40;
    list->AddData();
    std::vector<ReplyRow> rows;
    for (int i = 0; i < 20; ++i) {
        // open, last, change, volume, current volume, high, low, bid, ask
        rows.push_back({static_cast<DWORD>(600069 - i), 12000,
                        {12100, static_cast<DWORD>(12500 + i), 500, 123400, 200, 12600, 11900, 12490, 12510},
                        "新名字"});
    }
    Deliver(*list, Reply(*list, 70, 0, rows));
    EXPECT_EQ(list->m_nPageRecords, 20);
    EXPECT_EQ(list->m_nRowCount, 70);
    for (int i = 0; i < 20; ++i) {
        const CQuoteRow* pRow = list->GetRow(40 + i);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->m_nFullCode, 600069 - i);
        EXPECT_FLOAT_EQ(pRow->m_fPreClose, 12.0f);
        EXPECT_FLOAT_EQ(pRow->m_fValues[2], (12500 + i) / 1000.0f);
        EXPECT_EQ(pRow->GetName(), CString("新名字"));
    }
    EXPECT_NE(list->GetRow(39)->m_nFullCode, 600069) << "rows before the page are untouched";
    CGoods* g = GetDataTables().FindStock(600069);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_PRECLOSE], 12.0f);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_LAST], 12.5f);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_VOLUME], 123400.0f);
    EXPECT_EQ(g->GetName(), CString("新名字")) << "the name column renames the stock in a full page";
}

TEST_F(QuoteListRequestTest, FullPageKeepsThePreviousValueAndCreatesUnknownStocks)
{
    AddStocks(3);
    auto list = MakeList();
    const std::vector<ReplyRow> first = {{600000, 10000, {10100, 10200}, "甲"}};
    Deliver(*list, Reply(*list, 3, 0, first));
    const std::vector<ReplyRow> second = {{1000099, 5000, {5100, 5300}, "新股"}};
    Deliver(*list, Reply(*list, 3, 0, second));
    const CQuoteRow* pRow = list->GetRow(0);
    EXPECT_FLOAT_EQ(pRow->m_fPrevValues[2], 10.2f);
    EXPECT_FLOAT_EQ(pRow->m_fValues[2], 5.3f);
    CGoods* g = GetDataTables().FindStock(1000099);
    ASSERT_NE(g, nullptr) << "a page row the table does not know makes a stock record";
    EXPECT_EQ(g->GetName(), CString("新股"));
    // A code outside both markets makes none.
    Deliver(*list, Reply(*list, 3, 0, {{7000001, 5000, {}, "坏"}}));
    EXPECT_EQ(GetDataTables().FindStock(7000001), nullptr);
    EXPECT_EQ(list->GetRow(0)->m_nFullCode, 7000001);
}

TEST_F(QuoteListRequestTest, RecordCountAboveAHundredIsReadAsAHundred)
{
    AddStocks(150);
    auto list = MakeList();
    std::vector<ReplyRow> rows;
    for (int i = 0; i < 150; ++i) rows.push_back({static_cast<DWORD>(600000 + i), 10000, {}, "x"});
    std::vector<BYTE> body = Reply(*list, 150, 0, rows);
    body.resize(SOCKDATA_BUFFER_SIZE < body.size() ? SOCKDATA_BUFFER_SIZE : body.size());
    Deliver(*list, body);
    EXPECT_EQ(list->m_nPageRecords, 100);
    EXPECT_EQ(list->GetRow(99)->m_nFullCode, 600099);
    EXPECT_EQ(list->GetRow(100)->m_nFullCode, 600100) << "row 100 keeps what the stock table gave it";
}

TEST_F(QuoteListRequestTest, RecordsPastTheReplyBufferAreNotRead)
{
    AddStocks(120);
    auto list = MakeList();
    // 100 records of 72 bytes do not fit 8192 - 18 bytes: the page ends with
    // the last whole record in the buffer.
    CGridField* extra[8];
    for (CGridField*& f : extra) {
        f = new CGridField;
        f->m_nFieldId = FIELD_AMOUNT;
        list->m_fields.push_back(f);
    }
    const int nRecordSize = 8 + 8 + 4 * 17;
    std::vector<ReplyRow> rows;
    for (int i = 0; i < 100; ++i) rows.push_back({static_cast<DWORD>(600000 + i), 10000, {}, "y"});
    std::vector<BYTE> body = Reply(*list, 120, 0, rows, 100);
    body.resize(SOCKDATA_BUFFER_SIZE);
    Deliver(*list, body, FALSE);
    const int nWhole = (SOCKDATA_BUFFER_SIZE - 18) / nRecordSize;
    EXPECT_EQ(list->GetRow(nWhole - 1)->m_nFullCode, 600000 + nWhole - 1);
    EXPECT_NE(list->GetRow(nWhole)->GetName(), CString("y")) << "the cut record is not applied";
}

TEST_F(QuoteListRequestTest, ColumnsFromFiftyOnReachOnlyTheStockRecord)
{
    AddStocks(2);
    auto list = MakeList();
    while (list->m_fields.size() < 51) {
        auto* f = new CGridField;
        f->m_nFieldId = FIELD_OPEN;
        list->m_fields.push_back(f);
    }
    list->m_fields[50]->m_nFieldId = FIELD_HIGH;
    list->AddData();
    std::vector<DWORD> values(50, 0);
    values[49] = 15500;  // column 50 (column 0 is the name)
    Deliver(*list, Reply(*list, 2, 0, {{600001, 10000, values, "z"}}), FALSE);
    CGoods* g = GetDataTables().FindStock(600001);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_HIGH], 15.5f);
    for (float v : list->GetRow(0)->m_fValues) EXPECT_NE(v, 15.5f);
}

// Pages come in the order the requests went out: the answer to a request
// that a later one replaced (another page asked for before it came) is
// dropped whole, its bytes reaching neither the rows nor the stock records,
// whether the reply's head echoes the request or holds zeros; the later
// request's page is read into its own rows.
TEST_F(QuoteListRequestTest, TheAnswerToAReplacedRequestIsDropped)
{
    AddStocks(60);
    for (const bool bEcho : {true, false}) {
        SCOPED_TRACE(bEcho ? "echoed head" : "head of zeros");
        auto list = MakeList();
        auto head = [&](std::vector<BYTE> body) {
            if (!bEcho) std::fill(body.begin(), body.begin() + QUOTE_ECHO_SIZE, 0);
            return body;
        };
        const std::vector<BYTE> first = head(Reply(*list, 60, 0, {{600001, 10000, {10100, 10200}, "首页"}}));
        SendQueued(*list);
        list->m_nFirstRow = 20;
        list->m_nEndRow = 40;
        list->AddData();
        const CString strName = GetDataTables().FindStock(600001)->GetName();
        Deliver(*list, first);
        EXPECT_EQ(GetDataTables().FindStock(600001)->GetName(), strName);
        EXPECT_NE(list->GetRow(20)->GetName(), CString("首页"));
        EXPECT_NE(list->GetRow(0)->GetName(), CString("首页"));
        // Pushes of the replaced request are dropped with it.
        Deliver(*list, head(Reply(*list, 60, 1, {{600001, 10000, {10100, 10300}, "首推"}})));
        EXPECT_EQ(GetDataTables().FindStock(600001)->GetName(), strName);
        Deliver(*list, head(Reply(*list, 60, 0, {{600021, 10000, {10100, 10400}, "次页"}})));
        EXPECT_EQ(list->GetRow(20)->m_nFullCode, 600021);
        EXPECT_EQ(list->GetRow(20)->GetName(), CString("次页"));
        EXPECT_EQ(GetDataTables().FindStock(600021)->GetName(), CString("次页"));
        list->RemoveData();
    }
}

// A new order of the columns is a request of its own serial, the old one
// withdrawn: a late page under the old serial never reaches the list, and
// the new serial's pages are read in the new order.
TEST_F(QuoteListRequestTest, NewColumnsAreAskedUnderASerialOfTheirOwn)
{
    AddStocks(3);
    auto list = MakeList();
    const DWORD dwOld = list->m_dwDataID;
    const std::vector<BYTE> late = Reply(*list, 3, 0, {{600001, 10000, {10100, 10200}, "旧序"}});
    SendQueued(*list);
    ASSERT_EQ(list->m_fields[0]->m_nFieldId, FIELD_NAME);
    std::swap(list->m_fields[0], list->m_fields[1]);
    list->AddData();
    ASSERT_NE(list->m_dwDataID, dwOld);
    CSockData* pOld = host.m_pSocket->GetSockData(dwOld);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->m_header.wType, 0) << "the old request withdrawn";
    const CString strName = GetDataTables().FindStock(600001)->GetName();
    pOld->OnReply(late.data(), static_cast<short>(late.size()));
    list->Data(TRUE);
    EXPECT_EQ(GetDataTables().FindStock(600001)->GetName(), strName);
    EXPECT_NE(list->GetRow(0)->GetName(), CString("旧序"));
    Deliver(*list, Reply(*list, 3, 0, {{600001, 10000, {10100, 10400}, "新序"}}));
    EXPECT_EQ(list->GetRow(0)->GetName(), CString("新序"));
    EXPECT_EQ(GetDataTables().FindStock(600001)->GetName(), CString("新序"));
}

TEST_F(QuoteListRequestTest, PushChangesOnlyVisibleRowsAndNeverTheStockRecords)
{
    AddStocks(10);
    auto list = MakeList();
    Deliver(*list, Reply(*list, 10, 0, {{600000, 10000, {10100, 10200}, "甲"}, {600001, 10000, {10100, 10300}, "乙"}}));
    host.m_touched.clear();
    Deliver(*list, Reply(*list, 10, 1, {{600001, 10000, {10100, 10900}, "丙"}, {600777, 10000, {1, 2}, "外"}}));
    const CQuoteRow* pVisible = list->FindVisibleRow(600001);
    ASSERT_NE(pVisible, nullptr);
    EXPECT_FLOAT_EQ(pVisible->m_fValues[2], 10.9f);
    EXPECT_FLOAT_EQ(pVisible->m_fPrevValues[2], 10.3f);
    EXPECT_EQ(pVisible->GetName(), CString("丙"));
    EXPECT_FLOAT_EQ(GetDataTables().FindStock(600001)->m_fValues[FIELD_LAST], 10.3f) << "a push leaves the stock record";
    EXPECT_NE(GetDataTables().FindStock(600001)->GetName(), CString("丙"));
    EXPECT_EQ(list->FindVisibleRow(600777), nullptr);
    // Only the pushed row was painted again: one row's height.
    ASSERT_FALSE(host.m_touched.empty());
    for (const CRect& rc : host.m_touched) EXPECT_LE(rc.Height(), list->m_nRowHeight) << "no full repaint for a push";
}

TEST_F(QuoteListRequestTest, PushOnAShortLastPageAppliesEveryRecord)
{
    AddStocks(35);
    auto list = MakeList();
    ASSERT_LT(list->m_nRowsPerPage, 35);
    // End: the last full screen, which ends at the list's end, is shown and
    // asked for whole.
    ASSERT_EQ(list->CQuoteListBlock::KeyDown(VK_END), 1);
    ASSERT_EQ(list->m_vScroll.GetPos() + list->m_nRowsPerPage, 35);
    ASSERT_EQ(list->m_nFirstRow, list->m_vScroll.GetPos()) << "every row on screen is requested";
    std::vector<ReplyRow> rows;
    for (int i = list->m_nFirstRow; i < 35; ++i) rows.push_back({static_cast<DWORD>(600000 + i), 10000, {10000, 10000}, "p"});
    Deliver(*list, Reply(*list, 35, 0, rows));
    Deliver(*list, Reply(*list, 35, 1, {{600034, 10000, {10000, 11000}, "q"}, {600033, 10000, {10000, 12000}, "r"}}));
    ASSERT_NE(list->FindVisibleRow(600033), nullptr);
    EXPECT_FLOAT_EQ(list->FindVisibleRow(600034)->m_fValues[2], 11.0f);
    EXPECT_FLOAT_EQ(list->FindVisibleRow(600033)->m_fValues[2], 12.0f) << "the second record of the push is applied too";
}

// The first 13 bytes of a reply's head carry nothing the list uses: a server
// may echo the request there, leave them zero, fill them with 0xFF, put the
// fields in its own order or cap the column count. Every full page is the
// list's page; one the server sent before a resend (the page before Page
// Down, the order before a header click) gives way to the resend's answer,
// which comes after it.
TEST_F(QuoteListRequestTest, AFullPageIsTakenWhateverItsHeadsUnusedBytesHold)
{
    AddStocks(70);
    auto list = MakeList();
    ASSERT_EQ(list->CQuoteListBlock::KeyDown(VK_NEXT), 1);
    const int p = list->m_nRowsPerPage;
    ASSERT_EQ(list->m_nFirstRow, p);
    ASSERT_NE(list->RequestKey(), 0u);
    BYTE echo[QUOTE_ECHO_SIZE];
    list->RequestEcho(echo, static_cast<int>(list->m_fields.size()));
    struct Case
    {
        const char* pszWhat;
        std::vector<BYTE> head;  // the first 13 bytes
    };
    // The server's own order: first row, end row, column count, direction,
    // sort field, key.
    std::vector<BYTE> reordered;
    for (auto [at, n] : {std::pair{9, 2}, {7, 2}, {11, 2}, {6, 1}, {4, 2}, {0, 4}})
        reordered.insert(reordered.end(), echo + at, echo + at + n);
    std::vector<BYTE> capped(echo, echo + QUOTE_ECHO_SIZE);
    capped[11] = 0;
    capped[12] = 4;
    std::vector<BYTE> before(echo, echo + QUOTE_ECHO_SIZE);
    before[9] = before[10] = 0;
    std::vector<BYTE> otherOrder(echo, echo + QUOTE_ECHO_SIZE);
    otherOrder[6] = static_cast<BYTE>(-list->m_group.m_nSortDir);
    const Case cases[] = {
        {"zeros", std::vector<BYTE>(QUOTE_ECHO_SIZE, 0)},
        {"0xFF", std::vector<BYTE>(QUOTE_ECHO_SIZE, 0xFF)},
        {"the fields in the server's own order", reordered},
        {"a capped column count", capped},
        {"the page before Page Down", before},
        {"the order before a header click", otherOrder},
        {"the request echoed", std::vector<BYTE>(echo, echo + QUOTE_ECHO_SIZE)},
    };
    DWORD dwCode = 600040;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_EQ(c.head.size(), static_cast<size_t>(QUOTE_ECHO_SIZE));
        ++dwCode;
        const DWORD dwLast = 10000 + dwCode % 100 * 10;
        std::vector<BYTE> body = Reply(*list, 70, 0, {{dwCode, 10000, {10100, dwLast}, "整页"}, {600002, 9000, {9100, 9200}, "次行"}});
        std::copy(c.head.begin(), c.head.end(), body.begin());
        list->m_nPageRecords = 0;
        Deliver(*list, body);
        EXPECT_EQ(list->m_nPageRecords, 2);
        EXPECT_FALSE(list->IsPageDue());
        ASSERT_NE(list->GetRow(p), nullptr);
        EXPECT_EQ(list->GetRow(p)->m_nFullCode, static_cast<int>(dwCode));
        EXPECT_EQ(list->GetRow(p + 1)->m_nFullCode, 600002);
        EXPECT_FLOAT_EQ(list->GetRow(p)->m_fValues[2], static_cast<float>(dwLast) / 1000);
        ASSERT_NE(list->FindVisibleRow(static_cast<int>(dwCode)), nullptr) << "the page is drawn";
        EXPECT_EQ(list->GetRow(0)->m_nFullCode, 600000) << "rows before the page stay";
    }
    // Pushes are matched by code on screen whatever the head holds.
    std::vector<BYTE> push = Reply(*list, 70, 1, {{dwCode, 10000, {10100, 10900}, "整页"}});
    std::fill(push.begin(), push.begin() + QUOTE_ECHO_SIZE, 0xFF);
    Deliver(*list, push);
    ASSERT_NE(list->FindVisibleRow(static_cast<int>(dwCode)), nullptr);
    EXPECT_FLOAT_EQ(list->FindVisibleRow(static_cast<int>(dwCode))->m_fValues[2], 10.9f);
}

// A relayout on a later page (a resize, the ticker strip's relayout, the
// column setup) keeps the page under the scroll bar, so the next request asks
// for the rows on screen and the server's page lands on them.
TEST_F(QuoteListRequestTest, RelayoutOnALaterPageAsksForTheRowsUnderTheBar)
{
    struct Case
    {
        const char* pszWhat;
        CRect rcNew;
        int nPages;  // Page Down presses before the relayout
    };
    const Case cases[] = {
        {"same size (ticker strip, column setup)", CRect(0, 0, 1200, 700), 1},
        {"smaller", CRect(0, 0, 1100, 500), 1},
        {"taller", CRect(0, 0, 1200, 1000), 2},
        {"the last page, taller: the bar's new end", CRect(0, 0, 1200, 1000), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        data_testing::ResetTables();
        AddStocks(100);
        auto list = MakeList();
        for (int i = 0; i < c.nPages; ++i) ASSERT_EQ(list->CQuoteListBlock::KeyDown(VK_NEXT), 1);
        ASSERT_GT(list->m_vScroll.GetPos(), 0);
        list->SetRect(c.rcNew.left, c.rcNew.top, c.rcNew.right, c.rcNew.bottom);
        const int nBar = list->m_vScroll.GetPos();
        EXPECT_EQ(list->m_nFirstRow, nBar);
        EXPECT_EQ(list->m_nEndRow, nBar + list->m_nRowsPerPage);
        EXPECT_LE(nBar + list->m_nRowsPerPage, 100) << "the bar stays within its range";

        // A header click (成交) sends the request for the page on screen.
        const CGridField* pLast = list->m_fields[2];
        list->LButtonUp(CPoint((pLast->m_nLeft + pLast->m_nRight) / 2, list->m_rect.top + 5));
        const std::vector<BYTE> body = Body(*Record(*list));
        ASSERT_GE(body.size(), 15u);
        EXPECT_EQ(body[11] << 8 | body[12], nBar) << "first row";
        EXPECT_EQ(body[9] << 8 | body[10], nBar + list->m_nRowsPerPage) << "end row";

        // The server's page is what the list shows, row for row.
        std::vector<ReplyRow> rows;
        for (int i = 0; i < list->m_nRowsPerPage; ++i)
            rows.push_back({static_cast<DWORD>(600099 - i), 10000, {10100, static_cast<DWORD>(20000 - i)}, "服务器"});
        Deliver(*list, Reply(*list, 100, 0, rows));
        ASSERT_EQ(list->m_nPageRecords, list->m_nRowsPerPage);
        ASSERT_EQ(static_cast<int>(list->m_visibleRows.size()), list->m_nRowsPerPage);
        for (int i = 0; i < list->m_nRowsPerPage; ++i) {
            EXPECT_EQ(list->m_visibleRows[static_cast<size_t>(i)]->m_nFullCode, 600099 - i) << "row " << nBar + i;
            EXPECT_FLOAT_EQ(list->m_visibleRows[static_cast<size_t>(i)]->m_fValues[2], (20000 - i) / 1000.0f);
        }
    }
}

TEST_F(QuoteListRequestTest, PinnedNewsPopupHoldsRepliesBackUntilItCloses)
{
    AddStocks(5);
    auto list = MakeList();
    g_bNewsPopupOpen = TRUE;
    Deliver(*list, Reply(*list, 5, 0, {{600004, 10000, {10100, 10200}, "旧"}}));
    Deliver(*list, Reply(*list, 5, 0, {{600004, 10000, {10100, 10400}, "新"}}));
    EXPECT_EQ(list->GetRow(0)->m_nFullCode, 600000) << "no reply taken while the popup is pinned";
    EXPECT_TRUE(Record(*list)->m_bReply);
    g_bNewsPopupOpen = FALSE;
    list->Data(TRUE);
    EXPECT_EQ(list->GetRow(0)->m_nFullCode, 600004);
    EXPECT_FLOAT_EQ(list->GetRow(0)->m_fValues[2], 10.4f) << "the latest reply is the one taken";
}

TEST_F(QuoteListRequestTest, RemoveDataWithdrawsTheRequestAndHidesTheBars)
{
    AddStocks(5);
    auto list = MakeList();
    list->RemoveData();
    CSockData* pData = Record(*list);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, 0);
    EXPECT_FALSE(list->m_hScroll.m_bVisible);
    EXPECT_FALSE(list->m_tabArrows->IsEnabled());
}

}  // namespace
