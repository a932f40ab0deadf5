/*
 * Checks a small frameless wait window: its place and shape on the screen, the step texts written
 * to its label, and its return to the design state after an unload. The tests take the window from
 * instance(), show it, set the label's text and process events before they measure. The label
 * keeps the full caption, while shownText() tells what is drawn, possibly shortened. TearDown
 * unloads the window, so no test inherits another's text.
 */
#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/frm_msg.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;

namespace {

class FrmMsgTest : public ::testing::Test {
protected:
    void TearDown() override {
        FrmMsg::unload();
        // An object given to deleteLater is destroyed by an event loop or by an explicit send such
        // as this one; no loop runs between the tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(FrmMsgTest, OpensCentredOnTheTopEdgeAboveEveryWindowWithRoundedCorners) {
    FrmMsg* splash = FrmMsg::instance();
    splash->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash->size(), QSize(360, 75));
    // 180 is half of the 360 pixel width, so the middle of the window falls on the middle of the
    // screen.
    EXPECT_EQ(splash->pos(), QPoint(screen.width() / 2 - 180, 0));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash->windowTitle(), u"Tarvik"_s);
    EXPECT_EQ(splash->LabelPatientez[0]->text(), u"Patientez S.V.P."_s);

    const QRegion shape = splash->mask();
    // In a window of 360 by 75 the last pixel is (359, 74). The four corner pixels are cut off,
    // while the edge points and (12, 12) stay, which bounds how far the rounding may reach in.
    for (const QPoint p : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 74), QPoint(359, 74)}) {
        EXPECT_FALSE(shape.contains(p)) << p.x() << "," << p.y();
    }
    for (const QPoint p : {QPoint(180, 0), QPoint(0, 37), QPoint(180, 37), QPoint(12, 12)}) {
        EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
    }
}

TEST_F(FrmMsgTest, ShowsStepTextsAndCanBeCaptured) {
    FrmMsg* splash = FrmMsg::instance();
    EXPECT_EQ(splash->LabelMsgInit->text(), u"Tarvik"_s);
    splash->show();
    for (const QString& etape :
         {u"Feedmill: Init: Load FrmSetup"_s, u"Feedmill: Setup: Init: Folders"_s, u"Fin"_s}) {
        SCOPED_TRACE(etape.toStdString());
        splash->LabelMsgInit->setText(etape);
        // Lets the label take its new geometry before its width is compared with that of the text.
        QCoreApplication::processEvents();
        EXPECT_EQ(splash->LabelMsgInit->text(), etape);
        EXPECT_GE(splash->LabelMsgInit->width(),
                  QFontMetrics(splash->LabelMsgInit->font()).horizontalAdvance(etape));
        EXPECT_TRUE(splash->LabelMsgInit->isVisible());
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"splash.png"_s);
    ASSERT_TRUE(splash->grab().save(file));
    const QImage image(file);
    EXPECT_EQ(image.size(), QSize(360, 75));
    // The background is drawn, not left blank.
    EXPECT_NE(image.pixelColor(180, 70), image.pixelColor(180, 2));
}

// A step that names a file shows it within the window: whole when it fits, else with its middle
// left out, so that both the drive and the file's name are read.
TEST_F(FrmMsgTest, AStepTooLongForTheWindowKeepsItsStartAndItsEnd) {
    FrmMsg* splash = FrmMsg::instance();
    splash->show();
    const QString start = u"Upload: C:\\TK_Data\\"_s;
    const QString end = u"\\Upload\\POD00012_ART00034.mp3"_s;
    struct Case {
        const char* name;
        QString text;
        bool whole;
    };
    // The second case puts 12 folders of 10 characters, 120 in all, between the same start and
    // end, so only the middle differs.
    const Case cases[] = {
        {"short", start + end, true},
        {"a long path", start + u"Emissions\\"_s.repeated(12) + end, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        splash->LabelMsgInit->setText(c.text);
        QCoreApplication::processEvents();
        EXPECT_EQ(splash->LabelMsgInit->text(), c.text) << "the caption is kept whole";
        // The label must leave 12 pixels free on each side, so it has at most 336 of the 360.
        const QRect inside = splash->rect().adjusted(12, 0, -12, 0);
        EXPECT_TRUE(inside.contains(splash->LabelMsgInit->geometry()))
            << splash->LabelMsgInit->geometry().x() << " " << splash->LabelMsgInit->width();
        const QString shown = splash->LabelMsgInit->shownText();
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
        } else {
            EXPECT_NE(shown, c.text);
            EXPECT_TRUE(shown.startsWith(start.left(8))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(u"ART00034.mp3"_s)) << shown.toStdString();
        }
        EXPECT_LE(splash->LabelMsgInit->fontMetrics().horizontalAdvance(shown),
                  splash->LabelMsgInit->contentsRect().width());
        // Centred across the window.
        EXPECT_LE(std::abs(splash->LabelMsgInit->geometry().center().x() - splash->width() / 2), 1);
    }
}

TEST_F(FrmMsgTest, UnloadThenLoadStartsFromTheDesign) {
    FrmMsg::instance()->LabelMsgInit->setText(u"Etape"_s);
    FrmMsg::unload();
    EXPECT_FALSE(FrmMsg::isLoaded());
    // The old window is gone, so instance() builds a new one, whose label holds the design text
    // again instead of the step.
    EXPECT_EQ(FrmMsg::instance()->LabelMsgInit->text(), u"Tarvik"_s);
    EXPECT_TRUE(FrmMsg::isLoaded());
}

} // namespace
