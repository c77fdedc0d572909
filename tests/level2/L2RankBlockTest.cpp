// The Level-2 ranking panel: the strip by screen width, each tab's request
// under its fixed serial, replies dispatched by the record's request type,
// the head's zero length ignored, the stores of the rankings and the order
// queue with the grids and their bars, the stock key a double-click hands to
// the view, folding, and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "L2PaneFixture.h"
#include "L2TestSupport.h"
#include "blocks/IndexQuoteBlock.h"
#include "data/MinuteDataSet.h"
#include "level2/L2RankBlock.h"
#include "level2/L2RankDraw.h"
#include "level2/L2RankReplies.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"

using l2test::Bytes;

namespace {

class RankPanelTest : public l2test::PaneTest
{
protected:
    void SetUp() override
    {
        l2test::PaneTest::SetUp();
        blocks_testing::SetScreenWidth(1280);
        testsupport::AddStock(600036, "招商银行");
        panel = std::make_unique<CL2RankBlock>();
        panel->SetStockId(600000);
        panel->Init();
        panel->SetRect(0, 500, 1280, 800);
    }
    void TearDown() override
    {
        panel.reset();
        blocks_testing::SetScreenWidth(0);
        l2test::PaneTest::TearDown();
    }
    std::vector<BYTE> Text(const std::string& s, int nLength = -1)
    {
        Bytes b;
        b.L(nLength < 0 ? static_cast<int>(s.size()) + 10 : nLength).L(0).S(0);
        b.v.insert(b.v.end(), s.begin(), s.end());
        return b.v;
    }
    void Reply(DWORD dwSerial, const std::vector<BYTE>& body) { Deliver(*panel, dwSerial, body); }
    CSockData* Record(DWORD dwSerial) { return host.m_pSocket->GetSockData(dwSerial); }

    std::unique_ptr<CL2RankBlock> panel;
};

std::string IndustryText()
{
    std::string s = "lead|2|";
    const char* codes[2] = {"C5", "I"};
    for (int i = 0; i < 2; ++i) {
        s += std::to_string(i + 1) + "|" + codes[i] + "|" + std::to_string((i + 1) * 123450000) + "|5|";
        for (int j = 0; j < 5; ++j) s += std::to_string(j == 0 ? 600036 : 600100 + j) + "|" + std::to_string(j * 10000) + "|";
    }
    return s;
}

}  // namespace

TEST_F(RankPanelTest, StripPositionsFollowTheScreenWidth)
{
    for (auto [cx, n] : {std::pair{800, 4}, std::pair{1024, 6}, std::pair{1100, 6}, std::pair{1101, 7}, std::pair{1600, 7}}) {
        blocks_testing::SetScreenWidth(cx);
        panel->SetRect(0, 500, 1280, 800);
        EXPECT_EQ(panel->m_nVisibleTabs, n) << cx;
    }
    // Six positions: the right arrow shifts up to the captionless eighth.
    blocks_testing::SetScreenWidth(1024);
    panel->SetRect(0, 500, 1280, 800);
    const CPoint right = panel->m_btnRight.m_rect.CenterPoint();
    for (int i = 0; i < 5; ++i) panel->LButtonUp(right);
    EXPECT_EQ(panel->m_nFirstTab, 2);
    const CPoint left = panel->m_btnLeft.m_rect.CenterPoint();
    for (int i = 0; i < 5; ++i) panel->LButtonUp(left);
    EXPECT_EQ(panel->m_nFirstTab, 0);
    std::vector<CString> tips;
    EXPECT_EQ(panel->GetTipLines(panel->m_rcTabs[1].CenterPoint().x, panel->m_rcTabs[1].CenterPoint().y, &tips), 1);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], CString("委托买入/卖出数量最多的前10只股票"));
    EXPECT_EQ(panel->GetTipLines(panel->m_rcTabs[5].CenterPoint().x, panel->m_rcTabs[5].CenterPoint().y, &tips), 0);
}

