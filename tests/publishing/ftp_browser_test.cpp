#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "ftp_server.h"
#include "ftp_test_window_fixture.h"
#include "outside_tool.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "publishing/frm_setup_ftp_test.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

class FtpBrowser : public testsupport::FtpTestWindow {
protected:
    // A window connected to `s` and walked into `folder`, with no message shown.
    void connectTo(const FtpServer& s, const QString& folder) {
        open();
        test(s, folder);
        ASSERT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
        ASSERT_TRUE(boxes.empty()) << boxes.front().prompt.toStdString();
    }
    // Types a folder into the box and presses Enter there.
    void typeFolder(const QString& folder) {
        window->editRemoteFolder->setText(folder);
        pressEnter(window->editRemoteFolder);
    }
    void doubleClick(const QString& name) {
        window->listFiles->clearSelection();
        QTreeWidgetItem* item = row(name);
        ASSERT_NE(item, nullptr);
        item->setSelected(true);
        emit window->listFiles->itemDoubleClicked(item, 0);
    }
    void clickHeader(int column) { emit window->listFiles->header()->sectionClicked(column); }
    void expectFolderBoxAtItsEnd(const QString& text) {
        EXPECT_EQ(window->editRemoteFolder->Text(), text);
        EXPECT_EQ(window->editRemoteFolder->cursorPosition(), text.size());
        EXPECT_FALSE(window->editRemoteFolder->hasSelectedText());
    }
    static void setDate(const FtpServer& s, const QString& path, const QDateTime& when) {
        const QByteArray native = (s.home() + path).toLocal8Bit();
        utimbuf times{};
        times.actime = static_cast<time_t>(when.toSecsSinceEpoch());
        times.modtime = times.actime;
        ASSERT_EQ(::utime(native.constData(), &times), 0);
    }
};

TEST_F(FtpBrowser, ParentFolderAsksForTheBoxTextAndDotDot) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions/2024"_s);
    makeFile(server, u"/emissions/ep.mp3"_s);
    struct Case {
        QString box;
        QString asked;
        bool refused;
    } const cases[] = {
        {u"/emissions"_s, u"/emissions/.."_s, false},
        {u" /emissions/ "_s, u"/emissions/.."_s, false},
        {u"/"_s, u"/.."_s, false},
        {u"\\data"_s, u"\\data\\.."_s, true},
        {QString(), u"\\.."_s, true},
    };
    connectTo(server, u"/emissions"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        typeFolder(u"/emissions"_s);
        ASSERT_TRUE(boxes.empty());
        ASSERT_EQ(names(), (QStringList{u"2024"_s, u"ep.mp3"_s}));
        window->editRemoteFolder->setText(c.box);
        const qsizetype before = cwds(server).size();
        window->cmdUp->click();
        EXPECT_TRUE(cwds(server).mid(before).contains(c.asked));
        if (c.refused) {
            EXPECT_TRUE(
                lastMessage().startsWith(u"Impossible de changer de dossier. Erreur:\r\n"_s));
            expectFolderBoxAtItsEnd(u"/emissions"_s);
            EXPECT_EQ(names(), (QStringList{u"2024"_s, u"ep.mp3"_s}));
        } else {
            EXPECT_TRUE(boxes.empty());
            // The server's own name for the folder reached.
            expectFolderBoxAtItsEnd(u"/"_s);
            EXPECT_EQ(names(), QStringList{u"emissions"_s});
        }
    }
}

TEST_F(FtpBrowser, TypedFolderIsEnteredOrRefusedBackToTheLastListedFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions/2024"_s);
    makeFile(server, u"/emissions/2024/ep.mp3"_s);
    connectTo(server, u"/emissions"_s);
    const qsizetype before = cwds(server).size();
    typeFolder(u"  /emissions/2024 "_s);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(cwds(server).mid(before).contains(u"/emissions/2024"_s));
    expectFolderBoxAtItsEnd(u"/emissions/2024"_s);
    EXPECT_EQ(names(), QStringList{u"ep.mp3"_s});
    typeFolder(u"/nothere"_s);
    EXPECT_TRUE(lastMessage().startsWith(u"Impossible de changer de dossier. Erreur:\r\n"_s));
    expectFolderBoxAtItsEnd(u"/emissions/2024"_s);
    EXPECT_EQ(names(), QStringList{u"ep.mp3"_s});
    // Enter in the folder box does not press "Disconnect".
    EXPECT_EQ(window->cmdConnect->text(), u"Disconnect"_s);
}

