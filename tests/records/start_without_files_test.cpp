// A start whose record files cannot be opened (a full disk, a folder the station may not write
// in): one box tells why, and the steps that read the files do not run, each with a box of its
// own. Each start is a started program in a child process, on a site of the test's own.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "site_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

constexpr char kUnopenedSite[] = "FEEDMILL_UNOPENED_SITE";
// Set: after its start, the child saves a new show at each "save" of the parent.
constexpr char kChildSaves[] = "FEEDMILL_UNOPENED_SAVES";

using recordstest::dataFolder;

// Gives `folder` and everything in it to nobody, for a child that runs as nobody.
bool giveToNobody(const QString& folder) {
    QDir dir(folder);
    bool given = ::chown(QFile::encodeName(folder).constData(), testsupport::kNobody,
                         testsupport::kNobody) == 0;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        given = (entry.isDir() ? giveToNobody(entry.absoluteFilePath())
                               : ::chown(QFile::encodeName(entry.absoluteFilePath()).constData(),
                                         testsupport::kNobody, testsupport::kNobody) == 0) &&
                given;
    }
    return given;
}

class StartWithoutFilesTest : public testsupport::TestSiteFixture {};

} // namespace

// Runs only as the child of the test below: starts the program and tells the boxes it showed.
TEST(StartWithoutFilesChild, Run) {
    const QString root = qEnvironmentVariable(kUnopenedSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    recordstest::SiteChild child(root);
    testsupport::SeamGuards& seams = child.seams;
    QStringList boxes;
    int32_t answer = mb::vbIgnore;
    seams.set(&platform::win::setMsgBoxAnswerer,
              [&boxes, &answer](const platform::win::MsgBoxRequest& r) {
                  boxes << r.prompt;
                  return answer;
              });
    Frm_Main* main = recordstest::SiteChild::startMainWindow();
    testsupport::sayToParent("boxes " + QByteArray::number(boxes.size()) + " [" +
                             boxes.join(u'|').replace(u'\n', u' ').toUtf8() + "]");
    std::string line;
    while (!qEnvironmentVariableIsEmpty(kChildSaves) && std::getline(std::cin, line) &&
           line == "save") {
        // A new show made on its page and saved, as a user does; the boxes it brought.
        answer = mb::vbYes;
        FrmDetailDonnees::instance()->MenuInsert(0);
        answer = mb::vbIgnore;
        boxes.clear();
        main->TexteEmission[emission::texte::Titre]->setText(u"Après le disque plein"_s);
        QString code;
        const bool saved = FrmDetailDonnees::instance()->MenuSave(0, 0, code);
        testsupport::sayToParent((saved ? "saved [" : "refused [") + code.toUtf8() + "] boxes " +
                                 QByteArray::number(boxes.size()) + " [" +
                                 boxes.join(u'|').replace(u'\n', u' ').toUtf8() + "]");
    }
    recordstest::SiteChild::closeMainWindow(main);
}

// A record folder on a full file system (a small tmpfs of the test's own, filled) and one that
// the station may read but not write in (a child that runs as nobody): one box, the open's.
TEST_F(StartWithoutFilesTest, AFileThatCannotBeOpenedGivesOneBox) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    const QString data = dataFolder(site.root());
    const QString kept = site.root() + u"/kept"_s;
    ASSERT_TRUE(QDir().rename(data, kept));
    ASSERT_TRUE(QDir().mkpath(data));

    struct Case {
        const char* name;
        const char* status;
        bool asNobody;
    };
    const Case cases[] = {
        {"full disk", "Err:18", false},
        {"read-only folder", "Err:46", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::function<void()> undo = [] {};
        if (!c.asNobody) {
            ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(data).constData(), "tmpfs", 0,
                              "size=4m"),
                      0)
                << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
            undo = [&data] { ::umount2(QFile::encodeName(data).constData(), MNT_DETACH); };
        }
        const auto undone = qScopeGuard([&] { undo(); });
        for (const QFileInfo& f : QDir(kept).entryInfoList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), data + u'/' + f.fileName()));
        }
        QString program;
        std::function<void()> beforeStart;
        if (c.asNobody) {
            program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
            ASSERT_FALSE(program.isEmpty());
            // The backup folder a station's record folder holds, which the start would make.
            ASSERT_TRUE(QDir().mkpath(data + u"/_Bkp"_s));
            ASSERT_TRUE(testsupport::openFoldersUpTo(site.root(), site.root()));
            ASSERT_TRUE(giveToNobody(site.root() + u"/drives"_s));
            ASSERT_TRUE(QFile::setPermissions(
                data, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
            beforeStart = testsupport::becomeNobody;
        } else {
            QFile filler(data + u"/remplissage"_s);
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        testsupport::TestChild child(u"StartWithoutFilesChild.Run"_s,
                                     {{QString::fromLatin1(kUnopenedSite), site.root()},
                                      {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}},
                                     beforeStart, program);
        const QByteArray answer = child.next();
        EXPECT_TRUE(answer.startsWith("boxes 1 [")) << answer.constData();
        EXPECT_TRUE(answer.contains(c.status)) << answer.constData();
        EXPECT_TRUE(child.process().waitForFinished(60000));
        if (c.asNobody) {
            ASSERT_TRUE(QFile::setPermissions(
                data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        for (const QFileInfo& f :
             QDir(data).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (f.isDir()) {
                QDir(f.absoluteFilePath()).removeRecursively();
            } else {
                QFile::remove(f.absoluteFilePath());
            }
        }
    }
}

// A station started while every write into the record folder fails (a small tmpfs of the
// test's own, filled): the start's one box says the disk is full. Each save made while the disk
// is still full gets one box that says what to do; once there is room, the next save opens the
// files and saves the new show under a new code, with no box.
TEST_F(StartWithoutFilesTest, AStationStartedOnAFullDiskSavesOnceThereIsRoom) {
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    const QString data = dataFolder(site.root());
    const QString kept = site.root() + u"/kept"_s;
    ASSERT_TRUE(QDir().rename(data, kept));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(data).constData(), "tmpfs", 0, "size=4m"),
              0)
        << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
    const auto unmount =
        qScopeGuard([&data] { ::umount2(QFile::encodeName(data).constData(), MNT_DETACH); });
    for (const QFileInfo& f : QDir(kept).entryInfoList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), data + u'/' + f.fileName()));
    }
    const QString filling = data + u"/remplissage"_s;
    {
        QFile filler(filling);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    testsupport::TestChild child(u"StartWithoutFilesChild.Run"_s,
                                 {{QString::fromLatin1(kUnopenedSite), site.root()},
                                  {QString::fromLatin1(kChildSaves), u"1"_s},
                                  {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}});
    const QByteArray started = child.next();
    EXPECT_TRUE(started.startsWith("boxes 1 [")) << started.constData();
    EXPECT_TRUE(started.contains("Err:18")) << started.constData();

    struct Case {
        const char* name;
        bool room;
        QByteArray answer; // how the answer starts
    };
    const Case cases[] = {
        {"still full", false,
         "refused [] boxes 1 [Les fichiers de la base n'ont pas pu être ouverts. Le disque du "
         "dossier "},
        {"still full, again", false,
         "refused [] boxes 1 [Les fichiers de la base n'ont pas pu être ouverts. Le disque du "
         "dossier "},
        {"room again", true, "saved [POD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.room) {
            ASSERT_TRUE(QFile::remove(filling));
        }
        child.send("save");
        const QByteArray answer = child.next();
        EXPECT_TRUE(answer.startsWith(c.answer)) << answer.constData();
        EXPECT_FALSE(answer.contains("Err:")) << answer.constData();
        if (c.room) {
            EXPECT_TRUE(answer.endsWith("] boxes 0 []")) << answer.constData();
        }
    }
    child.send("quit");
    EXPECT_TRUE(child.process().waitForFinished(60000));
}
