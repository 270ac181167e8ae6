// The painted image lists.
#include "db/ui/uImageList.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One fixed pixel format gives the callers a known alpha channel and lets pictures be compared
// byte by byte.
QImage Picture(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32); }

// One pixel that is not fully transparent is enough.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(ImageList, EveryIndexHasAPictureAtBothSizesAndOthersNone)
{
    for (int i = 0; i < kSmallImageCount; ++i) {
        for (int size : {16, 32}) {
            const QImage image = Picture(SmallImage(i), size);
            EXPECT_EQ(image.size(), QSize(size, size)) << i;
            EXPECT_TRUE(HasInk(image)) << i << " at " << size;
        }
        EXPECT_TRUE(HasInk(Picture(LargeImage(i), 48))) << i;
    }
    for (int i = 0; i < kStateImageCount; ++i)
        EXPECT_TRUE(HasInk(Picture(StateImage(i), 16))) << i;
    // The counts are the first invalid indexes. Outside the range the icon must be null, not just
    // an empty picture.
    for (int i : {-1, kSmallImageCount})
        EXPECT_TRUE(SmallImage(i).isNull()) << i;
    for (int i : {-1, kStateImageCount, 255})
        EXPECT_TRUE(StateImage(i).isNull()) << i;
}

TEST(ImageList, PicturesThatMeanDifferentThingsLookDifferent)
{
    // Equal pictures fall together in the set, so it is smaller than the list as soon as two
    // match. The comparison is exact: one differing pixel makes two pictures distinct. ARGB32 uses
    // four bytes a pixel, so rows have no padding that could differ.
    const auto distinct = [](const std::vector<QImage>& images) {
        QSet<QByteArray> seen;
        for (const QImage& image : images)
            seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        return seen.size() == static_cast<int>(images.size());
    };
    std::vector<QImage> meaningful, states;
    // Among these are the image numbers that the fill routines put on their tree and picker nodes,
    // such as 24 and 39 for a building.
    for (int i : {0, 1, 2, 3, 24, 25, 26, 29, 30, 31, 32, 36, 38, 39, 40, 52})
        meaningful.push_back(Picture(SmallImage(i), 16));
    for (int i = 0; i < kStateImageCount; ++i)
        states.push_back(Picture(StateImage(i), 16));
    EXPECT_TRUE(distinct(meaningful));
    EXPECT_TRUE(distinct(states));
}

TEST(ImageList, TreeImageShowsTheOtherPictureWhenSelected)
{
    const QIcon icon = TreeImage(24, 39);
    // The icon holds both pictures, and the view's request for normal or selected mode decides
    // which one is drawn.
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    EXPECT_EQ(normal, SmallImage(24).pixmap(16, 16).toImage());
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage(), SmallImage(39).pixmap(16, 16).toImage());
    // An invalid normal index gives a null icon even though the selected index 39 is valid.
    EXPECT_TRUE(TreeImage(-5, 39).isNull());
}

}  // namespace
