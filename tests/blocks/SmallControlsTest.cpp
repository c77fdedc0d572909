// The tip window, hot spot, stock item list, percent progress bar, memory
// device context and the DIB functions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "TestSupport.h"
#include "blocks/Dib.h"
#include "blocks/HotSpot.h"
#include "blocks/MemDc.h"
#include "controls/PercentProgressCtrl.h"
#include "blocks/StockItemList.h"
#include "blocks/TipWnd.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(HotSpot, HitsInsideOnlyWhileEnabled)
{
    // The rectangle is half-open: on each axis 10 is the first coordinate inside, 19 the last and
    // 20 the first outside, which is what the four probes below pin down.
    CHotSpot spot;
    spot.m_rect = CRect(10, 10, 20, 20);
    EXPECT_TRUE(spot.HitTest(10, 10));
    EXPECT_TRUE(spot.HitTest(19, 19));
    EXPECT_FALSE(spot.HitTest(20, 15)) << "the right edge lies outside";
    EXPECT_FALSE(spot.HitTest(15, 20)) << "the bottom edge lies outside";
    spot.Enable(FALSE);
    // This point is well inside the rectangle, so only the disabled state can make it miss.
    EXPECT_FALSE(spot.HitTest(15, 15));
}

TEST(PercentProgress, PaintsAtEveryWidthAndEnds)
{
    CPercentProgressCtrl bar;
    bar.SetRange(0, 100);
    bar.SetPos(50);
    // A bar no wider than the gradient has bands used to loop for ever.
    for (int width : {0, 1, 7, 254, 300}) {
        // A QImage of width 0 is null and cannot be painted on, so the image is at least one pixel
        // wide while Paint is still given the real width 0.
        QImage image(std::max(width, 1), 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        bar.Paint(painter, width, 10);
        painter.end();
        if (width == 300) {
            EXPECT_EQ(At(image, 0, 9), QColor(0, 0, 255)) << "the gradient starts blue";
            // Position 50 of 0 to 100 fills about 150 of the 300 columns, so 200 and 299 both lie
            // past the filled part and must match.
            EXPECT_EQ(At(image, 299, 9), At(image, 200, 9)) << "background right of the position";
        }
    }
    bar.SetPos(0);
    QImage image(100, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    bar.Paint(painter, 100, 10);
    painter.end();
    // Column 1 would lie in the gradient if anything were filled, so its match with the far corner
    // shows that no band was drawn.
    EXPECT_EQ(At(image, 1, 1), At(image, 98, 8)) << "at the lower bound only the background";
}

TEST(TipWnd, PaintsItsFrameAndText)
{
    CBackingImage image(60, 20);
    CDC* pDC = image.GetDC();
    // The white ground makes sure that the dark pixel checked in the middle comes from Paint
    // itself.
    pDC->FillSolidRect(0, 0, 60, 20, RGB(255, 255, 255));
    CTipWnd tip(0);
    tip.Paint(pDC, CRect(0, 0, 60, 20));
    image.ReleaseDC(pDC);
    const QImage& img = image.GetImage();
    EXPECT_EQ(At(img, 0, 10), QColor(170, 0, 0)) << "left edge";
    EXPECT_EQ(At(img, 59, 10), QColor(170, 0, 0)) << "right edge";
    EXPECT_EQ(At(img, 30, 10), QColor(17, 17, 17)) << "dark inside, no font no text";

    CBackingImage image2(60, 20);
    pDC = image2.GetDC();
    CTipWnd tip2(1);
    CFont font;
    font.CreateFont(-14, 0, 0, 0, 400, 0, 0, 0, 134, 0, 0, 0, 0, "宋体");
    tip2.m_pFont = &font;
    tip2.m_strText = "12.34";
    // The entry is set after tip2 is constructed and must still reach the text, so the colour has
    // to be taken from the table no earlier than Paint.
    g_colorTable[COLORIDX_FRAME] = RGB(0, 255, 0);
    tip2.Paint(pDC, CRect(0, 0, 60, 20));
    image2.ReleaseDC(pDC);
    int green = 0;
    // Two pixels are left out on every side to keep the frame out of the count; each comparison
    // adds 1 for a bright green pixel.
    for (int x = 2; x < 58; ++x)
        for (int y = 2; y < 18; ++y) green += image2.GetImage().pixelColor(x, y).green() > 128;
    EXPECT_GT(green, 5) << "the text in the frame colour";
}

TEST(MemoryDC, CopiesItsDrawingToTheTargetAtTheEnd)
{
    CBackingImage image(40, 40);
    CDC* pDC = image.GetDC();
    pDC->FillSolidRect(0, 0, 40, 40, RGB(0, 0, 0));
    pDC->IntersectClipRect(10, 10, 30, 30);
    {
        // The copy to pDC happens when mem is destroyed, so the inner block has to close before
        // pDC is released.
        CMemoryDC mem(pDC);
        ASSERT_TRUE(mem.IsOffScreen());
        // Drawing uses the target's own coordinates: x and y from 10 to 29, exactly the clip set
        // above.
        mem.Get()->FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
        EXPECT_EQ(At(image.GetImage(), 15, 15), QColor(0, 0, 0)) << "nothing shows before the end";
    }
    image.ReleaseDC(pDC);
    EXPECT_EQ(At(image.GetImage(), 15, 15), QColor(255, 0, 0));
    EXPECT_EQ(At(image.GetImage(), 5, 5), QColor(0, 0, 0));
}

// Builds a file in memory: a 14-byte file header with only its two magic bytes set, a 40-byte info
// header, the colour table and 16 filler bytes of pixels. A nUsed of 0 asks for the full table of
// the bit depth.
std::string MakeBmp(const char* magic, int nBits, int nUsed)
{
    std::string bytes(magic, 2);
    bytes.resize(14, '\0');
    std::string info(40, '\0');
    // Writes the low n bytes of v, lowest first, at an offset within the info header, not within
    // the file: 40 in four bytes becomes 28 00 00 00 in hex.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) info[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 40, 4);
    put(4, 3, 4);   // width
    put(8, 2, 4);   // height
    put(12, 1, 2);
    put(14, static_cast<uint32_t>(nBits), 2);
    put(32, static_cast<uint32_t>(nUsed), 4);
    bytes += info;
    // An explicit count wins over the depth: 8 bits with nUsed 5 gives 5 entries, with nUsed 0
    // gives 256, and 24 bits with nUsed 0 gives none.
    const int nColors = nUsed ? nUsed : (nBits == 1 ? 2 : nBits == 4 ? 16 : nBits == 8 ? 256 : 0);
    // Entries are stored as blue, green, red, reserved, so entry 1 is 01 20 80 00 and must be read
    // back as red 0x80 and blue 1.
    for (int i = 0; i < nColors; ++i) bytes += std::string{static_cast<char>(i), 0x20, static_cast<char>(0x80), 0};
    bytes += std::string(16, '\x11');
    return bytes;
}

TEST(Dib, ReadsBitmapFilesAndTheirPalettes)
{
    testsupport::TempDir dir;
    // The bare file names opened below are looked up in this folder, so it is set before the first
    // Open.
    SetAppFolder(CString(dir.path().c_str()));
    struct Row
    {
        int bits, used;
        WORD colors;
    };
    for (const Row& r : {Row{1, 0, 2}, Row{4, 0, 16}, Row{8, 0, 256}, Row{8, 5, 5}, Row{24, 0, 0}}) {
        testsupport::WriteFileBytes(dir.file("a.bmp"), MakeBmp("BM", r.bits, r.used));
        CFile file;
        ASSERT_TRUE(file.Open("a.bmp", CFile::modeRead));
        const std::vector<BYTE> dib = DibReadFile(file);
        ASSERT_FALSE(dib.empty());
        EXPECT_EQ(DibGetWidth(dib), 3u);
        EXPECT_EQ(DibGetHeight(dib), 2u);
        EXPECT_EQ(DibNumColors(dib), r.colors) << r.bits;
        EXPECT_EQ(DibPaletteSize(dib), r.colors * 4);
        // The block starts at the info header, without the 14-byte file header, so the pixels
        // follow 40 bytes and 4 per colour: 60 for 5 colours, 1064 for 256.
        EXPECT_EQ(DibFindBits(dib), 40u + r.colors * 4);
        CPalette palette;
        EXPECT_EQ(DibCreatePalette(dib, &palette), r.colors > 0);
        if (r.colors > 1) {
            EXPECT_EQ(palette.wVersion, 0x300);
            ASSERT_EQ(palette.entries.size(), r.colors);
            EXPECT_EQ(palette.entries[1].peRed, 0x80);
            EXPECT_EQ(palette.entries[1].peBlue, 1);
        }
    }
    testsupport::WriteFileBytes(dir.file("b.bmp"), MakeBmp("MB", 8, 0));
    CFile file;
    ASSERT_TRUE(file.Open("b.bmp", CFile::modeRead));
    EXPECT_TRUE(DibReadFile(file).empty()) << "not \"BM\"";
    // The magic is right here, so the refusal must come from the missing rest of the header.
    testsupport::WriteFileBytes(dir.file("c.bmp"), "BM");
    CFile shortFile;
    ASSERT_TRUE(shortFile.Open("c.bmp", CFile::modeRead));
    EXPECT_TRUE(DibReadFile(shortFile).empty()) << "a header cut short";
    // A header that promises a colour table the block does not hold.
    std::vector<BYTE> cut(44, 0);
    // With 8 bits and a used count of 0 the header calls for 256 entries, 1064 bytes with the
    // header, but the 44 bytes have room for just one.
    cut[0] = 40;
    cut[14] = 8;
    CPalette palette;
    EXPECT_FALSE(DibCreatePalette(cut, &palette));
}

// Four Shanghai stocks, 600000 to 600003, in the grid's sector.
void AddGridStocks(CItemListCtrl& list, std::vector<std::unique_ptr<CGoods>>& goods)
{
    for (int code : {600000, 600001, 600002, 600003}) {
        goods.push_back(std::make_unique<CGoods>());
        goods.back()->m_cMarket = 0;
        goods.back()->m_nCode = code;
        goods.back()->SetName("股票", 4);
        // The sector holds plain pointers while goods owns the records; the callers declare goods
        // before the list, so the records outlive it.
        list.m_group.m_arStocks.push_back(goods.back().get());
    }
}

TEST(ItemList, SelectsTheStockAskedFor)
{
    std::vector<std::unique_ptr<CGoods>> goods;
    CItemListCtrl list;
    AddGridStocks(list, goods);
    list.FillStocks(0);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetSelectedStock(), 600000) << "0 selects the first";
    list.FillStocks(600002);
    EXPECT_EQ(list.GetSelectedStock(), 600002);
    list.FillStocks(601000);
    EXPECT_EQ(list.GetSelectedStock(), -1) << "a code not in the sector selects nothing";
    EXPECT_TRUE(list.SelectStock(600003));
    EXPECT_EQ(list.GetSelectedStock(), 600003);
    // Unlike a fill with an unknown code, a failed SelectStock leaves the former selection in
    // place.
    EXPECT_FALSE(list.SelectStock(1));
    EXPECT_EQ(list.GetSelectedStock(), 600003);
    // Column by column: the fourth item starts the second column.
    ASSERT_TRUE(list.CreateEx(0, "", WS_POPUP, CRect(0, 0, 300, 80), nullptr));
    // Items are 100 by 20 and a column takes three of them, though a fourth would end exactly at
    // the height of 80. Index 3 therefore goes to the top of column two, and index 2 stays at y
    // 40.
    EXPECT_EQ(list.GetItemRect(3), CRect(100, 0, 200, 20));
    EXPECT_EQ(list.GetItemRect(2), CRect(0, 40, 100, 60));
    list.DestroyWindow();
}

// An owner that counts what its stock grid tells it.
class CGridOwner : public CWnd
{
public:
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        // The stock is read back from the grid during the notification, so the grid must have
        // moved its mark before it tells the owner.
        if (nID == kGridId && nCode == CItemListCtrl::ITEM_MARKED) told.push_back(m_pGrid->GetSelectedStock());
        return TRUE;
    }
    static constexpr UINT kGridId = 1193;
    CItemListCtrl* m_pGrid = nullptr;
    std::vector<int> told;
};

