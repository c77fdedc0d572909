// The animated picture: a strip of square frames cut from a picture
// resource, played in a loop on the window's timer, each frame drawn
// centred in the control; a missing resource shows nothing and plays
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "QtTestApp.h"
#include "TestSupport.h"
#include "controls/PictureEx.h"
#include "platform/Wnd.h"

namespace {

class PictureExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::EnsureQtApp("controls_test");
        ASSERT_TRUE(m_parent.CreateEx(0, "picture", WS_POPUP, CRect(0, 0, 120, 60), nullptr, 0));
    }
    QImage Shown(CPictureEx& picture)
    {
        QApplication::processEvents();
        return picture.m_hWnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int Coloured(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
        return n;
    }
    CWnd m_parent;
};

}  // namespace

TEST_F(PictureExTest, PlaysTheFramesOfTheStripInALoop)
{
    CPictureEx picture;
    ASSERT_TRUE(picture.Create(CRect(10, 10, 34, 34), &m_parent, 1267));
    EXPECT_FALSE(picture.Draw()) << "nothing loaded yet";
    ASSERT_TRUE(picture.LoadResource(683));
    EXPECT_EQ(picture.GetFrameCount(), 12);
    EXPECT_EQ(picture.GetFrame(), 0);
    EXPECT_FALSE(picture.IsPlaying()) << "loading does not start it";

    // Each step shows another frame; after the last comes the first.
    const QImage first = Shown(picture);
    EXPECT_GT(Coloured(first), 20) << "the frame is drawn";
    picture.NextFrame();
    const QImage second = Shown(picture);
    EXPECT_NE(first, second);
    for (int k = 1; k < 12; ++k) picture.NextFrame();
    EXPECT_EQ(picture.GetFrame(), 0);
    EXPECT_EQ(Shown(picture), first);

    // Started, the window's timer moves the frames on by itself.
    ASSERT_TRUE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    testsupport::ScaledLimit limit(20000);
    while (picture.GetFrame() < 2 && !limit.Passed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(picture.GetFrame(), 2);
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
    const int nStopped = picture.GetFrame();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3 * static_cast<int>(CPictureEx::kFrameMs)) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(picture.GetFrame(), nStopped) << "stopped, it stays";
}

TEST_F(PictureExTest, AMissingPictureShowsAndPlaysNothing)
{
    CPictureEx picture;
    ASSERT_TRUE(picture.Create(CRect(10, 10, 34, 34), &m_parent, 1267));
    EXPECT_FALSE(picture.LoadResource(99999));
    EXPECT_EQ(picture.GetFrameCount(), 0);
    EXPECT_FALSE(picture.Draw());
    EXPECT_FALSE(picture.IsPlaying());
    picture.NextFrame();
    EXPECT_EQ(picture.GetFrame(), 0);
    EXPECT_EQ(Coloured(Shown(picture)), 0);
}
