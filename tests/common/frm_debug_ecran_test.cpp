/*
 * Traces lines to the debug window's list and checks that tracing loads the window without showing
 * it, that newer lines go on top, and that unloading clears the window's check box.
 */
#include "common/frm_debug_ecran.h"
#include "log_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::LogTest;

TEST_F(LogTest, ScreenTraceFillsTheHiddenDebugWindow) {
    Lib_Public::TraceDebugEcran(u"first"_s);
    Lib_Public::PbBTraceDebugEcran = true;
    Lib_Public::TraceLog(-1, -1, -1, u"traced"_s);
    ASSERT_TRUE(FrmDebugEcran::isLoaded());
    FrmDebugEcran* w = FrmDebugEcran::instance();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), u"Debug"_s);
    EXPECT_EQ(w->size(), QSize(8550 / 15, 2970 / 15));
    EXPECT_EQ(w->ListeDebug->geometry(), QRect(0, 0, w->width() - 8, w->height() - 30));
    ASSERT_EQ(w->ListeDebug->count(), 2);
    EXPECT_EQ(w->ListeDebug->item(0)->text(), u"14:03:07:042 Lib_Public:TraceLog"_s);
    EXPECT_EQ(w->ListeDebug->item(1)->text(), u"14:03:07:042 first"_s);
    Lib_Public::PbBTraceDebugEcran = false;

    // Two lines are there already, so 1999 more make 2001, still kept; the next call empties the
    // list and leaves only its own line, hence 1.
    for (int i = 0; i < 1999; ++i) {
        Lib_Public::TraceDebugEcran(u"more"_s);
    }
    EXPECT_EQ(w->ListeDebug->count(), 2001);
    Lib_Public::TraceDebugEcran(u"last"_s);
    EXPECT_EQ(w->ListeDebug->count(), 1);

    common::logControls().CheckDebugEcran.setValue(true);
    FrmDebugEcran::unload();
    EXPECT_FALSE(FrmDebugEcran::isLoaded());
    EXPECT_FALSE(common::logControls().CheckDebugEcran.value());
}