TEST_F(RankPanelTest, RequestsUnderFixedSerials)
{
    panel->AddData();
    EXPECT_EQ(panel->m_dwDataID, 4995u) << "the order queue first";
    ASSERT_NE(Record(4995), nullptr);
    EXPECT_EQ(Record(4995)->m_header.wType, 30012);
    EXPECT_EQ(Body(4995), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
    struct Case
    {
        int nTab;
        DWORD dwSerial;
        WORD wType;
    } cases[] = {{0, 5000, 30001}, {1, 4993, 30002}, {2, 4998, 30004}, {3, 4996, 30005}};
    for (const Case& c : cases) {
        panel->LButtonUp(panel->m_rcTabs[c.nTab].CenterPoint());
        EXPECT_EQ(panel->m_nCurTab, c.nTab);
        EXPECT_EQ(panel->m_dwDataID, c.dwSerial);
        ASSERT_NE(Record(c.dwSerial), nullptr);
        EXPECT_EQ(Record(c.dwSerial)->m_header.wType, c.wType);
        EXPECT_EQ(Body(c.dwSerial), (std::vector<BYTE>{0, 0}));
    }
    // Tabs without a request of their own register nothing.
    panel->LButtonUp(panel->m_rcTabs[5].CenterPoint());
    EXPECT_EQ(Record(panel->m_dwDataID), nullptr);
}

TEST_F(RankPanelTest, RankingRepliesFillTheStores)
{
    panel->SelectTab(0);
    Reply(5000, Text(IndustryText()));
    EXPECT_EQ(panel->m_nIndustries, 2);
    EXPECT_EQ(g_strIndustryRank[0], CString("电子"));
    EXPECT_EQ(g_strIndustryRank[3], CString("246900000"));
    EXPECT_EQ(g_strIndustryStocks[0], CString("招商银行"));
    EXPECT_EQ(g_strIndustryStocks[2], CString("600036")) << "a known stock's key is its full code";
    EXPECT_EQ(g_strIndustryStocks[5], CString("0600101")) << "an unknown one keeps 0 and the code";
    EXPECT_EQ(g_strIndustryStocks[3], CString());
    // A zero length field changes nothing (and shows no message).
    Reply(5000, Text("lead|1|1|A|5|5|600000|1|600000|1|600000|1|600000|1|600000|1|", 0));
    EXPECT_EQ(g_strIndustryRank[0], CString("电子"));
    // A length beyond the body is read as far as the body goes.
    Reply(5000, Text(IndustryText(), 4000));
    EXPECT_EQ(panel->m_nIndustries, 2);

    panel->SelectTab(1);
    Reply(4993, Text("lead|1|x|x|1|600036|149|0|125000|^|2|x|x|9|600000|1|1|1|600000|1|1|1|600000|1|1|1|"
                     "600000|1|1|1|600000|1|1|1|600000|1|1|1|600000|1|1|1|600000|1|1|1|600000|1|1|1|"));
    ASSERT_EQ(panel->m_orderBuy.size(), 1u);
    EXPECT_EQ(panel->m_orderBuy[0].strName, CString("招商银行"));
    EXPECT_EQ(panel->m_orderSell.size(), 9u);
    EXPECT_FALSE(panel->Bar(1, 0).m_bVisible) << "nine rows: fewer than a page of ten";
    blocktest::DrawnTexts drawn;
    Paint(*panel);
    EXPECT_TRUE(drawn.Has("2")) << "149 shares in lots";
    EXPECT_TRUE(drawn.Has("13")) << "125000 yuan in ten thousands";
    EXPECT_TRUE(drawn.Has("委买排名"));
    host.SaveImage("rank_panel_orders.png");

    // Switching back decodes on the same record under its serial: the
    // record's request type chooses the decoder.
    panel->SelectTab(3);
    std::string now = "lead|2|10|";
    for (int i = 0; i < 10; ++i) now += std::to_string(600030 + i) + "|93005|160|10.50|";
    Reply(4996, Text(now));
    ASSERT_EQ(panel->m_cancelNow[0].size(), 10u);
    EXPECT_EQ(panel->m_cancelNow[0][6].strName, CString("招商银行"));
    // A double-click on the third drawn row of the sell grid with its bar at
    // 2 opens the grid's fifth row.
    panel->m_nRowsPerPage = 3;
    panel->Bar(3, 0).SetRange(10, 3);
    panel->Bar(3, 0).SetPos(2);
    const int y = panel->m_rect.top + 2 * host.GetCharSize(FALSE).cy + 2 * panel->m_nRowHeight + 2;
    panel->LButtonDblClk(CPoint(100, y));
    ASSERT_EQ(host.m_codes.size(), 1u);
    EXPECT_EQ(host.m_codes[0], CString("0600034"));
}

// A panel laid out taller (the window maximised) with a ranking scrolled to
// its end: the page holds as many rows as now fit and still ends at the
// ranking's last row, rather than leave the rows below the old page empty;
// laid out lower again, the page keeps its first row.
TEST_F(RankPanelTest, ANewHeightShowsAWholePageOfTheRanking)
{
    const int lh = host.GetCharSize(FALSE).cy;
    for (int i = 0; i < 10; ++i) testsupport::AddStock(600040 + i, "撤单股票");
    panel->SetRect(0, 500, 1280, 500 + 7 * lh);
    panel->SelectTab(3);
    std::string now = "lead|2|10|";
    for (int i = 0; i < 10; ++i) now += std::to_string(600040 + i) + "|93005|160|10.50|";
    Reply(4996, Text(now));
    ASSERT_EQ(panel->m_cancelNow[0].size(), 10u);
    const int nSmall = panel->m_nRowsPerPage;
    ASSERT_LT(nSmall, 8);
    panel->Bar(3, 0).SetPos(10);
    ASSERT_EQ(panel->Bar(3, 0).GetPos(), 10 - nSmall) << "the last page";
    // The rank numbers drawn in the sell table's first column.
    const RankTableLayout& lay = panel->Layout(3, 0);
    auto shownRanks = [&] {
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        std::vector<std::string> ranks;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (rc.left >= lay.nLeft && rc.right <= lay.rights[0] && rc.top >= panel->m_rect.top + 2 * lh)
                ranks.push_back(GbkToUtf8(drawn.texts[i]));
        }
        return ranks;
    };
    const struct
    {
        int nBottom;
        BOOL bEndsAtLast;  // else the page keeps its first row, the first
    } sizes[] = {{500 + 11 * lh, TRUE}, {500 + 13 * lh, TRUE}, {500 + 6 * lh, FALSE}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.nBottom);
        panel->SetRect(0, 500, 1280, size.nBottom);
        const int nRows = panel->m_nRowsPerPage;
        const int nFirst = size.bEndsAtLast ? std::max(10 - nRows + 1, 1) : 1;
        std::vector<std::string> want;
        for (int r = nFirst; r < nFirst + nRows && r <= 10; ++r) want.push_back(std::to_string(r));
        EXPECT_EQ(shownRanks(), want);
    }
}

