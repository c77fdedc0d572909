// The painted list: header line, row numbers, rise and fall colours, the
// sort mark and the selection line, read from the view's backing image; a
// screenshot of a full-screen list goes to the test-output folder.
#include "QuoteListFixture.h"

#include "blocks/QuoteCell.h"
#include "data/GoodsFields.h"
#include "platform/Gbk.h"

using namespace blocktest;

namespace {

class QuoteListPaintTest : public QuoteListFixture
{
protected:
    // Counts pixels of a colour inside a rectangle of the backing image.
    int Count(const CRect& rc, COLORREF cr) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) n += host.Pixel(x, y) == cr;
        return n;
    }
    // Rows whose last price rises for even and falls for odd rows.
    std::vector<ReplyRow> Rows(int nFirst, int nCount) const
    {
        std::vector<ReplyRow> rows;
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            const DWORD pre = 10000 + 100 * static_cast<DWORD>(i);
            const DWORD last = i % 2 == 0 ? pre + 310 : pre - 270;
            const DWORD change = last - pre;
            rows.push_back({static_cast<DWORD>(600000 + i), pre,
                            {pre + 20, last, change, 1234500 + 700 * static_cast<DWORD>(i), 3400, pre + 400, pre - 300,
                             last - 10, last + 10},
                            nullptr});
        }
        return rows;
    }
};

TEST_F(QuoteListPaintTest, FullScreenListShowsColoursNumbersAndMarks)
{
    AddStocks(120);
    auto list = MakeList(CRect(0, 0, 1920, 1040));
    std::vector<ReplyRow> rows = Rows(0, list->m_nRowsPerPage);
    for (ReplyRow& r : rows) r.pszName = "浦发银行";
    Deliver(*list, Reply(*list, 120, 0, rows));
    // Sort by 涨跌 and select the third row, as a user would.
    const CGridField* pChange = list->m_fields[3];
    list->LButtonUp(CPoint((pChange->m_nLeft + pChange->m_nRight) / 2, list->m_rect.top + 5));
    Deliver(*list, Reply(*list, 120, 0, rows));
    list->m_nSel = 2;
    list->Redraw(TRUE);
    host.SaveImage("quote_list_1920x1080.png");

    const int h = list->m_nRowHeight;
    const int top = list->m_rect.top;
    // The frame line under the header, across the row numbers too.
    EXPECT_EQ(host.Pixel(5, top + h - 1), g_colorTable[COLORIDX_LIST_FRAME]);
    EXPECT_EQ(host.Pixel(1500, top + h - 1), g_colorTable[COLORIDX_LIST_FRAME]);
    // Row numbers are grey in the 40-pixel column.
    EXPECT_GT(Count(CRect(0, top + h, 40, top + 2 * h), RGB(192, 192, 192)), 0);
    // The last price column: red on a rising row, green on a falling one.
    const CGridField* pLast = list->m_fields[2];
    const CRect rise(pLast->m_nLeft, top + h + 1, pLast->m_nRight, top + 2 * h - 1);
    const CRect fall(pLast->m_nLeft, top + 2 * h + 1, pLast->m_nRight, top + 3 * h - 1);
    EXPECT_GT(Count(rise, g_colorTable[COLORIDX_RISE]), 10);
    EXPECT_EQ(Count(rise, g_colorTable[COLORIDX_FALL]), 0);
    EXPECT_GT(Count(fall, g_colorTable[COLORIDX_FALL]), 10);
    EXPECT_EQ(Count(fall, g_colorTable[COLORIDX_RISE]), 0);
    // The selected row carries a grey line along its bottom.
    const CRect rcSel = list->GetRowRect(2);
    EXPECT_EQ(host.Pixel(600, rcSel.bottom - 1), RGB(192, 192, 192));
    EXPECT_NE(host.Pixel(600, list->GetRowRect(3).bottom - 1), RGB(192, 192, 192));
    // Captions in the header.
    EXPECT_GT(Count(CRect(pLast->m_nLeft, top, pLast->m_nRight, top + h - 1), RGB(192, 192, 192)), 0);
}

