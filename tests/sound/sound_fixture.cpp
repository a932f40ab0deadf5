/*
 * Prepares each sound test: folders, clock and message answers are set before the two windows are
 * fetched, and the upload format last, because setFormat works through the options window.
 */
#include "sound_fixture.h"

#include "mainwindow/frm_main.h"

namespace soundtest {

void SoundTest::SetUp() {
    QDir().mkpath(site.native(u"C:\\Log\\"_s));
    Lib_Public::PbSDossierLog = u"C:\\Log\\"_s;
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    platform::win::clock::setNowSource([] { return kNow; });
    platform::win::setMsgBoxAnswerer([this](const platform::win::MsgBoxRequest& r) {
        boxes << r;
        return platform::win::mb::vbNo;
    });
    main = Frm_Main::instance();
    main->setWindowTitle(kWindowTitle);
    setup = FrmSetup::instance();
    setFormat(u"mp3"_s);
}

} // namespace soundtest
