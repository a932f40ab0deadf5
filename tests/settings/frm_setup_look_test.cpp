#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "demo_site.h"
#include "frm_setup_fixture.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

namespace {

using FrmSetupLook = settingstest::FrmSetupTest;

// With no style stored the options window takes style 17: its entry boxes turn light yellow,
// its read-only boxes keep the grey that the program fills them on.
TEST_F(FrmSetupLook, TextBoxesShowTheEntryColourOfTheDefaultStyle) {
    ASSERT_EQ(demosite::installSkins(), QString());
    Lib_Look::InitGeneralLook(-1);
    ASSERT_EQ(Lib_Look::PbLStyleLook, 17);
    FrmSetup* w = FrmSetup::instance();
    w->show();
    int entries = 0;
    for (auto* t : w->findChildren<platform::controls::TextBox*>()) {
        SCOPED_TRACE(t->objectName().toStdString());
        // Beside the text, inside the frame.
        const QColor shown = t->grab().toImage().pixelColor(t->width() - 5, t->height() / 2);
        if (t->Locked()) {
            EXPECT_NE(shown, QColor(255, 239, 178));
        } else {
            EXPECT_EQ(shown, QColor(255, 239, 178));
            ++entries;
        }
    }
    EXPECT_GT(entries, 10);
    EXPECT_TRUE(errorsOf(u"Lib_Look:LookFenetre"_s).isEmpty());
    FrmSetup::unload();
    Frm_Main::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

} // namespace
