// The check of drawn texts on a canvas: what it finds of a figure cut by its
// cell, by the clip region or by the surface's edge, of two figures run into
// each other, of a text outside the block that painted it and of a figure
// left out with room; and what it passes (a text painted over, a text drawn
// again in place, a copy from an off-screen bitmap).
#include <gtest/gtest.h>

#include <functional>

#include "GdiTestSupport.h"
#include "TextCheck.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "platform/GdiObjects.h"
#include "platform/TextRecord.h"

using gditest::Canvas;
using testsupport::TextCheck;
using testsupport::TextFinding;

namespace {

// Neither format has DT_NOCLIP, so DrawText clips at the rectangle: a cell too narrow cuts the
// figure, on the left with kRight and on the right with kLeft.
constexpr UINT kRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX;
constexpr UINT kLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;

// A 300x100 canvas with the font and colours the cases share. The background mode is transparent,
// so a text paints its glyphs only and does not cover what lies under it.
struct FigureCanvas : Canvas
{
    FigureCanvas() : Canvas(300, 100)
    {
        font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
    }
    // The advance width in the selected font. Cases build their cells and gaps from it, so that
    // they hold whatever the font's real metrics are.
    int Width(const char* psz) { return static_cast<int>(dc.GetTextExtent(psz).cx); }
    // "3000" drawn at x into a 100x40 off-screen bitmap that stands at
    // (100, 50), then the bitmap copied onto the canvas; before the copy,
    // under() draws on the canvas where the copy lands.
    void CopyFromBitmap(int x, const std::function<void()>& under = {})
    {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 100, 40);
        CBitmap* pOld = mem.SelectObject(&bitmap);
        // Lets the bitmap be drawn in canvas coordinates: with x = 110 the text lands at (10, 5)
        // in the bitmap, with x = 185 at column 85 of 100, where "3000" no longer fits. The source
        // point of the BitBlt is logical too, so (100, 50) means the bitmap's corner.
        mem.SetViewportOrg(-100, -50);
        mem.SelectObject(&font);
        mem.SetBkMode(TRANSPARENT);
        mem.TextOut(x, 55, "3000");
        if (under) under();
        dc.BitBlt(100, 50, 100, 40, &mem, 100, 50, SRCCOPY);
        // The bitmap is declared after mem and so destroyed first; it must not be selected any
        // more by then.
        mem.SelectObject(pOld);
    }
    CFont font;
};

// Keeps the order of Findings(), so a case that expects two kinds has to list them in that order.
std::vector<TextFinding::Kind> Kinds(const TextCheck& check)
{
    std::vector<TextFinding::Kind> kinds;
    for (const TextFinding& f : check.Findings()) kinds.push_back(f.kind);
    return kinds;
}

// Each case drawn on a canvas of its own under a check: the kinds found.
template <class Cases>
void ExpectFindings(const Cases& cases)
{
    // The check is made after the canvas and both are new for each case, so nothing drawn for one
    // case can count in another. The whole list is compared: a finding too many fails as well as
    // one missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        FigureCanvas canvas;
        TextCheck check;
        c.draw(canvas);
        EXPECT_EQ(Kinds(check), c.expected) << testing::PrintToString(check.Problems());
    }
}

}  // namespace

