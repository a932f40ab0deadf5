// The report of a failed component call: a framed entry, an incident when asked.
#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "sound/lib_directx.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

TEST(AfficherErreurVEDeride, FramesNegativeCodesOnly) {
    struct Case {
        const char* name;
        int32_t code;
        bool incident;
        QString text; // empty: nothing logged
    };
    const Case cases[] = {
        {"invalid player, incident", -1, true,
         u"Err: The call was made to an invalid player (probably the InitSoundSystem method was "
         u"not called) |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"memory, not an incident", -2, false,
         u"Err: Not enough memory |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"a code without text", -95, false, u"Err: -95 |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"success", 0, true, {}},
        {"positive", 5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestSite site;
        testsupport::LogCapture log;
        int32_t code = c.code;
        Lib_DirectX::AfficherErreurVEDeride(code, 0, 2, u"PlaySound"_s, u"Frm_Main:Lecture"_s,
                                            c.incident);
        const QStringList incidents = common::logControls().ListeIncidents.lines();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_TRUE(incidents.isEmpty());
            continue;
        }
        const QString frame(c.text.size(), c.incident ? u'+' : u'-');
        const QString columns = testsupport::logColumns(-1, 0, 2);
        EXPECT_EQ(log.lines(), (QStringList{columns + frame, columns + c.text, columns + frame}));
        EXPECT_EQ(incidents.size(), c.incident ? 1 : 0);
    }
}