TEST_F(FtpBrowser, DoubleClickOnAFileOrALinkAsksTheServerNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions"_s);
    makeFile(server, u"/feed.xml"_s);
    ASSERT_TRUE(QFile::link(server.home() + u"/emissions"_s, server.home() + u"/lnk"_s));
    connectTo(server, u"/"_s);
    ASSERT_TRUE(row(u"lnk"_s)->text(2).startsWith(u'l'));
    const qsizetype asked = cwds(server).size();
    for (const QString& name : {u"feed.xml"_s, u"lnk"_s}) {
        doubleClick(name);
        EXPECT_EQ(lastMessage(), name + u" n'est pas un dossier"_s);
    }
    window->listFiles->clearSelection();
    window->listFiles_DblClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(cwds(server).size(), asked);
    expectFolderBoxAtItsEnd(u"/"_s);
}

TEST_F(FtpBrowser, FolderRemovedOnTheServerGivesTheChangeFailure) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/gone"_s);
    makeFile(server, u"/feed.xml"_s);
    connectTo(server, u"/"_s);
    ASSERT_TRUE(QDir(server.home()).rmdir(u"gone"_s));
    doubleClick(u"gone"_s);
    EXPECT_TRUE(cwds(server).contains(u"gone"_s));
    EXPECT_TRUE(lastMessage().startsWith(u"Erreur de changement de dossier. Erreur:\r\n"_s));
    EXPECT_EQ(names(), (QStringList{u"feed.xml"_s, u"gone"_s}));
    expectFolderBoxAtItsEnd(u"/"_s);
}

TEST_F(FtpBrowser, OpenFailureKeepsTheRowsTheBoxAndTheCurrentFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions/2024"_s);
    makeFile(server, u"/emissions/2024/ep.mp3"_s);
    connectTo(server, u"/emissions/2024"_s);
    ASSERT_TRUE(QDir(server.home() + u"/emissions/2024"_s).removeRecursively());
    window->ListDir();
    EXPECT_TRUE(lastMessage().startsWith(u"Ereur à l'ouverture du dossier. Erreur:\r\n"_s));
    EXPECT_EQ(names(), QStringList{u"ep.mp3"_s});
    expectFolderBoxAtItsEnd(u"/emissions/2024"_s);
    EXPECT_EQ(window->PvSDossierCourant, u"/emissions/2024"_s);
    // A whole path still leads out of the folder that went.
    typeFolder(u"/emissions"_s);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(names(), QStringList());
    expectFolderBoxAtItsEnd(u"/emissions"_s);
}

TEST_F(FtpBrowser, BrokenListingKeepsTheRowsReadAndStillShowsTheFolder) {
    FtpServerOptions options;
    options.breakListingAfterLines = 2;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    makeFolder(server, u"/emissions"_s);
    for (const QString& name : {u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s, u"d.mp3"_s}) {
        makeFile(server, u"/emissions/"_s + name);
    }
    open();
    test(server, u"/emissions"_s);
    // The start folder's listing breaks as well, after its one line: one message each.
    ASSERT_EQ(boxes.size(), 2U);
    for (const platform::win::MsgBoxRequest& box : boxes) {
        EXPECT_TRUE(box.prompt.startsWith(u"Erreur à la lacture du dossier. Erreur:\r\n"_s));
        EXPECT_GT(box.prompt.size(), 41);
    }
    EXPECT_EQ(names(), (QStringList{u"a.mp3"_s, u"b.mp3"_s}));
    expectFolderBoxAtItsEnd(u"/emissions"_s);
    EXPECT_EQ(window->PvSDossierCourant, u"/emissions"_s);
}