// The column headers of the ranking tabs and the order queue's level labels
// read whole in the fonts they are drawn with, at the narrowest screen and a
// wider one, and run into no neighbouring text.
TEST_F(RankPanelTest, HeadersAndQueueLabelsReadWhole)
{
    // Both sides in one reply: five levels of eight orders each.
    auto queue = [&]() {
        Bytes b;
        b.L(0).L(0).S(0);
        for (int nSide = 0; nSide < 2; ++nSide) {
            b.L(1).L(93005).L(0).L(600000).L(5);
            for (int k = 0; k < 5; ++k) {
                b.L(10000 - 10 * k).L(0).L(8);
                for (int i = 0; i < 8; ++i) b.L(123456700);
            }
        }
        const int n = static_cast<int>(b.v.size());
        b.v[2] = static_cast<BYTE>(n >> 8), b.v[3] = static_cast<BYTE>(n);
        Reply(4995, b.v);
    };
    for (int cx : {1024, 1280}) {
        blocks_testing::SetScreenWidth(cx);
        panel->SetRect(0, 500, cx, 500 + 13 * host.GetCharSize(FALSE).cy + 1);
        for (int nTab : {0, 1, 2, 3, 4}) {
            panel->SelectTab(nTab);
            if (nTab == 4) queue();
            blocktest::DrawnTexts drawn;
            Paint(*panel);
            if (nTab == 4) {
                host.SaveImage("rank_panel_queue_labels.png");
                ASSERT_TRUE(drawn.Has("卖二"));
                ASSERT_TRUE(drawn.Has("买二"));
                // Every cell's ink stays off its side's frame line and left of its scroll bar.
                const int split = panel->m_rect.right / 2;
                for (size_t i = 0; i < drawn.texts.size(); ++i) {
                    const CRect& rc = drawn.rects[i];
                    if (rc.top < panel->m_rect.top + 20 || rc.bottom > panel->m_rect.bottom - 21) continue;
                    const bool bSell = rc.left < split;
                    const int nLeft = bSell ? panel->m_rect.left : split;
                    const int nBar = panel->Bar(4, bSell ? 0 : 1).GetRect().left;
                    const int x0 = (drawn.formats[i] & DT_RIGHT) ? rc.right - drawn.widths[i] : rc.left;
                    EXPECT_GT(x0, nLeft + 1) << drawn.texts[i] << " at " << cx;
                    EXPECT_LE(x0 + drawn.widths[i], nBar) << drawn.texts[i] << " at " << cx;
                }
            }
            EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{}) << "tab " << nTab << " at " << cx;
            EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{}) << "tab " << nTab << " at " << cx;
        }
    }
}

namespace {

// A replayed record of 600000 at nTime whose snapshot holds the sides
// {time, price, orders, volumes}, sell first.
ReviewRecord SnapshotRecord(int nTime, const std::array<QueueSnapshotSide, 2>& sides)
{
    ReviewRecord r{};
    r.m_nValue0 = 600000;
    r.m_nTime = nTime;
    BYTE* p = reinterpret_cast<BYTE*>(&r) + REVIEW_QUEUE_SNAPSHOT;
    for (const QueueSnapshotSide& s : sides) {
        std::memcpy(p, &s.nTime, 4);
        std::memcpy(p + 4, &s.fPrice, 4);
        std::memcpy(p + 8, &s.nOrders, 4);
        std::memcpy(p + 12, s.volumes.data(), 4 * L2_SNAPSHOT_ORDERS);
        p += L2_SNAPSHOT_SIDE_SIZE;
    }
    return r;
}

QueueSnapshotSide Side(int nTime, float fPrice, int nOrders, int nVolumes, float fFirst = 100)
{
    QueueSnapshotSide s;
    s.nTime = nTime, s.fPrice = fPrice, s.nOrders = nOrders;
    for (int i = 0; i < nVolumes && i < L2_SNAPSHOT_ORDERS; ++i) s.volumes[static_cast<size_t>(i)] = fFirst + static_cast<float>(i);
    return s;
}

}  // namespace

namespace {

// A reply of both sides' queues (buy, then sell) at 10:48:05: five levels,
// level k holding orders[k] orders of 1234567 shares.
std::vector<BYTE> QueueReply(const std::array<int, 5>& orders)
{
    Bytes b;
    b.L(0).L(0).S(0);
    for (int nSide = 0; nSide < 2; ++nSide) {
        b.L(1).L(104805).L(0).L(600000).L(5);
        for (int k = 0; k < 5; ++k) {
            b.L(10000 - 10 * k).L(0).L(orders[static_cast<size_t>(k)]);
            for (int i = 0; i < orders[static_cast<size_t>(k)]; ++i) b.L(1234567);
        }
    }
    const int n = static_cast<int>(b.v.size());
    b.v[2] = static_cast<BYTE>(n >> 8), b.v[3] = static_cast<BYTE>(n);
    return b.v;
}

// The pane tests with an image as large as a 1920x1080 screen.
class QueueLayoutTest : public l2test::PaneTest
{
protected:
    QueueLayoutTest() : l2test::PaneTest(1920, 1080) {}
    void TearDown() override
    {
        blocks_testing::SetScreenWidth(0);
        l2test::PaneTest::TearDown();
    }
    // The texts inside rc whose box (its width by its face's height, as
    // placed: the face's ink reaches its top and bottom rows) holds a pixel
    // of a row line of colour crLine; and how many such pixels rc holds.
    std::vector<std::string> StruckThrough(const blocktest::DrawnTexts& drawn, const CRect& rc, COLORREF crLine,
                                           int& nLinePixels)
    {
        nLinePixels = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) nLinePixels += host.Pixel(x, y) == crLine;
        std::vector<std::string> out;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& r = drawn.rects[i];
            if (!rc.PtInRect(r.CenterPoint()) || drawn.texts[i].IsEmpty()) continue;
            const int x0 = (drawn.formats[i] & DT_RIGHT) ? r.right - drawn.widths[i] : r.left;
            int top = r.top;
            if (drawn.formats[i] & DT_BOTTOM) top = r.bottom - drawn.heights[i];
            else if (drawn.formats[i] & DT_VCENTER) top = r.top + (r.Height() - drawn.heights[i]) / 2;
            for (int y = top; y < top + drawn.heights[i]; ++y)
                for (int x = x0; x < x0 + drawn.widths[i]; ++x)
                    if (host.Pixel(x, y) == crLine) {
                        out.push_back(std::string(GbkToUtf8(drawn.texts[i])) + " at y " + std::to_string(y));
                        y = top + drawn.heights[i];
                        break;
                    }
        }
        return out;
    }
};

