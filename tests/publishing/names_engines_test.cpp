// The rules that keep the publication's files where they belong: remote paths built from a
// folder with or without its final "/", names that are only an extension, a show's pattern and
// its default, and the files the program owes a deletion.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/lib_public_settings.h"
#include "log_capture.h"
#include "publishing/owed_deletions.h"
#include "publishing/remote_path.h"
#include "publishing/upload_name.h"
#include "sound/show_pattern.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

TEST(RemotePath, AFolderWithoutItsFinalSlashIsStillThatFolder) {
    const struct {
        QString folder;
        QString path;
        QString written;
    } cases[] = {
        {u"/a/b/"_s, u"/a/b/x.mp3"_s, u"/a/b/"_s},
        {u"/a/b"_s, u"/a/b/x.mp3"_s, u"/a/b/"_s},
        {u"/emissions/2024"_s, u"/emissions/2024/x.mp3"_s, u"/emissions/2024/"_s},
        {u"/"_s, u"/x.mp3"_s, u"/"_s},
        {u"a"_s, u"a/x.mp3"_s, u"a/"_s},
        // No folder: the session's own, as before.
        {QString(), u"x.mp3"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(publishing::remotePath(c.folder, u"x.mp3"_s), c.path);
        EXPECT_EQ(publishing::withFinalSlash(c.folder), c.written);
    }
}

TEST(UploadName, ANameThatIsOnlyAnExtensionIsNoFileName) {
    const struct {
        QString name;
        bool onlyExtension;
    } cases[] = {
        {u".mp3"_s, true},   {u"  .mp3"_s, true},       {QString(), true},   {u"   "_s, true},
        {u"."_s, true},      {u"x.mp3"_s, false},       {u"..mp3"_s, false}, {u"mp3"_s, false},
        {u"_.mp3"_s, false}, {u".hidden.mp3"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(publishing::namesOnlyAnExtension(c.name), c.onlyExtension);
        if (c.onlyExtension) {
            EXPECT_FALSE(publishing::isPlainFileName(c.name));
        }
    }
}

TEST(ShowPattern, ABlankPatternTakesTheDefault) {
    const QString fallback = u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s;
    EXPECT_EQ(sound::showPattern(QString(), fallback), fallback);
    EXPECT_EQ(sound::showPattern(u"   "_s, fallback), fallback);
    EXPECT_EQ(sound::showPattern(u"<Lib_TK>"_s, fallback), u"<Lib_TK>"_s);
    EXPECT_EQ(sound::showPattern(u" x "_s, fallback), u" x "_s);
}

class OwedDeletions : public testsupport::TestSiteFixture {};

TEST_F(OwedDeletions, OnlyTheRecordedFilesGoAndThoseHeldBackStay) {
    const QString made = u"C:\\Sons\\made.mp3"_s;
    const QString copy = u"C:\\Sons\\made.mp2"_s;
    const QString waiting = u"C:\\Sons\\waiting.mp3"_s;
    const QString gone = u"C:\\Sons\\gone.mp2"_s;
    const QString others = u"C:\\Sons\\episode.mp3"_s;
    for (const QString& path : {made, copy, waiting, others}) {
        site.writeFile(path, path.toUtf8());
    }
    for (const QString& path : {made, copy, waiting, gone}) {
        ASSERT_TRUE(publishing::oweDeletion(path));
    }
    // Recording twice, in another letter case, keeps one line.
    ASSERT_TRUE(publishing::oweDeletion(u"c:\\sons\\MADE.mp3"_s));
    EXPECT_EQ(publishing::owedDeletions(), (QStringList{made, copy, waiting, gone}));
    EXPECT_TRUE(publishing::owesDeletion(u"C:\\SONS\\made.MP3"_s));
    EXPECT_FALSE(publishing::owesDeletion(others));

    publishing::settleOwedDeletions({u"C:\\Sons\\"_s},
                                    [&](const QString& p) { return p == waiting; });

    EXPECT_FALSE(QFile::exists(site.native(made)));
    EXPECT_FALSE(QFile::exists(site.native(copy)));
    EXPECT_EQ(site.readFile(waiting), waiting.toUtf8());
    EXPECT_EQ(site.readFile(others), others.toUtf8());
    EXPECT_EQ(publishing::owedDeletions(), QStringList{waiting});

    // Forgotten, the last one leaves no list behind.
    EXPECT_TRUE(publishing::forgetDeletion(waiting));
    EXPECT_TRUE(publishing::owedDeletions().isEmpty());
    EXPECT_FALSE(QFile::exists(site.native(publishing::owedDeletionsFile())));
    EXPECT_EQ(site.readFile(waiting), waiting.toUtf8());
}

// The list is a plain file anyone can edit: only a file or a link lying in one of the folders
// where the program makes its files goes, whatever else the list names.
TEST_F(OwedDeletions, OnlyFilesInTheProgramsOwnFoldersGo) {
    const QString upload = u"C:\\Tarvik\\Upload\\"_s;
    const QString sounds = u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\"_s;
    const QString outside = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
    const QString settings = u"C:\\Tarvik\\Settings\\other.ini"_s;
    for (const QString& path :
         {upload + u"JIN00001.mp2"_s, sounds + u"15122026_Jingle.mp3"_s, outside, settings,
          upload + u"Back.mp2"_s, upload + u"Dossier\\inside.mp2"_s, upload + u"Sub\\deep.mp2"_s,
          sounds + u"Others\\kept.mp3"_s}) {
        site.writeFile(path, path.toUtf8());
    }
    const auto link = [&](const QString& target, const QString& at) {
        ASSERT_TRUE(QFile::link(site.native(target), site.native(at)));
    };
    ASSERT_NO_FATAL_FAILURE(link(outside, sounds + u"Link.mp3"_s));
    ASSERT_NO_FATAL_FAILURE(link(u"C:\\TK_Sons\\Musique"_s, upload + u"Music"_s));
    ASSERT_NO_FATAL_FAILURE(link(sounds + u"Others"_s, upload + u"Sons"_s));

    const struct {
        const char* what;
        QString line;
        bool deleted;
        QString stays; // a file that must keep its bytes, if any
    } cases[] = {
        {"a working copy in the upload folder", upload + u"JIN00001.mp2"_s, true, {}},
        {"a converted sound in the sound folder, in another letter case",
         u"c:\\tarvik\\local\\serveur_sons\\feedmill\\00\\15122026_JINGLE.mp3"_s,
         true,
         {}},
        {"a link in the sound folder: the link goes, its target stays", sounds + u"Link.mp3"_s,
         true, outside},
        {"the on-air suite's own sound", outside, false, outside},
        {"a \"..\" path out of the upload folder", upload + u"..\\Settings\\other.ini"_s, false,
         settings},
        {"a \"..\" path that comes back in", upload + u"..\\Upload\\Back.mp2"_s, false,
         upload + u"Back.mp2"_s},
        {"a \".\" part", upload + u".\\Back.mp2"_s, false, upload + u"Back.mp2"_s},
        {"a folder in the upload folder", upload + u"Dossier"_s, false,
         upload + u"Dossier\\inside.mp2"_s},
        {"a file in a folder below the upload folder", upload + u"Sub\\deep.mp2"_s, false,
         upload + u"Sub\\deep.mp2"_s},
        {"a file reached through a link to a folder elsewhere", upload + u"Music\\00000001.s48"_s,
         false, outside},
        {"a file reached through a link to a folder below", upload + u"Sons\\kept.mp3"_s, false,
         sounds + u"Others\\kept.mp3"_s},
        {"a path with forward slashes out of the folder",
         u"C:/Tarvik/Upload/../Settings/other.ini"_s, false, settings},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(publishing::oweDeletion(c.line)) << c.what;
    }
    ASSERT_TRUE(publishing::oweDeletion(upload + u"gone.mp2"_s));

    const testsupport::LogCapture log;
    publishing::settleOwedDeletions({upload, sounds}, [](const QString&) { return false; });

    EXPECT_TRUE(publishing::owedDeletions().isEmpty()) << "every line is settled or dropped";
    const QStringList texts = log.texts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString native = site.native(c.line);
        EXPECT_EQ(QFileInfo(native).exists() || QFileInfo(native).isSymLink(), !c.deleted);
        EXPECT_EQ(texts.count(u"Leftover file deleted: "_s + c.line), c.deleted ? 1 : 0);
        EXPECT_EQ(texts.count(u"Leftover not deleted, not made by this program: "_s + c.line),
                  c.deleted ? 0 : 1);
        if (!c.stays.isEmpty()) {
            EXPECT_EQ(site.readFile(c.stays), c.stays.toUtf8());
        }
    }
    EXPECT_TRUE(QFileInfo(site.native(upload + u"Dossier"_s)).isDir());
    // A file already gone is forgotten without a word.
    EXPECT_FALSE(std::ranges::any_of(texts, [](const QString& t) { return t.contains(u"gone"_s); }))
        << texts.join(u'\n').toStdString();
}

// A blank option or the root never stands for every file.
TEST_F(OwedDeletions, ABlankOrRootFolderOwnsNothing) {
    const QString file = u"C:\\Tarvik\\Upload\\JIN00001.mp2"_s;
    site.writeFile(file, "copy");
    for (const QString& folder : {QString(), u"\\"_s, u"Z:\\"_s}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(publishing::oweDeletion(file));
        publishing::settleOwedDeletions({folder}, [](const QString&) { return false; });
        EXPECT_EQ(site.readFile(file), QByteArray("copy"));
    }
}

} // namespace