// A stock without a trade today (no last price) shows no change and no
// per cent in its row, where a traded stock's flat day reads 0.00%.
TEST_F(QuoteListPaintTest, ARowWithoutATradeShowsNoChange)
{
    AddStocks(2);
    auto list = MakeList(CRect(0, 0, 1920, 1040));
    // The 涨跌幅 column in place of 开盘.
    ASSERT_EQ(list->m_fields[1]->m_nFieldId, FIELD_OPEN);
    list->m_fields[1]->m_nFieldId = FIELD_CHANGE_PERCENT;
    list->AddData();
    const auto column = [&](short nField) -> const CGridField* {
        for (const CGridField* f : list->m_fields)
            if (f->m_nFieldId == nField) return f;
        return nullptr;
    };
    const CGridField* pPercent = column(FIELD_CHANGE_PERCENT);
    ASSERT_NE(column(FIELD_LAST), nullptr);
    ASSERT_NE(pPercent, nullptr);
    std::vector<ReplyRow> rows;
    for (const DWORD dwLast : {DWORD(0), DWORD(10000)}) {
        ReplyRow r{static_cast<DWORD>(600000 + rows.size()), 10000, {}, "浦发银行"};
        for (const CGridField* f : list->m_fields)
            if (f->m_nFieldId != FIELD_NAME) r.values.push_back(f->m_nFieldId == FIELD_LAST ? dwLast : 0);
        rows.push_back(r);
    }
    Deliver(*list, Reply(*list, 2, 0, rows), FALSE);
    DrawnTexts drawn;
    list->Redraw(TRUE);
    const auto textsIn = [&](int nRow) {
        const CRect rcRow = list->GetRowRect(nRow);
        std::string out;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (rc.top >= rcRow.top && rc.bottom <= rcRow.bottom && rc.left >= pPercent->m_nLeft &&
                rc.right <= pPercent->m_nRight)
                out += testsupport::U8(drawn.texts[i]) + "|";
        }
        return out;
    };
    EXPECT_EQ(textsIn(0), testsupport::U8(CELL_DASH_TEXT) + "|") << "no trade";
    EXPECT_EQ(textsIn(1), "%|0.00|") << "a flat day";
}

TEST_F(QuoteListPaintTest, CaptionOfTheSortColumnCarriesTheMark)
{
    AddStocks(10);
    auto list = MakeList();
    // The arrow names the order the sector is asked in: the fifth column's
    // field, falling, then rising.
    list->m_group.m_nSortField = list->m_fields[4]->m_nFieldId;
    list->m_group.m_nSortDir = -1;
    std::vector<CString> captions;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect& rc, UINT, COLORREF, CFont*) {
        if (rc.top == list->m_rect.top) captions.push_back(s);
    });
    list->Redraw(TRUE);
    list->m_group.m_nSortDir = 1;
    list->Redraw(TRUE);
    blocks_testing::SetTextRecorder(nullptr);
    const std::vector<CString> expected = {"名称", "开盘", "成交", "涨跌", "总手↓", "现手", "最高", "最低", "买入价", "卖出价", " 序号",
                                           "名称", "开盘", "成交", "涨跌", "总手↑", "现手", "最高", "最低", "买入价", "卖出价", " 序号"};
    EXPECT_EQ(captions, expected);
}

TEST_F(QuoteListPaintTest, PushRepaintsOnlyTheChangedRowInTheImage)
{
    AddStocks(40);
    auto list = MakeList();
    std::vector<ReplyRow> rows = Rows(0, list->m_nRowsPerPage);
    for (ReplyRow& r : rows) r.pszName = "股票";
    Deliver(*list, Reply(*list, 40, 0, rows));
    const QImage before = host.Image().copy();
    ReplyRow pushed = rows[5];
    pushed.values[1] = pushed.dwPreClose - 500;  // now falling
    pushed.values[2] = static_cast<DWORD>(-500);
    Deliver(*list, Reply(*list, 40, 1, {pushed}));
    const QImage after = host.Image();
    const CRect rcRow = list->GetRowRect(5);
    int nChangedOutside = 0, nChangedInside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            if (y >= rcRow.top && y < rcRow.bottom) ++nChangedInside;
            else ++nChangedOutside;
        }
    EXPECT_GT(nChangedInside, 0);
    EXPECT_EQ(nChangedOutside, 0) << "nothing outside the pushed row moves: no flicker";
    const CGridField* pLast = list->m_fields[2];
    EXPECT_GT(Count(CRect(pLast->m_nLeft, rcRow.top, pLast->m_nRight, rcRow.bottom), g_colorTable[COLORIDX_FALL]), 10);
}