// The rectangles the stock page gives the panel and the view's body face
// of the window's size class: maximised and restored on the screens, alone
// and under icewm (its title and task bars).
struct PageSize
{
    const char* pszName;
    int nScreen, nB;
    CRect rc;
};
const PageSize kPageSizes[] = {
    {"1024x768", 1024, 14, CRect(0, 499, 612, 694)},
    {"758x568_on_1024x768", 1024, 12, CRect(0, 385, 460, 523)},
    {"1015x568_on_1366x768", 1366, 12, CRect(0, 385, 613, 523)},
    {"1920x1080", 1920, 17, CRect(0, 732, 1388, 1006)},
    {"1024x768_icewm", 1024, 14, CRect(0, 465, 610, 643)},
    {"restored_on_1024x768_icewm", 1024, 12, CRect(0, 368, 456, 498)},
    {"1366x768_icewm", 1366, 14, CRect(0, 465, 814, 643)},
    {"restored_on_1366x768_icewm", 1366, 12, CRect(0, 368, 609, 498)},
};

// A panel of 600000 at a page size, on a screen of that size's width.
void PlacePanel(CL2RankBlock& panel, const PageSize& c)
{
    blocks_testing::SetScreenWidth(c.nScreen);
    panel.SetStockId(600000);
    panel.Init();
    panel.SetRect(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
}

}  // namespace

// The order queue at the rectangles the stock page gives it, in the view's
// faces of those sizes (kPageSizes), live with the view at the top and
// scrolled to a level's row, and replayed: no row line runs through a
// level's label, time, price or count or through a volume, no text prints
// over another, and the rows stay above the tab strip.
TEST_F(QueueLayoutTest, RowLinesAndTextsApartAtThePagesSizes)
{
    for (const PageSize& c : kPageSizes) {
        SCOPED_TRACE(c.pszName);
        host.UseViewFaces(c.nB);
        CL2RankBlock panel;
        PlacePanel(panel, c);
        panel.AddData();
        Deliver(panel, 4995, QueueReply({8, 13, 0, 50, 3}));
        // The queue's rows: below the panorama spots' line, above the strip.
        const CRect rcRows(c.rc.left, c.rc.top + 20, c.rc.right, c.rc.bottom - 21);
        for (int nFirstRow : {0, 3}) {
            for (int k = 0; k < 2; ++k) panel.Bar(L2_TAB_QUEUE, k).SetPos(nFirstRow);
            panel.m_bFrozen = TRUE;  // the view stays where it was put
            blocktest::DrawnTexts drawn;
            Paint(panel);
            panel.m_bFrozen = FALSE;
            host.SaveImage(std::string("rank_queue_") + c.pszName + "_" + std::to_string(nFirstRow) + ".png");
            ASSERT_TRUE(drawn.Has(nFirstRow == 0 ? "卖一" : "卖二")) << "the level at the top";
            ASSERT_TRUE(drawn.Has(nFirstRow == 0 ? "买一" : "买二"));
            EXPECT_TRUE(drawn.Has("卖二"));
            EXPECT_TRUE(drawn.Has("13笔"));
            int nLinePixels = 0;
            EXPECT_EQ(StruckThrough(drawn, rcRows, RGB(57, 50, 50), nLinePixels), std::vector<std::string>{})
                << "from row " << nFirstRow;
            EXPECT_GT(nLinePixels, 0) << "row lines drawn";
            EXPECT_EQ(drawn.Overprinted(rcRows), std::vector<std::string>{}) << "from row " << nFirstRow;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!rcRows.PtInRect(drawn.rects[i].CenterPoint())) continue;
                EXPECT_LE(drawn.rects[i].bottom, c.rc.bottom - 21) << GbkToUtf8(drawn.texts[i]) << " under the strip";
            }
        }

        // The replay's best levels: fifty orders under each level row.
        panel.BeginReplay();
        auto* pSet = dynamic_cast<CMinuteDataSet*>(panel.m_pReplayData);
        ASSERT_NE(pSet, nullptr);
        ReviewRecord r = SnapshotRecord(104800, {Side(104805, 10.02f, 50, 50, 1234), Side(104805, 10.01f, 50, 50, 9876)});
        pSet->AddRecord(&r);
        panel.ReplayTo(104830);
        blocktest::DrawnTexts drawn;
        Paint(panel);
        host.SaveImage(std::string("rank_queue_replay_") + c.pszName + ".png");
        ASSERT_TRUE(drawn.Has("50笔"));
        int nLinePixels = 0;
        EXPECT_EQ(StruckThrough(drawn, rcRows, RGB(50, 50, 50), nLinePixels), std::vector<std::string>{}) << "replay";
        EXPECT_GT(nLinePixels, 0) << "replay row lines drawn";
        EXPECT_EQ(drawn.Overprinted(rcRows), std::vector<std::string>{}) << "replay";
        panel.EndReplay();
    }
}

