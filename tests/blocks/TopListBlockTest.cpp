// The top lists: the 11108 body, replies decoded entry by entry within their
// length (an entry out of range is skipped whole), new stocks added to the
// table, rows drawn when visible, and the "CHZZ%d.dat" cache written whole,
// read back, and read as empty when missing or short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "BlockTestHost.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/QuoteCell.h"
#include "blocks/TopListBlock.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

// Reply numbers go high byte first, whatever the byte order of the machine. The price 10500 is
// 0x2904 and becomes 00 00 29 04.
void PutLong(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

// One ranking entry before encoding. It takes 27 bytes in a reply: 1 for the table, 2 for the row,
// 4 each for code and previous close, 8 for the name, 4 each for last price and value. Prices are
// in thousandths, so 10500 reads back as 10.5.
struct Entry
{
    BYTE cTable;
    short nRow;
    // The full code with the market in front: 1000858 is market 1, code 858, while 600000 is
    // market 0.
    int nCode;
    int nPreClose;
    const char* pszName;
    int nLast;
    // The unit depends on the table: hundredths in tables such as 0, 1 and 8, whole numbers in the
    // big order table 6.
    int nValue;
};

// Builds a reply body: a 7-byte head of mask, one zero byte and entry count, then the entries. A
// negative nCount announces the real number of entries; another value lets the head disagree with
// what follows it.
std::vector<BYTE> Reply(DWORD dwMask, const std::vector<Entry>& entries, int nCount = -1)
{
    std::vector<BYTE> out;
    PutLong(out, dwMask);
    out.push_back(0);
    PutWord(out, static_cast<WORD>(nCount < 0 ? static_cast<int>(entries.size()) : nCount));
    for (const Entry& e : entries) {
        out.push_back(e.cTable);
        PutWord(out, static_cast<WORD>(e.nRow));
        PutLong(out, static_cast<DWORD>(e.nCode));
        PutLong(out, static_cast<DWORD>(e.nPreClose));
        // The name field is 8 bytes wide and padded with zeros. A name that fills it has no
        // terminator, so a reader must stop by length.
        char name[8] = {};
        std::memcpy(name, e.pszName, std::min<size_t>(std::strlen(e.pszName), 8));
        out.insert(out.end(), name, name + 8);
        PutLong(out, static_cast<DWORD>(e.nLast));
        PutLong(out, static_cast<DWORD>(e.nValue));
    }
    return out;
}

// Runs a top list block against a host whose socket keeps the request records, with no server.
// Show sends the request, Deliver puts a reply into that request's record and lets the block
// decode it, and the results are read from the block's tables, the drawn texts and the cache file.
// Show must come before Deliver, which needs the record the request made.
class TopListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        m_savedFolder = GetAppFolder();
        // The cache path is built from the application folder, so pointing it at the temporary
        // directory gives each case its own cache, with nothing left by an earlier one.
        SetAppFolder(FromRealPath(dir.path()));
        DefaultColorScheme(g_colorTable);
        auto* g = new CGoods;
        g->m_cMarket = 0;
        g->m_nCode = 600000;
        g->SetName("浦发银行", 8);
        g->SetTypeMask();
        g->CalcKind();
        // The table takes over the stock when it is added. A negative result means it was not
        // taken, and it must be deleted here.
        if (GetDataTables().AddStock(g) < 0) delete g;
        blocks_testing::SetTextRecorder(
            [this](const CString& s, const CRect&, UINT, COLORREF, CFont*) { drawn.push_back(s); });
        block.m_nGroupIndex = 1;
        block.m_group.SetSystemGroup(1);
    }
    void TearDown() override
    {
        // The recorder writes to this fixture's list, so it must be gone before the fixture is
        // destroyed.
        blocks_testing::SetTextRecorder(nullptr);
        // A case that stops at a failed assertion may leave the write failure set, which would
        // carry over to the next case.
        platform_testing::ClearWriteFailure();
        SetAppFolder(m_savedFolder);
    }
    void Show(CTopListBlock& b)
    {
        b.Init();
        b.SetRect(0, 0, 1500, 900);
        b.AddData();
    }
    CSockData* Record(const CTopListBlock& b) const { return host.m_pSocket->GetSockData(b.m_dwDataID); }
    void Deliver(CTopListBlock& b, const std::vector<BYTE>& body, BOOL bDraw = TRUE)
    {
        CSockData* p = Record(b);
        ASSERT_NE(p, nullptr);
        // The length is passed as a short, so a body must stay within 32767 bytes.
        p->OnReply(body.data(), static_cast<short>(body.size()));
        b.Data(bDraw);
    }
    BOOL WasDrawn(const char* psz) const
    {
        for (const CString& s : drawn)
            if (s == psz) return TRUE;
        return FALSE;
    }
    std::string CachePath() const { return dir.path() + "/Temp/CHZZ1.dat"; }
    // Read this only after Show: showing the block removes bits from the group's mask, and a reply
    // is decoded only when its mask equals the one left.
    DWORD Mask() const { return static_cast<DWORD>(block.m_group.m_nTypeMask); }

    testsupport::TempDir dir;
    CString m_savedFolder;
    blocktest::TestHost host{1600, 1000};
    CTopListBlock block;
    std::vector<CString> drawn;
};

