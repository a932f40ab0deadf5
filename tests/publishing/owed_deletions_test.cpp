// The deletions list against a drive's root given as a folder, and against a conversion that
// may still write a recorded file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "log_capture.h"
#include "publishing/owed_deletions.h"
#include "scoped_env.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class OwedDeletionFolders : public testsupport::TestSiteFixture {};

// Like "/", the root of a drive owns nothing, however it is written or reached; a folder below
// it still owns its files.
TEST_F(OwedDeletionFolders, ADriveRootOwnsNothing) {
    const QString elsewhere = site.root() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const testsupport::ScopedEnv driveD("TARVIK_DRIVE_D", elsewhere.toLocal8Bit());
    ASSERT_TRUE(QFile::link(site.native(u"C:\\"_s), site.native(u"C:\\Racine"_s)));
    const struct {
        const char* what;
        QString folder;
        QString file;
        bool deleted;
    } cases[] = {
        {"the drive's root", u"C:\\"_s, u"C:\\rootfile.ini"_s, false},
        {"in lower case with a slash", u"c:/"_s, u"C:\\rootfile.ini"_s, false},
        {"between blanks", u"  C:\\  "_s, u"C:\\rootfile.ini"_s, false},
        {"with a doubled separator", u"C:\\\\"_s, u"C:\\rootfile.ini"_s, false},
        {"through \"..\"", u"C:\\Tarvik\\.."_s, u"C:\\rootfile.ini"_s, false},
        {"through a link", u"C:\\Racine\\"_s, u"C:\\rootfile.ini"_s, false},
        {"a drive mapped elsewhere", u"D:\\"_s, u"D:\\rootfile.ini"_s, false},
        {"a folder below the root", u"C:\\Tarvik\\"_s, u"C:\\Tarvik\\leftover.mp2"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site.writeFile(c.file, "kept");
        ASSERT_TRUE(publishing::oweDeletion(c.file));
        const testsupport::LogCapture log;
        publishing::settleOwedDeletions({c.folder}, [](const QString&) { return false; });
        EXPECT_EQ(QFile::exists(site.native(c.file)), !c.deleted);
        EXPECT_EQ(log.logged(u"Leftover not deleted, not made by this program: "_s + c.file),
                  !c.deleted);
        EXPECT_EQ(log.logged(u"Leftover file deleted: "_s + c.file), c.deleted);
        EXPECT_TRUE(publishing::owedDeletions().isEmpty());
    }
}

class OwedDeletionsUnderConversion : public testsupport::TestSiteFixture {
protected:
    const QString sounds = u"C:\\Sons\\"_s;
    const QString target = sounds + u"15122026_Jingle.mp3"_s;
    QString temporary() const {
        return site.native(sounds) + u"/.15122026_Jingle.mp3.Ab12Cd.part"_s;
    }
    void settle() {
        publishing::settleOwedDeletions({sounds}, [](const QString&) { return false; });
    }
};

// A converter that outlived the run which recorded its target holds its temporary file locked:
// the target stays on the list, whether it is not written yet or was there from before and
// deleted, until no conversion of it is left.
TEST_F(OwedDeletionsUnderConversion, ARecordedFileStaysListedWhileAConversionMayWriteIt) {
    site.writeFile(sounds + u"other.mp3"_s, "someone's");
    QFile part(temporary());
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(part.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(publishing::oweDeletion(target));

    settle();
    EXPECT_EQ(publishing::owedDeletions(), QStringList{target}) << "not written yet";

    site.writeFile(target, "an older run's sound");
    {
        const testsupport::LogCapture log;
        settle();
        EXPECT_FALSE(QFile::exists(site.native(target)));
        EXPECT_TRUE(log.logged(u"Leftover file deleted: "_s + target));
        EXPECT_EQ(publishing::owedDeletions(), QStringList{target}) << "it may come back";
    }

    // The converter ended; its temporary file, unlocked, may still lie there a moment.
    part.close();
    settle();
    EXPECT_TRUE(publishing::owedDeletions().isEmpty());
    EXPECT_EQ(site.readFile(sounds + u"other.mp3"_s), QByteArray("someone's"));
    EXPECT_TRUE(QFile::exists(temporary())) << "the converter's own guard removes it";
}

} // namespace
