// Record commands that fail on a station, each a started program in a child process on a site of
// the test's own: a delete that a full disk refuses keeps its row, since its record stays; a save
// whose episodes file could not be opened at start says so once.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "child_protocol.h"
#include "database/lib_data_btrieve.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "site_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;

namespace {

constexpr char kFailedCommandSite[] = "FEEDMILL_FAILED_COMMAND_SITE";
constexpr char kChildCommand[] = "FEEDMILL_FAILED_COMMAND";

using recordstest::dataFolder;

// The row of `code` in a grid, 0 when none holds it.
int32_t rowOf(const platform::controls::FpSpread& grid, const QString& code) {
    for (int32_t r = 1; r <= grid.rowCount(); ++r) {
        if (grid.cellText(1, r).trimmed() == code) {
            return r;
        }
    }
    return 0;
}

// The boxes a child showed, on one protocol line.
QByteArray boxesLine(const QStringList& boxes) {
    return QByteArray::number(boxes.size()) + " [" +
           boxes.join(u'|').replace(u'\n', u' ').toUtf8() + "]";
}

class FailedCommandsTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        TestSiteFixture::SetUp();
        ASSERT_EQ(testsupport::buildDemoSite(), QString());
    }
};

} // namespace

// Runs only as the child of the tests below. "delete-show" and "delete-episode" show a record,
// wait for the parent, delete it, then tell whether it is still stored once the parent says
// so; "save-episode" saves a new episode of a show.
TEST(FailedCommandsChild, Run) {
    const QString root = qEnvironmentVariable(kFailedCommandSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QString command = qEnvironmentVariable(kChildCommand);
    recordstest::SiteChild child(root);
    QStringList boxes;
    // The start's questions are answered No, the command's Yes; a report is ignored.
    int32_t answer = mb::vbNo;
    child.seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest& r) {
        boxes << r.prompt;
        return (r.buttons & 0xF) == mb::vbAbortRetryIgnore ? int32_t{mb::vbIgnore} : answer;
    });
    Frm_Main* main = recordstest::SiteChild::startMainWindow();
    FrmDetailDonnees& records = *FrmDetailDonnees::instance();
    testsupport::sayToParent("started " + boxesLine(boxes));
    boxes.clear();
    answer = mb::vbYes;
    std::string line;
    if (command == u"save-episode"_s) {
        main->SftTabsMain->setCurrentIndex(1);
        main->Mnu05Creer_Click();
        main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
        main->TexteArticle[article::texte::Titre]->setText(u"Sans fichier des articles"_s);
        const int32_t rows = main->fpSpreadArticle->rowCount();
        boxes.clear();
        main->ImageSave_Click(1);
        testsupport::sayToParent(
            "saved " + boxesLine(boxes) + " code [" +
            main->TexteArticle[article::texte::Code]->Text().toUtf8() + "] order [" +
            main->TexteArticle[article::texte::Ordre]->Text().toUtf8() + "] rows " +
            QByteArray::number(main->fpSpreadArticle->rowCount() - rows));
    } else {
        const bool episode = command == u"delete-episode"_s;
        const QString show = episode ? u"POD00002"_s : u"POD00003"_s;
        const QString code = episode ? u"ART00004"_s : show;
        records.TransfertFile2Grid(0, 0, QString(), QString());
        main->AfficherDetailDonnees(0, rowOf(*main->fpSpreadEmission, show), u"Essai"_s);
        if (episode) {
            main->AfficherDetailDonnees(1, rowOf(*main->fpSpreadArticle, code), u"Essai"_s);
        }
        platform::controls::FpSpread& grid =
            *(episode ? main->fpSpreadArticle : main->fpSpreadEmission);
        testsupport::sayToParent("ready " + QByteArray::number(rowOf(grid, code) > 0 ? 1 : 0));
        std::getline(std::cin, line);
        boxes.clear();
        records.MenuDelete(episode ? 1 : 0);
        testsupport::sayToParent("deleted " + boxesLine(boxes) + " row " +
                                 QByteArray::number(rowOf(grid, code) > 0 ? 1 : 0));
        std::getline(std::cin, line);
        db::PbSBtrCle = code;
        db::BTRieve(0, op::GetEqual, db::PbSBtrCle, 0, episode ? 44 : 43, 1, u"Essai:Lire"_s);
        testsupport::sayToParent("stored " + QByteArray::number(db::PbIBtrStatus));
    }
    std::getline(std::cin, line);
    recordstest::SiteChild::closeMainWindow(main);
}