namespace {

// The ranking replies of a busy day, ten stocks a side: turnovers of
// hundreds of millions of yuan (an industry's of billions), order volumes of
// tens of millions of shares.
std::vector<BYTE> RankReply(const std::string& s)
{
    Bytes b;
    b.L(static_cast<int>(s.size()) + 10).L(0).S(0);
    b.v.insert(b.v.end(), s.begin(), s.end());
    return b.v;
}

std::string BusyIndustries()
{
    static const char* const codes[10] = {"C5", "I", "J", "C7", "G", "D", "K", "C8", "M", "E"};
    std::string s = "lead|10|";
    for (int i = 0; i < 10; ++i) {
        s += std::to_string(i + 1) + "|" + codes[i] + "|" + std::to_string(98765432100LL - i * 4321000000LL) + "|5|";
        for (int j = 0; j < 5; ++j) s += std::to_string(600040 + j) + "|" + std::to_string(987654321 - j * 12345678) + "|";
    }
    return s;
}

// An order ranking, ten stocks a side: the first row's order volume, traded
// volume and turnover and what each falls by from row to row.
std::string OrderRanking(const std::array<long long, 3>& first, const std::array<long long, 3>& step)
{
    std::string s;
    for (int nSide = 1; nSide <= 2; ++nSide) {
        s += nSide == 1 ? "lead|1|x|x|10|" : "^|2|x|x|10|";
        for (int i = 0; i < 10; ++i) {
            s += std::to_string(600040 + i) + "|";
            for (size_t k = 0; k < 3; ++k) s += std::to_string(first[k] - i * step[k]) + "|";
        }
    }
    return s;
}

std::string BusyOrders()
{
    return OrderRanking({87654321, 54321098, 987654321}, {3456789, 2345678, 45678901});
}

// An order ranking of an ordinary day: order volumes of about a million
// shares, turnovers of tens of millions of yuan.
std::string QuietOrders()
{
    return OrderRanking({1234567, 987654, 98765432}, {34567, 23456, 4567890});
}

std::string BusyCancellations(bool bCurrent)
{
    std::string s;
    for (int nSide = 1; nSide <= 2; ++nSide) {
        s += nSide == 1 ? "lead|1|10|" : "^|2|10|";
        for (int i = 0; i < 10; ++i) {
            s += std::to_string(600040 + i) + "|";
            if (bCurrent) s += std::to_string(93005 + 1000 * i) + "|";
            s += std::to_string(bCurrent ? 456789 - 12345 * i : 4567890 - 123456 * i) + "|";
            if (bCurrent) s += "12.35|";
        }
    }
    return s;
}

// The four market-wide tabs with their replies under their serials: a busy
// day's industries and cancellations, and the order ranking given.
struct RankTab
{
    int nTab;
    DWORD dwSerial;
    std::string strText;
};
std::vector<RankTab> RankTabs(const std::string& strOrders)
{
    return {{0, 5000, BusyIndustries()},
            {1, 4993, strOrders},
            {2, 4998, BusyCancellations(false)},
            {3, 4996, BusyCancellations(true)}};
}

}  // namespace

// The four rankings filled with a busy day's figures at the rectangles the
// stock page gives the panel: every text in a table's rows ends left of the
// table's scroll bar (the industry's stocks, which have none, inside the
// panel); every caption is drawn whole and inside the panel (cut to its
// first whole characters only where the panel is too narrow for the
// captions in the least face, so that the columns stay); and a column is
// shown whole or not at all: each caption drawn stands over a figure in
// every row shown, and nothing is drawn in the rows under no caption.
using RankTablesLayoutTest = QueueLayoutTest;
TEST_F(RankTablesLayoutTest, FiguresClearOfTheBarsAtThePagesSizes)
{
    for (int i = 0; i < 10; ++i) testsupport::AddStock(600040 + i, "浦东金桥");
    const std::vector<RankTab> tabs = RankTabs(BusyOrders());
    for (const PageSize& c : kPageSizes) {
        SCOPED_TRACE(c.pszName);
        host.UseViewFaces(c.nB);
        CL2RankBlock panel;
        PlacePanel(panel, c);
        const CRect& rc = panel.m_rect;
        const int nHeaderBottom = rc.top + host.GetCharSize(FALSE).cy * 3 / 2;
        const int nRowsTop = rc.top + 2 * host.GetCharSize(FALSE).cy, nRowsBottom = rc.bottom - 21;
        for (const auto& tab : tabs) {
            SCOPED_TRACE("tab " + std::to_string(tab.nTab));
            panel.SelectTab(tab.nTab);
            Deliver(panel, tab.dwSerial, RankReply(tab.strText));
            blocktest::DrawnTexts drawn;
            Paint(panel);
            host.SaveImage(std::string("rank_tables_") + c.pszName + "_" + std::to_string(tab.nTab) + ".png");
            EXPECT_EQ(drawn.InkedIn(CRect(rc.right, rc.top, host.Image().width(), nRowsBottom)), std::vector<std::string>{})
                << "past the panel's right edge";
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(k == 0 ? "left table" : "right table");
                const RankTableLayout& lay = panel.Layout(tab.nTab, k);
                const int nEnd = k == 0 ? lay.rights.back() : rc.right;
                // Where the rows' texts must end: the table's bar, or the
                // panel's frame for the industry's stocks.
                const int nEdge = tab.nTab == 0 && k == 1 ? rc.right : panel.Bar(tab.nTab, k).GetRect().left;
                if (tab.nTab != 0 || k == 0) {
                    ASSERT_TRUE(panel.Bar(tab.nTab, k).m_bVisible);
                }
                EXPECT_EQ(drawn.InkedIn(CRect(nEdge, nHeaderBottom, nEnd, nRowsBottom)), std::vector<std::string>{})
                    << "under the scroll bar";
                // The header cells drawn with a caption, and the rows' texts by column.
                std::vector<CRect> heads;
                std::vector<int> cells;
                for (size_t i = 0; i < drawn.texts.size(); ++i) {
                    const CRect& r = drawn.rects[i];
                    if (drawn.texts[i].IsEmpty() || r.left < lay.nLeft || r.left >= nEnd) continue;
                    if (r.bottom <= nHeaderBottom) {
                        const CString& strText = drawn.texts[i];
                        const bool bCut = !panel.m_bCaptionsFit && strText.GetLength() >= 4;
                        EXPECT_TRUE(std::any_of(lay.captions.begin(), lay.captions.end(), [&](const char* psz) {
                            return strText == CString(psz) || (bCut && CString(psz).Left(strText.GetLength()) == strText);
                        })) << GbkToUtf8(strText) << " is not a whole caption";
                        heads.push_back(CRect(r.left - 5, r.top, r.right, r.bottom));
                        cells.push_back(0);
                    }
                }
                ASSERT_GE(heads.size(), 2u) << "the rank and name columns at least";
                for (size_t i = 0; i < drawn.texts.size(); ++i) {
                    const CPoint mid = drawn.rects[i].CenterPoint();
                    if (drawn.texts[i].IsEmpty() || mid.x < lay.nLeft || mid.x >= nEnd || mid.y < nRowsTop ||
                        mid.y >= nRowsBottom)
                        continue;
                    size_t h = 0;
                    while (h < heads.size() && !(mid.x >= heads[h].left && mid.x < heads[h].right)) ++h;
                    if (h < heads.size()) ++cells[h];
                    else ADD_FAILURE() << GbkToUtf8(drawn.texts[i]) << " at " << mid.x << " under no caption";
                }
                EXPECT_GT(cells[0], 0) << "rows drawn";
                for (size_t h = 1; h < heads.size(); ++h)
                    EXPECT_EQ(cells[h], cells[0]) << "figures of the column at " << heads[h].left;
            }
        }
    }
}