// Most cases come in pairs that differ by a few pixels, one found and one passed. A figure left
// out is judged by the rectangle given with it: two pixels more than its width is room, two pixels
// less is not.
TEST(TextCheckTest, FindsCutOverprintedAndLeftOutFigures)
{
    const struct
    {
        const char* pszCase;
        std::function<void(FigureCanvas&)> draw;
        std::vector<TextFinding::Kind> expected;
    } cases[] = {
        {"whole in its cell", [](FigureCanvas& c) { CRect rc(10, 10, 110, 30); c.dc.DrawText("9617.83", &rc, kRight); }, {}},
        {"the first digit cut by a cell too narrow",
         [](FigureCanvas& c) {
             // Six pixels narrower than the text. Being right-aligned, it sticks out on the left,
             // so it is the leading digit that loses its pixels.
             CRect rc(10, 10, 10 + c.Width("9617.83") - 6, 30);
             c.dc.DrawText("9617.83", &rc, kRight);
         },
         {TextFinding::Cut}},
        {"cut by the clip region",
         [](FigureCanvas& c) {
             // Only x below 40 may be painted and the text starts at 20, so 20 pixels of it show.
             c.dc.IntersectClipRect(0, 0, 40, 100);
             c.dc.TextOut(20, 10, "1167.27");
         },
         {TextFinding::Cut}},
        {"run off the surface's left edge", [](FigureCanvas& c) { c.dc.TextOut(-8, 10, "13:05"); }, {TextFinding::Cut}},
        {"two figures run together",
         [](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "1000");
             // Starts one pixel before the first figure's advance ends.
             c.dc.TextOut(10 + c.Width("1000") - 1, 10, "10000");
         },
         {TextFinding::Overlap}},
        {"apart on one line",
         [](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "1000");
             c.dc.TextOut(10 + c.Width("1000") + 4, 10, "10000");
         },
         {}},
        {"one painted over before the next", [](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "1000");
             // Covers the first figure completely, so the second, at nearly the same place, has
             // nothing left to collide with.
             c.dc.FillSolidRect(0, 0, 100, 40, RGB(0, 0, 0));
             c.dc.TextOut(12, 10, "2000");
         },
         {}},
        {"drawn again in place", [](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "1000");
             c.dc.TextOut(10, 10, "1000");
         },
         {}},
        {"left out with room",
         [](FigureCanvas& c) { text_record::NoteLeftOut(&c.dc, "1000", CRect(0, 0, c.Width("1000") + 2, 20)); },
         {TextFinding::LeftOutRoom}},
        {"left out without room",
         [](FigureCanvas& c) { text_record::NoteLeftOut(&c.dc, "1000", CRect(0, 0, c.Width("1000") - 2, 20)); },
         {}},
        {"carried whole from an off-screen bitmap",
         [](FigureCanvas& c) {
             // "2000" under the copy: covered.
             c.CopyFromBitmap(110, [&c] { c.dc.TextOut(110, 55, "2000"); });
         },
         {}},
        {"cut at the off-screen bitmap's edge",
         [](FigureCanvas& c) { c.CopyFromBitmap(185); },
         {TextFinding::Cut}},
    };
    ExpectFindings(cases);
}

TEST(TextCheckTest, NamesTheBlockAndFindsTextsOutOfIt)
{
    FigureCanvas canvas;
    TextCheck check;
    // Only x below 100 has an owner here. "123456" starts at 80 and needs more than the 20 pixels
    // left, while "12" stays well inside.
    text_record::SetOwnerResolver([](CDC*, QPoint pt, CString& strName, QRect& rc) {
        if (pt.x() >= 100) return false;
        strName = "CLeftBlock";
        rc = QRect(0, 0, 100, 100);
        return true;
    });
    canvas.dc.TextOut(80, 10, "123456");  // no clip: into the next block
    CRect rc(10, 40, 60, 60);
    canvas.dc.DrawText("12", &rc, kLeft);
    // The resolver is shared state and would otherwise answer for later tests. Findings() is asked
    // only after this, so the block's name and rectangle have to be taken while the text is drawn.
    text_record::SetOwnerResolver(nullptr);
    const std::vector<TextFinding> found = check.Findings();
    // Must stop the test on failure, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(check.Problems());
    EXPECT_EQ(found[0].kind, TextFinding::OutOfBlock);
    EXPECT_EQ(found[0].strText, "123456");
    EXPECT_EQ(found[0].strBlock, "CLeftBlock");
    EXPECT_EQ(check.ShownTexts(), 2);
}

namespace {

// The ink of the last text drawn under the check.
QRect LastInk(const TextCheck& check)
{
    // Searches from the newest event back, past lines and fills drawn since; without any text the
    // result is an empty rectangle. It is a QRect, whose right() and bottom() are the last column
    // and row inside, so right() + 1 is the first free column.
    for (auto it = check.Events().rbegin(); it != check.Events().rend(); ++it)
        if (it->kind == text_record::EventKind::Text) return it->rect;
    return {};
}

// LineTo leaves out its end point, so the rows drawn are top to bottom - 1. The old pen goes back
// before the local one is destroyed.
void VerticalLine(CDC& dc, int x, int top, int bottom, int style = PS_SOLID)
{
    CPen pen(style, 1, RGB(128, 128, 128));
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(x, top);
    dc.LineTo(x, bottom);
    dc.SelectObject(pOld);
}

}  // namespace

