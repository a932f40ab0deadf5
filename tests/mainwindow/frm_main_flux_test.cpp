/*
 * Tests how the main window's feed commands and its log menu item reach outside programs. The
 * fixture gives the data engine a fixed answer, replaces the feed writers with a stub, and gathers
 * loads, writes and message boxes into one ordered list, so a test can check both what happened
 * and in what order. Programs to be launched are replaced by small shell scripts that note their
 * arguments in a record file, which the test polls before comparing. The log test adds a fixed
 * clock and scripted file dialog answers.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <optional>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "feed/flux.h"
#include "local_clock.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "scoped_env.h"
#include "scripted_engine.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class FeedViewTest : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;

    void SetUp() override {
        // The loader finds no show and leaves the feed record as set here; the writers write
        // the built-in page and the RSS file into a folder that exists, then the test gives the
        // path each one hands to the opener.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbSDossierSettings.clear();
        Lib_Data_BTRieve::PbIBtrFichierDemande[0][43][1] = -1;
        Lib_Data_BTRieve::PbBBtrFichierOuvert[0][43][1] = true;
        Lib_Data_BTRieve::PbIBtrLngEnregistrement[43] = 4000;
        // Each engine call gets KeyNotFound, whatever the call asks for. The engine is installed
        // before the main window is obtained, so any call made during its start-up meets the same
        // answer.
        engine.force = [](const testsupport::EngineCall&) -> std::optional<int16_t> {
            return platform::btrieve::status::KeyNotFound;
        };
        engine.install();
        PbTFlux.FluxStandard = u"O"_s;
        QDir().mkpath(site.native(u"C:\\Temp"_s));
        FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
        main = Frm_Main::instance();
        main->show();
        // Prompts join the same list as loads and writes, so an unexpected message box breaks the
        // event comparison instead of holding the test up.
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            events << u"box "_s + r.prompt;
            return platform::win::mb::vbOK;
        });
        loads.emplace([this](int16_t zone, const QString& emission, const QString& article) {
            events << u"load %1 [%2] [%3]"_s.arg(zone).arg(emission, article);
        });
        // Returns writtenPath as it stands at the moment of the call, so a test can change the
        // outcome between two clicks. It is null unless a test sets it, which stands for a writer
        // that produced no file.
        writes.emplace([this](const QString& writer, const QString&) {
            events << u"write "_s + writer;
            return writtenPath;
        });
    }
    void TearDown() override {
        writes.reset();
        loads.reset();
    }

    // A program that appends its argument count and first argument to `record`, one line per
    // run, then marks the run done.
    QString recorder(const QString& name, const QString& record) const {
        const QString path = site.root() + u"/bin/"_s + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> \"" + record.toUtf8() +
                "\"\ntouch \"" + record.toUtf8() + ".done\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Waits, without asserting any duration, for the recorder's run, then reads its lines.
    static QStringList awaitRecord(const QString& record) {
        // The 30 seconds only bound a hang, since the loop ends once the marker exists. On expiry
        // the result is whatever was recorded, or an empty list without a record, and the caller's
        // comparison then fails. The marker stays, so a second wait on the same record would not
        // wait for a new run.
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(record + u".done"_s) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QFile f(record);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    testsupport::ForcingEngine engine;
    Frm_Main* main = nullptr;
    QStringList events;
    QString writtenPath;
    std::optional<FrmDetailDonnees::TransfertFile2StructureObserver::Guard> loads;
    std::optional<Frm_Main::FeedWrittenStub::Guard> writes;
};

TEST_F(FeedViewTest, TheEpisodeCodeGoesOnlyFromTheEpisodesTab) {
    struct Case {
        const char* name;
        int tab;
        QString article;
        QString loaded;
    };
    const Case kCases[] = {
        {"shows", 0, u"ART00007"_s, QString()},
        {"episodes", 1, u"ART00007"_s, u"ART00007"_s},
        {"episodes, blank code", 1, u"   "_s, QString()},
        {"episodes, no code", 1, QString(), QString()},
        {"publication", 2, u"ART00007"_s, QString()},
        {"incidents", 3, u"ART00007"_s, QString()},
    };
    main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
    // The cases share one window, so tab and article code are set afresh and events is cleared
    // after that, leaving just what the three commands add.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        main->SftTabsMain->setCurrentPage(c.tab);
        main->TexteArticle[article::texte::Code]->setText(c.article);
        events.clear();
        main->Mnu10ContenuFlux_Click();
        main->Mnu10Flux_Click();
        main->CommandVisualiser_Click();
        const QString load = u"load 0 [POD00001] [%1]"_s.arg(c.loaded);
        // The feed record is loaded before each writer runs.
        EXPECT_EQ(events, (QStringList{load, u"write Frm_Main:FluxGenererContenu"_s, load,
                                       u"write Frm_Main:FluxGenererHTML"_s, load,
                                       u"write Frm_Main:FluxGenererHTML"_s}));
    }
}

TEST_F(FeedViewTest, AWrittenFileReachesTheOpenerWholeAndNoPathOpensNothing) {
    const QString record = site.root() + u"/opened.txt"_s;
    recorder(u"xdg-open"_s, record);
    // The site's bin folder comes first, so the script is found ahead of an installed xdg-open.
    // The old PATH is kept because the script itself needs touch.
    const testsupport::ScopedEnv path("PATH",
                                      (site.root() + u"/bin:"_s).toUtf8() + qgetenv("PATH"));
    main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);

    // A writer that failed gives no path: nothing is opened.
    writtenPath.clear();
    main->Mnu10ContenuFlux_Click();
    // The spaces, quotes, semicolon and $( ) would all mean something to a shell. The name must
    // arrive unchanged as one argument, hence the expected count of 1.
    const QString file = u"C:\\Temp\\Flux de \"l'émission\"; $(rm -rf x).html"_s;
    site.writeFile(file, "<html/>");
    writtenPath = file;
    main->CommandVisualiser_Click();

    EXPECT_EQ(awaitRecord(record), QStringList{u"1:"_s + site.native(file)});
}

TEST_F(FeedViewTest, LogItemProposesTodaysLogAndACancelOpensNothing) {
    testsupport::LocalClock clock;
    // With the clock at 5 March 2026 the proposed name is 20260305.Log. The file chosen later is
    // 20260301.Log, so the final check tells the user's choice from the proposal.
    clock.set(QDate(2026, 3, 5), QTime(9, 30));
    const QString dossier = u"C:\\AudioLog\\Histo\\"_s;
    QDir().mkpath(site.native(dossier));
    Lib_Public::PbSDossierLog = dossier;
    const QString journal = dossier + u"20260301.Log"_s;
    site.writeFile(journal, "x");
    const QString record = site.root() + u"/viewed.txt"_s;
    const testsupport::ScopedEnv viewer("TARVIK_TEXT_VIEWER",
                                        recorder(u"viewer"_s, record).toUtf8());

    std::vector<platform::win::FileDialogRequest> asked;
    // Empty means the dialog is cancelled. The answerer reads it by reference, so assigning it
    // later changes the next answer.
    std::optional<QString> choice;
    seams.set(&platform::win::setFileDialogAnswerer,
              [&](const platform::win::FileDialogRequest& r) {
                  asked.push_back(r);
                  return choice;
              });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // Ctrl+F2, cancelled; then the menu item, a file chosen.
    QTest::keyClick(main, Qt::Key_F2, Qt::ControlModifier);
    choice = journal;
    main->Mnu01Log->trigger();

    ASSERT_EQ(asked.size(), 2U);
    for (const platform::win::FileDialogRequest& r : asked) {
        EXPECT_EQ(r.kind, platform::win::FileDialogRequest::Kind::OpenFile);
        EXPECT_EQ(r.initialFolder, dossier);
        EXPECT_EQ(r.fileName, dossier + u"20260305.Log"_s);
    }
    EXPECT_EQ(awaitRecord(record), QStringList{u"1:"_s + site.native(journal)});
}

} // namespace
