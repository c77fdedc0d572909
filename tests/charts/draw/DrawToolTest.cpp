// The drawing tools over a chart with plain linear coordinates: hit-test
// geometry as tables, each figure's lines, the guards of the cycle tools,
// the tool file with its header and length checks, and the tool host driven
// by the mouse and the tool commands, saved and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "StockTestSupport.h"
#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

namespace {

// A chart of 10-pixel slots from x = 100 (slot i centred at 105 + 10 i),
// keys 1000 + i, price = (500 - y) / 10 over a price pane (100, 100)-(600, 500).
// nSlot 0 makes every index land on one x, as a chart of no width does.
class LinearChart : public CDrawToolBlock
{
public:
    LinearChart() { m_rect = CRect(100, 100, 600, 500); }
    short XToIndex(int x) override { return static_cast<short>(m_nSlot ? (x - 100) / m_nSlot : 0); }
    int IndexToX(short n) override { return 100 + n * m_nSlot + m_nSlot / 2; }
    int XToData(int x) override { return 1000 + XToIndex(x); }
    int DataToX(int nKey) override { return IndexToX(static_cast<short>(nKey - 1000)); }
    float YToPrice(int y) override { return (500 - y) / 10.0f; }
    int PriceToY(float f) override { return 500 - static_cast<int>(f * 10.0f + (f >= 0 ? 0.5f : -0.5f)); }
    BOOL CalcRegression(short n1, short n2, float* pStart, float* pEnd, float* pAbove, float* pBelow) override
    {
        if (n1 < 0 || n2 >= 50 || n1 > n2) return FALSE;
        *pStart = 10.0f + n1 * 0.5f;
        *pEnd = 10.0f + n2 * 0.5f;
        *pAbove = m_fAbove;
        *pBelow = m_fBelow;
        return TRUE;
    }
    CRect* GetPriceRect(CRect* p) override
    {
        *p = CRect(100, 100, 600, 500);
        return p;
    }
    void ShowRangeStat(const CRect* p) override
    {
        ++m_nRangeStats;
        m_rcRange = *p;
    }
    int GetToolFileIndex() override { return m_nFileIndex; }
    void LButtonUp(CPoint pt) override
    {
        if (m_nToolCmd != 0) {
            CDrawToolBlock::LButtonUp(pt);
            return;
        }
        ++m_nClicks;
    }

    int m_nSlot = 10;
    float m_fAbove = 2.0f;
    float m_fBelow = -1.0f;
    int m_nRangeStats = 0;
    CRect m_rcRange;
    int m_nFileIndex = 1;
    int m_nClicks = 0;
};

// A tool on the chart with its two screen points set (snapped through the
// data as a drag does).
template <class T>
std::unique_ptr<T> Place(LinearChart& chart, int x1, int y1, int x2, int y2)
{
    auto p = std::make_unique<T>();
    p->m_pOwner = &chart;
    p->m_rect = CRect(x1, y1, x2, y2);
    p->ScreenToData();
    p->DataToScreen();
    return p;
}

class DrawToolTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        host = std::make_unique<blocktest::TestHost>(800, 600);
        GetAppSession().m_strUser = "trader";
        pStock = GetDataTables().FindStock(600000);
        if (!pStock) pStock = testsupport::AddStock(600000, "TestA");
        ASSERT_NE(pStock, nullptr);
        CreateDirectory("data");
        CreateDirectory("data\\shanghai");
        CreateDirectory("data\\shanghai\\Tool");
        chart.m_nStockId = 600000;
    }
    void TearDown() override
    {
        GetAppSession().m_strUser = "guest";
        host.reset();
        AppFolderTest::TearDown();
    }
    // Draws the tool's figure into the host image and returns it.
    const QImage& DrawFinal(BoxTool& tool)
    {
        CDC* pDC = host->GetDC();
        pDC->FillSolidRect(0, 0, 800, 600, RGB(0, 0, 0));
        tool.Draw(pDC, FALSE);
        host->ReleaseDC(pDC);
        return host->Image();
    }
    void Drag(UINT nCmd, CPoint a, CPoint b) { DragOn(chart, nCmd, a, b); }
    static void DragOn(LinearChart& on, UINT nCmd, CPoint a, CPoint b)
    {
        on.m_nToolCmd = nCmd;
        on.LButtonDown(a);
        on.MouseMove(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
        on.MouseMove(b);
        on.LButtonUp(b);
    }

    std::unique_ptr<blocktest::TestHost> host;
    CGoods* pStock = nullptr;
    LinearChart chart;
};

