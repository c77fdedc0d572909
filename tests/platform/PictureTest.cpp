// Resource pictures: loading finds the resource, the size comes from its
// header, the pixels are decoded once, when first drawn or asked for, and
// shared by every picture of the id; an image list cuts its strip at the
// first image it draws. The decode count is the program's own counter, so
// each test uses pictures no test before it in this program draws.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>
#include <thread>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/Picture.h"
#include "platform/ToolBar.h"

namespace {

using gditest::Canvas;

// A picture of the test program's own resources: three 16 x 12 cells side
// by side (red, green, blue, each with a white dot at a different place and
// a half-transparent foot).
constexpr UINT kPngStrip = 990001;

// A ratio below 1 counts as 1, so an SVG is not rendered smaller than its default size.
qreal ScreenRatio()
{
    return std::max<qreal>(1.0, QGuiApplication::primaryScreen()->devicePixelRatio());
}

// The resource decoded here, the way the pictures were decoded before they
// were made lazy: an SVG rendered at the screen's ratio, a PNG as it is.
QImage DecodedHere(UINT nId)
{
    // Where an id has both files, the SVG wins. The decoding here goes straight through Qt and
    // leaves CPicture's decode count alone, so a test may call it between two readings of the
    // count.
    const QString svg = QStringLiteral(":/img/%1.svg").arg(nId);
    if (!QFile::exists(svg))
        return QImage(QStringLiteral(":/img/%1.png").arg(nId)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSvgRenderer renderer(svg);
    const qreal ratio = ScreenRatio();
    // The image is sized in device pixels: a 16 x 20 picture at ratio 1.5 takes 24 x 30.
    QImage image(renderer.defaultSize() * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the SVG paints only where it has shapes.
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    p.end();
    // Set only after painting, so that the painter worked in plain pixels and the SVG filled the
    // whole image. From here on the image's logical size is its pixels divided by the ratio.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Cell size and position are logical and are turned into device pixels for the cut: at ratio 1.5,
// cell 1 of a strip of 24 x 24 cells starts at pixel 36 and is 36 pixels wide. The cell then
// carries the strip's ratio, so it still draws at 24 x 24.
QImage CellOf(const QImage& strip, int nCell, int cx, int cy)
{
    const qreal ratio = strip.devicePixelRatio();
    QImage cell = strip.copy(QRect(QPoint(static_cast<int>(nCell * cx * ratio), 0),
                                   QSize(static_cast<int>(cx * ratio), static_cast<int>(cy * ratio))));
    cell.setDevicePixelRatio(ratio);
    return cell;
}

// QImage's own comparison doesn't look at the ratio, so that is checked first. Both sides are
// brought to one format, since equal pictures held in different formats would otherwise count as
// different.
bool SamePixels(const QImage& a, const QImage& b)
{
    return a.devicePixelRatio() == b.devicePixelRatio() &&
           a.convertToFormat(QImage::Format_ARGB32_Premultiplied) == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The canvas as it was, with the image drawn over it at the rectangle.
QImage DrawnOver(QImage before, const QImage& image, const QRect& target)
{
    QPainter p(&before);
    // The hint has an effect only where the image has to be scaled to fill the target.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    return before;
}

// The inverse of the sizing in DecodedHere: 24 x 30 pixels at ratio 1.5 give 16 x 20.
QSize LogicalSizeOf(const QImage& image)
{
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

// A bar whose buttons the test reaches.
class ProbeBar : public CToolBar
{
public:
    // The cast is unchecked, so the index must be that of a real button; the bar's test leaves out
    // the entry whose id is 0.
    QToolButton* Button(int i) const { return static_cast<QToolButton*>(m_buttons[static_cast<size_t>(i)].pWidget); }
};

}  // namespace

TEST(Picture, LoadingAButtonsFourStatesDecodesNoneAndDrawingOneDecodesIt)
{
    gditest::EnsureApp();
    const int nBefore = CPicture::GetDecodeCount();
    // The previous-page button: normal, pressed, normal again (hover), disabled.
    const UINT states[4] = {346, 347, 346, 348};
    CPicture pictures[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pictures[i].LoadResource(states[i])) << i;
        EXPECT_TRUE(pictures[i].IsValid());
        EXPECT_EQ(pictures[i].GetResourceId(), states[i]);
        EXPECT_EQ(pictures[i].GetWidth(), 16) << "the size comes from the header";
        EXPECT_EQ(pictures[i].GetHeight(), 20);
    }
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore) << "loading and sizing decode nothing";

    Canvas canvas(40, 30);
    const QImage before = canvas.Snapshot();
    ASSERT_TRUE(pictures[1].Draw(&canvas.dc, 4, 5));
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1) << "only the picture drawn is decoded";
    // Drawing at a point uses the picture's logical size, hence the 16 x 20 target at (4, 5).
    EXPECT_TRUE(SamePixels(canvas.Snapshot(), DrawnOver(before, DecodedHere(347), QRect(4, 5, 16, 20))));

    // Every picture of the id shares the one decode.
    CPicture again;
    ASSERT_TRUE(again.LoadResource(347));
    ASSERT_NE(again.GetImage(), nullptr);
    // Comparing the addresses, not the pixels, shows that both pictures use the same decoded
    // image.
    EXPECT_EQ(again.GetImage(), pictures[1].GetImage());
    ASSERT_TRUE(again.Draw(&canvas.dc, CRect(0, 0, 8, 10)));
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1);
    // A drawing with nowhere to go decodes nothing either.
    EXPECT_FALSE(pictures[3].Draw(&canvas.dc, CRect(5, 5, 5, 9)));
    EXPECT_FALSE(pictures[3].Draw(nullptr, 0, 0));
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1);
    // The failed drawings left 348 undecoded, so asking for its image is what brings the count to
    // 2. Pictures 0 and 2 both hold 346 and together add one more, which makes 3 decodes for four
    // pictures.
    ASSERT_NE(pictures[3].GetImage(), nullptr);
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 2);
    EXPECT_EQ(pictures[0].GetImage(), pictures[2].GetImage());
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 3);
}

