/*
 * Exercises the Btrieve engine through BTRCALL and checks the statuses, buffers and record order
 * it gives back. File carries the position block, data buffer and key buffer of one open file from
 * call to call, so the order of calls on it matters: open first, then a get before an update, a
 * delete or a get next. Where a second process is needed, Child starts this same binary at
 * EngineChild.Act, which picks its act from environment variables. The two sides talk in lines
 * over standard input and output, and the parent waits for the child's answer before the step that
 * depends on it.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "child_protocol.h"
#include "engine_file.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace btr = platform::btrieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

using Seg = btr::SegmentSpec;

// Segments are given as position, length and flags, with positions counted from one. In a 100-byte
// record {95, 10, 2} would end at byte 104, which is why that file is refused further down.
QByteArray createBuffer(int16_t recordLength, int16_t keyCount, const std::vector<Seg>& segments) {
    return btr::makeCreateBuffer(recordLength, 4096, keyCount, segments);
}

using enginetest::episodeSpec;
using enginetest::put;

// Code table: type + label segmented and case-insensitive.
QByteArray codeTableSpec() {
    // Three segments make two keys. Key 0 is {1, 10, 2}, the type and code together; key 1 joins
    // the last two, the type and only the first ten bytes of the 30-byte label.
    return createBuffer(980, 2, {{1, 10, 2}, {1, 5, 1043}, {11, 10, 1027}});
}

// Show, order and track lie side by side from byte 8 to byte 28, 21 bytes in all, and searches on
// key 1 pass them as one run. The title is converted to the Windows code page, so an accented
// letter takes one byte and offsets stay fixed. The bytes from 89 on stay NUL, and tests write
// there when they want a change that touches no key field.
QByteArray episode(const QByteArray& id, const QByteArray& show, const QByteArray& order,
                   const QString& title, const QByteArray& track = "") {
    QByteArray record(4000, '\0');
    put(record, 0, 8, id);
    put(record, 8, 8, show);
    put(record, 16, 5, order);
    put(record, 21, 8, track);
    put(record, 29, 60, platform::win::toAnsi(title));
    return record;
}

QByteArray codeEntry(const QByteArray& type, const QByteArray& code, const QByteArray& label) {
    QByteArray record(980, '\0');
    put(record, 0, 5, type);
    put(record, 5, 5, code);
    put(record, 10, 30, label);
    return record;
}

// One open file, called the way the call layer calls the engine.
struct File {
    // Nothing here closes the file when a File goes out of scope; a test that needs it closed must
    // call op::Close itself. The block starts as zeros, which the engine answers with FileNotOpen
    // until an open has succeeded.
    btr::PositionBlock pb{};
    QByteArray data = QByteArray(4008, '\0');
    QByteArray key;
    int32_t length = 4000;

    // A null keyText keeps the key buffer as the last call left it, which a get next relies on;
    // any other text replaces it. Shorter keys are filled with blanks to 255 bytes, so "AAA" is
    // searched as AAA followed by blanks. Data and length go in as they stand, so callers that
    // reuse them after another operation must set them first.
    int16_t call(int16_t operation, int16_t keyNumber = 0, QByteArray keyText = {}) {
        key = keyText.isNull() ? key : keyText;
        if (key.size() < 255) {
            key.append(255 - key.size(), ' ');
        }
        return BTRCALL(operation, pb, data, length, key, 255, keyNumber);
    }
    // The path travels in the key buffer, ended by a blank, and the mode in the place of the key
    // number. Local buffers are used so that an open leaves the data and key members untouched.
    int16_t open(const QString& path, int16_t mode = 0) {
        QByteArray k = platform::win::toAnsi(path) + ' ';
        int32_t len = 0;
        QByteArray none;
        return BTRCALL(op::Open, pb, none, len, k, 255, mode);
    }
    // Replaces the whole data buffer and takes the length from the record, so 980-byte code
    // entries and 4000-byte episodes both go through here. The null key leaves the key buffer
    // alone.
    int16_t insert(const QByteArray& record, int16_t keyNumber = 0) {
        data = record;
        length = static_cast<int32_t>(record.size());
        return call(op::Insert, keyNumber, QByteArray());
    }
    // Clearing the data first means that bytes found afterwards come from this call and not from
    // an earlier record. The length is reset because a call may change it: GetPosition leaves 4
    // there. Tests that need a small length or an address in the data buffer must use call()
    // instead.
    int16_t get(int16_t operation, int16_t keyNumber, const QByteArray& keyText = {}) {
        data.fill('\0');
        length = 4000;
        return call(operation, keyNumber, keyText);
    }
    // Record ids (first 8 bytes, trimmed) met by walking `next` from a first get.
    QList<QByteArray> walk(int16_t first, int16_t next, int16_t keyNumber, int idLength = 8,
                           const QByteArray& keyText = {}) {
        QList<QByteArray> ids;
        int16_t s = get(first, keyNumber, keyText);
        while (s == st::Success) {
            ids.append(data.left(idLength).trimmed());
            s = get(next, keyNumber);
        }
        // The loop stops on whatever is not Success, so this tells a walk that reached the end
        // from one cut short by an error.
        EXPECT_EQ(s, st::EndOfFile);
        return ids;
    }
};

// The length passed is kCreateBufferSize whatever the size of spec, so a spec cut to 100 bytes
// still announces the full size.
int16_t createFile(const QString& path, const QByteArray& spec) {
    btr::PositionBlock pb{};
    pb.fill(std::byte{' '});
    QByteArray data = spec;
    int32_t length = btr::kCreateBufferSize;
    QByteArray key = platform::win::toAnsi(path) + ' ';
    return BTRCALL(op::Create, pb, data, length, key, static_cast<int16_t>(key.size()), 0);
}

QList<QByteArray> ids(std::initializer_list<const char*> list) {
    QList<QByteArray> out;
    for (const char* id : list) {
        out.append(QByteArray(id));
    }
    return out;
}

// The first variable selects the act and the second names the file it works on. An unset mode is
// also what makes EngineChild.Act skip itself in an ordinary run.
constexpr char kEngineChildMode[] = "FEEDMILL_ENGINE_CHILD";
constexpr char kEngineChildFile[] = "FEEDMILL_ENGINE_FILE";

void say(const std::string& line) {
    testsupport::sayToParent(QByteArray::fromStdString(line));
}

// The test binary run again as a second process acting on the same file.
class Child : public testsupport::TestChild {
public:
    // Only the one test is named for the child, and both values travel in its environment.
    Child(const QString& mode, const QString& file)
        : TestChild(u"EngineChild.Act"_s, {{QString::fromLatin1(kEngineChildMode), mode},
                                           {QString::fromLatin1(kEngineChildFile), file}}) {}
    // An "insert-loop" child's acknowledged codes, until `committed` holds `count` of them.
    void collectInserts(std::set<QByteArray>& committed, size_t count) {
        // The count is a total over calls that share one set: asking for 50 and then for 100 waits
        // for 50 more. The assertion leaves only this helper, not the test that called it.
        while (committed.size() < count) {
            const QByteArray line = next();
            ASSERT_TRUE(line.startsWith("ok ")) << line.constData();
            committed.insert(line.mid(3));
        }
    }
    // SIGKILL, mid-way through its inserts; the codes it acknowledged meanwhile count too.
    void killAndCollect(std::set<QByteArray>& committed) {
        // The output is read after the process has ended, so nothing more can arrive behind the
        // read. The set is a lower bound: a record may be stored although the child died before it
        // could say so.
        process().kill();
        process().waitForFinished();
        for (const QByteArray& line : process().readAllStandardOutput().split('\n')) {
            // This reads the raw output, where a line still carries its leading "@"; next() hands
            // lines out without it. Hence four characters are cut here and three in
            // collectInserts.
            if (line.startsWith("@ok ")) {
                committed.insert(line.mid(4).trimmed());
            }
        }
    }
};

class Engine : public testsupport::TestSiteFixture {
protected:
    // Also makes the folder, so that a test can create a file at the returned path straight away.
    QString path(const QString& name = u"VediA44.bt6"_s) const {
        const QString folder = site.native(u"C:\\Data\\"_s);
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }
};

} // namespace

// Runs only as the child of another test.
TEST(EngineChild, Act) {
    const QByteArray mode = qgetenv(kEngineChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QString file = QString::fromLocal8Bit(qgetenv(kEngineChildFile));
    // Handled before the common open further down, because the files named here do not exist yet.
    // The loop ends when the parent closes the input.
    if (mode == "create-each-line") {
        // Each line names a file to create at once: two such children race on one name.
        std::string line;
        while (std::getline(std::cin, line)) {
            // The status goes out as a number, so the parent compares with text such as "create 0"
            // for success.
            say("create " +
                std::to_string(createFile(QString::fromStdString(line), episodeSpec())));
        }
        return;
    }
    if (mode == "open-at") {
        // The line gives the moment (ms since the epoch) at which every such child opens; a first
        // open of a file of its own warms the engine up so that the opens meet.
        const QString warm =
            file + u"-warm-"_s + QString::number(QCoreApplication::applicationPid());
        // The process id keeps the warm-up names apart, since several children are given the same
        // file.
        ASSERT_EQ(createFile(warm, episodeSpec()), st::Success);
        File warmed;
        ASSERT_EQ(warmed.open(warm), st::Success);
        say("ready");
        std::string line;
        std::getline(std::cin, line);
        const qint64 at = std::stoll(line);
        // Spins instead of sleeping: a sleep would wake each child a little late by a different
        // amount and spread the opens apart.
        while (QDateTime::currentMSecsSinceEpoch() < at) {
        }
        File opener;
        say("open " + std::to_string(opener.open(file)));
        return;
    }
    // The remaining modes need a file that exists already and share this one open.
    File f;
    ASSERT_EQ(f.open(file), st::Success);
    if (mode == "insert-loop") {
        // Has no end of its own; the parent kills it. A code is acknowledged only after its insert
        // succeeded, and a refused one is passed over in silence. When a second writer starts on
        // the same file, ART00000 and the codes after it are duplicates, so its first "ok" names
        // the first code not yet stored.
        for (int i = 0;; ++i) {
            const QByteArray id = "ART" + QByteArray::number(i).rightJustified(5, '0');
            if (f.insert(episode(id, "POD00001", "00001", QString::fromLatin1("Titre " + id))) ==
                st::Success) {
                say("ok " + id.toStdString());
            }
        }
    } else if (mode == "hold-transaction") {
        // The insert comes before "locked" so that the transaction already holds an uncommitted
        // write when the parent goes on. What the parent sends does not matter, only when: the
        // line read is the signal to commit.
        ASSERT_EQ(f.call(op::BeginTransaction), st::Success);
        ASSERT_EQ(f.insert(episode("ART90000", "POD00001", "00001", u"Tenu"_s)), st::Success);
        say("locked");
        std::string line;
        std::getline(std::cin, line);
        say("end " + std::to_string(f.call(op::EndTransaction)));
    } else if (mode == "long-transaction") {
        // Enough records that the transaction spills into the log before it is killed.
        ASSERT_EQ(f.call(op::BeginTransaction), st::Success);
        // 6000 records of 4000 bytes make 24 million bytes of data in one transaction. There is no
        // EndTransaction in this mode: the read below keeps the transaction open for as long as
        // the process lives.
        for (int i = 0; i < 6000; ++i) {
            const QByteArray id = "LNG" + QByteArray::number(i).rightJustified(5, '0');
            ASSERT_EQ(f.insert(episode(id, "POD00002", "00001", u"Long"_s)), st::Success);
        }
        say("spilled");
        std::string line;
        std::getline(std::cin, line);
    } else if (mode == "replace-last") {
        // Deletes the record of the highest code and inserts another in its place.
        ASSERT_EQ(f.get(op::GetLast, 0), st::Success);
        // Both statuses are kept and reported together, so the parent sees "replaced 0 0" only if
        // the delete and the insert both succeeded.
        const int16_t deleted = f.call(op::Delete, 0);
        const int16_t inserted = f.insert(episode("ART00009", "POD00001", "00009", u"De B"_s));
        say("replaced " + std::to_string(deleted) + " " + std::to_string(inserted));
    } else if (mode == "update") {
        // The get is needed first, because an update acts on the current record. Offset 89 is the
        // first byte after the title, 29 + 60, and \xe9 is the Windows-1252 é.
        ASSERT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::Success);
        put(f.data, 89, 100, "Chang\xe9 par un autre");
        say("update " + std::to_string(f.call(op::Update, 0)));
    }
}

// Each show's FTP password lies in the records: a new file, and the journals beside it, are for
// their owner and group only, whatever the creating process's mask; an existing file keeps its
// mode. The creator is an ordinary user with the widest mask.
TEST_F(Engine, NewFilesAreForTheirOwnerAndGroupOnly) {
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_TRUE(testsupport::openFoldersUpTo(folder, site.root()));
    // Gives owner and others full access and the group none, 0707. The child is neither root nor
    // the folder's owner, so it is the rights of others that let it create a file here.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());
    // The mask drops the file type and keeps the permission bits with set-id and sticky, so an
    // unexpected special bit would fail the comparison too.
    const auto modeOf = [](const QString& file) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        return st.st_mode & 07777;
    };
    {
        // With a mask of 0 the system takes no bits away, so the 0660 found below has to come from
        // the engine and not from a lucky umask.
        testsupport::TestChild creator(
            u"EngineChild.Act"_s, {{QString::fromLatin1(kEngineChildMode), u"create-each-line"_s}},
            [] {
                ::umask(0);
                testsupport::becomeNobody();
            },
            program);
        creator.send(path().toUtf8());
        ASSERT_EQ(creator.next(), "create 0");
    }
    // Checking the owner proves that the child really gave up its rights; a file made by root
    // would say nothing about an ordinary user.
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &made), 0);
    EXPECT_EQ(made.st_uid, testsupport::kNobody) << "made by the child";
    EXPECT_EQ(modeOf(path()), 0660u);
    File f;
    // The journals are made by this process, not by the file's owner, and must still carry the
    // mode of the file. The insert makes sure there has been a write before they are looked at.
    ASSERT_EQ(f.open(path()), st::Success);
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);
    EXPECT_EQ(modeOf(path() + u"-wal"_s), 0660u);
    EXPECT_EQ(modeOf(path() + u"-shm"_s), 0660u);

    // The mode is narrowed to 0600 after the create, so an open or insert that set 0660 again
    // would show here.
    ASSERT_EQ(createFile(path(u"VediA45.bt6"_s), episodeSpec()), st::Success);
    ASSERT_TRUE(QFile::setPermissions(path(u"VediA45.bt6"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    File g;
    ASSERT_EQ(g.open(path(u"VediA45.bt6"_s)), st::Success);
    ASSERT_EQ(g.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);
    EXPECT_EQ(modeOf(path(u"VediA45.bt6"_s)), 0600u) << "an existing file keeps its mode";

    // In a folder of the site's group that does not give new files its group, a new file takes
    // it all the same, whatever the creator's own group.
    constexpr gid_t kSiteGroup = testsupport::kNobody - 1;
    const QString shared = folder + u"/Partage"_s;
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kSiteGroup), 0);
    // 0770 has no set-group-id bit, so Linux would give a new file the group of the creating
    // process. Finding kSiteGroup on the file means the engine set it from the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    ASSERT_EQ(createFile(shared + u"/VediA46.bt6"_s, episodeSpec()), st::Success);
    struct stat shared46 {};
    ASSERT_EQ(::stat(QFile::encodeName(shared + u"/VediA46.bt6"_s).constData(), &shared46), 0);
    EXPECT_EQ(shared46.st_gid, kSiteGroup);
    EXPECT_EQ(shared46.st_mode & 07777, 0660u);
}

// A sound file on a file system with no room left: its journals cannot be made beside it, and
// the open says the disk is full, not that the file is damaged. The file system is a small
// tmpfs of the test's own.
TEST_F(Engine, AFileOnAFullFileSystemOpensAsDiskFull) {
    const QString mountPoint = site.root() + u"/plein"_s;
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                      "size=512k"),
              0)
        << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
    // Runs on each way out of the test, failed assertions included. MNT_DETACH is needed because
    // the file opened last is never closed, and a plain unmount refuses a file system in use.
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    const QString file = mountPoint + u"/VediA44.bt6"_s;
    ASSERT_EQ(createFile(file, episodeSpec()), st::Success);
    {
        File f;
        ASSERT_EQ(f.open(file), st::Success);
        ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);
        // The explicit close matters: journals left from this open would already have their place
        // on the disk, and the open below would not need to make them.
        ASSERT_EQ(f.call(op::Close), st::Success);
    }
    ASSERT_FALSE(QFile::exists(file + u"-wal"_s)) << "the last close takes the journals away";
    QFile filler(mountPoint + u"/remplissage"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers its writes, so the flush is what brings a full disk to light within the loop;
    // it ends at the first write or flush that fails.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    File f;
    EXPECT_EQ(f.open(file), st::DiskFull);
    ASSERT_TRUE(QFile::remove(filler.fileName()));
    // A fresh block is used, so success here owes nothing to the failed open. Only the filler has
    // gone in between, which shows that the file itself was sound throughout.
    File again;
    EXPECT_EQ(again.open(file), st::Success) << "the same file, with room again";
    EXPECT_EQ(again.get(op::GetEqual, 0, "ART00001"), st::Success);
}

TEST_F(Engine, OpenAndCreateStatuses) {
    File f;
    // The folder exists, since path() makes it, but the file does not.
    EXPECT_EQ(f.open(path()), st::FileNotFound);
    EXPECT_EQ(createFile(path(), episodeSpec().left(100)), st::DataBufferTooShort);
    EXPECT_EQ(createFile(site.root() + u"/missing/folder/x.bt6"_s, episodeSpec()),
              st::CreateIoError);
    // A key past the record's end cannot make a file.
    EXPECT_EQ(createFile(path(), createBuffer(100, 1, {{95, 10, 2}})), st::InvalidKeyPosition);
    // The refused creates must leave nothing behind, or the create below would answer FileExists.
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    EXPECT_EQ(f.open(path()), st::Success);
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);

    // Creating again leaves the file and its records as they are, and says so.
    EXPECT_EQ(createFile(path(), episodeSpec()), st::FileExists);
    // Reads through a second position block, so the record is found in the file and not in what
    // the first one remembers.
    File g;
    ASSERT_EQ(g.open(path()), st::Success);
    EXPECT_EQ(g.get(op::GetFirst, 0), st::Success);
    EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList({u"*.creating*"_s}, QDir::Files),
              QStringList())
        << "nothing is left under a temporary name";
}

TEST_F(Engine, WindowsPathEndsAtItsBlankAndMayHoldBlanks) {
    const QString folder = site.native(u"C:\\Mes Données\\"_s);
    QDir().mkpath(folder);
    ASSERT_EQ(createFile(u"C:\\Mes Données\\VediA43.bt6"_s, episodeSpec()), st::Success);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"VediA43.bt6"_s)));
    File f;
    // The key holds two kinds of blank: the one inside the folder name, which belongs to the path,
    // and the run after the extension, which ends it. Cutting at the first blank would look for a
    // file named "Mes".
    QByteArray key = platform::win::toAnsi(u"C:\\Mes Données\\VediA43.bt6 "_s);
    key.append(255 - key.size(), ' ');
    int32_t len = 0;
    QByteArray none;
    EXPECT_EQ(BTRCALL(op::Open, f.pb, none, len, key, 255, 0), st::Success);
}

TEST_F(Engine, ForeignFilesAreRefused) {
    const QString sqlite = path(u"other.bt6"_s);
    {
        // An SQLite database that is not one of ours.
        ASSERT_EQ(createFile(sqlite, episodeSpec()), st::Success);
        // Only these four bytes change, so the file is still a well-formed SQLite database and the
        // application id alone tells it from one of the engine's files.
        QFile raw(sqlite);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        ASSERT_TRUE(raw.seek(68)); // SQLite header: application id
        ASSERT_EQ(raw.write(QByteArray(4, '\0')), 4);
    }
    QByteArray random(8192, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(42);
    for (char& c : random) {
        c = static_cast<char>(gen.bounded(256));
    }
    // The text case begins like an SQLite header but has a blank where the real one has a NUL
    // after the 3.
    const struct {
        const char* name;
        QByteArray bytes;
    } kCases[] = {{"empty", {}}, {"random", random}, {"text", "SQLite format 3 but not really"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + u".bt6"_s);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        File f;
        const int16_t s = f.open(file);
        EXPECT_TRUE(s == st::NotABtrieveFile || s == st::IoError) << s;
        // A failed open must not leave the block half usable: a get through it is answered as if
        // nothing had been opened.
        EXPECT_EQ(f.get(op::GetFirst, 0), st::FileNotOpen);
        QFile again(file);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), c.bytes) << "a refused file stays as it was";
    }
    File f;
    EXPECT_EQ(f.open(sqlite), st::NotABtrieveFile);
}

TEST_F(Engine, KeysOfEpisodesOrderAndFind) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    // Inserted out of order; two episodes share show, order and track; titles differ in case.
    ASSERT_EQ(f.insert(episode("ART00003", "POD00002", "00001", u"zèbre"_s)), st::Success);
    // In Windows-1252 É is 0xC9, above Z at 0x5A, so on key 2 this title sorts after "zèbre" and
    // not among the letters E.
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00002", u"Été"_s)), st::Success);
    ASSERT_EQ(f.insert(episode("ART00005", "POD00001", "00001", u"abc"_s, "TRK00001")),
              st::Success);
    // Folds to the same value as the title of ART00001, so the two are duplicates on key 2 and
    // stay in the order they were inserted, ART00001 before ART00002.
    ASSERT_EQ(f.insert(episode("ART00002", "POD00001", "00001", u"ÉTÉ"_s)), st::Success);
    ASSERT_EQ(f.insert(episode("ART00004", "POD00001", "00001", u"ABD"_s)), st::Success);
    EXPECT_EQ(f.insert(episode("ART00001", "POD00009", "00001", u"double"_s)), st::DuplicateKey);

    EXPECT_EQ(f.walk(op::GetFirst, op::GetNext, 0),
              ids({"ART00001", "ART00002", "ART00003", "ART00004", "ART00005"}));
    EXPECT_EQ(f.walk(op::GetLast, op::GetPrevious, 0),
              ids({"ART00005", "ART00004", "ART00003", "ART00002", "ART00001"}));
    // Duplicates in insertion order; a blank track sorts before a linked one.
    EXPECT_EQ(f.walk(op::GetFirst, op::GetNext, 1),
              ids({"ART00002", "ART00004", "ART00005", "ART00001", "ART00003"}));
    // Backwards is the exact reverse, duplicates included: ART00004, inserted after ART00002, now
    // comes first of the two.
    EXPECT_EQ(f.walk(op::GetLast, op::GetPrevious, 1),
              ids({"ART00003", "ART00001", "ART00005", "ART00004", "ART00002"}));
    // Titles without regard to case, accents folded with the Windows-1252 upper case.
    EXPECT_EQ(f.walk(op::GetFirst, op::GetNext, 2),
              ids({"ART00005", "ART00004", "ART00003", "ART00001", "ART00002"}));

    // The episodes of one show: from its code followed by NULs, get greater or equal.
    const QByteArray show = QByteArray("POD00001") + QByteArray(13, '\0');
    QList<QByteArray> ofShow;
    // The search is 8 + 13 = 21 bytes, the full width of show, order and track. NUL sorts below
    // digits and blanks, so the get lands on the first record of the show. The loop has to compare
    // the show itself, because get next runs on into POD00002.
    for (int16_t s = f.get(op::GetGreaterOrEqual, 1, show);
         s == st::Success && f.data.mid(8, 8) == "POD00001"; s = f.get(op::GetNext, 1)) {
        ofShow.append(f.data.left(8));
    }
    EXPECT_EQ(ofShow, ids({"ART00002", "ART00004", "ART00005", "ART00001"}));

    // Short searches are filled with blanks, and a blank sorts below a digit: "ART0000" lies just
    // before ART00001, so greater or equal finds that one. The colon is the character after 9, so
    // "ART0000:" lies just after ART00009 and less or equal finds ART00005.
    const struct {
        const char* name;
        int16_t operation;
        int16_t key;
        QByteArray search;
        int16_t status;
        QByteArray found;
    } kCases[] = {
        {"equal", op::GetEqual, 0, "ART00003", st::Success, "ART00003"},
        {"equal missing", op::GetEqual, 0, "ART00009", st::KeyNotFound, {}},
        {"equal first duplicate", op::GetEqual, 1, "POD00001000010000000 ", st::KeyNotFound, {}},
        {"equal case-insensitive", op::GetEqual, 2, platform::win::toAnsi(u"été"_s), st::Success,
         "ART00001"},
        {"greater or equal", op::GetGreaterOrEqual, 0, "ART00002", st::Success, "ART00002"},
        {"greater or equal between", op::GetGreaterOrEqual, 0, "ART0000", st::Success, "ART00001"},
        {"greater", op::GetGreater, 0, "ART00002", st::Success, "ART00003"},
        {"greater past end", op::GetGreater, 0, "ART00005", st::EndOfFile, {}},
        {"less or equal", op::GetLessOrEqual, 0, "ART00004", st::Success, "ART00004"},
        {"less or equal between", op::GetLessOrEqual, 0, "ART0000:", st::Success, "ART00005"},
        {"less or equal below all", op::GetLessOrEqual, 0, "AAA", st::EndOfFile, {}},
        {"less", op::GetLess, 0, "ART00004", st::Success, "ART00003"},
        {"less or equal on duplicates", op::GetLessOrEqual, 1,
         "POD00001"
         "00001"
         "        ",
         st::Success, "ART00002"},
        {"less than a run of z", op::GetLessOrEqual, 0, "ARTzzzzz", st::Success, "ART00005"},
    };
    // Each get sets its own position, so the cases do not depend on one another. On key 1, less or
    // equal for a value held by ART00002 and ART00004 gives ART00002, the first of the duplicates
    // and not the last.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.get(c.operation, c.key, c.search), c.status);
        if (c.status == st::Success) {
            EXPECT_EQ(f.data.left(8), c.found);
        }
    }

    // After a get, the key buffer holds the key of the record found, as stored.
    ASSERT_EQ(f.get(op::GetEqual, 2, "ete"), st::KeyNotFound);
    // The search matches two records and finds the first inserted, ART00001, whose title is "Été".
    // That the key buffer then reads "Été" and not "ÉTÉ" shows it was rewritten from the record.
    ASSERT_EQ(f.get(op::GetEqual, 2, platform::win::toAnsi(u"ÉTÉ"_s)), st::Success);
    EXPECT_EQ(f.key.left(3), platform::win::toAnsi(u"Été"_s));
}

TEST_F(Engine, SegmentedKeyOrdersBySegmentsInTurn) {
    ASSERT_EQ(createFile(path(u"VediA21.bt6"_s), codeTableSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path(u"VediA21.bt6"_s)), st::Success);
    f.length = 980;
    const struct {
        const char* type;
        const char* code;
        const char* label;
    } kRows[] = {{"CATEG", "00003", "rock"},
                 {"CAT_2", "00003", "Rock long"},
                 {"CATEG", "00001", "Jazz"},
                 {"categ", "00002", "ambiance"},
                 {"CATEG", "00004", "JAZZ"}};
    for (const auto& r : kRows) {
        ASSERT_EQ(f.insert(codeEntry(r.type, r.code, r.label)), st::Success);
    }
    f.data = QByteArray(980, '\0');
    // Rows are told apart by their first ten bytes, type and code as stored, because type and
    // label alone are equal for some of them once case is folded.
    auto walk = [&f](int16_t first, int16_t next, const QByteArray& search = {}) {
        QList<QByteArray> out;
        f.length = 980;
        for (int16_t s = f.get(first, 1, search); s == st::Success; s = f.get(next, 1)) {
            out.append(f.data.left(10));
        }
        return out;
    };
    // Type first (case folded: "CATEG" before "CAT_2" in byte order), then label; equal folded
    // values keep their insertion order.
    EXPECT_EQ(walk(op::GetFirst, op::GetNext),
              ids({"categ00002", "CATEG00001", "CATEG00004", "CATEG00003", "CAT_200003"}));
    // The folding has to be to upper case: E is 0x45, below the underscore at 0x5F, while a
    // lower-case e, 0x65, would put CAT_2 first. Jazz and JAZZ are equal once folded, so 00004
    // comes before 00001 when walking backwards.
    EXPECT_EQ(walk(op::GetLast, op::GetPrevious),
              ids({"CAT_200003", "CATEG00003", "CATEG00004", "CATEG00001", "categ00002"}));
    // The search joins the two segments without a gap, five bytes of type and then the label. It
    // matches both jazz rows and lands on the one inserted first.
    ASSERT_EQ(f.get(op::GetGreaterOrEqual, 1, "CATEGjazz"), st::Success);
    EXPECT_EQ(f.data.left(10), "CATEG00001");
    // Fifteen bytes are the whole key, 5 + 10: the stored spelling of the label followed by six
    // blanks.
    EXPECT_EQ(f.key.left(15), "CATEGJazz      ");
    ASSERT_EQ(f.get(op::GetEqual, 0, "CATEG00004"), st::Success);
}

TEST_F(Engine, UpdateAndDeleteFollowTheCurrentRecord) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    // An open sets no position, so there is no record to change or remove and no place to go on
    // from. A get first on an empty file is different: it is a valid request that meets the end.
    EXPECT_EQ(f.call(op::Update, 0), st::InvalidPositioning);
    EXPECT_EQ(f.call(op::Delete, 0), st::InvalidPositioning);
    EXPECT_EQ(f.get(op::GetNext, 0), st::InvalidPositioning);
    EXPECT_EQ(f.get(op::GetFirst, 0), st::EndOfFile);
    for (const char* id : {"ART00001", "ART00002", "ART00003", "ART00004"}) {
        ASSERT_EQ(f.insert(episode(id, "POD00001", "00001", u"Titre "_s + QString::fromLatin1(id))),
                  st::Success);
    }

    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00002"), st::Success);
    // The rest of the buffer still holds the record just read, so the update sends it back whole
    // with only the title changed.
    put(f.data, 29, 60, "Nouveau titre");
    ASSERT_EQ(f.call(op::Update, 0), st::Success);
    ASSERT_EQ(f.get(op::GetEqual, 2, "NOUVEAU TITRE"), st::Success);
    EXPECT_EQ(f.data.left(8), "ART00002");

    // An update that changes key 0 to a code in use.
    put(f.data, 0, 8, "ART00003");
    // Key 0 stays unique even though the call names key 2. The record keeps its code ART00002, as
    // the walk further down shows.
    EXPECT_EQ(f.call(op::Update, 2), st::DuplicateKey);

    // Changing a key moves the record in that key's order; next goes on from its new place.
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::Success);
    put(f.data, 0, 8, "ART00009");
    ASSERT_EQ(f.call(op::Update, 0), st::Success);
    // From ART00001 the next record would have been ART00002; from its new place as ART00009
    // nothing follows.
    ASSERT_EQ(f.get(op::GetNext, 0), st::EndOfFile);
    EXPECT_EQ(f.walk(op::GetFirst, op::GetNext, 0),
              ids({"ART00002", "ART00003", "ART00004", "ART00009"}));

    // After a delete there is no current record, but next goes on from where it was.
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00003"), st::Success);
    ASSERT_EQ(f.call(op::Delete, 0), st::Success);
    EXPECT_EQ(f.call(op::Delete, 0), st::InvalidPositioning);
    EXPECT_EQ(f.call(op::Update, 0), st::InvalidPositioning);
    ASSERT_EQ(f.get(op::GetNext, 0), st::Success);
    EXPECT_EQ(f.data.left(8), "ART00004");
    EXPECT_EQ(f.get(op::GetEqual, 0, "ART00003"), st::KeyNotFound);
}

TEST_F(Engine, CallErrors) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    EXPECT_EQ(f.get(op::GetFirst, 0), st::FileNotOpen) << "never opened";
    ASSERT_EQ(f.open(path()), st::Success);
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);
    ASSERT_EQ(f.insert(episode("ART00002", "POD00001", "00001", u"Deux"_s)), st::Success);

    // The file has keys 0 to 2, so 3 is the first number past them.
    EXPECT_EQ(f.get(op::GetFirst, 3), st::InvalidKeyNumber);
    EXPECT_EQ(f.get(op::GetFirst, -1), st::InvalidKeyNumber);
    EXPECT_EQ(f.insert(episode("ART00003", "POD00001", "00001", u"Trois"_s), 7),
              st::InvalidKeyNumber);

    // Next on another key than the one positioned on.
    ASSERT_EQ(f.get(op::GetFirst, 0), st::Success);
    // Next needs a place in the order of the key it names, and the get above set one on key 0
    // only.
    EXPECT_EQ(f.get(op::GetNext, 1), st::DifferentKeyNumber);

    // A record shorter than the record length, or room too small for one.
    f.data = QByteArray(100, 'x');
    f.length = 100;
    EXPECT_EQ(f.call(op::Insert, 0), st::DataBufferTooShort);
    f.data = QByteArray(4000, '\0');
    // The buffer really has 4000 bytes but only ten are offered. The first ten bytes of the record
    // arrive along with the error, and bytes 10 to 13 must still be NUL, so a write past the
    // offered room would be seen.
    f.length = 10;
    EXPECT_EQ(f.call(op::GetEqual, 0, "ART00002"), st::DataBufferTooShort);
    EXPECT_EQ(f.length, 10);
    EXPECT_EQ(f.data.left(8), "ART00002");
    EXPECT_EQ(f.data.mid(10, 4), QByteArray(4, '\0')) << "nothing past the room";

    QByteArray empty;
    QByteArray key(255, ' ');
    int32_t len = 0;
    // The key buffer itself has 255 bytes; only the length given, 4, is too small for the
    // eight-byte code.
    EXPECT_EQ(BTRCALL(op::GetEqual, f.pb, empty, len, key, 4, 0), st::KeyBufferTooShort);
    EXPECT_EQ(f.call(99, 0), st::InvalidOperation);

    File reader;
    // The mode belongs to this open alone: the same file stays writable through f.
    ASSERT_EQ(reader.open(path(), btr::openmode::ReadOnly), st::Success);
    EXPECT_EQ(reader.get(op::GetEqual, 0, "ART00001"), st::Success);
    EXPECT_EQ(reader.insert(episode("ART00009", "POD00001", "00001", u"Non"_s)), st::AccessDenied);

    ASSERT_EQ(f.call(op::Close, 0), st::Success);
    EXPECT_EQ(f.get(op::GetFirst, 0), st::FileNotOpen) << "closed";
    // A block filled with 0x5A stands for memory that no open ever set up. It must be refused by
    // its content, not followed as though it led to an open file.
    btr::PositionBlock foreign;
    foreign.fill(std::byte{0x5A});
    EXPECT_EQ(BTRCALL(op::GetFirst, foreign, empty, len, key, 255, 0), st::FileNotOpen);
}

TEST_F(Engine, TransactionsCommitAndAbort) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    ASSERT_EQ(createFile(path(u"VediA43.bt6"_s), episodeSpec()), st::Success);
    File f;
    File g;
    ASSERT_EQ(f.open(path()), st::Success);
    ASSERT_EQ(g.open(path(u"VediA43.bt6"_s)), st::Success);
    // Ending or aborting needs a transaction begun before, and below a second begin is refused
    // even when it asks for the other kind.
    EXPECT_EQ(f.call(op::EndTransaction), st::NoTransaction);
    EXPECT_EQ(f.call(op::AbortTransaction), st::NoTransaction);

    ASSERT_EQ(f.call(op::BeginTransaction), st::Success);
    EXPECT_EQ(f.call(op::BeginConcurrentTransaction), st::TransactionActive);
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Annulé"_s)), st::Success);
    // The transaction was begun through f, yet this write to another file belongs to it: the abort
    // through f below takes both inserts back.
    ASSERT_EQ(g.insert(episode("ART00001", "POD00001", "00001", u"Annulé"_s)), st::Success);
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::Success) << "seen inside";
    ASSERT_EQ(f.call(op::AbortTransaction), st::Success);
    EXPECT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::KeyNotFound);
    EXPECT_EQ(g.get(op::GetEqual, 0, "ART00001"), st::KeyNotFound);

    ASSERT_EQ(f.call(op::BeginConcurrentTransaction), st::Success);
    ASSERT_EQ(f.insert(episode("ART00002", "POD00001", "00001", u"Gardé"_s)), st::Success);
    ASSERT_EQ(g.insert(episode("ART00002", "POD00001", "00001", u"Gardé"_s)), st::Success);
    // Ends the transaction for both files. The new open then reads what was committed to the
    // first, and g shows the same for its own.
    ASSERT_EQ(f.call(op::EndTransaction), st::Success);
    File reader;
    ASSERT_EQ(reader.open(path()), st::Success);
    EXPECT_EQ(reader.get(op::GetEqual, 0, "ART00002"), st::Success);
    EXPECT_EQ(g.get(op::GetEqual, 0, "ART00002"), st::Success);
}

TEST_F(Engine, GetPositionThenGetDirect) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    // Without a current record there is no address to give.
    EXPECT_EQ(f.call(op::GetPosition), st::InvalidPositioning);
    for (const char* id : {"ART00001", "ART00002", "ART00003"}) {
        ASSERT_EQ(f.insert(episode(id, "POD00001", "00001", QString::fromLatin1(id))), st::Success);
    }
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00002"), st::Success);
    ASSERT_EQ(f.call(op::GetPosition), st::Success);
    EXPECT_EQ(f.length, 4);
    // Copied at once, because the address comes back in the data buffer and the next get clears
    // it.
    const QByteArray position = f.data.left(4);

    ASSERT_EQ(f.get(op::GetFirst, 0), st::Success);
    // The address goes in through the same buffer in which the record comes back, so this uses
    // call(); get() would wipe it before the engine could read it.
    f.data.replace(0, 4, position);
    f.length = 4000;
    ASSERT_EQ(f.call(op::GetDirect, 1), st::Success);
    EXPECT_EQ(f.data.left(8), "ART00002");
    // The direct read sets the place on the key given: next follows key 1.
    ASSERT_EQ(f.get(op::GetNext, 1), st::Success);
    EXPECT_EQ(f.data.left(8), "ART00003");

    // An address that none of the three records has; the engine must say so and not return some
    // other record.
    f.data.replace(0, 4, QByteArray("\x7f\x7f\x00\x00", 4));
    f.length = 4000;
    EXPECT_EQ(f.call(op::GetDirect, 0), st::InvalidRecordAddress);
}

TEST_F(Engine, ChangedByAnotherProcessSinceReadGivesConflict) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    ASSERT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Un"_s)), st::Success);
    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::Success);

    {
        Child other(u"update"_s, path());
        // Waiting for this answer orders the two processes: the other change is stored before f
        // tries to write over what it read earlier.
        EXPECT_EQ(other.next(), "update 0");
    }
    put(f.data, 89, 100, "Mon changement");
    EXPECT_EQ(f.call(op::Update, 0), st::Conflict);
    // The refused update does not make the stale copy current, so the delete meets the same
    // conflict. Only the new get below clears it.
    EXPECT_EQ(f.call(op::Delete, 0), st::Conflict);

    ASSERT_EQ(f.get(op::GetEqual, 0, "ART00001"), st::Success);
    EXPECT_EQ(f.data.mid(89, 19), QByteArray("Chang\xe9 par un autre"));
    put(f.data, 89, 100, "Mon changement");
    EXPECT_EQ(f.call(op::Update, 0), st::Success);
    EXPECT_EQ(f.call(op::Update, 0), st::Success) << "its own updates keep the record current";
}

// A process that read a record before another deleted it never writes over whatever record the
// file holds next, whatever id that one got: on a new file and on one made before ids were kept
// unique.
TEST_F(Engine, StaleWriteAfterAnotherProcessReplacedTheRecordGivesConflict) {
    // Each case pairs a kind of file with one stale operation, since update and delete must both
    // notice that the record is gone.
    struct Case {
        const char* name;
        bool olderFile;
        int16_t operation;
    };
    const Case cases[] = {
        {"new file, update", false, op::Update},
        {"new file, delete", false, op::Delete},
        {"older file, update", true, op::Update},
        {"older file, delete", true, op::Delete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a file of its own with no blanks in the name: "new file, update" becomes
        // new_file,_update.bt6.
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + u".bt6"_s);
        QList<QByteArray> before;
        if (c.olderFile) {
            // Works on a copy, so the stored file serves the next case unchanged. It holds four
            // records where the new file gets three.
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(FEEDMILL_TEST_DATA) + u"/episodes_before_unique_ids.bt6"_s, file));
            before = {"ART00001", "ART00002", "ART00003", "ART00004"};
        } else {
            ASSERT_EQ(createFile(file, episodeSpec()), st::Success);
            File w;
            ASSERT_EQ(w.open(file), st::Success);
            for (const char* id : {"ART00001", "ART00002", "ART00003"}) {
                ASSERT_EQ(w.insert(episode(id, "POD00001", QByteArray(id).right(5), u"A"_s)),
                          st::Success);
            }
            before = {"ART00001", "ART00002", "ART00003"};
        }
        File a;
        ASSERT_EQ(a.open(file), st::Success);
        EXPECT_EQ(a.walk(op::GetFirst, op::GetNext, 0), before) << "every record is kept";
        // The highest record becomes the current one of a, and it is the very record that the
        // other process deletes and replaces next.
        ASSERT_EQ(a.get(op::GetLast, 0), st::Success);
        const QByteArray highest = a.data.left(8);
        {
            Child b(u"replace-last"_s, file);
            ASSERT_EQ(b.next(), "replaced 0 0");
        }
        put(a.data, 89, 100, "Changement de A");
        EXPECT_EQ(a.call(c.operation, 0), st::Conflict);

        // ART00009 is above the codes that remain, so it goes last: the new file ends with
        // ART00001, ART00002 and ART00009. Had the stale write gone through, the replacement would
        // be changed or missing.
        QList<QByteArray> after = before;
        after.removeAll(highest);
        after.append("ART00009");
        EXPECT_EQ(a.walk(op::GetFirst, op::GetNext, 0), after);
        ASSERT_EQ(a.get(op::GetEqual, 0, "ART00009"), st::Success);
        EXPECT_EQ(a.data.mid(29, 4), QByteArray("De B")) << "B's record is untouched";
        EXPECT_TRUE(btr::checkFileIntegrity(file));
    }
}

TEST_F(Engine, CreateLeavesAFileThatAnotherProcessFillsAlone) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    std::set<QByteArray> committed;
    {
        Child writer(u"insert-loop"_s, path());
        writer.collectInserts(committed, 50);
        // Called while the other process is still inserting. The further 50 codes awaited below
        // show that its writes go on succeeding afterwards, and the gets at the end that nothing
        // acknowledged was lost.
        EXPECT_EQ(createFile(path(), episodeSpec()), st::FileExists);
        writer.collectInserts(committed, 100);
        writer.killAndCollect(committed);
    }
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    for (const QByteArray& id : committed) {
        ASSERT_EQ(f.get(op::GetEqual, 0, id), st::Success) << id.constData();
    }
}

TEST_F(Engine, TwoProcessesCreatingOneFileLeaveOneFileAndTellTheTruth) {
    // The file argument is empty because names arrive line by line. Both children stay up for all
    // rounds, so process start-up does not blur the race.
    Child first(u"create-each-line"_s, QString());
    Child second(u"create-each-line"_s, QString());
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QString file = path(u"VediA%1.bt6"_s.arg(round));
        const QByteArray line = file.toLocal8Bit();
        first.send(line);
        second.send(line);
        const QByteArray answers[] = {first.next(), second.next()};
        // Either child may win, so the answers are counted and not compared in order: one must
        // report success and the other 59, that the file exists.
        const int created = static_cast<int>(
            std::count(std::begin(answers), std::end(answers), QByteArray("create 0")));
        const int found = static_cast<int>(
            std::count(std::begin(answers), std::end(answers), QByteArray("create 59")));
        EXPECT_EQ(created, 1) << answers[0].constData() << " / " << answers[1].constData();
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(btr::checkFileIntegrity(file));
        File f;
        EXPECT_EQ(f.open(file), st::Success);
        // The file left behind must be complete as well as present: it opens, and being empty it
        // answers end of file.
        EXPECT_EQ(f.get(op::GetFirst, 0), st::EndOfFile);
    }
    EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList({u"*.creating*"_s}, QDir::Files),
              QStringList());
}

TEST_F(Engine, OpensRightAfterAKilledWriterAllSucceed) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    // The same file is used again, so it grows with each trial, and the writer first passes over
    // the codes stored earlier.
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        {
            // A long log left behind: the first opener recovers it while the others wait.
            Child writer(u"insert-loop"_s, path());
            std::set<QByteArray> committed;
            writer.collectInserts(committed, 900);
            writer.killAndCollect(committed);
        }
        std::vector<std::unique_ptr<Child>> openers;
        for (int i = 0; i < 8; ++i) {
            openers.push_back(std::make_unique<Child>(u"open-at"_s, path()));
        }
        // The moment is chosen only after each child has finished its warm-up, so none is still
        // starting when it comes.
        for (auto& opener : openers) {
            ASSERT_EQ(opener->next(), "ready");
        }
        // The 200 ms leave time to hand the moment to eight children before it arrives; one that
        // got it late would open at once and miss the crowd.
        const QByteArray at = QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 200);
        for (auto& opener : openers) {
            opener->send(at);
        }
        for (auto& opener : openers) {
            EXPECT_EQ(opener->next(), "open 0");
        }
    }
}

TEST_F(Engine, KilledWriterLosesNoCommittedRecord) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    std::set<QByteArray> committed;
    {
        Child writer(u"insert-loop"_s, path());
        writer.collectInserts(committed, 300);
        writer.killAndCollect(committed);
    }
    // Checked before this process opens the file through the engine and again at the end, after it
    // has read from it.
    ASSERT_TRUE(btr::checkFileIntegrity(path()));
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    // Only acknowledged codes are looked for. The file may hold one more, stored just before the
    // kill.
    for (const QByteArray& id : committed) {
        ASSERT_EQ(f.get(op::GetEqual, 0, id), st::Success) << id.constData();
    }
    EXPECT_TRUE(btr::checkFileIntegrity(path()));
}

TEST_F(Engine, LockedFileAnswersAtOnceThenAcceptsOnceCommitted) {
    ASSERT_EQ(createFile(path(), episodeSpec()), st::Success);
    File f;
    ASSERT_EQ(f.open(path()), st::Success);
    Child holder(u"hold-transaction"_s, path());
    ASSERT_EQ(holder.next(), "locked");

    // The holder commits only when told to, further down, so an insert that waited for the lock to
    // go would never get there. Either lock status is accepted.
    const int16_t locked = f.insert(episode("ART00001", "POD00001", "00001", u"Moi"_s));
    EXPECT_TRUE(locked == st::FileLocked || locked == st::RecordLocked) << locked;
    // The uncommitted write does not hold readers up: the get answers, from what was last
    // committed.
    EXPECT_EQ(f.get(op::GetEqual, 0, "ART90000"), st::KeyNotFound) << "not committed yet";

    holder.send("go");
    // The answer comes after the commit, so the retry below cannot meet the lock again.
    ASSERT_EQ(holder.next(), "end 0");
    EXPECT_EQ(f.insert(episode("ART00001", "POD00001", "00001", u"Moi"_s)), st::Success);
    EXPECT_EQ(f.get(op::GetEqual, 0, "ART90000"), st::Success);
}