TEST(ToolGeometry, SegmentDistanceAndNearness)
{
    struct Case
    {
        float x1, y1, x2, y2, px, py, d;
    } cases[] = {
        {0, 0, 10, 0, 5, 3, 3},        // foot inside the segment
        {0, 0, 10, 0, 13, 4, 5},       // beyond the second end
        {0, 0, 10, 0, -3, -4, 5},      // before the first end
        {0, 0, 0, 10, 2, 5, 2},        // vertical
        {0, 0, 10, 10, 0, 10, 7.0710678f},
        {4, 4, 4, 4, 7, 8, 5},         // a point
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SegmentDistance(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.d, 1e-4) << c.px << "," << c.py;
    EXPECT_TRUE(IsNearSegment(0, 0, 100, 0, 50, 2));
    EXPECT_FALSE(IsNearSegment(0, 0, 100, 0, 50, 3));
    EXPECT_TRUE(IsNearSegment(0, 0, 100, 0, 102, 0));
    EXPECT_FALSE(IsNearSegment(0, 0, 100, 0, 103, 0));

    CRect reversed(20, 20, 10, 10);
    EXPECT_TRUE(RectsOverlap(&reversed, CRect(15, 15, 30, 30)));
    EXPECT_EQ(reversed, CRect(10, 10, 20, 20));
    CRect apart(0, 0, 5, 5);
    EXPECT_FALSE(RectsOverlap(&apart, CRect(5, 5, 9, 9)));
}

TEST(ToolGeometry, CutOnCharBoundary)
{
    EXPECT_EQ(CutOnCharBoundary("abc", 32), CString("abc"));
    // Sixteen two-byte characters fill 32 bytes exactly; a leading single
    // byte pushes the sixteenth past the limit, and it is dropped whole.
    CString s16;
    for (int i = 0; i < 17; ++i) s16 += "中";
    EXPECT_EQ(CutOnCharBoundary(s16, 32).GetLength(), 32);
    EXPECT_EQ(CutOnCharBoundary("a" + s16, 32).GetLength(), 31);
}

TEST_F(DrawToolTest, RectangleHandlesAndHasMoved)
{
    auto box = Place<BoxTool>(chart, 205, 200, 305, 300);
    EXPECT_EQ(box->HitTestHandle(205, 200), 1);
    EXPECT_EQ(box->HitTestHandle(305, 300), 2);
    EXPECT_EQ(box->HitTestHandle(255, 202), 3);  // near the top edge
    EXPECT_EQ(box->HitTestHandle(255, 250), 0);  // the inside is not sensitive
    // 5 pixels both ways is discarded, 6 in one way added.
    BoxTool t;
    t.m_rect = CRect(0, 0, 5, 5);
    EXPECT_FALSE(t.HasMoved());
    t.m_rect = CRect(0, 0, 6, 0);
    EXPECT_TRUE(t.HasMoved());
    // A handle wholly outside the price pane can be neither seen nor grabbed.
    auto outside = Place<BoxTool>(chart, 205, 200, 305, 300);
    outside->m_rect = CRect(90, 200, 305, 300);
    EXPECT_NE(outside->HitTestHandle(90, 200), 1);
}

TEST_F(DrawToolTest, LineFiguresAndExtensions)
{
    CDC* pDC = host->GetDC();
    CPen solid(PS_SOLID, 1, RGB(255, 255, 0)), dotted(PS_DOT, 1, RGB(255, 255, 0));
    // A segment dragged right to left keeps its points, ordered for drawing.
    auto seg = Place<LineTool>(chart, 305, 200, 205, 300);
    seg->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(seg->m_rect.left, 305);
    EXPECT_EQ(seg->m_ptLine[0], CPoint(205, 300));
    EXPECT_TRUE(seg->HitTest(255, 250));
    EXPECT_FALSE(seg->HitTest(355, 150));

    // The trend line runs across the pane; a vertical one over its height.
    auto trend = Place<QSLineTool>(chart, 205, 300, 305, 200);
    trend->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(trend->m_ptLine[0], CPoint(100, 405));
    EXPECT_EQ(trend->m_ptLine[1], CPoint(600, -95));
    EXPECT_TRUE(trend->HitTest(355, 150));
    auto vertical = Place<QSLineTool>(chart, 205, 300, 205, 200);
    vertical->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(vertical->m_ptLine[0], CPoint(205, 100));
    EXPECT_EQ(vertical->m_ptLine[1], CPoint(205, 500));

    // Gann fan: slopes x1, x2, /2, x4, /4, x8, /8 at the right edge.
    auto gan = Place<GanTool>(chart, 205, 300, 305, 280);
    gan->DrawShape(pDC, &solid, &dotted, TRUE);
    ASSERT_EQ(gan->m_nLines, 7);
    const int D = (600 - 205) * -20 / 100;
    const int ys[7] = {300 + D, 300 + D * 2, 300 + D / 2, 300 + D * 4, 300 + D / 4, 300 + D * 8, 300 + D / 8};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(gan->m_ptEnds[i], CPoint(600, ys[i])) << i;
    // Dragged to the left it fans toward the left edge; straight up, one line.
    auto left = Place<GanTool>(chart, 305, 300, 205, 280);
    left->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(left->m_ptEnds[0].x, 100);
    auto up = Place<GanTool>(chart, 305, 300, 305, 280);
    up->DrawShape(pDC, &solid, &dotted, TRUE);
    ASSERT_EQ(up->m_nLines, 1);
    EXPECT_EQ(up->m_ptEnds[0], CPoint(305, 100));

    // Speed lines: the 1 x 1 line and the five ratios.
    auto sz = Place<SZTool>(chart, 205, 300, 305, 200);
    sz->DrawShape(pDC, &solid, &dotted, TRUE);
    ASSERT_EQ(sz->m_nLines, 6);
    EXPECT_EQ(sz->m_ptEnds[3].y, 300 + static_cast<int>((600 - 205) * -100 / 100 * 0.5f));
    host->ReleaseDC(pDC);
}

TEST_F(DrawToolTest, RegressionBandAndRays)
{
    CDC* pDC = host->GetDC();
    CPen solid(PS_SOLID, 1, 0xFFFFFF), dotted(PS_DOT, 1, 0xFFFFFF);
    // Dragged either way the same fitted line: indexes 2..10.
    auto ltr = Place<XXHGLineTool>(chart, 125, 0, 205, 0);
    auto rtl = Place<XXHGLineTool>(chart, 205, 0, 125, 0);
    ltr->DrawShape(pDC, &solid, &dotted, TRUE);
    rtl->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(ltr->m_ptLine[0], rtl->m_ptLine[0]);
    EXPECT_EQ(ltr->m_ptLine[1], rtl->m_ptLine[1]);
    EXPECT_EQ(ltr->m_ptLine[0].y, chart.PriceToY(11.0f));

    auto band = Place<HGSXLineTool>(chart, 125, 0, 205, 0);
    band->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_EQ(band->m_ptUpper[0].y, chart.PriceToY(13.0f));
    EXPECT_EQ(band->m_ptLower[1].y, chart.PriceToY(14.0f));
    EXPECT_EQ(band->m_ptRay.x, 600);
    EXPECT_TRUE(band->HitTest(400, band->m_ptRay.y + (band->m_ptLine[1].y - band->m_ptRay.y) * 200 / 395));

    // No excursion above: no upper line and no upper ray.
    chart.m_fAbove = 0;
    auto noUpper = Place<HGSXLineTool>(chart, 125, 0, 205, 0);
    noUpper->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_FALSE(noUpper->HitTest(165, chart.PriceToY(12.0f + 2.0f)));
    // A range outside the data draws nothing and cannot be hit.
    auto outside = Place<HGDLineTool>(chart, 125, 0, 595, 0);
    outside->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_FALSE(outside->HitTest(300, 300));
    host->ReleaseDC(pDC);
}

TEST_F(DrawToolTest, LevelToolsAndLabels)
{
    GoldLineTool gold;
    EXPECT_EQ(gold.m_levels, (std::vector<uint32_t>{0, 236, 382, 500, 618, 1000, 1618, 2618}));
    EXPECT_EQ(BDLineTool().m_levels, (std::vector<uint32_t>{0, 250, 333, 500, 1000}));
    EXPECT_EQ(BFBLineTool().m_levels.size(), 11u);
    // Only the vertical distance counts.
    gold.m_rect = CRect(0, 100, 50, 105);
    EXPECT_FALSE(gold.HasMoved());
    gold.m_rect = CRect(0, 100, 0, 106);
    EXPECT_TRUE(gold.HasMoved());

    // Dragged upward, level 1618 lies above the second point.
    auto up = Place<GoldLineTool>(chart, 205, 400, 205, 300);
    up->m_crColor = RGB(255, 255, 80);
    EXPECT_TRUE(up->HitTest(500, 400 - 100 * 1618 / 1000));
    EXPECT_TRUE(up->HitTest(120, 400 - 100 * 382 / 1000 + 3));
    EXPECT_FALSE(up->HitTest(120, 370));
    // The final drawing writes the labels, the rubber band does not.
    const QImage& final = DrawFinal(*up);
    int nLit = 0;
    for (int y = 400 - 38 - 14; y < 400 - 38; ++y)
        for (int x = 100; x < 160; ++x) nLit += final.pixel(x, y) != 0xFF000000;
    EXPECT_GT(nLit, 10);
}

TEST_F(DrawToolTest, CycleToolsStopAtTheEdgeAndOnNoWidth)
{
    CDC* pDC = host->GetDC();
    CPen solid(PS_SOLID, 1, 0xFFFFFF), dotted(PS_DOT, 1, 0xFFFFFF);
    auto period = Place<PeriodLineTool>(chart, 205, 300, 255, 300);
    period->DrawShape(pDC, &solid, &dotted, TRUE);
    // Lines every 5 slots from slot 10 up to the edge at 600.
    std::vector<uint32_t> want;
    for (int x = 205; x < 600; x += 50) want.push_back(static_cast<uint32_t>(x));
    EXPECT_EQ(period->m_xLines, want);
    EXPECT_TRUE(period->HitTest(258, 0));
    EXPECT_FALSE(period->HitTest(230, 0));
    auto same = Place<PeriodLineTool>(chart, 205, 300, 207, 250);
    same->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_TRUE(same->m_xLines.empty());

    auto fib = Place<F_PerLineTool>(chart, 0, 0, 105, 300);
    fib->DrawShape(pDC, &solid, &dotted, TRUE);
    const std::vector<uint32_t> fibWant{105, 115, 125, 145, 175, 225, 305, 435};
    EXPECT_EQ(fib->m_xLines, fibWant);

    // A chart of no width puts every index on one x: the walk ends at once
    // instead of running forever.
    chart.m_nSlot = 0;
    auto flat = Place<PeriodLineTool>(chart, 205, 300, 255, 300);
    flat->m_rect = CRect(205, 300, 255, 300);
    flat->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_TRUE(flat->m_xLines.empty());
    auto flatFib = Place<F_PerLineTool>(chart, 0, 0, 105, 300);
    flatFib->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_LE(flatFib->m_xLines.size(), 1u);
    // Slots of one pixel near the 16-bit index limit stop at the limit.
    chart.m_nSlot = 1;
    auto wide = std::make_unique<PeriodLineTool>();
    wide->m_pOwner = &chart;
    wide->m_lKey1 = 1000 + 32000;
    wide->m_lKey2 = 1000 + 32700;
    wide->DataToScreen();
    wide->DrawShape(pDC, &solid, &dotted, TRUE);
    EXPECT_LE(wide->m_xLines.size(), static_cast<size_t>(MAX_CYCLE_LINES));
    host->ReleaseDC(pDC);
}

TEST_F(DrawToolTest, ArcHitTests)
{
    // Cup: centre (x2, y1), semi-axes |w| and |h|.
    ArcTool arc;
    arc.m_rect = CRect(200, 300, 300, 400);
    struct Case
    {
        int x, y;
        BOOL hit;
    } cases[] = {{300, 400, TRUE}, {260, 392, TRUE}, {380, 330, FALSE}, {300, 300, FALSE}, {250, 387, TRUE}, {200, 300, FALSE}};
    for (const Case& c : cases) EXPECT_EQ(arc.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    arc.m_rect = CRect(200, 300, 300, 300);
    EXPECT_FALSE(arc.HitTest(250, 300));

    F_ArcTool farc;
    farc.m_rect = CRect(300, 400, 300, 300);  // dragged upward: arcs below the second point
    EXPECT_TRUE(farc.HitTest(300, 350));       // 50 = 0.5 x 100
    EXPECT_FALSE(farc.HitTest(300, 250));      // the other side
    EXPECT_FALSE(farc.HitTest(300, 345));
}

TEST_F(DrawToolTest, ToolFileRoundTripAndChecks)
{
    std::vector<std::unique_ptr<BoxTool>> tools;
    tools.push_back(Place<QSLineTool>(chart, 205, 300, 305, 200));
    auto text = Place<TextTool>(chart, 0, 0, 305, 250);
    CString longText;
    for (int i = 0; i < 20; ++i) longText += "字";  // 40 bytes
    text->m_strText = "a" + longText;
    text->m_crColor = RGB(1, 2, 3);
    tools.push_back(std::move(text));
    tools.push_back(Place<F_ArcTool>(chart, 205, 300, 255, 250));
    const std::string bytes = BuildToolFile(tools);
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(std::string(bytes.data()), DRAW_TOOL_MAGIC);
    EXPECT_EQ(std::string(bytes.data() + 100), "QSLineTool");

    auto back = ParseToolFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->GetName(), CString("QSLineTool"));
    EXPECT_EQ(back[0]->m_lKey1, tools[0]->m_lKey1);
    EXPECT_EQ(back[0]->m_lPrice2, tools[0]->m_lPrice2);
    auto* pText = static_cast<TextTool*>(back[1].get());
    // Cut on a character boundary: "a" and fifteen characters.
    EXPECT_EQ(pText->m_strText, CutOnCharBoundary("a" + longText, 32));
    EXPECT_EQ(pText->m_strText.GetLength(), 31);
    EXPECT_EQ(pText->m_crColor, RGB(1, 2, 3));

    // A record of a name the loader does not know is skipped, the rest read.
    std::string skipped = bytes;
    std::memcpy(&skipped[200], "PointTool\0\0\0\0\0\0\0\0\0\0", 20);
    auto two = ParseToolFile(reinterpret_cast<const BYTE*>(skipped.data()), skipped.size());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1]->GetName(), CString("F_ArcTool"));

    struct Bad
    {
        std::string bytes;
        const char* why;
    } bad[] = {
        {bytes.substr(0, 150), "length not a multiple of the record"},
        {bytes.substr(0, 100), "header only"},
        {std::string(400, 'x'), "another header"},
        {"Stock_DrawTool_VERSION2" + bytes.substr(23), "another version"},
        {std::string(), "empty"},
    };
    for (const Bad& b : bad)
        EXPECT_TRUE(ParseToolFile(reinterpret_cast<const BYTE*>(b.bytes.data()), b.bytes.size()).empty()) << b.why;

    // A text of a file written before the boundary cut, ending in half a
    // character, reads without the half.
    std::string half = bytes;
    std::memset(&half[200 + 40], 0, 32);
    std::memcpy(&half[200 + 40], "abcdefghijklmnopqrstuvwxyz01234", 31);
    half[200 + 40 + 31] = static_cast<char>(0xD6);
    auto halfBack = ParseToolFile(reinterpret_cast<const BYTE*>(half.data()), half.size());
    EXPECT_EQ(static_cast<TextTool*>(halfBack[1].get())->m_strText.GetLength(), 31);

    EXPECT_EQ(BuildToolFile({}).size(), 100u);
}

