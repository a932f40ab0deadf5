/*
 * Checks how an engine status becomes something the user reads: the text of the box, its buttons,
 * the history lines and whether the answer ends the program. Most tests go through report(), which
 * sets the status globals and calls ErreurBTrieve, then read the fixture's boxes, answers and
 * programEnds. The last tests provoke statuses 38 and 85 for real, with a killed child, a full
 * file system and a second process that holds a file. Those depend on strict ordering between
 * processes, and the status 38 test needs root for its mount.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "btrieve_fixture.h"
#include "child_protocol.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "platform/win/clock.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace mb = platform::win::mb;

namespace {

// Environment variable that carries the path of the file to hold from the parent test to the child
// process. When it is unset, the child test skips itself.
constexpr char kHeldFile[] = "FEEDMILL_HELD_FILE";

class StatusReport : public testsupport::BtrieveTest {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        BtrieveTest::SetUp();
        // The clock is frozen so that the prompts can be compared whole, with 14/12/2026 09:05:03
        // in them.
        seams.set(&platform::win::clock::setNowSource,
                  [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3, 7)); });
        // The source reads the member at each call, so a test moves time forward by adding to
        // uptime.
        seams.set(&platform::win::clock::setTickSource, [this] { return uptime; });
        // The newest history entry has no status yet; the report puts one in front of it. The
        // older entry already carries its S:0.
        btr::PbSBtrHistorique[0][0] = u"File:44 Station:1 OP:04 K:00 [ART00007] [Frm:Sup]"_s;
        btr::PbSBtrHistorique[0][1] = u"S:0 File:44 Station:1 OP:05 K:00 [ART00007] [Frm:Lire]"_s;
    }
    void TearDown() override { BtrieveTest::TearDown(); }

    // The status and the operation travel through globals, not arguments, so they must be set
    // before ErreurBTrieve is called. The defaults describe a failed read on file 44 that shows
    // its history in a critical box.
    void report(int16_t status, int16_t operation = op::GetEqual, int16_t fileNo = 44,
                const QString& key = u"ART00007"_s) {
        btr::PbIBtrStatus = status;
        btr::PbIBtrOperation = operation;
        bool noHistory = false;
        bool information = false;
        btr::ErreurBTrieve(0, fileNo, key, u"Frm:Appelant"_s, noHistory, information);
    }

    // The expected prompt takes the program name from the running executable, so renaming the test
    // binary does not break the comparison.
    static QString exeName() {
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    }

    uint32_t uptime = 1000000;
};

// Status 0 leaves the newest history entry without a status mark, still starting with File:44.
TEST_F(StatusReport, SuccessShowsNothingAndKeepsTheHistory) {
    report(0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(btr::PbSBtrHistorique[0][0].left(8), u"File:44 "_s);
}

// Status 80 raises no box, yet the newest history line gains S:80 so that a later message can show
// it.
TEST_F(StatusReport, ConflictOnlyMarksTheHistory) {
    report(80);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(btr::PbSBtrHistorique[0][0].left(13), u"S:80 File:44 "_s);
}

TEST_F(StatusReport, MessageNamesFileStatusAndLatestCalls) {
    btr::PbSBtrLibelleFichier[0][44] = u"Vedi044"_s;
    // Ignore is answered so that the critical box returns without ending the program.
    answers = {mb::vbIgnore};
    report(4, op::Delete);
    ASSERT_EQ(boxes.size(), 1u);
    // The whole prompt is compared: label, program and date, then the status sentence, then the
    // history from the newest call at 0. The S:4 on the first line is the mark added by this very
    // report. The restore advice closes it because the operation was a delete.
    EXPECT_EQ(boxes[0].prompt, u"Fichier :Vedi044 |"_s + exeName() +
                                   u" |14/12/2026 09:05:03\n"
                                   u"Err:4: The application cannot find the key value\n\n"
                                   u" 0>S:4 File:44 Station:1 OP:04 K:00 [ART00007] [Frm:Sup]\n"
                                   u" 1>S:0 File:44 Station:1 OP:05 K:00 [ART00007] [Frm:Lire]\n"
                                   u"\nFaîtes une restauration de ce fichier\n"_s);
    EXPECT_EQ(boxes[0].title, u"Frm:Appelant"_s);
    EXPECT_EQ(boxes[0].buttons, mb::vbCritical + mb::vbAbortRetryIgnore);
    EXPECT_EQ(programEnds, 0);
}

// Status 4 depends on the operation: a delete that misses its key earns the advice, a read that
// misses does not. Statuses 2, 14, 15, 19 and 30 get it here with operations other than a delete,
// while 3, 5 and 12 go without.
TEST_F(StatusReport, RestoreAdviceOnlyForDamageAndDeleteNotFound) {
    struct Case {
        int16_t status;
        int16_t operation;
        bool advice;
    };
    const Case cases[] = {{4, op::Delete, true},     {4, op::GetEqual, false},
                          {2, op::GetEqual, true},   {14, op::Insert, true},
                          {15, op::GetNext, true},   {19, op::Update, true},
                          {30, op::GetEqual, true},  {5, op::Insert, false},
                          {12, op::GetEqual, false}, {3, op::Delete, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.operation);
        // Emptied for each case, because exactly one box is expected and boxes[0] must be the
        // current one.
        boxes.clear();
        report(c.status, c.operation);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt.endsWith(u"\nFaîtes une restauration de ce fichier\n"_s),
                  c.advice);
    }
}

TEST_F(StatusReport, LicenceStatusHasNoHistory) {
    report(161);
    ASSERT_EQ(boxes.size(), 1u);
    // The prompt must end right after the status sentence, which rules out both history lines and
    // restore advice.
    EXPECT_TRUE(boxes[0].prompt.endsWith(
        u"\nErr:161: The maximum number of user count licenses has been reached\n\n"_s));
    EXPECT_FALSE(boxes[0].prompt.contains(u" 0>"_s));
}

// With file number -1 there is no label to show, and the program name goes too, so the date comes
// first.
TEST_F(StatusReport, NoFileStartsWithTheDateAlone) {
    report(3, op::GetEqual, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith(u"14/12/2026 09:05:03\nErr:3: The file is not open\n"_s))
        << boxes[0].prompt.toStdString();
}

TEST_F(StatusReport, AbortEndsTheProgramRetryAndIgnoreReturn) {
    for (const int32_t answer : {mb::vbAbort, mb::vbRetry, mb::vbIgnore}) {
        SCOPED_TRACE(answer);
        // Reset for each answer, so an Abort counted in the first round does not hide the result
        // of the next two.
        programEnds = 0;
        answers = {answer};
        report(2);
        EXPECT_EQ(programEnds, answer == mb::vbAbort ? 1 : 0);
    }
}

// The two flags change the box independently of the status: noHistory drops the numbered lines,
// and information leaves an information box under the main caption. The Abort waiting in answers
// must then have no effect.
TEST_F(StatusReport, InformationBoxHasTheMainCaptionAndNeverEnds) {
    btr::PbIBtrStatus = 2;
    bool noHistory = true;
    bool information = true;
    answers = {mb::vbAbort};
    btr::ErreurBTrieve(0, 44, u"K"_s, u"Frm:Appelant"_s, noHistory, information);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttons, mb::vbInformation);
    EXPECT_EQ(boxes[0].title, btr::detail::mainWindowCaption());
    EXPECT_FALSE(boxes[0].prompt.contains(u" 0>"_s));
    EXPECT_EQ(programEnds, 0);
}

TEST_F(StatusReport, NetworkStatusShowsTheConnectionSentencesEachTime) {
    const QString sentences = u"Le programme a rencontré un problème de connexion au serveur.\n\n"
                              u"Veuillez vérifier la connectique de votre réseau."_s;
    report(3105);
    // Moves the tick source to just under 300000 past the first report, inside the quiet time
    // named below. The box still appears for the second status.
    uptime += 299999;
    // Taken in order: Ignore goes to status 3000 and Abort to status 3132, which is why the
    // program ends only after the third report.
    answers = {mb::vbIgnore, mb::vbAbort};
    report(3000);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.prompt, sentences);
    }
    EXPECT_EQ(programEnds, 0) << "a second network status within the quiet time keeps the answer";
    report(3132);
    EXPECT_EQ(programEnds, 1);
}

TEST_F(StatusReport, StatusTexts) {
    struct Case {
        int16_t status;
        QString text;
    };
    // Statuses 11 and 12 add the path given by the caller; the others leave it out. A status
    // without a sentence of its own, such as 83 or 3102, gives its number alone.
    const Case cases[] = {
        {1, u"Err:1: The operation parameter is invalid\n"_s},
        {8, u"Err:8: The current positioning is invalid\n"_s},
        {11, u"Err:11: The specified filename is invalid |C:\\x.bt6 \n"_s},
        {12, u"Err:12: The MicroKernel cannot find the specified file |C:\\x.bt6 \n"_s},
        {18, u"Err:18: The disk is full\n"_s},
        {38, u"Err:38: The transaction control file could not be written\n"_s},
        {39, u"Err:39: No transaction is open (an End or Abort Transaction needs a Begin)\n"_s},
        {46, u"Err:46: Access to the requested file is denied (File locked ?)\n"_s},
        {2007, u"Err:2007: A pointer parameter is invalid\n"_s},
        {3102, u"Err:3102\n"_s},
        {3103, u"Err:3103: Network error\n"_s},
        {3132, u"Err:3132: Network error\n"_s},
        {81, u"Err:81: The lock could not be taken (Lock error)\n"_s},
        {84, u"Err:84: The record is in use by another station (Record locked)\n"_s},
        {85, u"Err:85: The file is in use by another station (File locked)\n"_s},
        {83, u"Err:83\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(btr::ErreurBTrieveLibelle(c.status, u"C:\\x.bt6 "_s), c.text);
    }
}

// The minimum length depends on the file and the key number: for file 22, key 0 needs 8 characters
// and key 5 needs 20. A key number the file lacks, an untested file and a transaction operation
// raise no box, however short the key is.
TEST_F(StatusReport, KeyTestBoxWhenTheKeyIsTooShort) {
    struct Case {
        const char* name;
        int16_t operation;
        QString key;
        int16_t keyNumber;
        int16_t file;
        bool box;
    };
    const Case cases[] = {
        {"file 22 key 0, seven characters", op::GetEqual, u"1234567"_s, 0, 22, true},
        {"file 22 key 0, eight characters", op::GetEqual, u"12345678"_s, 0, 22, false},
        {"file 22 key 5 needs twenty", op::GetGreaterOrEqual, u"ABC"_s, 5, 22, true},
        {"file 22 has no key 6", op::GetEqual, u"A"_s, 6, 22, false},
        {"file 44 is not tested", op::GetEqual, u"A"_s, 0, 44, false},
        {"file 37 is not tested", op::GetEqual, u"A"_s, 0, 37, false},
        {"transactions are not tested", op::BeginTransaction, u""_s, 0, 22, false},
        {"end of transaction", op::EndTransaction, u""_s, 0, 22, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        btr::BTrieveTestCle(c.operation, c.key, c.keyNumber, c.file, u"Frm:Lire"_s);
        EXPECT_EQ(boxes.size(), c.box ? 1u : 0u);
    }
    boxes.clear();
    btr::BTrieveTestCle(op::GetEqual, u"1234567"_s, 0, 22, u"Frm:Lire"_s);
    ASSERT_EQ(boxes.size(), 1u);
    // The numbers come straight from the call: seven characters given, and 5 is the operation
    // GetEqual.
    EXPECT_EQ(boxes[0].prompt, u"Key too short: Fichier:22 N° Clé:0 Longueur Clé:7 Opération:5\n"
                               u"Key:1234567\n |Source:Frm:Lire"_s);
    EXPECT_EQ(boxes[0].buttons, mb::vbCritical);
    EXPECT_EQ(boxes[0].title, btr::detail::mainWindowCaption());
}

// One record file of the engine, called straight, as the call layer calls it.
struct EngineFile {
    // Holds the engine's state for one open file, so the same object must serve the open and the
    // calls that follow it.
    platform::btrieve::PositionBlock block{};
    QByteArray image = QByteArray(4000, ' ');
    int32_t length = 4000;

    // The length goes to the engine by reference and may come back changed, so it is set again
    // before each call. The key is taken by value, which keeps the caller's bytes out of the
    // engine's reach.
    int16_t call(int16_t operation, QByteArray key) {
        length = 4000;
        return BTRCALL(operation, block, image, length, key, 255, 0);
    }
    int16_t open(const QString& path) { return call(op::Open, platform::win::toAnsi(path) + ' '); }
    // The key is the first eight bytes of the record, so the code goes there as well as into the
    // key argument. It must be exactly eight bytes long, or the replace would change the size of
    // the 4000-byte image.
    int16_t insert(const QByteArray& code) {
        image.replace(0, 8, code);
        return call(op::Insert, code);
    }
};

// Describes one key at position 1, eight bytes long, over records of 4000 bytes, which matches
// what EngineFile inserts. Returns the engine status, 0 on success.
int16_t createFile(const QString& path) {
    std::vector<platform::btrieve::SegmentSpec> keys = {{1, 8, 2}};
    QByteArray spec = platform::btrieve::makeCreateBuffer(4000, 4096, 1, keys);
    platform::btrieve::PositionBlock block{};
    int32_t length = platform::btrieve::kCreateBufferSize;
    QByteArray key = platform::win::toAnsi(path) + ' ';
    return BTRCALL(op::Create, block, spec, length, key, static_cast<int16_t>(key.size()), 0);
}

// A transaction that writes both files: a record in each.
int16_t beginAndWriteBoth(EngineFile& a, EngineFile& b) {
    EngineFile any;
    if (const int16_t begun = any.call(op::BeginTransaction, {}); begun != 0) {
        return begun;
    }
    const int16_t first = a.insert("ART00001");
    return first != 0 ? first : b.insert("ART00001");
}

// Status 38 says what failed: the control file of a transaction that another station left could
// not be read (then this station cannot tell whether what it left goes back), or this station's
// own could not be written (a full disk). Both met on real files.
TEST_F(StatusReport, Status38SaysWhetherTheControlFileCouldNotBeReadOrWritten) {
    // Read: a station killed once the first file had committed left its control file, which is
    // now a folder that cannot be read as a file.
    const QString left = site.root() + u"/laisse"_s;
    ASSERT_TRUE(QDir().mkpath(left));
    const QString leftA = left + u"/VediA43.bt6"_s;
    const QString leftB = left + u"/VediA44.bt6"_s;
    ASSERT_EQ(createFile(leftA), 0);
    ASSERT_EQ(createFile(leftB), 0);
    // The child has to die in the middle of a commit, which cannot be done in the test process
    // itself.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        // Both files are opened after the fork, so the open files and the transaction belong to
        // the child alone and vanish with it.
        EngineFile a;
        EngineFile b;
        if (a.open(leftA) != 0 || b.open(leftB) != 0 || beginAndWriteBoth(a, b) != 0) {
            ::_exit(2);
        }
        platform::btrieve::RecordEngine::setCommitObserver(
            [](platform::btrieve::RecordEngine::CommitStep step) {
                if (step == platform::btrieve::RecordEngine::CommitStep::FileCommitted) {
                    // SIGKILL cannot be caught, so no clean-up code runs and the control file
                    // stays behind with one file committed and the other not.
                    std::raise(SIGKILL);
                }
            });
        static_cast<void>(a.call(op::EndTransaction, {}));
        ::_exit(3);
    }
    int how = 0;
    ASSERT_EQ(::waitpid(killed, &how, 0), killed);
    // The child must have been killed by the signal. An exit code of 2 means its set-up failed, 3
    // that the commit ended without the kill.
    ASSERT_TRUE(WIFSIGNALED(how)) << "exit " << WEXITSTATUS(how);
    const QStringList controls = QDir(left).entryList({u"~fmtxn-*.tcf"_s}, QDir::Files);
    ASSERT_EQ(controls.size(), 1);
    const QString control = left + u'/' + controls.first();
    // The control file is kept under another name, and a folder takes its place: unlike a change
    // of permissions, that stops even root from reading it as a file.
    ASSERT_TRUE(QFile::rename(control, control + u".aside"_s));
    ASSERT_TRUE(QDir().mkdir(control));
    {
        EngineFile reader;
        // Merely opening one of the two files meets the leftover transaction, so the failure comes
        // back from the open.
        EXPECT_EQ(reader.open(leftA), platform::btrieve::status::TransactionControlFileIoError);
        // The words name the file and its owner, and what frees it.
        const QString words = btr::ErreurBTrieveLibelle(38, u""_s);
        EXPECT_TRUE(words.startsWith(u"Err:38: The transaction control file could not be read\n"
                                     u"Le fichier de contrôle des transactions « "_s))
            << words.toStdString();
        EXPECT_TRUE(
            words.contains(u"/laisse/"_s + controls.first() + u" » de l'utilisateur root "_s))
            << words.toStdString();
        EXPECT_TRUE(words.contains(u"Il est libéré au démarrage du programme sur un poste de root, "
                                   u"ou quand ses droits changent"_s))
            << words.toStdString();
    }
    // The folder has to go before the real control file can take its name again.
    ASSERT_TRUE(QDir().rmdir(control));
    ASSERT_TRUE(QFile::rename(control + u".aside"_s, control));
    {
        EngineFile reader;
        EXPECT_EQ(reader.open(leftA), 0) << "put back once the control file can be read";
        // The insert that had already been committed to the first file is undone, since its
        // transaction never finished: the key is not found.
        EXPECT_EQ(reader.call(op::GetEqual, "ART00001"), 4);
    }
    // Drops the engine state of the first half before the second starts on other files.
    platform::btrieve::resetEngine();

    // Written: the end of a transaction on a disk that became full, which cannot record the
    // transaction before the files commit.
    const QString full = site.root() + u"/plein"_s;
    ASSERT_TRUE(QDir().mkpath(full));
    // A file system of 1 MB of its own can be filled quickly without touching the real disk.
    ASSERT_EQ(::mount("feedmill-test", QFile::encodeName(full).constData(), "tmpfs", 0, "size=1m"),
              0)
        << "a full file system needs a tmpfs, which root mounts: " << std::strerror(errno);
    // Runs on each way out, including a failed ASSERT. The engine is reset first so that it lets
    // go of its files before the mount is detached.
    const auto unmount = qScopeGuard([&] {
        platform::btrieve::resetEngine();
        ::umount2(QFile::encodeName(full).constData(), MNT_DETACH);
    });
    ASSERT_EQ(createFile(full + u"/VediA43.bt6"_s), 0);
    ASSERT_EQ(createFile(full + u"/VediA44.bt6"_s), 0);
    EngineFile a;
    EngineFile b;
    ASSERT_EQ(a.open(full + u"/VediA43.bt6"_s), 0);
    ASSERT_EQ(b.open(full + u"/VediA44.bt6"_s), 0);
    // The writes must succeed while there is still room, so that the full disk is met by the end
    // of the transaction and not by an insert.
    ASSERT_EQ(beginAndWriteBoth(a, b), 0);
    {
        QFile filler(full + u"/remplissage"_s);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        // Writes 4096 bytes at a time and flushes each one, so that a full disk shows up here as a
        // failed write or flush and ends the loop.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    EXPECT_EQ(a.call(op::EndTransaction, {}),
              platform::btrieve::status::TransactionControlFileIoError);
    EXPECT_EQ(btr::ErreurBTrieveLibelle(38, u""_s),
              u"Err:38: The transaction control file could not be written\n"_s);
    // After the failed end the inserted key must be gone, which shows that nothing was half
    // committed in this file.
    EXPECT_EQ(a.call(op::GetEqual, "ART00001"), 4) << "the transaction rolled back";
}

// Runs only as the child of the test below: another station that holds the file in a
// transaction with a write of its own until told to let it go.
TEST(LockHolderChild, Hold) {
    const QString path = qEnvironmentVariable(kHeldFile);
    if (path.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::btrieve::PositionBlock block{};
    block.fill(std::byte{' '});
    QByteArray image(4000, ' ');
    int32_t length = 4000;
    QByteArray key = platform::win::toAnsi(path);
    ASSERT_EQ(BTRCALL(op::Open, block, image, length, key, 255, 0), 0);
    ASSERT_EQ(BTRCALL(op::BeginTransaction, block, image, length, key, 0, 0), 0);
    image.replace(0, 8, "ART00099");
    key = "ART00099";
    ASSERT_EQ(BTRCALL(op::Insert, block, image, length, key, 8, 0), 0);
    // Said only after the insert has succeeded, so the parent can count on the file being held
    // once it reads this word.
    testsupport::sayToParent("holding");
    std::string line;
    // Blocks until the parent sends a line; its content is not looked at.
    std::getline(std::cin, line);
    // The transaction is aborted, so ART00099 never reaches the file and the parent's records are
    // the only ones in it.
    ASSERT_EQ(BTRCALL(op::AbortTransaction, block, image, length, key, 0, 0), 0);
    testsupport::sayToParent("released");
    // A second wait keeps the process alive after the release until the parent sends its last
    // line.
    std::getline(std::cin, line);
}

// A write on a file that another station holds waits, then the box says in words why: the
// status alone ("Err:85") told the user nothing.
TEST_F(StatusReport, TheWaitOnAFileAnotherStationHoldsEndsWithWords) {
    createAndOpen(44);
    insertCode(44, u"ART00001"_s);
    struct Case {
        const char* name;
        int16_t operation;
        QString key;
    };
    // The delete comes last because the cases before it still need ART00001, which each round also
    // reads first.
    const Case cases[] = {
        {"insert", op::Insert, u"ART00002"_s},
        {"update", op::Update, u"ART00001"_s},
        {"delete", op::Delete, u"ART00001"_s},
    };
    const QString path = site.native(u"C:\\Tarvik\\Data\\VediA44.bt6"_s);
    // Retry at the box lets the other station go, so the retried write goes through.
    testsupport::TestChild* holding = nullptr;
    // Waits for the child to say it has released the file before answering Retry; otherwise the
    // retried write could meet the lock again and raise a second box.
    seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest& r) {
        boxes.push_back(r);
        if (holding != nullptr) {
            holding->send("release");
            EXPECT_EQ(holding->next(), "released");
        }
        return int32_t{mb::vbRetry};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestChild holder(u"LockHolderChild.Hold"_s,
                                      {{QString::fromLatin1(kHeldFile), path}});
        ASSERT_EQ(holder.next(), "holding");
        holding = &holder;
        // Declared after the holder, so it runs before the holder is destroyed and the answerer is
        // never left with a dangling pointer.
        const auto forget = qScopeGuard([&] { holding = nullptr; });
        boxes.clear();
        waits.clear();
        ASSERT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0) << "reading is not held up";
        // The record must carry the same code as the key passed to the call: ART00002 for the
        // insert, ART00001 for the other two.
        btr::recordImage(44).replace(0, 8, platform::win::toAnsi(c.key));
        EXPECT_EQ(call(c.operation, 44, c.key), 0);
        // Eleven waits of 1000 come before the box. The exact list also shows that the retry, once
        // the file was free, waited no further.
        EXPECT_EQ(waits, std::vector<int>(11, 1000));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.startsWith(u"Fichier :Vedi044 |"_s))
            << boxes[0].prompt.toStdString();
        EXPECT_TRUE(boxes[0].prompt.contains(
            u"\nErr:85: The file is in use by another station (File locked)\n"_s))
            << boxes[0].prompt.toStdString();
        // Lets the child pass its second wait, and its exit is awaited so that the next case
        // starts with no other station on the file.
        holder.send("end");
        EXPECT_TRUE(holder.process().waitForFinished(60000));
    }
    // Looks at the result once the loop is over: the inserted record is there, and the deleted one
    // gives status 4.
    EXPECT_EQ(call(op::GetEqual, 44, u"ART00002"_s), 0);
    EXPECT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 4) << "the delete went through at last";
}

} // namespace
