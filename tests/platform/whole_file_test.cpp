#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_size_limit.h"
#include "platform/win/whole_file.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::win::commitWholeFile;
using platform::win::WholeFile;

namespace {

class WholeFileTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        TestSiteFixture::SetUp();
        folder = site.root() + u"/out"_s;
        QDir().mkpath(folder);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The folder's entries: a failed commit leaves no temporary file behind.
    QStringList entries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString folder;
};

// Writes that fail in the middle of a buffer, in the buffer Qt's files keep (16 KiB) or in the
// final sync: the old file stays byte for byte, the cause is the system's own, nothing is left
// beside it.
TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFileAndNamesTheCause) {
    const QString path = folder + u"/Flux.xml"_s;
    const QByteArray old = "old content\r\n";
    const struct {
        const char* name;
        qsizetype size;
        rlim_t limit;
    } kCases[] = {
        {"under Qt's 16 KiB buffer", 8 * 1024, 4096},
        {"one byte over the limit", 4097, 4096},
        {"many buffers", 200 * 1024, 64 * 1024},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(path, old);
        const QByteArray content(c.size, 'x');
        const std::optional<QByteArray> cause =
            testsupport::inChildWithFileSizeLimit(c.limit, [&]() -> QByteArray {
                const auto failure = commitWholeFile(path, content);
                return failure ? QByteArray::number(failure->errorNumber) + ' ' +
                                     failure->cause.toUtf8()
                               : QByteArray("committed");
            });
        ASSERT_TRUE(cause.has_value());
        EXPECT_EQ(*cause, QByteArray::number(EFBIG) + " File too large");
        EXPECT_EQ(read(path), old);
        EXPECT_EQ(entries(), QStringList{u"Flux.xml"_s});
    }
}

TEST_F(WholeFileTest, ReplacesWholeKeepsModeAndFollowsLinks) {
    const QString path = folder + u"/a.ini"_s;
    put(path, "[old]\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray big(100 * 1024, 'y');
    EXPECT_EQ(commitWholeFile(path, big), std::nullopt);
    EXPECT_EQ(read(path), big);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A new file gets the usual mode of the process's mask.
    const mode_t mask = ::umask(022);
    const QString fresh = folder + u"/new.txt"_s;
    EXPECT_EQ(commitWholeFile(fresh, "n"), std::nullopt);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::umask(mask);

    // Written piece by piece, in place of the file a link names; the link stays.
    const QString link = folder + u"/link.ini"_s;
    ASSERT_TRUE(QFile::link(path, link));
    WholeFile out(link);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("one,") && out.write("") && out.write("two"));
    EXPECT_EQ(read(path), big) << "nothing replaced before the commit";
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(path), "one,two");
    EXPECT_EQ(entries(), (QStringList{u"a.ini"_s, u"link.ini"_s, u"new.txt"_s}));
}

TEST_F(WholeFileTest, RefusedTargetsLeaveEverythingAsItWas) {
    const QString readOnly = folder + u"/ro.xml"_s;
    put(readOnly, "keep");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString aFolder = folder + u"/sub"_s;
    QDir().mkpath(aFolder);
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        QString path;
        int error;
    } kCases[] = {
        {"missing folder", folder + u"/absent/x.xml"_s, ENOENT},
        {"a folder of that name", aFolder, EISDIR},
        // Root writes into any file: the case proves nothing then.
        {"read-only file", readOnly, root ? 0 : EACCES},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.error == 0) {
            continue;
        }
        const auto failure = commitWholeFile(c.path, "new");
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->errorNumber, c.error);
        EXPECT_FALSE(failure->cause.isEmpty());
    }
    EXPECT_EQ(read(readOnly), "keep");
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_EQ(entries(), QStringList{u"ro.xml"_s});

    // Cancelled, or dropped without a commit: the old file stays, nothing is left beside it.
    const QString path = folder + u"/c.txt"_s;
    put(path, "before");
    {
        WholeFile out(path);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("after"));
    }
    WholeFile cancelled(path);
    ASSERT_TRUE(cancelled.open());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.commit());
    EXPECT_EQ(read(path), "before");
    EXPECT_EQ(entries(), (QStringList{u"c.txt"_s, u"ro.xml"_s}));
}

} // namespace
