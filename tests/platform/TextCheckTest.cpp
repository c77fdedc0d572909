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
#include "platform/GdiObjects.h"
#include "platform/TextRecord.h"

using gditest::Canvas;
using testsupport::TextCheck;
using testsupport::TextFinding;

namespace {

constexpr UINT kRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX;
constexpr UINT kLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;

struct FigureCanvas : Canvas
{
    FigureCanvas() : Canvas(300, 100)
    {
        font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
    }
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
        mem.SetViewportOrg(-100, -50);
        mem.SelectObject(&font);
        mem.SetBkMode(TRANSPARENT);
        mem.TextOut(x, 55, "3000");
        if (under) under();
        dc.BitBlt(100, 50, 100, 40, &mem, 100, 50, SRCCOPY);
        mem.SelectObject(pOld);
    }
    CFont font;
};

std::vector<TextFinding::Kind> Kinds(const TextCheck& check)
{
    std::vector<TextFinding::Kind> kinds;
    for (const TextFinding& f : check.Findings()) kinds.push_back(f.kind);
    return kinds;
}

}  // namespace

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
             CRect rc(10, 10, 10 + c.Width("9617.83") - 6, 30);
             c.dc.DrawText("9617.83", &rc, kRight);
         },
         {TextFinding::Cut}},
        {"cut by the clip region",
         [](FigureCanvas& c) {
             c.dc.IntersectClipRect(0, 0, 40, 100);
             c.dc.TextOut(20, 10, "1167.27");
         },
         {TextFinding::Cut}},
        {"run off the surface's left edge", [](FigureCanvas& c) { c.dc.TextOut(-8, 10, "13:05"); }, {TextFinding::Cut}},
        {"two figures run together",
         [](FigureCanvas& c) {
             c.dc.TextOut(10, 10, "1000");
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        FigureCanvas canvas;
        TextCheck check;
        c.draw(canvas);
        EXPECT_EQ(Kinds(check), c.expected) << testing::PrintToString(check.Problems());
    }
}

TEST(TextCheckTest, NamesTheBlockAndFindsTextsOutOfIt)
{
    FigureCanvas canvas;
    TextCheck check;
    text_record::SetOwnerResolver([](CDC*, QPoint pt, CString& strName, QRect& rc) {
        if (pt.x() >= 100) return false;
        strName = "CLeftBlock";
        rc = QRect(0, 0, 100, 100);
        return true;
    });
    canvas.dc.TextOut(80, 10, "123456");  // no clip: into the next block
    CRect rc(10, 40, 60, 60);
    canvas.dc.DrawText("12", &rc, kLeft);
    text_record::SetOwnerResolver(nullptr);
    const std::vector<TextFinding> found = check.Findings();
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(check.Problems());
    EXPECT_EQ(found[0].kind, TextFinding::OutOfBlock);
    EXPECT_EQ(found[0].strText, "123456");
    EXPECT_EQ(found[0].strBlock, "CLeftBlock");
    EXPECT_EQ(check.ShownTexts(), 2);
}