// While the page asked for is on its way, its rows are drawn empty (row
// numbers and the selection line stay) rather than from local records in the
// sector's order; a late page of an earlier request is shown until the
// answer comes after it. With no connected server nothing is coming and the
// local records are shown.
TEST_F(QuoteListPaintTest, RowsOfAPageOnItsWayAreDrawnEmpty)
{
    const COLORREF crBack = g_colorTable[COLORIDX_BACKGROUND];
    struct Case
    {
        const char* pszWhat;
        BOOL bConnected;
    };
    const Case cases[] = {{"connected", TRUE}, {"offline", FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        data_testing::ResetTables();
        AddStocks(120);
        host.m_pSocket->m_bConnected = c.bConnected;
        auto list = MakeList();
        EXPECT_EQ(list->IsPageDue(), c.bConnected);
        auto page = [&](int nFirst) {
            std::vector<ReplyRow> rows = Rows(nFirst, list->m_nRowsPerPage);
            for (ReplyRow& r : rows) r.pszName = "浦发银行";
            return rows;
        };
        Deliver(*list, Reply(*list, 120, 0, page(0)));
        EXPECT_FALSE(list->IsPageDue());
        // Cell pixels of the visible rows (the bottom line is the selection's).
        auto inked = [&] {
            int n = 0;
            for (int i = 0; i < static_cast<int>(list->m_visibleRows.size()); ++i) {
                const CRect rc = list->GetRowRect(i);
                n += rc.Width() * (rc.Height() - 1) - Count(CRect(rc.left, rc.top, rc.right, rc.bottom - 1), crBack);
            }
            return n;
        };
        ASSERT_GT(inked(), 0) << "the first page is drawn";

        ASSERT_EQ(list->CQuoteListBlock::KeyDown(VK_NEXT), 1);
        const int p = list->m_nRowsPerPage;
        const CRect rcNumbers(0, list->m_rect.top + list->m_nRowHeight, 40, list->m_rect.top + 2 * list->m_nRowHeight);
        EXPECT_GT(Count(rcNumbers, RGB(192, 192, 192)), 0) << "row numbers of the new page";
        if (c.bConnected) {
            EXPECT_TRUE(list->IsPageDue());
            EXPECT_EQ(inked(), 0) << "no row of the new page before its reply";
            // The first page's reply, late (the server sent it before it had
            // Page Down's request): shown until the answer, which follows it.
            std::vector<BYTE> late = Reply(*list, 120, 0, page(0));
            SetEcho(late, list->RequestKey(), 0);
            Deliver(*list, late);
            EXPECT_FALSE(list->IsPageDue());
            EXPECT_EQ(list->m_visibleRows[0]->m_nFullCode, 600000);
        } else {
            EXPECT_FALSE(list->IsPageDue());
            EXPECT_GT(inked(), 0) << "offline, the local records";
        }
        Deliver(*list, Reply(*list, 120, 0, page(p)));
        EXPECT_FALSE(list->IsPageDue());
        EXPECT_GT(inked(), 0) << "the page, once there";
        EXPECT_EQ(list->m_visibleRows[0]->m_nFullCode, 600000 + p);
    }
}

// An indicator column: a value computed as 0 (W%R at the top of its
// window) is a figure and shows 0.00 like any other; a stock whose value
// cannot be computed shows the missing-value dash.
TEST_F(QuoteListPaintTest, AnIndicatorColumnShowsAComputedZeroAndDashesNoValue)
{
    AddStocks(4);
    struct Case
    {
        int nCode;
        BOOL bComputed;
        double dValue;
        const char* pszShown;
    };
    const Case cases[] = {
        {600000, TRUE, 0.0, "0.00"},
        {600001, TRUE, 3.25, "3.25"},
        {600002, FALSE, 0.0, " — "},
    };
    const int nLastWholeDay = GetDataTables().GetLastWholeDay();
    for (const Case& c : cases) {
        CGoods* pGoods = GetDataTables().FindStock(c.nCode);
        ASSERT_NE(pGoods, nullptr);
        pGoods->m_nIndicatorDay = nLastWholeDay;
        pGoods->m_mapIndicatorValues["WR-WR1"] = {c.dValue, c.bComputed, GetDataTables().GetIndicatorInputs()};
    }
    auto list = MakeList();
    auto* pField = new CGridField;
    pField->m_nFieldId = GRID_FIELD_INDICATOR;
    pField->m_bIndicator = 1;
    pField->SetCaption("WR-WR1");
    list->m_fields.insert(list->m_fields.begin() + 1, pField);
    list->SetRect(list->m_rect.left, list->m_rect.top, list->m_rect.right, list->m_rect.bottom);
    DrawnTexts drawn;
    list->Redraw(TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCode);
        const CQuoteRow* pRow = list->FindVisibleRow(c.nCode);
        ASSERT_NE(pRow, nullptr);
        const CRect rcCell(pField->m_nLeft, pRow->m_rect.top, pField->m_nRight, pRow->m_rect.bottom);
        std::vector<std::string> inCell;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (rcCell.PtInRect(drawn.rects[i].CenterPoint())) inCell.push_back(GbkToUtf8(drawn.texts[i]));
        EXPECT_EQ(inCell, std::vector<std::string>{GbkToUtf8(std::string_view(c.pszShown))});
    }
}

}  // namespace