TEST_F(TopListTest, TablesAreSetUpEmpty)
{
    const char* titles[9] = {"换手前几名", "5分钟大单前几名", "外盘比前几名", "换手后几名", "5分钟大单后几名",
                             "外盘比后几名", "大买单", "大卖单", ""};
    // Tables 0 to 2 and 3 to 5 rank by the same three fields, in descending (-1) and then
    // ascending (1) order.
    const short fields[9] = {-104, -105, -106, -104, -105, -106, -107, -107, -108};
    const signed char dirs[9] = {-1, -1, -1, 1, 1, 1, 1, -1, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(block.m_tables[i].m_strTitle, CString(titles[i]));
        EXPECT_EQ(block.m_tables[i].m_nSortField, fields[i]);
        EXPECT_EQ(block.m_tables[i].m_nSortDir, dirs[i]);
        EXPECT_EQ(block.m_tables[i].m_nRowCount, 0);
        EXPECT_EQ(block.m_tables[i].m_nVisibleRows, 6);
        // The last of the ten rows; a full code of -1 marks a row as empty.
        EXPECT_EQ(block.m_tables[i].m_rows[9].nFullCode, -1);
    }
    CString strPath;
    block.GetCachePath(strPath);
    EXPECT_EQ(strPath, GetAppFolder() + "Temp\\CHZZ1.dat");
}

TEST_F(TopListTest, RequestCarriesTheMaskWithoutTheFundBits)
{
    // The sum is 0x8029. Bits 0x8 and 0x8000 must go, which leaves 0x21, both in the request and
    // in the group itself.
    block.m_group.m_nTypeMask = 0x1 | 0x8 | 0x20 | 0x8000;
    Show(block);
    CSockData* p = Record(block);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_header.wType, MSG_TOP_LIST);
    ASSERT_EQ(p->m_nBodyLen, 4);
    EXPECT_EQ(std::vector<BYTE>(p->m_pBody, p->m_pBody + 4), (std::vector<BYTE>{0, 0, 0, 0x21}));
    EXPECT_EQ(block.m_group.m_nTypeMask, 0x21);
    block.RemoveData();
    // The record is cleared in place, so the pointer taken before RemoveData can still be read;
    // type 0 marks it as free.
    EXPECT_EQ(p->m_header.wType, 0);
}

TEST_F(TopListTest, OneEntryUpdatesOnlyItsRowAndDrawsIt)
{
    Show(block);
    // Showing may draw text of its own; clearing here leaves only what the reply draws.
    drawn.clear();
    Deliver(block, Reply(Mask(), {{6, 0, 600000, 10000, "新名字", 10500, 12345}}));
    const RankRow& r = block.m_tables[6].m_rows[0];
    EXPECT_EQ(r.nFullCode, 600000);
    EXPECT_FLOAT_EQ(r.fPreClose, 10.0f);
    EXPECT_FLOAT_EQ(r.fLast, 10.5f);
    EXPECT_FLOAT_EQ(r.fValue, 12345.0f) << "big orders are whole numbers";
    EXPECT_EQ(block.m_tables[6].m_nRowCount, 1);
    for (int t = 0; t < 9; ++t)
        if (t != 6) {
            EXPECT_EQ(block.m_tables[t].m_nRowCount, 0);
        }
    EXPECT_TRUE(WasDrawn("新名字"));
    // The stock record follows.
    CGoods* g = GetDataTables().FindStock(600000);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetName(), CString("新名字"));
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_LAST], 10.5f);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_PRECLOSE], 10.0f);
}

TEST_F(TopListTest, ValuesAreScaledByTheTablesField)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{0, 0, 600000, 10000, "A", 10000, 345},
                                  {1, 0, 600000, 10000, "A", 10000, -250},
                                  {8, 0, 600000, 10000, "A", 10000, 777}}));
    EXPECT_FLOAT_EQ(block.m_tables[0].m_rows[0].fValue, 3.45f);
    EXPECT_FLOAT_EQ(block.m_tables[1].m_rows[0].fValue, -2.5f);
    EXPECT_FLOAT_EQ(block.m_tables[8].m_rows[0].fValue, 7.77f);
}

