// The rules that keep the publication's files where they belong: remote paths built from a
// folder with or without its final "/", names that are only an extension, a show's pattern and
// its default, and the files the program owes a deletion.
#include <QFile>

#include <gtest/gtest.h>

#include "common/lib_public_settings.h"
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

    publishing::settleOwedDeletions([&](const QString& p) { return p == waiting; });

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

} // namespace