// The names in the rankings at the rectangles the stock page gives the
// panel: a four-character stock name whole where the table's figures leave
// it room (福建汽车 read 福建汽 while the columns beside it had room to
// spare), and an industry's name cut only with a mark that text is missing,
// keeping most of the column's room.
TEST_F(RankTablesLayoutTest, NamesWholeOrMarkedAtThePagesSizes)
{
    for (int i = 0; i < 10; ++i) testsupport::AddStock(600040 + i, "福建汽车");
    const std::vector<RankTab> tabs = RankTabs(QuietOrders());
    std::vector<CString> industries;
    for (const char* psz : {"C5", "I", "J", "C7", "G", "D", "K", "C8", "M", "E"}) industries.push_back(IndustryNameOf(psz));
    for (const PageSize& c : kPageSizes) {
        SCOPED_TRACE(c.pszName);
        host.UseViewFaces(c.nB);
        CL2RankBlock panel;
        PlacePanel(panel, c);
        // The panels of the full screens and of the windows under icewm.
        const bool bWide = c.rc.Width() >= 600;
        for (const auto& tab : tabs) {
            SCOPED_TRACE("tab " + std::to_string(tab.nTab));
            panel.SelectTab(tab.nTab);
            Deliver(panel, tab.dwSerial, RankReply(tab.strText));
            blocktest::DrawnTexts drawn;
            Paint(panel);
            int nNames = 0;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (drawn.colours[i] != l2rank::kNameText) continue;
                const CString& str = drawn.texts[i];
                ++nNames;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << GbkToUtf8(str) << " cut";
                const bool bIndustry = tab.nTab == 0 && drawn.rects[i].left < panel.Layout(0, 0).rights.back();
                const std::vector<CString> names = bIndustry ? industries : std::vector<CString>{CString("福建汽车")};
                const bool bWhole = std::find(names.begin(), names.end(), str) != names.end();
                if (!bIndustry && bWide) {
                    EXPECT_TRUE(bWhole) << GbkToUtf8(str) << " in place of 福建汽车";
                    continue;
                }
                if (bWhole) continue;
                ASSERT_EQ(str.Right(2), CString("…")) << GbkToUtf8(str) << " cut without a mark";
                const CString strKept = str.Left(str.GetLength() - 2);
                EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                        [&](const CString& n) { return n.Left(strKept.GetLength()) == strKept; }))
                    << GbkToUtf8(str) << " is not a name cut to whole characters";
                // The cut keeps most of the room ("电力…" left it empty).
                EXPECT_GE(2 * drawn.widths[i], drawn.rects[i].Width()) << GbkToUtf8(str) << " leaves the room unused";
            }
            EXPECT_GT(nNames, 0);
        }
    }
}

// Stocks whose names begin alike stay apart in the order ranking at every
// size the stock page gives the panel (four read "华北…" in both tables),
// and both tables keep every column: the buy table dropped 成交金额(万).
TEST_F(RankTablesLayoutTest, AlikeNamesStayApartAndEveryColumnStays)
{
    static const char* const kNames[10] = {"华北制药", "华北高速", "华北钢铁", "华北电力", "华北制衣",
                                           "华东医药", "华东科技", "华东电脑", "华东重机", "华东数控"};
    for (int i = 0; i < 10; ++i) testsupport::AddStock(600040 + i, kNames[i]);
    for (const PageSize& c : kPageSizes) {
        SCOPED_TRACE(c.pszName);
        host.UseViewFaces(c.nB);
        CL2RankBlock panel;
        PlacePanel(panel, c);
        panel.SelectTab(1);
        Deliver(panel, 4993, RankReply(BusyOrders()));
        blocktest::DrawnTexts drawn;
        Paint(panel);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "sell table" : "buy table");
            const RankTableLayout& lay = panel.Layout(1, k);
            EXPECT_EQ(lay.nShown, 5u) << "the rank, the name and the three figures";
            const int nEnd = k == 0 ? lay.rights.back() : panel.m_rect.right;
            std::vector<CString> shown;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                const int x = drawn.rects[i].CenterPoint().x;
                if (drawn.colours[i] == l2rank::kNameText && x >= lay.nLeft && x < nEnd) shown.push_back(drawn.texts[i]);
            }
            EXPECT_GE(shown.size(), 5u) << "names drawn";
            std::vector<CString> sorted = shown;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
                << "two stocks shown alike: " << GbkToUtf8(*std::adjacent_find(sorted.begin(), sorted.end()));
        }
    }
}

