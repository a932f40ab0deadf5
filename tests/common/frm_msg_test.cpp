#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/frm_msg.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;

namespace {

class FrmMsgTest : public ::testing::Test {
protected:
    void TearDown() override {
        FrmMsg::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(FrmMsgTest, OpensCentredOnTheTopEdgeAboveEveryWindowWithRoundedCorners) {
    FrmMsg* splash = FrmMsg::instance();
    splash->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash->size(), QSize(360, 75));
    EXPECT_EQ(splash->pos(), QPoint(screen.width() / 2 - 180, 0));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash->windowTitle(), u"Tarvik"_s);
    EXPECT_EQ(splash->LabelPatientez[0]->text(), u"Patientez S.V.P."_s);

    const QRegion shape = splash->mask();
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

TEST_F(FrmMsgTest, UnloadThenLoadStartsFromTheDesign) {
    FrmMsg::instance()->LabelMsgInit->setText(u"Etape"_s);
    FrmMsg::unload();
    EXPECT_FALSE(FrmMsg::isLoaded());
    EXPECT_EQ(FrmMsg::instance()->LabelMsgInit->text(), u"Tarvik"_s);
    EXPECT_TRUE(FrmMsg::isLoaded());
}

} // namespace