// A delete on a full disk (the record folder on a small tmpfs of the test's own, filled once the
// record is shown): one box, and the row stays with its record, which the grid would otherwise
// hide until it is filled again. Then, the room back, the record is still stored.
TEST_F(FailedCommandsTest, ADeleteThatAFullDiskRefusesKeepsItsRowAndItsRecord) {
    const QString data = dataFolder(site.root());
    const QString kept = site.root() + u"/kept"_s;
    ASSERT_TRUE(QDir().rename(data, kept));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(data).constData(), "tmpfs", 0, "size=8m"),
              0)
        << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(data).constData(), MNT_DETACH); });
    const QString filler = data + u"/remplissage"_s;

    struct Case {
        const char* command;
        const char* question;
        const char* report;
    };
    const Case cases[] = {
        {"delete-episode", "Voulez-vous supprimer l'article ?", "Err:18: The disk is full"},
        // The show's delete is one transaction, whose commit cannot be written.
        {"delete-show", "Voulez-vous supprimer l'émission ?",
         "Err:38: The transaction control file could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (const QFileInfo& f :
             QDir(data).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            ASSERT_TRUE(f.isDir() ? QDir(f.absoluteFilePath()).removeRecursively()
                                  : QFile::remove(f.absoluteFilePath()));
        }
        for (const QFileInfo& f : QDir(kept).entryInfoList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), data + u'/' + f.fileName()));
        }
        testsupport::TestChild child(
            u"FailedCommandsChild.Run"_s,
            {{QString::fromLatin1(kFailedCommandSite), site.root()},
             {QString::fromLatin1(kChildCommand), QString::fromLatin1(c.command)},
             {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}});
        EXPECT_EQ(child.next(), "started 0 []");
        ASSERT_EQ(child.next(), "ready 1");
        {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        }
        child.send("delete");
        const QByteArray deleted = child.next();
        // The question, then one report: the disk's.
        EXPECT_TRUE(deleted.startsWith(QByteArray("deleted 2 [") + c.question + "|"))
            << deleted.constData();
        EXPECT_TRUE(deleted.contains(c.report)) << deleted.constData();
        EXPECT_TRUE(deleted.endsWith("] row 1")) << deleted.constData();
        ASSERT_TRUE(QFile::remove(filler));
        child.send("check");
        EXPECT_EQ(child.next(), "stored 0");
        child.send("end");
        EXPECT_TRUE(child.process().waitForFinished(60000));
    }
}

// A start that could not open the episodes file (a damaged file: one box, the open's), then one
// "Enregistrer" of a new episode: one box for that one cause, where the order number's search
// and the write each showed their own; the page gets no guessed order and the grid no row.
TEST_F(FailedCommandsTest, ASaveWithoutTheEpisodesFileShowsOneBox) {
    const QString episodes = dataFolder(site.root()) + u"/VediA44.bt6"_s;
    ASSERT_TRUE(QFile::exists(episodes));
    {
        QFile damaged(episodes);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(damaged.write(QByteArray(8192, '\x5A')), 8192);
    }
    testsupport::TestChild child(u"FailedCommandsChild.Run"_s,
                                 {{QString::fromLatin1(kFailedCommandSite), site.root()},
                                  {QString::fromLatin1(kChildCommand), u"save-episode"_s},
                                  {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}});
    const QByteArray started = child.next();
    EXPECT_TRUE(started.startsWith("started 1 [")) << started.constData();
    const QByteArray saved = child.next();
    EXPECT_TRUE(saved.startsWith("saved 1 [")) << saved.constData();
    EXPECT_TRUE(saved.contains("Err:3: The file is not open")) << saved.constData();
    EXPECT_TRUE(saved.endsWith("code [] order [] rows 0")) << saved.constData();
    child.send("end");
    EXPECT_TRUE(child.process().waitForFinished(60000));
}