TEST(Picture, AMissingResourceKeepsThePictureDrawnLast)
{
    gditest::EnsureApp();
    CPicture picture;
    // First a picture that has never held anything: a failed load must leave it empty, and its
    // calls must report that without a fault.
    for (UINT nId : {0u, 999999u}) {
        EXPECT_FALSE(picture.LoadResource(nId)) << nId;
        EXPECT_FALSE(picture.IsValid());
        EXPECT_EQ(picture.GetWidth(), 0);
        EXPECT_EQ(picture.GetHeight(), 0);
        EXPECT_EQ(picture.GetImage(), nullptr);
        Canvas canvas(10, 10);
        EXPECT_FALSE(picture.Draw(&canvas.dc, 0, 0));
    }
    ASSERT_TRUE(picture.LoadResource(349));
    const int nDecodes = CPicture::GetDecodeCount();
    // Now the same ids fail on a picture that holds 349: its id and its validity must survive, and
    // the failed loads must not cause a decode.
    EXPECT_FALSE(picture.LoadResource(999999));
    EXPECT_FALSE(picture.LoadResource(0));
    EXPECT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.GetResourceId(), 349u);
    EXPECT_EQ(CPicture::GetDecodeCount(), nDecodes);
    Canvas canvas(20, 20);
    ASSERT_TRUE(picture.Draw(&canvas.dc, 0, 0));
    EXPECT_TRUE(SamePixels(*picture.GetImage(), DecodedHere(349)));
    // Unlike a failed load, Destroy does empty the picture.
    picture.Destroy();
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(picture.GetWidth(), 0);
}

