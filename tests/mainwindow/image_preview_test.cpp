/*
 * Checks the picture helpers at two levels. The arithmetic tests run tables of inputs through the
 * format text and the two fitting functions, with no file involved. The file tests write pictures
 * into a temporary folder and read them back through readPicture, comparing the size it reports
 * with the size they were made with; text under a picture's name must give an error instead.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "mainwindow/image_preview.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;
using mainwindow::PreviewSize;

namespace {

TEST(ImagePreviewArithmetic, FormatTextComesFromTheExtension) {
    struct Case {
        QString extension;
        QString text;
    };
    // The .png row differs from the others: it is only put in capitals and keeps its dot. An empty
    // extension stays empty.
    for (const Case& c :
         {Case{u".JPG"_s, u"JPEG"_s}, Case{u".jpeg"_s, u"JPEG"_s}, Case{u".gif"_s, u"GIF"_s},
          Case{u".Bmp"_s, u"BMP"_s}, Case{u".png"_s, u".PNG"_s}, Case{QString(), QString()}}) {
        EXPECT_EQ(mainwindow::imageFormatText(c.extension), c.text) << c.extension.toStdString();
    }
}

TEST(ImagePreviewArithmetic, LockedSizesKeepTheRatioWithinTheRssRanges) {
    struct Case {
        const char* name;
        bool byWidth;
        int32_t value;
        float ratio;
        PreviewSize size;
    };
    // The ratio is width over height. Height 31 at ratio 2 asks for width 62, which is raised to
    // 88, and the height is worked out again as 88 / 2 = 44. At ratio 10, width 88 gives height
    // 8.8; raised to 31 it asks for width 310, so the result stops at 144 by 31 and the ratio is
    // given up.
    const Case cases[] = {
        {"width 100, ratio 2", true, 100, 2.0F, {100, 50}},
        {"width 88, square", true, 88, 1.0F, {88, 88}},
        {"width 144, ratio 2", true, 144, 2.0F, {144, 72}},
        {"height 31, ratio 2: the width would be below 88", false, 31, 2.0F, {88, 44}},
        {"height 400, ratio 2: the width would be above 144", false, 400, 2.0F, {144, 72}},
        {"height 88, square", false, 88, 1.0F, {88, 88}},
        {"width 88, ratio 0.5: the height 176", true, 88, 0.5F, {88, 176}},
        // Pictures that fit neither range end at a corner, by either dimension.
        {"width, ratio 10", true, 88, 10.0F, {144, 31}},
        {"height, ratio 10", false, 31, 10.0F, {144, 31}},
        {"width, ratio 0.1", true, 88, 0.1F, {88, 400}},
        {"height, ratio 0.1", false, 400, 0.1F, {88, 400}},
        // Halves go to the even neighbour: 125 / 2 = 62.5.
        {"height half", true, 125, 2.0F, {125, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewSize s = c.byWidth ? mainwindow::fitWidth(c.value, c.ratio)
                                        : mainwindow::fitHeight(c.value, c.ratio);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
    }
}

TEST(ImagePreviewFile, ReadsOwnSizeFromEachFormatAndRefusesOtherFiles) {
    QTemporaryDir dir;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const char* format : {"JPG", "PNG", "BMP"}) {
        const QString path = dir.filePath(u"logo."_s + QLatin1String(format));
        ASSERT_TRUE(image.save(path, format));
        const platform::Result<mainwindow::PictureFile> read = mainwindow::readPicture(path);
        ASSERT_TRUE(read.ok()) << format;
        EXPECT_EQ(read.value().ownSize, QSize(200, 100)) << format;
        EXPECT_FALSE(read.value().preview.isNull()) << format;
    }
    // A GIF made by ffmpeg.
    const QString gif = dir.filePath(u"logo.gif"_s);
    // Qt reads GIF but has no writer for it, hence the outside program. If it cannot be started,
    // waitForFinished returns false and the test stops there.
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"color=c=red:s=60x30"_s, u"-frames:v"_s, u"1"_s, gif});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    EXPECT_EQ(mainwindow::readPicture(gif).value().ownSize, QSize(60, 30));

    const QString text = dir.filePath(u"faux.jpg"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    // Closing flushes the bytes, so readPicture meets the text and not an empty file.
    f.close();
    const platform::Result<mainwindow::PictureFile> bad = mainwindow::readPicture(text);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().number(), mainwindow::kInvalidPicture);
    EXPECT_FALSE(bad.error().description().isEmpty());
}

TEST(ImagePreviewFile, ALargePictureIsDecodedSmallButMeasuredWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"grande.jpg"_s);
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "JPG"));
    const mainwindow::PictureFile picture = mainwindow::readPicture(path).value();
    EXPECT_EQ(picture.ownSize, QSize(4000, 3000));
    // 400 and 144 are the upper ends of the height and width ranges, so the preview covers the
    // largest size shown. At 4:3 a height of 400 means a width of about 533; staying below 1000
    // shows that the picture was not decoded at its full 4000.
    EXPECT_GE(picture.preview.height(), 400);
    EXPECT_GE(picture.preview.width(), 144);
    EXPECT_LT(picture.preview.width(), 1000);
}

} // namespace