TEST_F(DrawToolTest, HostDrawsSavesAndReloadsPerPeriod)
{
    chart.m_nToolCmd = ID_TOOL_SELECT;
    Drag(33966, CPoint(205, 200), CPoint(305, 300));
    ASSERT_EQ(chart.m_tools.size(), 1u);
    EXPECT_EQ(chart.m_nToolCmd, static_cast<UINT>(ID_TOOL_SELECT));
    EXPECT_EQ(chart.m_tracker.m_pTool, chart.m_tools[0].get());
    EXPECT_EQ(host->m_pCaptureBlock, nullptr);
    // The new rectangle's handles are shown (inverted over the black image).
    EXPECT_NE(host->Pixel(205, 200), RGB(0, 0, 0));

    // A drag of 5 pixels adds nothing and keeps the tool command.
    Drag(33966, CPoint(405, 200), CPoint(407, 204));
    EXPECT_EQ(chart.m_tools.size(), 1u);
    EXPECT_EQ(chart.m_nToolCmd, 33966u);

    Drag(33955, CPoint(215, 400), CPoint(415, 300));
    ASSERT_EQ(chart.m_tools.size(), 2u);
    const std::string path = Real("data/shanghai/Tool/600000.tl1");
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(pStock->GetToolFilePath(1), saved));
    EXPECT_EQ(saved.size(), 300u);

    // Another period has no tools; back on the first both come again.
    chart.m_nFileIndex = 2;
    chart.LoadTools();
    EXPECT_TRUE(chart.m_tools.empty());
    chart.m_nFileIndex = 1;
    chart.LoadTools();
    ASSERT_EQ(chart.m_tools.size(), 2u);
    EXPECT_EQ(chart.m_tools[1]->GetName(), CString("QSLineTool"));
    EXPECT_EQ(chart.m_tools[1]->m_lKey1, 1011);
    EXPECT_EQ(chart.m_tools[1]->m_lKey2, 1031);
}