TEST(ImageList, AStripIsCutWhenAnImageIsFirstDrawnIntoTheImagesDecodedBefore)
{
    gditest::EnsureApp();
    struct Case
    {
        UINT nId;
        int cx, cy;
        int nCount;
    };
    // The menu strip and a PNG one.
    for (const Case& c : {Case{558, 24, 24, 18}, Case{kPngStrip, 16, 12, 3}}) {
        const int nBefore = CPicture::GetDecodeCount();
        CImageList list;
        ASSERT_TRUE(list.Create(c.cx, c.cy));
        CPicture strip;
        ASSERT_TRUE(strip.LoadResource(c.nId));
        // Add returns the index of the first image it added: 0 for the first strip, then 18 or 3
        // for the second, which is the number of images already there.
        EXPECT_EQ(list.Add(strip), 0) << c.nId;
        EXPECT_EQ(list.Add(strip), c.nCount) << "a second strip goes after the first";
        EXPECT_EQ(list.GetImageCount(), 2 * c.nCount);
        EXPECT_EQ(list.GetImageSize(), CSize(c.cx, c.cy));
        EXPECT_EQ(CPicture::GetDecodeCount(), nBefore) << c.nId << ": nothing decoded before an image is drawn";

        Canvas canvas(100, 60);
        const QImage before = canvas.Snapshot();
        // Drawing a single image decodes the whole strip, so the count goes up by one here and
        // stays there for the images asked for below.
        ASSERT_TRUE(list.Draw(&canvas.dc, 1, CPoint(7, 9)));
        EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1) << c.nId;
        const QImage decoded = DecodedHere(c.nId);
        EXPECT_TRUE(SamePixels(canvas.Snapshot(), DrawnOver(before, CellOf(decoded, 1, c.cx, c.cy),
                                                            QRect(7, 9, c.cx, c.cy))))
            << c.nId;
        for (int i = 0; i < list.GetImageCount(); ++i) {
            const QImage* pImage = list.GetPicture(i);
            ASSERT_NE(pImage, nullptr) << c.nId << " " << i;
            // The list holds the strip twice, so the index wraps round: image 4 of the PNG list is
            // cell 1 of the second copy, 4 % 3.
            EXPECT_TRUE(SamePixels(*pImage, CellOf(decoded, i % c.nCount, c.cx, c.cy))) << c.nId << " " << i;
        }
        // Indexes just outside both ends give null or a failed drawing.
        EXPECT_EQ(list.GetPicture(-1), nullptr);
        EXPECT_EQ(list.GetPicture(list.GetImageCount()), nullptr);
        EXPECT_FALSE(list.Draw(&canvas.dc, list.GetImageCount(), CPoint(0, 0)));
        EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1) << "the strip was decoded once";
    }
    // The PNG's cells as drawn: the dot of each cell where it was put.
    CImageList list;
    list.Create(16, 12);
    CPicture strip;
    ASSERT_TRUE(strip.LoadResource(kPngStrip));
    EXPECT_EQ(strip.GetWidth(), 48);
    EXPECT_EQ(strip.GetHeight(), 12);
    list.Add(strip);
    const QRgb colours[3] = {qRgb(220, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 230)};
    for (int i = 0; i < 3; ++i) {
        // Converted out of the premultiplied format, so that the colours and the alpha can be read
        // as plain values.
        const QImage cell = list.GetPicture(i)->convertToFormat(QImage::Format_ARGB32);
        // Pixel (8, 8) lies clear of the dots, which sit at (2, 2), (3, 3) and (4, 4), and of the
        // half-transparent row 11. As the dot moves with the cell, a cut at the wrong place would
        // show.
        EXPECT_EQ(cell.pixel(8, 8), colours[i]) << i;
        EXPECT_EQ(cell.pixel(i + 2, i + 2), qRgb(255, 255, 255)) << i;
        EXPECT_EQ(qAlpha(cell.pixel(8, 11)), 128) << i;
    }
}

TEST(ImageList, EmptiedOrCopiedListsKeepTheirCounts)
{
    gditest::EnsureApp();
    CImageList list;
    CPicture strip, missing;
    ASSERT_TRUE(strip.LoadResource(kPngStrip));
    EXPECT_EQ(list.Add(strip), -1) << "a list not created takes nothing";
    // A width of 0 is refused, and the list can still be created properly afterwards.
    ASSERT_FALSE(list.Create(0, 16));
    ASSERT_TRUE(list.Create(20, 12));
    EXPECT_EQ(list.Add(missing), -1);
    EXPECT_EQ(list.Add(strip), 0);
    // The 8 columns left over after two images of 20 are dropped.
    EXPECT_EQ(list.GetImageCount(), 2) << "48 / 20: two whole images";
    // Copied before any image was asked for, so the copy must still be able to cut its strip after
    // the first list has been emptied.
    const CImageList copy = list;
    list.DeleteImageList();
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(list.GetPicture(0), nullptr);
    ASSERT_EQ(copy.GetImageCount(), 2);
    ASSERT_NE(copy.GetPicture(1), nullptr);
    EXPECT_TRUE(SamePixels(*copy.GetPicture(1), CellOf(DecodedHere(kPngStrip), 1, 20, 12)));
    // An emptied list can be created again with another cell size; at 48 wide the same strip is a
    // single image.
    ASSERT_TRUE(list.Create(48, 12));
    EXPECT_EQ(list.Add(strip), 0);
    EXPECT_EQ(list.GetImageCount(), 1);
}