TEST_F(TopListTest, UnknownStockIsAddedFromTheEntry)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{2, 3, 1000858, 15000, "五粮液", 15500, 120}}));
    CGoods* g = GetDataTables().FindStock(1000858);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_cMarket, 1);
    EXPECT_EQ(g->m_nCode, 858);
    EXPECT_EQ(g->GetName(), CString("五粮液"));
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_LAST], 15.5f);
    // The row count reaches to the highest row filled: row 3 alone gives 4, with rows 0 to 2 still
    // empty.
    EXPECT_EQ(block.m_tables[2].m_nRowCount, 4);
}

TEST_F(TopListTest, HiddenOrNotDrawingUpdatesWithoutDrawing)
{
    Show(block);
    // The count of device contexts handed out by the host. It must not grow, so the block may not
    // even ask for one when it has nothing to draw.
    const int nDCs = host.m_nDCs;
    drawn.clear();
    Deliver(block, Reply(Mask(), {{7, 1, 600000, 10000, "甲", 9000, 5}}), FALSE);
    block.m_bHide = TRUE;
    Deliver(block, Reply(Mask(), {{7, 2, 600000, 10000, "乙", 9000, 6}}), TRUE);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(host.m_nDCs, nDCs);
    EXPECT_EQ(block.m_tables[7].m_nRowCount, 3);
    // The name is compared by its first two bytes, the length of this one character in the text's
    // encoding.
    EXPECT_EQ(std::string(block.m_tables[7].m_rows[2].szName, 2), std::string("乙"));
}

TEST_F(TopListTest, OutOfRangeEntriesAreSkippedWhole)
{
    Show(block);
    // Tables run from 0 to 8 and rows from 0 to 9, so these three entries each miss by one. The
    // good entry starts at byte 7 + 3 * 27 = 88, which is found only if each skipped entry still
    // moves the reader on by 27 bytes.
    Deliver(block, Reply(Mask(), {{9, 0, 600000, 1, "坏", 1, 1},
                                  {0, 10, 600000, 1, "坏", 1, 1},
                                  {0, -1, 600000, 1, "坏", 1, 1},
                                  {4, 5, 600000, 10000, "好", 10100, 300}}));
    const RankRow& r = block.m_tables[4].m_rows[5];
    EXPECT_EQ(r.nFullCode, 600000) << "the entry after the bad ones is read from its own bytes";
    EXPECT_FLOAT_EQ(r.fLast, 10.1f);
    EXPECT_FLOAT_EQ(r.fValue, 3.0f);
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 0);
}

TEST_F(TopListTest, EntriesAreReadOnlyWithinTheReply)
{
    Show(block);
    // Five entries announced, two and a half carried.
    std::vector<BYTE> body = Reply(Mask(), {{0, 0, 600000, 10000, "一", 10000, 100},
                                            {0, 1, 600000, 10000, "二", 10000, 100},
                                            {0, 2, 600000, 10000, "三", 10000, 100}},
                                   5);
    // Three entries make 7 + 81 = 88 bytes, and 74 remain. The third starts at byte 61 and has 13
    // of its 27 bytes, so it must be dropped, not filled in part.
    body.resize(body.size() - 14);
    Deliver(block, body);
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 2);
    EXPECT_EQ(block.m_tables[0].m_rows[2].nFullCode, -1);
    // Fewer announced than carried: only those.
    Deliver(block, Reply(Mask(), {{1, 0, 600000, 1, "x", 1, 1}, {1, 1, 600000, 1, "y", 1, 1}}, 1));
    EXPECT_EQ(block.m_tables[1].m_nRowCount, 1);
    // A body shorter than its head.
    Deliver(block, std::vector<BYTE>{0, 0});
    // Two bytes cannot hold the 7-byte head, so the rows from the reply before stay as they were.
    EXPECT_EQ(block.m_tables[1].m_nRowCount, 1);
}

TEST_F(TopListTest, ForeignMaskIsNotDecodedButTheCacheIsWritten)
{
    Show(block);
    // Flipping one bit is enough to make the mask foreign.
    Deliver(block, Reply(Mask() ^ 0x4, {{0, 0, 600000, 10000, "外", 10000, 1}}));
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 0);
    const std::string bytes = testsupport::ReadFileBytes(CachePath());
    // With no rows, the file is its head and two bytes for each table.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(RANK_CACHE_HEAD_SIZE + 2 * RANK_TABLE_COUNT));
    int nDate = 0;
    // The cache holds the trading date first, in the machine's own byte order, unlike the numbers
    // in a reply.
    std::memcpy(&nDate, bytes.data(), 4);
    EXPECT_EQ(nDate, GetDataTables().m_nTradeDate);
}

