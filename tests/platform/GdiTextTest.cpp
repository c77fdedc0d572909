#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <cstring>

#include "GdiTestSupport.h"
#include "platform/Dc.h"
#include "platform/Fonts.h"
#include "platform/GdiData.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

const char* const kText = "上证指数";

void MakeFont(CFont& font, int height, const char* face, int weight = FW_NORMAL)
{
    ASSERT_TRUE(font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                                DRAFT_QUALITY, VARIABLE_PITCH, face));
}

// A canvas with the font selected, drawing in white on black.
struct TextCanvas : Canvas
{
    TextCanvas(int w, int h, const char* face = "宋体", int height = -16) : Canvas(w, h)
    {
        MakeFont(font, height, face);
        dc.SelectObject(&font);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
    }
    // Text and background in one colour, so the drawn cell shows as a box.
    void ShowCells()
    {
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(kRed);
        dc.SetTextColor(kRed);
    }
    CFont font;
};

TEST(GdiFontTest, EveryFamilyTheSystemNamesDrawsChinese)
{
    gditest::EnsureApp();
    struct
    {
        const char* face;
        const char* family;  // the installed family it maps to; NULL: any
    } faces[] = {
        {"宋体", "AR PL UMing CN"},         {"新宋体", "AR PL UMing CN"},
        {"楷体_GB2312", "AR PL UKai CN"},   {"Arial", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
        {"System", "WenQuanYi Micro Hei"}, {"方正姚体", nullptr},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.family ? f.family : "unmapped");
        LOGFONT lf{};
        lf.lfHeight = -16;
        std::strcpy(lf.lfFaceName, f.face);
        if (f.family) {
            EXPECT_EQ(QFontInfo(gdi_detail::MakeQFont(lf)).family().toStdString(), f.family);
        }

        TextCanvas all(90, 24, f.face);
        all.dc.TextOut(2, 2, kText);
        EXPECT_GT(all.Whole().Width() * all.Whole().Height() - all.Count(kBlack), 40);
        // Real glyphs, not the same empty box for every character.
        TextCanvas a(24, 24, f.face), b(24, 24, f.face);
        a.dc.TextOut(2, 2, "上");
        b.dc.TextOut(2, 2, "证");
        EXPECT_NE(a.Snapshot(), b.Snapshot());
    }
}