TEST(ImageList, AToolBarDecodesItsImagesWhenItsButtonsAreDrawn)
{
    gditest::EnsureApp();
    const int nBefore = CPicture::GetDecodeCount();
    CImageList images;
    images.Create(16, 16);
    CPicture strip;
    ASSERT_TRUE(strip.LoadResource(140));
    ASSERT_EQ(images.Add(strip), 0);
    ProbeBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, "bar", 0xE800));
    // The entry with id 0 takes no image, so the images go to the buttons in turn: entry 0 gets
    // image 0 and entry 2 gets image 1.
    const UINT ids[3] = {33951, 0, 33952};
    ASSERT_TRUE(bar.SetButtons(ids, 3));
    bar.SetImageList(&images);
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore) << "a hidden bar decodes nothing";
    // The owner may drop its list: the buttons keep their images.
    images.DeleteImageList();
    const QImage decoded = DecodedHere(140);
    for (int i : {0, 2}) {
        const QIcon icon = bar.Button(i)->icon();
        ASSERT_FALSE(icon.isNull()) << i;
        // Asking the icon for its pixmap stands in for the painting of the button. Both buttons'
        // images come from one strip, which is why the count below rises by just one.
        const QImage shown = icon.pixmap(QSize(16, 16)).toImage();
        EXPECT_TRUE(SamePixels(shown, CellOf(decoded, i == 0 ? 0 : 1, 16, 16))) << i;
    }
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1);
}

TEST(Picture, ThreadsDrawingAPictureFirstDecodeItOnce)
{
    gditest::EnsureApp();
    const int nBefore = CPicture::GetDecodeCount();
    CPicture picture;
    ASSERT_TRUE(picture.LoadResource(350));
    // Both vectors have their full length before the threads start, so each thread writes only its
    // own element and needs no lock.
    std::vector<const QImage*> seen(6, nullptr);
    std::vector<QSize> sizes(6);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            CPicture own;
            // The result isn't checked here: a failed load would show below as a size other than
            // 16 x 20.
            own.LoadResource(350);
            sizes[i] = QSize(own.GetWidth(), own.GetHeight());
            // Odd threads ask a picture of their own, even ones the shared picture, so the first
            // decode is contended both through one object and through several of the same id.
            seen[i] = i % 2 ? own.GetImage() : picture.GetImage();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore + 1);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], picture.GetImage()) << i;
        EXPECT_EQ(sizes[i], QSize(16, 20)) << i;
    }
}

// Last: it decodes every picture.
TEST(PictureSize, SizesReadBeforeDecodingAreTheSizesOfTheDecodedPictures)
{
    gditest::EnsureApp();
    struct Sized
    {
        UINT nId;
        CPicture picture;
        QSize size;
    };
    std::vector<Sized> all;
    QDirIterator it(QStringLiteral(":/img"), {QStringLiteral("*.svg"), QStringLiteral("*.png")}, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        bool bNumber = false;
        // Files whose base name isn't a number have no resource id and are left out.
        const UINT nId = file.baseName().toUInt(&bNumber);
        if (bNumber) all.push_back({nId, CPicture(), QSize()});
    }
    ASSERT_GT(all.size(), 100u);
    const int nBefore = CPicture::GetDecodeCount();
    // Loading and decoding are two separate passes, so that the count can be checked in between,
    // when every size has been read and nothing drawn yet.
    for (Sized& s : all) {
        ASSERT_TRUE(s.picture.LoadResource(s.nId)) << s.nId;
        s.size = QSize(s.picture.GetWidth(), s.picture.GetHeight());
    }
    EXPECT_EQ(CPicture::GetDecodeCount(), nBefore) << "no picture was decoded for its size";
    for (Sized& s : all) {
        const QImage* pImage = s.picture.GetImage();
        ASSERT_NE(pImage, nullptr) << s.nId;
        EXPECT_FALSE(s.size.isEmpty()) << s.nId;
        EXPECT_EQ(s.size, LogicalSizeOf(*pImage)) << s.nId;
        // The size must not change once the picture is decoded, or a layout made before the first
        // drawing would no longer fit.
        EXPECT_EQ(s.size, QSize(s.picture.GetWidth(), s.picture.GetHeight())) << s.nId;
        EXPECT_TRUE(SamePixels(*pImage, DecodedHere(s.nId))) << s.nId;
    }
    // A lower bound rather than the number of files, since pictures used by earlier tests may be
    // decoded already.
    EXPECT_GT(CPicture::GetDecodeCount(), nBefore + 100);
}
