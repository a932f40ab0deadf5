#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRgb>

#include <gtest/gtest.h>

#include "common/date_vb.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "platform/controls/combo_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"
#include "sound/frm_liste_formats.h"
#include "test_site.h"

class Frm_Main;

namespace soundtest {

using namespace Qt::StringLiterals;

// 31 January 2024 at 14:05:09.
inline const QDateTime kNow{QDate(2024, 1, 31), QTime(14, 5, 9)};
inline const QString kWindowTitle = u"Feedmill - test"_s;
// The background of the waveform's picture.
inline constexpr QRgb kFond = 0xFF404040;

// The main window and the options window loaded (not started), the clock on kNow, the
// upload format "mp3", boxes answered and recorded by the test.
class SoundTest : public testsupport::TestSiteFixture {
protected:
    // Loads the two windows (sound_fixture.cpp: only it sees the whole main window).
    void SetUp() override;

    void setFormat(const QString& format) const {
        setup->ComboPodcastSonFormat->setCurrentIndex(
            setup->ComboPodcastSonFormat->findText(format));
        ASSERT_EQ(setup->ComboPodcastSonFormat->Text(), format);
    }

    // The log lines so far, written to the day file or still in the lists: "c1:c2:c3:text".
    QStringList logLines() const {
        QStringList out;
        for (const QString& l : rawLogLines()) {
            out << testsupport::logColumnsAndText(l);
        }
        return out;
    }
    bool logged(const QString& text) const {
        for (const QString& l : rawLogLines()) {
            if (testsupport::logText(l) == text) {
                return true;
            }
        }
        return false;
    }
    QStringList rawLogLines() const {
        QStringList lines;
        // The options window's load may move the log folder.
        QDirIterator it(site.native(Lib_Public::PbSDossierLog), {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                lines << QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
            }
        }
        return lines << testsupport::logListLines();
    }
    bool incident(const QString& text) const {
        for (const QString& l : common::logControls().ListeIncidents.lines()) {
            if (testsupport::logText(l).trimmed() == text) {
                return true;
            }
        }
        return false;
    }
    // Forgets what was logged so far.
    void clearLog() const {
        for (const QString& f :
             QDir(site.native(Lib_Public::PbSDossierLog)).entryList({u"*.Log"_s}, QDir::Files)) {
            QFile::remove(site.native(Lib_Public::PbSDossierLog) + u'/' + f);
        }
        common::logControls().ListeLog.clear();
        common::logControls().ListeLogTemp.clear();
        common::logControls().ListeIncidents.Clear();
    }

    static common::DateVb now() { return common::DateVb::fromQDateTime(kNow); }

    Frm_Main* main = nullptr;
    FrmSetup* setup = nullptr;
    QList<platform::win::MsgBoxRequest> boxes;
};

} // namespace soundtest