TEST(ItemList, TellsItsOwnerTheMarkedStockFromTheStartAndOnEveryClick)
{
    std::vector<std::unique_ptr<CGoods>> goods;
    CGridOwner owner;
    CItemListCtrl list;
    owner.m_pGrid = &list;
    AddGridStocks(list, goods);
    ASSERT_TRUE(owner.CreateEx(0, "", WS_POPUP, CRect(0, 0, 300, 80), nullptr));
    // The grid needs its parent and id before it is filled, or the mark made by the fill would not
    // reach the owner.
    ASSERT_TRUE(list.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 80), &owner, CGridOwner::kGridId));
    list.FillStocks(0);
    EXPECT_EQ(owner.told, std::vector<int>{600000}) << "the first stock, marked by the fill";
    list.SelectStock(600002);
    EXPECT_EQ(owner.told.size(), 1u) << "the owner's own choice is not told back";

    const auto click = [&](CPoint pt) {
        // A mouse event carries both a local and a global position. sendEvent delivers it
        // synchronously, so told is up to date when click returns.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pt.x, pt.y),
                          QPointF(list.m_hWnd->mapToGlobal(QPoint(pt.x, pt.y))), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list.m_hWnd, &press);
    };
    // The marked item clicked: a choice all the same; another item; no item.
    click(list.GetItemRect(2).CenterPoint());
    click(list.GetItemRect(0).CenterPoint());
    // The four items take up column one and the top of column two, so this point in the third
    // column hits none.
    click(CPoint(290, 75));
    // The fill gives the first entry and the clicks on items 2 and 0 the other two; neither
    // SelectStock nor the click on empty space adds one.
    EXPECT_EQ(owner.told, (std::vector<int>{600000, 600002, 600000}));
    EXPECT_EQ(list.GetSelectedStock(), 600000) << "a click on no item keeps the mark";
    list.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