namespace {

// An indicator column added in 科目设置 (its default width, right after the
// name as the dialog inserts it) has its caption whole in its own cell: a
// caption wider than the column ran left into 名称 ("名称VOL-MAVOL1"). During
// a session the caption names the day its values are of ("VOL-MAVOL1(12-29)"),
// and the cell holds that too: sized for the bare caption, the date's width cut
// "VOL" off its left, and the header read "开盘-MAVOL1(12-29)".
TEST_F(QuoteListPaintTest, AnIndicatorColumnsCaptionStaysInItsCell)
{
    AddStocks(4);
    for (const bool bSession : {false, true})
    for (const char* pszCaption : {"VOL-MAVOL1", "MACD-DIFF", "BOLL-UPPER", "KDJ-K"}) {
        SCOPED_TRACE(std::string(pszCaption) + (bSession ? " in a session" : ""));
        if (bSession) {
            GetDataTables().m_nTradeDate = 20240102;
            GetDataTables().SetServerClock(20240102, 104500);
        }
        std::string strShown = pszCaption;
        if (bSession) {
            const int nDay = GetDataTables().GetLastWholeDay();
            ASSERT_LT(nDay, 20240102);
            char szDay[16];
            std::snprintf(szDay, sizeof szDay, "(%02d-%02d)", nDay / 100 % 100, nDay % 100);
            strShown += szDay;
        }
        auto list = MakeList();
        auto* pField = new CGridField;
        pField->m_nFieldId = GRID_FIELD_INDICATOR;
        pField->m_bIndicator = 1;
        pField->m_nWidth = static_cast<int16_t>(GetFieldWidth(GRID_FIELD_INDICATOR));
        pField->SetCaption(pszCaption);
        list->m_fields.insert(list->m_fields.begin() + 1, pField);
        list->SetRect(list->m_rect.left, list->m_rect.top, list->m_rect.right, list->m_rect.bottom);
        DrawnTexts drawn;
        list->Redraw(TRUE);
        ASSERT_TRUE(drawn.Has(strShown.c_str()));
        const CRect rc = drawn.RectOf(strShown.c_str());
        EXPECT_GE(rc.Width(), drawn.WidthOf(strShown.c_str())) << "the caption is wider than its cell";
        EXPECT_GE(rc.left, list->m_fields[0]->m_nRight) << "the cell starts inside 名称's";
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
    }
}

}  // namespace