TEST_F(RankPanelTest, OrderQueueGridsAndBars)
{
    panel->AddData();
    Bytes b;
    b.L(0).L(0).S(0);  // head; the length field is set below
    b.L(1).L(93005).L(0).L(600000).L(5);
    for (int k = 0; k < 5; ++k) {
        b.L(10000 - 10 * k).L(0).L(50);
        for (int i = 0; i < 50; ++i) b.L(150);
    }
    b.L(0);
    const int n = static_cast<int>(b.v.size());
    b.v[2] = static_cast<BYTE>(n >> 8), b.v[3] = static_cast<BYTE>(n);
    Reply(4995, b.v);
    EXPECT_EQ(panel->m_queue[1].nLevels, 5);
    EXPECT_EQ(panel->m_queue[0].nTime, 92500) << "the sell side stays as it was";
    ASSERT_EQ(panel->m_grid[1].size(), 51u);
    EXPECT_EQ(panel->Bar(4, 1).GetTotal(), 50);
    EXPECT_EQ(panel->Bar(4, 1).GetPage(), 9);
    EXPECT_EQ(panel->m_nLevelStart[1][2], 21);
    blocktest::DrawnTexts drawn;
    Paint(*panel);
    EXPECT_TRUE(drawn.Has("买一"));
    EXPECT_TRUE(drawn.Has("50笔"));
    EXPECT_EQ(drawn.ColourOf("买一"), RGB(255, 0, 0));
    host.SaveImage("rank_panel_queue.png");

    // The view at level 3's label keeps it at the top after a reply that
    // adds orders to levels 1 and 2.
    panel->Bar(4, 1).SetPos(20);
    Bytes more;
    more.L(0).L(0).S(0);
    more.L(1).L(93010).L(0).L(600000).L(5);
    for (int k = 0; k < 5; ++k) {
        const int m = k < 2 ? 56 : 50;
        more.L(10000 - 10 * k).L(0).L(m);
        for (int i = 0; i < m; ++i) more.L(150);
    }
    more.L(0);
    const int n2 = static_cast<int>(more.v.size());
    more.v[2] = static_cast<BYTE>(n2 >> 8), more.v[3] = static_cast<BYTE>(n2);
    Reply(4995, more.v);
    EXPECT_EQ(panel->m_nLevelStart[1][2], 23);
    EXPECT_EQ(panel->Bar(4, 1).GetPos(), 22);
}

TEST_F(RankPanelTest, ArrowsFoldButtonAndTabFacesAreDrawn)
{
    Paint(*panel);
    host.SaveImage("rank_panel_strip.png");
    // A button's face fills most of its rectangle with its own colours, never
    // the panel's black.
    auto faceShown = [&](const CRect& rc) {
        int n = 0;
        for (int x = rc.left + 1; x < rc.right - 1; ++x)
            for (int y = rc.top + 1; y < rc.bottom - 1; ++y) n += host.Pixel(x, y) != RGB(0, 0, 0);
        return n > (rc.Width() - 2) * (rc.Height() - 2) / 2;
    };
    EXPECT_TRUE(faceShown(panel->m_btnLeft.m_rect)) << "left arrow";
    EXPECT_TRUE(faceShown(panel->m_btnRight.m_rect)) << "right arrow";
    EXPECT_TRUE(faceShown(panel->m_btnFold.m_rect)) << "fold button";
    // The current tab (the order queue) and another one on their faces, told apart.
    const CRect current = panel->m_rcTabs[L2_TAB_QUEUE], other = panel->m_rcTabs[0];
    EXPECT_TRUE(faceShown(CRect(current.left + 1, current.top, current.right, current.bottom - 2)));
    EXPECT_TRUE(faceShown(CRect(other.left + 1, other.top, other.right, other.bottom - 2)));
    EXPECT_NE(host.Pixel(current.left + 8, current.top + 3), host.Pixel(other.left + 8, other.top + 3));

    // Hovering an arrow shows its hover face, leaving it the normal one.
    const COLORREF crNormal = host.Pixel(panel->m_btnLeft.m_rect.left + 2, panel->m_btnLeft.m_rect.top + 3);
    panel->MouseMove(panel->m_btnLeft.m_rect.CenterPoint());
    EXPECT_EQ(panel->m_btnLeft.m_nState, 3);
    panel->MouseMove(CPoint(600, 600));
    EXPECT_EQ(panel->m_btnLeft.m_nState, 0);
    Paint(*panel);
    EXPECT_EQ(host.Pixel(panel->m_btnLeft.m_rect.left + 2, panel->m_btnLeft.m_rect.top + 3), crNormal);
}

TEST_F(RankPanelTest, FoldingIsSharedByLaterPanels)
{
    EXPECT_TRUE(panel->m_bOpen);
    panel->LButtonDown(panel->m_rcFoldSpot.CenterPoint());
    EXPECT_FALSE(panel->m_bOpen);
    CL2RankBlock later;
    EXPECT_FALSE(later.m_bOpen);
    later.SetRect(0, 500, 1280, 800);
    EXPECT_TRUE(later.m_bHide);
    SetRankPanelOpen(TRUE);
}