// What a user cannot read although each text lies in its room: a label under
// a candle or a wick drawn after it, two cells' figures read as one, a
// figure against a column's separator, two names cut alike in one column.
TEST(TextCheckTest, FindsFiguresCrossedCrowdedOrCutAlike)
{
    const struct
    {
        const char* pszCase;
        // The check is passed in so that a case can ask where the ink really fell and place its
        // line against that; the ink differs from the TextOut point by the font's own margins.
        std::function<void(FigureCanvas&, TextCheck&)> draw;
        std::vector<TextFinding::Kind> expected;
    } cases[] = {
        {"a wick drawn later through the label",
         [](FigureCanvas& c, TextCheck& check) {
             c.dc.TextOut(10, 10, "77.14");
             const QRect ink = LastInk(check);
             VerticalLine(c.dc, ink.center().x(), 0, 60);
         },
         {TextFinding::Crossed}},
        {"a candle drawn later over the label's first digit",
         [](FigureCanvas& c, TextCheck& check) {
             c.dc.TextOut(10, 10, "76.85");
             const QRect ink = LastInk(check);
             CBrush brush(RGB(255, 0, 0));
             CBrush* pOld = c.dc.SelectObject(&brush);
             // Rectangle excludes its right edge, so this covers the first three columns of ink. A
             // filled shape hides part of the digit and counts as Cut, where a thin line through
             // it counts as Crossed.
             c.dc.Rectangle(ink.left() - 4, 0, ink.left() + 3, 60);
             c.dc.SelectObject(pOld);
         },
         {TextFinding::Cut}},
        {"a slanting line drawn later across the label",
         [](FigureCanvas& c, TextCheck& check) {
             c.dc.TextOut(10, 10, "77.14");
             const QRect ink = LastInk(check);
             // Runs from three rows below the ink on the left to three above it on the right, so
             // it must pass through the figure.
             c.dc.MoveTo(ink.left(), ink.bottom() + 3);
             c.dc.LineTo(ink.right(), ink.top() - 3);
         },
         {TextFinding::Crossed}},
        {"an axis line drawn before, under the label",
         [](FigureCanvas& c, TextCheck&) {
             c.dc.MoveTo(0, 18);
             // Row 18 runs through digits drawn from y = 10 in a 14 pixel font. The line came
             // first, which makes it OnInk and not Crossed.
             c.dc.LineTo(200, 18);
             c.dc.TextOut(10, 10, "77.14");
         },
         {TextFinding::OnInk}},
        {"an axis line drawn before, clear below the label",
         [](FigureCanvas& c, TextCheck& check) {
             c.dc.TextOut(10, 10, "77.14");
             const int y = LastInk(check).bottom() + 2;
             // The first drawing only measures where the ink ends. Its record is dropped so that,
             // for the check, the line comes before the label.
             check.Clear();
             c.dc.MoveTo(0, y);
             c.dc.LineTo(200, y);
             c.dc.TextOut(10, 10, "77.14");
         },
         {}},
        {"a line drawn later with an inverting mode (a cross-hair)",
         [](FigureCanvas& c, TextCheck& check) {
             c.dc.TextOut(10, 10, "77.14");
             const QRect ink = LastInk(check);
             // Same geometry as the wick case; only the drawing mode differs. Drawing such a line
             // a second time restores the pixels, so it does not count as damage to the label.
             c.dc.SetROP2(R2_NOTXORPEN);
             VerticalLine(c.dc, ink.center().x(), 0, 60);
         },
         {}},
        {"a dotted separator against the figure",
         [](FigureCanvas& c, TextCheck& check) {
             CRect rc(10, 10, 110, 30);
             c.dc.DrawText("157373.9", &rc, kRight);
             // The first column after the ink, so no free pixel is left between figure and line.
             // The next case uses right() + 3, which leaves two free columns and passes.
             VerticalLine(c.dc, LastInk(check).right() + 1, 0, 60, PS_DOT);
         },
         {TextFinding::OnLine}},
        {"a separator two pixels clear of the figure",
         [](FigureCanvas& c, TextCheck& check) {
             CRect rc(10, 10, 110, 30);
             c.dc.DrawText("157373.9", &rc, kRight);
             VerticalLine(c.dc, LastInk(check).right() + 3, 0, 60, PS_DOT);
         },
         {}},
        {"a figure and the next cell's title a pixel apart",
         [](FigureCanvas& c, TextCheck&) {
             // The cells share the edge x = 60: one text ends there and the other begins there, so
             // only the glyphs' own margins part them. Moving the second cell to 66, as the next
             // case does, is enough to pass.
             CRect rcLeft(10, 10, 60, 30), rcRight(60, 10, 200, 30);
             c.dc.DrawText("14.05", &rcLeft, kRight);
             c.dc.DrawText("商业指数", &rcRight, kLeft);
         },
         {TextFinding::TooClose}},
        {"the next cell's title a clear gap away",
         [](FigureCanvas& c, TextCheck&) {
             CRect rcLeft(10, 10, 60, 30), rcRight(66, 10, 200, 30);
             c.dc.DrawText("14.05", &rcLeft, kRight);
             c.dc.DrawText("商业指数", &rcRight, kLeft);
         },
         {}},
        {"a caption and the next pane's figure, its frame line between",
         [](FigureCanvas& c, TextCheck& check) {
             CRect rcLeft(10, 10, 70, 30), rcRight(73, 10, 200, 30);
             c.dc.DrawText("多空指标", &rcLeft, kRight);
             // One pixel wide at x = 71, between the cell edges at 70 and 73. With it there, the
             // two texts are not TooClose, and the line itself is not reported against either of
             // them.
             c.dc.FillSolidRect(71, 0, 1, 60, RGB(128, 0, 0));
             c.dc.DrawText("-2.82", &rcRight, kLeft);
             (void)check;
         },
         {}},
        {"one line written in pieces, a label and its figure",
         [](FigureCanvas& c, TextCheck&) {
             c.dc.TextOut(10, 10, "最高");
             // Starts exactly where the first text's advance ends, the same zero gap as between
             // the two cells reported as TooClose, yet this has to pass.
             c.dc.TextOut(10 + c.Width("最高"), 10, "12.34");
         },
         {}},
        {"two names cut alike in one column",
         [](FigureCanvas& c, TextCheck&) {
             const UINT nCut = kLeft | DT_END_ELLIPSIS;
             // Each cell holds just two characters and the dots, so both four-character names come
             // out as "华北..." and can't be told apart. In the next case the second name keeps a
             // different beginning, and being cut is no finding by itself.
             CRect rcA(10, 10, 10 + c.Width("华北..."), 30), rcB(10, 40, 10 + c.Width("华北..."), 60);
             c.dc.DrawText("华北制药", &rcA, nCut);
             c.dc.DrawText("华北高速", &rcB, nCut);
         },
         {TextFinding::CutAlike}},
        {"two names cut apart in one column",
         [](FigureCanvas& c, TextCheck&) {
             const UINT nCut = kLeft | DT_END_ELLIPSIS;
             CRect rcA(10, 10, 10 + c.Width("华北..."), 30), rcB(10, 40, 10 + c.Width("华北..."), 60);
             c.dc.DrawText("华北制药", &rcA, nCut);
             c.dc.DrawText("东北电气", &rcB, nCut);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        FigureCanvas canvas;
        TextCheck check;
        c.draw(canvas, check);
        EXPECT_EQ(Kinds(check), c.expected) << testing::PrintToString(check.Problems());
    }
}

TEST(TextCheckTest, RecordsTheCutsTheProgramMakesAndTextsAgainstTheEdge)
{
    FigureCanvas canvas;
    TextCheck check;
    CRect rc(100, 10, 100 + canvas.Width("华北..."), 30);
    canvas.dc.DrawText("华北制药", &rc, kLeft | DT_END_ELLIPSIS);
    // DrawText's own ellipsis is recorded without help; code that shortens a text itself has to
    // report it with this call. Both end up in the same list, in drawing order and as UTF-8,
    // though the texts are given in GBK.
    text_record::NoteShortened(&canvas.dc, "浦发银行", "浦发…", CRect(100, 40, 130, 60));
    EXPECT_EQ(check.Shortenings(), (std::vector<std::string>{GbkToUtf8(CString("华北制药 -> 华北...")), GbkToUtf8(CString("浦发银行 -> 浦发…"))}));
    // A figure a pixel from the right edge: passed unless the picture is a
    // window's own.
    check.Clear();
    // The advance ends exactly at the surface's right edge, x = 300.
    canvas.dc.TextOut(300 - canvas.Width("13:05"), 70, "13:05");
    EXPECT_EQ(Kinds(check), std::vector<TextFinding::Kind>{});
    // Set after the drawing and without drawing again: the gap is applied to the texts already
    // recorded, so the same figure is now reported.
    check.RequireEdgeGap(2);
    EXPECT_EQ(Kinds(check), std::vector<TextFinding::Kind>{TextFinding::AtEdge});
}

namespace {

// A picture of a bitmap (an icon, a headline's mark) stretched onto the
// canvas at the rectangle.
void StretchPicture(FigureCanvas& c, const CRect& rc)
{
    CDC mem;
    mem.CreateCompatibleDC(&c.dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&c.dc, 8, 8);
    CBitmap* pOld = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 0));
    // The whole source is filled, so the picture is opaque. Right and bottom of rc are exclusive,
    // which is why callers pass ink.bottom() + 1 to cover the last row of ink.
    c.dc.StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, 0, 0, 8, 8, SRCCOPY);
    mem.SelectObject(pOld);
}