TEST_F(DrawToolTest, HostSelectsMovesAndDeletes)
{
    Drag(33966, CPoint(205, 200), CPoint(305, 300));
    Drag(33966, CPoint(255, 200), CPoint(355, 300));  // overlaps the first at its top edge
    ASSERT_EQ(chart.m_tools.size(), 2u);
    BoxTool* pFirst = chart.m_tools[0].get();
    BoxTool* pSecond = chart.m_tools[1].get();
    int nPart = 0;
    EXPECT_EQ(chart.HitTestTools(280, 200, &nPart), pSecond);  // the one drawn last
    EXPECT_EQ(nPart, 3);

    // Dragging an end point moves only that point.
    chart.m_nToolCmd = ID_TOOL_SELECT;
    const int32_t key1 = pSecond->m_lKey1, price1 = pSecond->m_lPrice1;
    chart.LButtonDown(CPoint(355, 300));
    EXPECT_EQ(chart.m_tracker.m_nPart, 2);
    EXPECT_EQ(host->m_nCursor, 0);
    chart.MouseMove(CPoint(405, 350));
    EXPECT_EQ(host->m_nCursor, TOOL_CURSOR_SIZE);
    chart.LButtonUp(CPoint(405, 350));
    EXPECT_EQ(pSecond->m_lKey1, key1);
    EXPECT_EQ(pSecond->m_lPrice1, price1);
    EXPECT_EQ(pSecond->m_lKey2, 1030);
    EXPECT_EQ(pSecond->m_lPrice2, 15000);
    EXPECT_EQ(chart.m_tracker.m_pTool, pSecond);
    EXPECT_EQ(chart.m_tracker.m_nPart, 0);

    // Moving the figure shifts both points alike.
    chart.LButtonDown(CPoint(205, 250));
    ASSERT_EQ(chart.m_tracker.m_pTool, pFirst);
    chart.MouseMove(CPoint(225, 240));
    chart.LButtonUp(CPoint(225, 240));
    EXPECT_EQ(pFirst->m_lKey1, 1012);
    EXPECT_EQ(pFirst->m_lKey2, 1022);
    EXPECT_EQ(pFirst->m_lPrice1 - pFirst->m_lPrice2, 10000);

    // A click that hits nothing goes to the chart's own click handling.
    chart.LButtonDown(CPoint(550, 450));
    chart.LButtonUp(CPoint(550, 450));
    EXPECT_EQ(chart.m_nClicks, 1);

    // Delete with a selection removes that tool without asking.
    testsupport::MessageBoxRecorder boxes;
    chart.LButtonDown(CPoint(225, 240));
    chart.LButtonUp(CPoint(225, 240));
    ASSERT_EQ(chart.m_tracker.m_pTool, pFirst);
    EXPECT_TRUE(chart.OnCommand(ID_TOOL_DELETE));
    ASSERT_EQ(chart.m_tools.size(), 1u);
    EXPECT_EQ(boxes.Count(), 0u);
    // Without a selection it asks; No keeps, Yes deletes all.
    chart.m_tracker.m_pTool = nullptr;
    boxes.QueueAnswer(IDNO);
    chart.OnCommand(ID_TOOL_DELETE);
    EXPECT_TRUE(boxes.Shown("是否删除所有画线?"));
    EXPECT_EQ(chart.m_tools.size(), 1u);
    boxes.QueueAnswer(IDYES);
    chart.OnCommand(ID_TOOL_DELETE);
    EXPECT_TRUE(chart.m_tools.empty());
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(pStock->GetToolFilePath(1), saved));
    EXPECT_EQ(saved.size(), 100u);
    // With no tools the command does nothing and keeps the mode.
    chart.m_nToolCmd = 33954;
    chart.OnCommand(ID_TOOL_DELETE);
    EXPECT_EQ(chart.m_nToolCmd, 33954u);
}