TEST_F(TopListTest, CacheIsReadBackByTheNextShowing)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{3, 4, 600000, 10000, "缓存", 9900, 42}}));
    ASSERT_TRUE(std::filesystem::exists(CachePath()));

    CTopListBlock next;
    // The group index names the file, so it must match the first block's for the same cache to be
    // found.
    next.m_nGroupIndex = 1;
    next.m_group.SetSystemGroup(1);
    drawn.clear();
    Show(next);
    const RankRow& r = next.m_tables[3].m_rows[4];
    EXPECT_EQ(r.nFullCode, 600000);
    EXPECT_FLOAT_EQ(r.fLast, 9.9f);
    EXPECT_FLOAT_EQ(r.fValue, 0.42f);
    // Row 4 was the only one filled, and the count of 5 comes back with it.
    EXPECT_EQ(next.m_tables[3].m_nRowCount, 5);
    EXPECT_TRUE(WasDrawn("缓存")) << "the last rankings show at once";
}

TEST_F(TopListTest, FailedCacheWriteKeepsTheOldFile)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{0, 0, 600000, 10000, "旧", 10000, 1}}));
    const std::string before = testsupport::ReadFileBytes(CachePath());
    // One row is in the file. Without this check, the comparison below could pass on a cache that
    // never held the old ranking.
    ASSERT_EQ(before.size(), static_cast<size_t>(RANK_CACHE_HEAD_SIZE + 2 * RANK_TABLE_COUNT + RANK_ROW_SIZE));
    platform_testing::FailWritesAfter(10);
    Deliver(block, Reply(Mask(), {{0, 0, 600000, 10000, "新", 10000, 2}}));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(testsupport::ReadFileBytes(CachePath()), before);
    // The failure does not stick: once writes work again, the same block can write its cache.
    EXPECT_TRUE(block.WriteCache());
}

TEST_F(TopListTest, MissingOrForeignCacheLeavesTheTables)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{0, 0, 600000, 10000, "甲", 10000, 1}}));
    std::string bytes = testsupport::ReadFileBytes(CachePath());
    // Another trading date: not read.
    CTopListBlock other;
    other.m_nGroupIndex = 1;
    int nDate = GetDataTables().m_nTradeDate + 1;
    // Only the date in the first four bytes changes, so the date alone is the reason to refuse the
    // file.
    std::memcpy(bytes.data(), &nDate, 4);
    testsupport::WriteFileBytes(CachePath(), bytes);
    EXPECT_FALSE(other.ReadCache());
    EXPECT_EQ(other.m_tables[0].m_nRowCount, 0);
    std::filesystem::remove(CachePath());
    EXPECT_FALSE(other.ReadCache());
    EXPECT_EQ(other.m_tables[0].m_rows[0].nFullCode, -1);
}

TEST_F(TopListTest, SelectionMovesAndIsHighlighted)
{
    Show(block);
    Deliver(block, Reply(Mask(), {{0, 0, 600000, 10000, "甲", 10000, 1}, {0, 1, 600000, 10000, "乙", 10000, 1}}));
    EXPECT_EQ(block.KeyDown(VK_DOWN), 1);
    EXPECT_EQ(block.m_nCurRow, 1);
    EXPECT_EQ(block.KeyDown(VK_RIGHT), 1);
    EXPECT_EQ(block.m_nCurTable, 1);
    EXPECT_EQ(block.m_nCurRow, 0) << "the next table has no second row";
    // Back in table 0 and down again, so that row 1 is selected when the block is drawn.
    block.KeyDown(VK_LEFT);
    block.KeyDown(VK_DOWN);
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    // The selected row is marked by a light line along its bottom.
    const CRect& rc = block.m_tables[0].m_rect;
    const int lh = host.m_sizeChar.cy;
    // Rows are lh + 5 apart and the first starts one and a half rows below the table's top. With
    // lh = 16 the line of row 0 is at top + 31 + 16 = top + 47 and that of row 1 at top + 52 + 16
    // = top + 68; the cast drops the half before lh is added.
    auto rowBottom = [&](int i) { return static_cast<int>(rc.top + (i + 1.5) * (lh + 5)) + lh; };
    EXPECT_EQ(host.Pixel(rc.left + 3, rowBottom(1)), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(host.Pixel(rc.left + 3, rowBottom(0)), g_colorTable[COLORIDX_BACKGROUND]);
    // A key the block does not use returns 0, where the arrow keys return 1.
    EXPECT_EQ(block.KeyDown('A'), 0);
}

}  // namespace