// The ink "77.14" takes at (10, 10), measured on a canvas of its own.
QRect LabelInk()
{
    // This canvas and check are gone on return. Cases can therefore put a shape under the label
    // before drawing it, without a measuring text in their own record.
    FigureCanvas c;
    TextCheck check;
    c.dc.TextOut(10, 10, "77.14");
    return LastInk(check);
}

}  // namespace

// A text reads whole only on its own ground, with whole characters, inside
// the cell its caller gave it: a candle body, a fill's edge or a picture
// under or over part of it, a lead byte left without its trail byte, a
// figure run past its cell while its block holds it.
TEST(TextCheckTest, FindsTextsOffTheirGroundBrokenOrOutOfTheirCell)
{
    const QRect ink = LabelInk();
    const struct
    {
        const char* pszCase;
        std::function<void(FigureCanvas&)> draw;
        std::vector<TextFinding::Kind> expected;
    } cases[] = {
        {"a solid candle body drawn before, 6 px into the label",
         [&](FigureCanvas& c) {
             // Ten columns from four left of the ink, so the first six columns of the label stand
             // on the candle and the rest do not.
             c.dc.FillSolidRect(ink.left() - 4, 0, 10, 60, RGB(0, 255, 255));
             c.dc.TextOut(10, 10, "77.14");
         },
         {TextFinding::OnInk}},
        {"a candle body drawn by a solid brush before, under the label's end",
         [&](FigureCanvas& c) {
             CBrush brush(RGB(255, 0, 0));
             CBrush* pOld = c.dc.SelectObject(&brush);
             // Covers the last six columns of ink, from right() - 5, and three columns beyond.
             c.dc.Rectangle(ink.right() - 5, 0, ink.right() + 4, 60);
             c.dc.SelectObject(pOld);
             c.dc.TextOut(10, 10, "77.14");
         },
         // Its outline's side is a line against the figure too.
         {TextFinding::OnInk, TextFinding::OnLine}},
        {"a row's highlight under the whole label: its ground",
         [&](FigureCanvas& c) {
             c.dc.FillSolidRect(0, 0, 300, 100, RGB(0, 0, 0));
             // Reaches two rows beyond the ink above and below and well past both its ends. The
             // ground under the label is of one colour, so the fill is no obstacle.
             c.dc.FillSolidRect(0, ink.top() - 2, 200, ink.height() + 4, RGB(0, 0, 128));
             c.dc.TextOut(10, 10, "77.14");
         },
         {}},
        {"the label across a highlight's lower edge",
         [&](FigureCanvas& c) {
             c.dc.FillSolidRect(0, 0, 300, 100, RGB(0, 0, 0));
             // The fill's height is the label's middle row, so the upper half of the digits stands
             // on blue and the lower half on black.
             c.dc.FillSolidRect(0, 0, 200, ink.center().y(), RGB(0, 0, 128));
             c.dc.TextOut(10, 10, "77.14");
         },
         {TextFinding::OnInk}},
        {"a candle painted over by the pane's ground before the label",
         [&](FigureCanvas& c) {
             c.dc.FillSolidRect(ink.left() - 4, 0, 10, 60, RGB(0, 255, 255));
             // Hides the candle completely; what counts is the ground visible when the label is
             // drawn, not everything drawn earlier.
             c.dc.FillSolidRect(0, 0, 300, 100, RGB(0, 0, 0));
             c.dc.TextOut(10, 10, "77.14");
         },
         {}},
        {"an icon drawn after over the label's last digit",
         [&](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "77.14");
             // Covers the last seven columns of ink, right() - 6 to right(). The same picture
             // drawn before the label, as in the next case, is OnInk instead of Cut.
             StretchPicture(c, CRect(ink.right() - 6, ink.top(), ink.right() + 6, ink.bottom() + 1));
         },
         {TextFinding::Cut}},
        {"an icon drawn before under the label's first digit",
         [&](FigureCanvas& c) {
             StretchPicture(c, CRect(ink.left() - 6, ink.top(), ink.left() + 6, ink.bottom() + 1));
             c.dc.TextOut(10, 10, "77.14");
         },
         {TextFinding::OnInk}},
        {"an icon beside the label",
         [&](FigureCanvas& c) {
             StretchPicture(c, CRect(ink.right() + 3, ink.top(), ink.right() + 15, ink.bottom() + 1));
             c.dc.TextOut(10, 10, "77.14");
         },
         {}},
        {"a title cut after the first byte of a double-byte character",
         [](FigureCanvas& c) { c.dc.TextOut(10, 10, "浦发银\xD0"); },
         {TextFinding::Broken}},
        {"a lead byte before a byte that is no trail byte",
         [](FigureCanvas& c) {
             CRect rc(10, 10, 200, 30);
             // 0xD0 opens a double-byte character, but the space after it is 0x20, below the GBK
             // trail bytes, which start at 0x40.
             c.dc.DrawText("\xD0" " A股", &rc, kLeft);
         },
         {TextFinding::Broken}},
        {"a title cut between its characters",
         [](FigureCanvas& c) { c.dc.TextOut(10, 10, "浦发银"); },
         {}},
        {"a figure 3 px past the cell its caller gave it",
         [](FigureCanvas& c) {
             const CRect rcCell(10, 10, 80, 30);
             // The box applies to what is drawn while this object lives. The text's own rectangle
             // moves three pixels along with its clipping, so the figure is whole and not Cut, but
             // ends outside the box.
             text_record::CellBox cell(&c.dc, rcCell);
             CRect rc = rcCell;
             rc.OffsetRect(3, 0);
             c.dc.DrawText("9617.83", &rc, kRight);
         },
         {TextFinding::OutOfBox}},
        {"a figure in the cell its caller gave it",
         [](FigureCanvas& c) {
             const CRect rcCell(10, 10, 80, 30);
             text_record::CellBox cell(&c.dc, rcCell);
             CRect rc = rcCell;
             c.dc.DrawText("9617.83", &rc, kRight);
         },
         {}},
        {"a figure after its caller's cell is left",
         [](FigureCanvas& c) {
             { text_record::CellBox cell(&c.dc, CRect(10, 10, 20, 30)); }
             // The box ended with the braces above. This text lies wholly right of its edge at x =
             // 20 and would be reported if the box still applied.
             c.dc.TextOut(30, 10, "9617.83");
         },
         {}},
        {"a figure drawn unclipped past its rectangle",
         [](FigureCanvas& c) {
             // Four pixels narrower than the text. With DT_NOCLIP all digits are painted, so the
             // finding is OutOfBox and not Cut.
             CRect rc(100, 10, 100 + c.Width("9617.83") - 4, 30);
             c.dc.DrawText("9617.83", &rc, kLeft | DT_NOCLIP);
         },
         {TextFinding::OutOfBox}},
        {"a figure drawn unclipped, higher than its rectangle",
         [](FigureCanvas& c) {
             // The rectangle has no height, so the centred text sticks out above and below; it is
             // wide enough, and only running out sideways is reported here.
             CRect rc(100, 20, 200, 20);
             c.dc.DrawText("9617.83", &rc, kLeft | DT_NOCLIP);
         },
         {}},
    };
    ExpectFindings(cases);
}