TEST_F(FtpBrowser, RowsShowTheSizePaddedAndTheListingsOwnTexts) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    makeFile(server, u"/small.mp3"_s, 1234);
    makeFile(server, u"/big.wav"_s, 1234567890);
    makeFolder(server, u"/locked"_s);
    makeFolder(server, u"/open"_s);
    ASSERT_EQ(::chmod((server.home() + u"/locked"_s).toLocal8Bit().constData(), 0), 0);
    setDate(server, u"/small.mp3"_s, QDateTime(QDate(2019, 3, 4), QTime(10, 0)));
    connectTo(server, u"/"_s);
    EXPECT_EQ(row(u"small.mp3"_s)->text(1), u"     1234"_s);
    EXPECT_EQ(row(u"big.wav"_s)->text(1), u"1234567890"_s);
    EXPECT_EQ(row(u"locked"_s)->text(2), u"d---------"_s);
    // curl lists the same folder from the same server: permissions, date, owner and group.
    const QString listing = testsupport::runTool(
        u"curl"_s,
        {u"-s"_s, u"ftp://%1:%2@127.0.0.1:%3/"_s.arg(FtpServer::user(), FtpServer::password())
                      .arg(server.port())});
    static const QRegularExpression kLine(
        uR"(^(\S{10})\s+\S+\s+(\S+)\s+(\S+)\s+\d+\s+(\S+\s+\S+\s+\S+) (.+)$)"_s);
    int seen = 0;
    ::chmod((server.home() + u"/locked"_s).toLocal8Bit().constData(), 0755);
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = kLine.match(line.trimmed());
        ASSERT_TRUE(m.hasMatch()) << "[" << line.toStdString() << "]";
        SCOPED_TRACE(line.toStdString());
        const QTreeWidgetItem* item = row(m.captured(5));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(2), m.captured(1));
        EXPECT_EQ(item->text(3), m.captured(4));
        EXPECT_EQ(item->text(4), m.captured(2));
        EXPECT_EQ(item->text(5), m.captured(3));
        ++seen;
    }
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(window->listFiles->topLevelItemCount(), 4);
}

TEST_F(FtpBrowser, HeaderClicksSortByTheCellsTextsAndTheOrderStays) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    struct File {
        QString name;
        qint64 size;
        QDate date;
    } const files[] = {
        {u"a.txt"_s, 5, QDate(2020, 1, 10)},
        {u"B.txt"_s, 1234, QDate(2020, 2, 10)},
        {u"c.txt"_s, 99, QDate(2020, 4, 10)},
        {u"d.txt"_s, 1234567890, QDate(2019, 12, 10)},
    };
    for (const File& f : files) {
        makeFile(server, u"/"_s + f.name, f.size);
        setDate(server, u"/"_s + f.name, QDateTime(f.date, QTime(12, 0)));
    }
    connectTo(server, u"/"_s);
    clickHeader(1);
    EXPECT_EQ(names(), (QStringList{u"a.txt"_s, u"c.txt"_s, u"B.txt"_s, u"d.txt"_s}));
    clickHeader(1);
    EXPECT_EQ(names(), (QStringList{u"d.txt"_s, u"B.txt"_s, u"c.txt"_s, u"a.txt"_s}));
    // "Apr" before "Dec" before "Feb" before "Jan": the texts, not the dates.
    clickHeader(3);
    EXPECT_EQ(names(), (QStringList{u"c.txt"_s, u"d.txt"_s, u"B.txt"_s, u"a.txt"_s}));
    EXPECT_EQ(window->PvISortKey, 3);
    EXPECT_EQ(window->PvISortOrder, 0);
    // The next listing comes in the same order.
    window->cmdUp->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(names(), (QStringList{u"c.txt"_s, u"d.txt"_s, u"B.txt"_s, u"a.txt"_s}));

    // On a window just loaded, "Name" counts as a second click on the sort column.
    reopen();
    test(server, u"/"_s);
    clickHeader(0);
    EXPECT_EQ(names(), (QStringList{u"d.txt"_s, u"c.txt"_s, u"B.txt"_s, u"a.txt"_s}));
    EXPECT_EQ(window->PvISortOrder, 1);
}

} // namespace