TEST(GdiFontTest, HeightsAsLogicalFontsGiveThem)
{
    gditest::EnsureApp();
    Canvas c(10, 10);
    TEXTMETRIC tm{};

    // Negative: the character height.
    CFont em;
    MakeFont(em, -20, "Arial");
    c.dc.SelectObject(&em);
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);

    // Positive: the cell height.
    CFont cell;
    MakeFont(cell, 20, "Arial");
    c.dc.SelectObject(&cell);
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(c.dc.GetTextExtent("0").cy, tm.tmHeight);

    CFont points;
    ASSERT_TRUE(points.CreatePointFont(90, "宋体"));
    LOGFONT lf{};
    ASSERT_TRUE(points.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_STREQ(lf.lfFaceName, "宋体");

    // The stock fonts can be read back to start a logical font from.
    CFont sys;
    ASSERT_TRUE(sys.CreateStockObject(SYSTEM_FONT));
    ASSERT_TRUE(sys.GetLogFont(&lf));
    EXPECT_GT(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

TEST(GdiTextTest, ExtentsAddUpByCharacter)
{
    TextCanvas c(10, 10, "宋体", -12);
    const CSize one = c.dc.GetTextExtent("上");
    EXPECT_EQ(one.cx, 12);
    EXPECT_EQ(c.dc.GetTextExtent(kText).cx, 4 * one.cx);
    EXPECT_EQ(c.dc.GetTextExtent(CString("00")).cx, 2 * c.dc.GetTextExtent("0").cx);
    EXPECT_EQ(c.dc.GetTextExtent(kText, 2).cx, one.cx);  // counts bytes
    EXPECT_EQ(c.dc.GetTextExtent("").cx, 0);
    TEXTMETRIC tm{};
    c.dc.GetTextMetrics(&tm);
    EXPECT_EQ(one.cy, tm.tmHeight);
}

// Widths are kept per font for the texts measured last: a width measured
// again, after many other texts, and after the font is selected into another
// context, is still the font's own measure of that text.
TEST(GdiTextTest, KeptWidthsAreTheFontsOwnMeasure)
{
    TextCanvas c(10, 10, "Arial", -14);
    LOGFONT lf{};
    c.font.GetLogFont(&lf);
    const QFontMetrics metrics(gdi_detail::MakeQFont(lf));
    const CSize first = c.dc.GetTextExtent("12.34");
    EXPECT_EQ(first.cx, metrics.horizontalAdvance(QStringLiteral("12.34")));
    for (int i = 0; i < 1500; ++i) {
        CString text;
        text.Format("%d.%02d", i, i % 100);
        ASSERT_EQ(c.dc.GetTextExtent(text).cx, metrics.horizontalAdvance(QString::fromLatin1(text.GetString())))
            << text.GetString();
    }
    EXPECT_EQ(c.dc.GetTextExtent("12.34"), first);
    TextCanvas other(10, 10, "宋体", -12);
    other.dc.SelectObject(&c.font);
    EXPECT_EQ(other.dc.GetTextExtent("12.34"), first);
    EXPECT_EQ(c.dc.GetTextExtent("1", 1).cx, metrics.horizontalAdvance(QLatin1Char('1')));
}

// The font list read on a thread of its own while the caller measures text
// at once: both finish, the measure is the font's, the list is there after.
TEST(GdiFontTest, FontListReadBesideTheFirstMeasure)
{
    gditest::EnsureApp();
    int nWidth = 0;
    {
        const CFontListReader reader;
        TextCanvas c(10, 10, "宋体", -12);
        nWidth = c.dc.GetTextExtent("上证").cx;
    }
    EXPECT_EQ(nWidth, 24);
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

TEST(GdiTextTest, TextAlignmentPlacesTheCell)
{
    gditest::EnsureApp();
    const int x = 100, y = 30;
    TextCanvas probe(10, 10);
    const CSize sz = probe.dc.GetTextExtent(kText);
    TEXTMETRIC tm{};
    probe.dc.GetTextMetrics(&tm);
    struct
    {
        UINT align;
        CRect cell;
    } rows[] = {
        {TA_LEFT | TA_TOP, CRect(x, y, x + sz.cx, y + sz.cy)},
        {TA_RIGHT | TA_TOP, CRect(x - sz.cx, y, x, y + sz.cy)},
        {TA_CENTER | TA_TOP, CRect(x - sz.cx / 2, y, x - sz.cx / 2 + sz.cx, y + sz.cy)},
        {TA_LEFT | TA_BOTTOM, CRect(x, y - sz.cy, x + sz.cx, y)},
        {TA_RIGHT | TA_BASELINE, CRect(x - sz.cx, y - tm.tmAscent, x, y - tm.tmAscent + sz.cy)},
    };
    for (const auto& row : rows) {
        TextCanvas c(200, 70);
        c.ShowCells();
        c.dc.SetTextAlign(row.align);
        c.dc.TextOut(x, y, kText);
        EXPECT_EQ(c.BoundsNot(kBlack), row.cell) << "align " << row.align;
        EXPECT_EQ(c.Count(kRed), sz.cx * sz.cy) << "align " << row.align;
    }

    // With TA_UPDATECP the text starts at the current position and moves it.
    TextCanvas u(200, 70);
    u.ShowCells();
    u.dc.SetTextAlign(TA_UPDATECP);
    u.dc.MoveTo(10, 5);
    u.dc.TextOut(0, 0, "上证");
    u.dc.TextOut(0, 0, "指数");
    EXPECT_EQ(u.dc.GetCurrentPosition(), CPoint(10 + sz.cx, 5));
    EXPECT_EQ(u.BoundsNot(kBlack), CRect(10, 5, 10 + sz.cx, 5 + sz.cy));
}

TEST(GdiTextTest, TransparentTextLeavesTheBackground)
{
    TextCanvas t(120, 30);
    t.dc.SetBkColor(kRed);
    t.dc.TextOut(2, 2, kText);
    EXPECT_EQ(t.Count(kRed), 0);
    EXPECT_GT(120 * 30 - t.Count(kBlack), 20);
    EXPECT_GT(t.Count(kBlack, CRect(2, 2, 66, 18)), 100);  // between the strokes

    TextCanvas o(120, 30);
    o.dc.SetBkMode(OPAQUE);
    o.dc.SetBkColor(kRed);
    o.dc.TextOut(2, 2, kText);
    const CSize sz = o.dc.GetTextExtent(kText);
    EXPECT_GT(o.Count(kRed), 100);
    EXPECT_EQ(o.Count(kBlack, CRect(2, 2, 2 + sz.cx, 2 + sz.cy)), 0);
    EXPECT_EQ(o.BoundsNot(kBlack), CRect(2, 2, 2 + sz.cx, 2 + sz.cy));
}

TEST(GdiTextTest, ExtTextOutOpaqueRectClipAndSpacing)
{
    TextCanvas c(120, 40);
    c.dc.SetBkColor(kRed);
    // The rectangle is filled even with a transparent background; the text
    // stays inside it.
    c.dc.ExtTextOut(5, 5, ETO_OPAQUE | ETO_CLIPPED, CRect(5, 5, 25, 20), kText, 8, nullptr);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(5, 5, 25, 20));

    // Given advances place each character.
    TextCanvas s(200, 40);
    s.ShowCells();
    int dx[] = {30, 0, 30, 0};
    s.dc.ExtTextOut(10, 5, 0, nullptr, "上证", 4, dx);
    const CSize sz = s.dc.GetTextExtent("上");
    EXPECT_EQ(s.BoundsNot(kBlack), CRect(10, 5, 70, 5 + sz.cy));
}

TEST(GdiTextTest, DrawTextAlignsInTheRectangle)
{
    gditest::EnsureApp();
    const CRect rc(10, 10, 190, 50);
    TextCanvas probe(10, 10);
    const CSize sz = probe.dc.GetTextExtent(kText);
    struct
    {
        UINT format;
        CRect cell;
        int result;
    } rows[] = {
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         CRect(CPoint(10 + (180 - sz.cx) / 2, 10 + (40 - sz.cy) / 2), sz), (40 - sz.cy) / 2 + sz.cy},
        {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, CRect(CPoint(190 - sz.cx, 50 - sz.cy), sz), 40},
        {DT_LEFT | DT_VCENTER, CRect(CPoint(10, 10), sz), sz.cy},  // without DT_SINGLELINE: top
        {0x24, CRect(CPoint(10, 10 + (40 - sz.cy) / 2), sz), (40 - sz.cy) / 2 + sz.cy},
        {0x26, CRect(CPoint(190 - sz.cx, 10 + (40 - sz.cy) / 2), sz), (40 - sz.cy) / 2 + sz.cy},
    };
    for (const auto& row : rows) {
        TextCanvas c(200, 60);
        c.ShowCells();
        CRect r = rc;
        EXPECT_EQ(c.dc.DrawText(kText, &r, row.format), row.result) << "format " << row.format;
        EXPECT_EQ(c.BoundsNot(kBlack), row.cell) << "format " << row.format;
        EXPECT_EQ(r, rc);
    }
}

TEST(GdiTextTest, DrawTextMeasuresAndBreaksLines)
{
    TextCanvas c(200, 100);
    const CSize sz = c.dc.GetTextExtent(kText);
    const int lineH = sz.cy;

    CRect r(10, 10, 10, 10);
    EXPECT_EQ(c.dc.DrawText(kText, &r, DT_SINGLELINE | DT_CALCRECT), lineH);
    EXPECT_EQ(r, CRect(CPoint(10, 10), sz));
    EXPECT_EQ(c.Count(kBlack), 200 * 100);  // measuring draws nothing

    // Chinese text breaks between characters, other text after blanks.
    r = CRect(0, 0, sz.cx, 0);
    c.dc.DrawText("上证指数上证指数", &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r, CRect(0, 0, sz.cx, 2 * lineH));
    const int twoWords = c.dc.GetTextExtent("alpha beta").cx;
    r = CRect(0, 0, twoWords + 3, 0);
    c.dc.DrawText("alpha beta gamma", &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r, CRect(0, 0, twoWords, 2 * lineH));
    // A word wider than the rectangle keeps a line of its own.
    r = CRect(0, 0, 5, 0);
    c.dc.DrawText("alpha beta", &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r.Height(), 2 * lineH);
    EXPECT_EQ(r.Width(), c.dc.GetTextExtent("alpha").cx);

    // Line breaks; a final one adds no line.
    r = CRect(0, 0, 100, 0);
    c.dc.DrawText("上证\r\n指数\n", &r, DT_CALCRECT);
    EXPECT_EQ(r, CRect(0, 0, sz.cx / 2, 2 * lineH));

    // Ellipsis: the text is cut to fit with "...".
    r = CRect(0, 0, sz.cx * 3 / 4, 0);
    c.dc.DrawText("上证指数上证指数", &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.Width(), sz.cx * 3 / 4);
    EXPECT_GT(r.Width(), c.dc.GetTextExtent("...").cx);

    // Tabs expand to stops of eight average characters.
    TEXTMETRIC tm{};
    c.dc.GetTextMetrics(&tm);
    r = CRect(0, 0, 500, 0);
    c.dc.DrawText("a\tb", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.Width(), 8 * tm.tmAveCharWidth + c.dc.GetTextExtent("b").cx);

    // An empty text measures nothing.
    r = CRect(5, 5, 50, 50);
    EXPECT_EQ(c.dc.DrawText("", &r, DT_CALCRECT), 0);
    EXPECT_EQ(r, CRect(5, 5, 5, 5));
}

TEST(GdiTextTest, DrawTextClipsUnlessAskedNotTo)
{
    TextCanvas c(200, 40);
    CRect r(10, 5, 30, 35);
    c.dc.DrawText(kText, &r, DT_SINGLELINE | DT_VCENTER);
    const CRect inked = c.BoundsNot(kBlack);
    EXPECT_FALSE(inked.IsRectEmpty());
    EXPECT_GE(inked.left, 10);
    EXPECT_LE(inked.right, 30);

    TextCanvas n(200, 40);
    n.dc.DrawText(kText, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    EXPECT_GT(n.BoundsNot(kBlack).right, 40);
}

TEST(GdiTextTest, DrawTextPrefixCharacters)
{
    TextCanvas c(100, 30);
    CRect plain(0, 0, 0, 0), marked(0, 0, 0, 0), literal(0, 0, 0, 0), doubled(0, 0, 0, 0);
    c.dc.DrawText("Save", &plain, DT_SINGLELINE | DT_CALCRECT);
    c.dc.DrawText("&Save", &marked, DT_SINGLELINE | DT_CALCRECT);
    c.dc.DrawText("&Save", &literal, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    c.dc.DrawText("A&&B", &doubled, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(marked, plain);
    EXPECT_GT(literal.Width(), plain.Width());
    EXPECT_EQ(doubled.Width(), c.dc.GetTextExtent("A&B").cx);

    // The marked character is underlined.
    TextCanvas a(100, 30), b(100, 30);
    CRect r(0, 0, 100, 30);
    a.dc.DrawText("Save", &r, DT_SINGLELINE);
    b.dc.DrawText("&Save", &r, DT_SINGLELINE);
    EXPECT_GT(b.Count(kWhite), a.Count(kWhite));
}

}  // namespace