namespace {

// The tools' names and first keys, as a chart lists them or the file holds them.
std::vector<std::string> ToolsOf(const std::vector<std::unique_ptr<BoxTool>>& tools)
{
    std::vector<std::string> out;
    for (const auto& p : tools) out.push_back(std::string(p->GetName().GetString()) + "@" + std::to_string(p->m_lKey1));
    return out;
}

}  // namespace

// A stock's drawn lines of one period are its tool file: the chart of the
// page on the screen, the one of a page kept for Back (shown again with
// Esc) and the one of a floating window each change them in turn, and after
// every change all of them and a chart opened anew show what the file holds.
// No chart writes back a list it read before another wrote: a line drawn on
// one stays when another draws, and a delete removes only the line chosen.
// A chart of another period keeps its own file.
TEST_F(DrawToolTest, EveryChartOfAStockAndPeriodShowsItsToolFile)
{
    LinearChart kept, floating, otherPeriod;
    for (LinearChart* p : {&kept, &floating, &otherPeriod}) p->m_nStockId = 600000;
    otherPeriod.m_nFileIndex = 2;
    kept.m_bOffScreen = TRUE;
    for (LinearChart* p : {&chart, &kept, &floating, &otherPeriod}) p->LoadTools();
    testsupport::MessageBoxRecorder boxes;
    // 画线工具 on: the chart draws its lines where a click finds them.
    auto showTools = [&](LinearChart& on) {
        on.m_nToolCmd = ID_TOOL_SELECT;
        CDC* pDC = host->GetDC();
        on.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    };
    struct Step
    {
        const char* pszWhat;
        std::function<void()> make;
        std::vector<std::string> tools;  // after
    };
    const Step steps[] = {
        {"a rectangle on the page on the screen", [&] { Drag(33966, CPoint(205, 200), CPoint(305, 300)); },
         {"BoxTool@1010"}},
        {"a line on the page kept for Back",
         [&] { DragOn(kept, 33954, CPoint(405, 200), CPoint(505, 300)); },
         {"BoxTool@1010", "LineTool@1030"}},
        {"the rectangle chosen and deleted in the floating window",
         [&] {
             showTools(floating);
             floating.LButtonDown(CPoint(205, 250));
             floating.LButtonUp(CPoint(205, 250));
             ASSERT_NE(floating.m_tracker.m_pTool, nullptr);
             floating.OnCommand(ID_TOOL_DELETE);
         },
         {"LineTool@1030"}},
        {"the line moved on the page on the screen",
         [&] {
             showTools(chart);
             chart.LButtonDown(CPoint(405, 200));
             chart.MouseMove(CPoint(305, 250));
             chart.LButtonUp(CPoint(305, 250));
         },
         {"LineTool@1020"}},
        {"all deleted on the page kept for Back",
         [&] {
             kept.m_tracker.m_pTool = nullptr;
             boxes.QueueAnswer(IDYES);
             kept.OnCommand(ID_TOOL_DELETE);
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        step.make();
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(pStock->GetToolFilePath(1), bytes));
        EXPECT_EQ(ToolsOf(ParseToolFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())), step.tools)
            << "the file";
        EXPECT_EQ(ToolsOf(chart.m_tools), step.tools) << "the page on the screen";
        EXPECT_EQ(ToolsOf(kept.m_tools), step.tools) << "the page kept for Back";
        EXPECT_EQ(ToolsOf(floating.m_tools), step.tools) << "the floating window";
        LinearChart fresh;
        fresh.m_nStockId = 600000;
        fresh.LoadTools();
        EXPECT_EQ(ToolsOf(fresh.m_tools), step.tools) << "a page opened now";
        EXPECT_TRUE(otherPeriod.m_tools.empty()) << "another period";
    }
}