// The replay: no live queue is asked; the tab shows the best levels of the
// replay's moment, the newest record taken by its clock (a record holds its
// minute's levels as the minute's last push had them), none before the
// first levels recorded, and the end asks for the live queue again.
TEST_F(RankPanelTest, ReplayShowsTheNewestSnapshotTakenByThen)
{
    panel->AddData();
    panel->BeginReplay();
    EXPECT_TRUE(panel->m_bReplayMode);
    EXPECT_EQ(Record(4995)->m_header.wType, 0) << "withdrawn while replaying";
    auto* pSet = dynamic_cast<CMinuteDataSet*>(panel->m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    // Recording began at 10:47: an earlier record of the subscription holds
    // no levels; then the minutes 10:47 and 10:48, each as pushed at its
    // end; and 10:50 from a server that stamps no levels.
    ReviewRecord empty = SnapshotRecord(104600, {Side(0, 0, 0, 0), Side(0, 0, 0, 0)});
    ReviewRecord a = SnapshotRecord(104759, {Side(104759, 10.02f, 57, 50, 1), Side(104759, 10.01f, 3, 3, 500.9f)});
    ReviewRecord b = SnapshotRecord(104859, {Side(104859, 10.05f, 0, 4), Side(246000, 0, 2, 2, 700)});
    ReviewRecord c = SnapshotRecord(105000, {Side(0, 10.07f, 9, 9), Side(0, 10.06f, 8, 8)});
    for (ReviewRecord* r : {&empty, &a, &b, &c}) pSet->AddRecord(r);

    for (long nTime : {93000L, 104630L, 104758L}) {
        panel->ReplayTo(nTime);
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        EXPECT_TRUE(drawn.Has("卖一")) << nTime;
        EXPECT_TRUE(drawn.Has("买一")) << nTime;
        for (const char* psz : {"00:00:00", "10:47:59", "10.02", "57笔"}) EXPECT_FALSE(drawn.Has(psz)) << psz << " at " << nTime;
    }
    for (long nTime : {104759L, 104830L, 104858L}) {
        panel->ReplayTo(nTime);
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        if (nTime == 104830) host.SaveImage("rank_panel_queue_replay.png");
        for (const char* psz : {"卖一", "买一", "10:47:59", "10.02", "10.01", "57笔", "3笔", "1", "50", "500", "502"})
            EXPECT_TRUE(drawn.Has(psz)) << psz << " at " << nTime;
        for (const char* psz : {"卖二", "51", "503", "10:48:59"}) EXPECT_FALSE(drawn.Has(psz)) << psz << " at " << nTime;
        EXPECT_EQ(drawn.ColourOf("57笔"), RGB(0, 255, 0));
        EXPECT_EQ(drawn.ColourOf("3笔"), RGB(255, 0, 0));
        // The buy side stands right of the split, the sell side left of it.
        EXPECT_LT(drawn.RectOf("57笔").right, drawn.RectOf("买一").left + 1);
    }
    panel->ReplayTo(104900);
    {
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        EXPECT_TRUE(drawn.Has("10:48:59"));
        EXPECT_TRUE(drawn.Has("10.05")) << "no orders: time and price still show";
        EXPECT_FALSE(drawn.Has("0笔"));
        EXPECT_FALSE(drawn.Has("100")) << "no orders: no volumes";
        EXPECT_FALSE(drawn.Has("24:60:00")) << "an impossible time stays empty";
        EXPECT_FALSE(drawn.Has("0.00")) << "no price";
        EXPECT_TRUE(drawn.Has("2笔"));
    }
    panel->ReplayTo(105000);
    {
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        EXPECT_TRUE(drawn.Has("9笔")) << "levels without a time count at their record's time";
        EXPECT_TRUE(drawn.Has("10.07"));
    }
    // Back before the first levels: none again.
    panel->ReplayTo(104700);
    {
        blocktest::DrawnTexts drawn;
        Paint(*panel);
        EXPECT_FALSE(drawn.Has("57笔"));
    }
    panel->EndReplay();
    EXPECT_FALSE(panel->m_bReplayMode);
    EXPECT_EQ(Record(4995)->m_header.wType, 30012) << "asked again";
}

TEST(QueueSnapshot, TextsOfALevelAndItsVolumes)
{
    struct Case
    {
        QueueSnapshotSide side;
        bool bSell, bPrice3;
        std::array<std::string, 4> level;
    } cases[] = {
        {Side(93005, 12.345f, 7, 7), true, false, {"卖一", "09:30:05", "12.35", "7笔"}},
        {Side(93005, 12.345f, 7, 7), false, true, {"买一", "09:30:05", "12.345", "7笔"}},
        {Side(0, 0, 0, 0), false, false, {"买一", "", "", ""}},
        {Side(-5, -1, -3, 0), true, false, {"卖一", "", "", ""}},
        {Side(96000, 1, 1, 1), true, false, {"卖一", "", "1.00", "1笔"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapshotLevelTexts(c.side, c.bSell, c.bPrice3), c.level) << c.level[1];

    QueueSnapshotSide s = Side(93000, 10, 60, 50, 1.9f);
    s.volumes[3] = 0;
    s.volumes[4] = -2;
    s.volumes[5] = std::nanf("");
    s.volumes[6] = 3e10f;
    const std::array<std::string, 56> v = SnapshotVolumeTexts(s);
    EXPECT_EQ(v[0], "1") << "truncated";
    EXPECT_EQ(v[2], "3");
    for (int i : {3, 4, 5, 6}) EXPECT_EQ(v[static_cast<size_t>(i)], "") << i;
    EXPECT_EQ(v[49], "50");
    for (int i = 50; i < 56; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], "") << "after the 50th: " << i;
    s.nOrders = 0;
    EXPECT_EQ(SnapshotVolumeTexts(s)[0], "") << "no orders";

    OrderQueueSnapshot snap;
    std::vector<BYTE> bytes(2 * L2_SNAPSHOT_SIDE_SIZE - 1, 0);
    EXPECT_FALSE(ReadQueueSnapshot(bytes.data(), static_cast<int>(bytes.size()), snap)) << "short";
    EXPECT_FALSE(ReadQueueSnapshot(nullptr, 4084, snap));
}
