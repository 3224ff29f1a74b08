/*
 * Checks writePng by a round trip through a real file in a temporary folder, then by failures: an
 * image that is null, a progress callback that throws, and a folder that does not exist.
 */
#include "view/png_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace {

// A file that cannot be opened reads as empty, so comparing with "old" also fails if the file is
// gone.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage pattern()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    // Every channel stays within 0 to 255: at x = 6, y = 4 the colour is (216, 240, 200) with
    // alpha 75.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 36, y * 60, (x + y) * 20, 255 - x * 30));
    return image;
}

}  // namespace

TEST(PngFile, WritesWhatReadsBackAndHearsProgressBeforeTheWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("picture.png");
    const QImage image = pattern();
    int heard = 0;
    const WriteFault error = writePng(image, path.toStdString(), [&](int, int) {
        EXPECT_FALSE(QFile::exists(path));  // nothing written yet
        ++heard;
    });
    EXPECT_FALSE(error);
    EXPECT_EQ(heard, 1);
    const QImage back(path);
    // A failed load gives a null image, so this stops the test before pixels are read out of
    // range.
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

// Whatever stops the write leaves the file as it was, and says why.
TEST(PngFile, AFailureLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("picture.png");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing flushes the bytes, so the later comparison sees them on disk.
    old.close();

    int heard = 0;
    EXPECT_EQ(writePng(QImage(), path.toStdString(), [&](int, int) { ++heard; }).code, WriteFault::Code::NotEncoded);
    EXPECT_EQ(heard, 0);
    // The callback's exception must reach the caller unchanged.
    EXPECT_THROW(writePng(pattern(), path.toStdString(), [](int, int) { throw Cancelled(); }), Cancelled);
    EXPECT_EQ(contents(path), "old");

    const WriteFault missing = writePng(pattern(), dir.filePath("no such folder/picture.png").toStdString());
    EXPECT_EQ(missing.code, WriteFault::Code::CannotCreate);
}