// A drawing that cannot be saved (full disk, read-only tool file) is said at
// once, and the chart shows the lines the file holds: a new line, a moved
// one and a deleted one all go back to what the next start would show.
TEST_F(DrawToolTest, AChangeThatCannotBeSavedIsToldAndUndone)
{
    Drag(33966, CPoint(205, 200), CPoint(305, 300));
    ASSERT_EQ(chart.m_tools.size(), 1u);
    const std::string path = Real("data/shanghai/Tool/600000.tl1");
    const std::string held = testsupport::ReadFileBytes(path);
    ASSERT_EQ(held.size(), 200u);
    const int32_t nKey2 = chart.m_tools[0]->m_lKey2;
    struct Change
    {
        const char* pszName;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a new line", [&] { Drag(33955, CPoint(215, 400), CPoint(415, 300)); }},
        {"a moved end",
         [&] {
             chart.m_nToolCmd = ID_TOOL_SELECT;
             chart.LButtonDown(CPoint(305, 300));
             chart.MouseMove(CPoint(405, 350));
             chart.LButtonUp(CPoint(405, 350));
         }},
        {"a deleted line",
         [&] {
             chart.m_nToolCmd = ID_TOOL_SELECT;
             chart.m_tracker.m_pTool = chart.m_tools[0].get();
             chart.OnCommand(ID_TOOL_DELETE);
         }},
    };
    for (const Change& change : changes) {
        for (WriteFault fault : AllWriteFaults()) {
            SCOPED_TRACE(std::string(change.pszName) + ", " + WriteFaultName(fault));
            testsupport::MessageBoxRecorder boxes;
            {
                ScopedWriteFault failing(fault, path);
                change.make();
            }
            EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存画线文件出错，操作失败！"});
            ASSERT_EQ(chart.m_tools.size(), 1u);
            EXPECT_EQ(chart.m_tools[0]->m_lKey2, nKey2);
            EXPECT_EQ(chart.m_tracker.m_pTool, nullptr);
            EXPECT_EQ(testsupport::ReadFileBytes(path), held);
        }
    }
}

TEST_F(DrawToolTest, ParallelTextAndRangeBand)
{
    // After a rectangle the parallel-line command draws nothing.
    Drag(33966, CPoint(205, 200), CPoint(305, 300));
    Drag(ID_TOOL_PARALLEL, CPoint(400, 400), CPoint(400, 400));
    EXPECT_EQ(chart.m_tools.size(), 1u);
    // After a trend line it places a copy through the mouse point.
    Drag(33955, CPoint(205, 300), CPoint(305, 200));
    CCmdUI ui(ID_TOOL_PARALLEL);
    chart.OnUpdateCommand(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    Drag(ID_TOOL_PARALLEL, CPoint(405, 300), CPoint(405, 300));
    ASSERT_EQ(chart.m_tools.size(), 3u);
    BoxTool* pCopy = chart.m_tools[2].get();
    EXPECT_EQ(pCopy->GetName(), CString("QSLineTool"));
    EXPECT_EQ(pCopy->m_lKey2 - pCopy->m_lKey1, 10);
    EXPECT_EQ((pCopy->m_rect.left + pCopy->m_rect.right) / 2, 405);

    // The text tool asks for its text; cancelled, no tool.
    host->m_bToolTextCancel = TRUE;
    Drag(ID_TOOL_TEXT, CPoint(305, 400), CPoint(305, 400));
    EXPECT_EQ(chart.m_tools.size(), 3u);
    host->m_bToolTextCancel = FALSE;
    host->m_strToolText = "顶部";
    Drag(ID_TOOL_TEXT, CPoint(305, 400), CPoint(305, 400));
    ASSERT_EQ(chart.m_tools.size(), 4u);
    EXPECT_EQ(static_cast<TextTool*>(chart.m_tools[3].get())->m_strText, CString("顶部"));

    // Drawing mode off: a wide right drag opens the period statistics, a
    // right click asks for the chart's menu.
    chart.m_nToolCmd = TOOL_CMD_OFF;
    chart.RButtonDown(CPoint(150, 300));
    chart.MouseMove(CPoint(250, 300));
    chart.RButtonUp(CPoint(250, 300));
    EXPECT_EQ(chart.m_nRangeStats, 1);
    EXPECT_EQ(chart.m_rcRange.right - chart.m_rcRange.left, 100);
    chart.RButtonDown(CPoint(150, 300));
    chart.RButtonUp(CPoint(155, 300));
    EXPECT_EQ(chart.m_nRangeStats, 1);
    EXPECT_EQ(host->m_nMenuRequests, 1);
    EXPECT_EQ(chart.m_tools.size(), 4u);
}

// A tool chosen from the bar while another is dragged: the release finishes
// the figure the drag began, and the new choice stays for the next drag.
TEST_F(DrawToolTest, AToolChosenMidDragLeavesTheDraggedFigureAlone)
{
    struct Case
    {
        const char* what;
        UINT nStart, nSwitch;
        const char* pszAdded;  // NULL: no figure added
    };
    const Case cases[] = {
        {"trend line, then parallel", 33955, ID_TOOL_PARALLEL, "QSLineTool"},
        {"parallel, then rectangle: the copy of the last line", ID_TOOL_PARALLEL, 33966, "QSLineTool"},
        {"trend line, then text", 33955, ID_TOOL_TEXT, "QSLineTool"},
        {"rectangle, then trend line", 33966, 33955, "BoxTool"},
        {"range band, then trend line", TOOL_CMD_OFF, 33955, nullptr},
    };
    // A trend line to copy, so that the parallel command makes its figure.
    Drag(33955, CPoint(205, 300), CPoint(305, 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t nBefore = chart.m_tools.size();
        const int nStats = chart.m_nRangeStats;
        chart.m_nToolCmd = c.nStart;
        chart.LButtonDown(CPoint(250, 350));
        chart.MouseMove(CPoint(300, 380));
        EXPECT_TRUE(chart.OnCommand(c.nSwitch));
        chart.MouseMove(CPoint(400, 420));
        chart.LButtonUp(CPoint(400, 420));
        if (c.pszAdded) {
            ASSERT_EQ(chart.m_tools.size(), nBefore + 1);
            EXPECT_EQ(chart.m_tools.back()->GetName(), CString(c.pszAdded));
        } else {
            EXPECT_EQ(chart.m_tools.size(), nBefore);
            EXPECT_EQ(chart.m_nRangeStats, nStats + 1) << "the range band opens its statistics";
        }
        EXPECT_EQ(chart.m_nToolCmd, c.nSwitch);
        EXPECT_EQ(chart.m_pNewTool, nullptr);
    }
}

TEST_F(DrawToolTest, GuestGetsNoToolCommands)
{
    GetAppSession().m_strUser = "Guest";
    for (UINT id : {static_cast<UINT>(ID_DRAW_TOOLBAR), 33951u, 33955u, 33969u}) {
        CCmdUI ui(id);
        chart.OnUpdateCommand(&ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
    }
    CCmdUI off(ID_DRAW_MODE_OFF);
    chart.OnUpdateCommand(&off);
    EXPECT_TRUE(off.IsEnabled());
    GetAppSession().m_strUser = "trader";
    CCmdUI bar(ID_DRAW_TOOLBAR);
    chart.OnUpdateCommand(&bar);
    EXPECT_TRUE(bar.IsEnabled());
    // The bar command shows the bar and enters select mode.
    chart.OnCommand(ID_DRAW_TOOLBAR);
    EXPECT_TRUE(host->m_bDrawToolBar);
    EXPECT_EQ(chart.m_nToolCmd, static_cast<UINT>(ID_TOOL_SELECT));
    chart.OnCommand(ID_DRAW_MODE_OFF);
    EXPECT_EQ(chart.m_nToolCmd, static_cast<UINT>(TOOL_CMD_OFF));
}

}  // namespace

namespace {

// Leaving drawing mode (the bar's close box, or the bar's command again)
// draws the chart without its tools: the selected tool's handles go with
// them, and the next press on the chart does not bring a handle back.
TEST_F(DrawToolTest, LeavingDrawingModeTakesTheSelectionsHandlesAlong)
{
    struct Case
    {
        const char* pszHow;
        UINT nCommand;
    };
    for (const Case& c : {Case{"mode off", ID_DRAW_MODE_OFF}, Case{"bar closed", ID_DRAW_TOOLBAR}}) {
        SCOPED_TRACE(c.pszHow);
        chart.m_tools.clear();
        chart.m_tracker.m_pTool = nullptr;
        host->m_bDrawToolBar = TRUE;
        host->m_strToolText = "压力";
        {
            CDC* pDC = host->GetDC();
            pDC->FillSolidRect(0, 0, 800, 600, RGB(0, 0, 0));
            host->ReleaseDC(pDC);
        }
        Drag(ID_TOOL_TEXT, CPoint(305, 400), CPoint(305, 400));
        ASSERT_EQ(chart.m_tools.size(), 1u);
        BoxTool* pText = chart.m_tools[0].get();
        ASSERT_EQ(chart.m_tracker.m_pTool, pText);
        const CPoint handle = pText->m_rect.TopLeft();
        ASSERT_NE(host->Pixel(handle.x, handle.y), RGB(0, 0, 0)) << "the new tool shows its handle";

        EXPECT_TRUE(chart.OnCommand(c.nCommand));
        EXPECT_EQ(chart.m_nToolCmd, static_cast<UINT>(TOOL_CMD_OFF));
        EXPECT_EQ(host->m_bDrawToolBar, c.nCommand != ID_DRAW_TOOLBAR);
        EXPECT_EQ(chart.m_tracker.m_pTool, nullptr);
        // The chart as its full redraw leaves it: background, no tools.
        {
            CDC* pDC = host->GetDC();
            pDC->FillSolidRect(0, 0, 800, 600, RGB(0, 0, 0));
            host->ReleaseDC(pDC);
        }
        chart.RButtonDown(CPoint(500, 450));
        chart.RButtonUp(CPoint(502, 450));
        EXPECT_EQ(host->Pixel(handle.x, handle.y), RGB(0, 0, 0)) << "a stray handle square";
    }
}

// A chart that has changed hides the value and time labels the view shows
// beside the pointer: what they say belongs to the chart as it was.
TEST_F(DrawToolTest, HidingTheCursorTipsHidesBoth)
{
    host->ShowTip(1, CRect(0, 0, 40, 12), "10:30");
    host->ShowTip(2, CRect(0, 0, 40, 12), "12.34");
    chart.HideCursorTips();
    EXPECT_FALSE(host->m_tips[0].bShown);
    EXPECT_FALSE(host->m_tips[1].bShown);
}

}  // namespace
