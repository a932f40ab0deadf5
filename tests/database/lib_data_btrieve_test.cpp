/*
 * Tests BTRieve, the layer between the program and the record engine, which checks a call, sends
 * it, retries or reports failures and keeps a short history. Most tests install a scripted engine
 * that answers from a queue of statuses, then 0 once the queue is empty, and that records the
 * calls it gets. Message boxes, their answers, waits and program ends are captured in the same
 * way, so a test can count tries and reports. The last tests leave the scripted engine out and
 * work on a real file. Results are read from the global tables, chiefly PbIBtrStatus,
 * PbSBtrHistorique and the record image.
 */
#include <stdexcept>

#include "btrieve_fixture.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "log_capture.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace mb = platform::win::mb;

namespace {

using CallLayer = testsupport::BtrieveTest;

TEST_F(CallLayer, KeepsSixHistoryLinesNewestFirst) {
    engine.install();
    // Seven calls are one more than the history holds, so the line of Frm:Lire1 drops out and the
    // oldest one left, h[5], is the second call. Only the seventh answers 4, which shows that each
    // line keeps the status of its own call.
    for (int i = 1; i <= 7; ++i) {
        engine.statuses = {static_cast<int16_t>(i == 7 ? 4 : 0)};
        call(op::GetEqual, 44, u"POD0000%1"_s.arg(i), 1, u"Frm:Lire%1"_s.arg(i));
    }
    const auto& h = btr::PbSBtrHistorique[0];
    EXPECT_EQ(h[0], u"S:4 File:44 Station:1 OP:05 K:00 [POD00007] [Frm:Lire7]"_s);
    EXPECT_EQ(h[1], u"S:0 File:44 Station:1 OP:05 K:00 [POD00006] [Frm:Lire6]"_s);
    EXPECT_EQ(h[5], u"S:0 File:44 Station:1 OP:05 K:00 [POD00002] [Frm:Lire2]"_s);
}

TEST_F(CallLayer, HistoryShowsTheKeyCleanedButTheEngineGetsItUnchanged) {
    engine.install();
    // The tab becomes a blank in the history line only. The engine must get the byte as it is, or
    // the search would look for another key.
    call(op::GetGreaterOrEqual, 44, u"A\tB"_s);
    EXPECT_EQ(btr::PbSBtrHistorique[0][0],
              u"S:0 File:44 Station:1 OP:09 K:00 [A B] [Test:Appel]"_s);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].key, QByteArray("A\tB"));
}

TEST_F(CallLayer, CallWithoutSourceLeavesNoLine) {
    engine.install();
    call(op::GetEqual, 44, u"POD00001"_s, 1, u"Frm:Lire"_s);
    const auto before = btr::PbSBtrHistorique[0];
    engine.statuses = {4};
    // A source of blanks counts as none. The call is still made and its status kept, but the six
    // lines stay as they were.
    call(op::GetEqual, 44, u"POD00002"_s, 1, u"   "_s);
    EXPECT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(btr::PbIBtrStatus, 4);
    EXPECT_TRUE(btr::PbSBtrHistorique[0] == before);
}

TEST_F(CallLayer, EndOrAbortWithoutTransactionCallsNothing) {
    engine.install();
    for (const int16_t operation : {op::EndTransaction, op::AbortTransaction}) {
        SCOPED_TRACE(operation);
        // 77 is a marker: if it is still there after the call, the layer left without touching the
        // status, so the caller goes on seeing the result of its previous call.
        btr::PbIBtrStatus = 77;
        call(operation, 44, QString());
        EXPECT_EQ(btr::PbIBtrStatus, 77);
        EXPECT_TRUE(engine.calls.empty());
        EXPECT_TRUE(btr::PbSBtrHistorique[0][0].isEmpty());
    }
}

TEST_F(CallLayer, TransactionFlagFollowsSuccessfulBeginAndEnd) {
    engine.install();
    for (const int16_t begin : {op::BeginTransaction, op::BeginConcurrentTransaction}) {
        for (const int16_t end : {op::EndTransaction, op::AbortTransaction}) {
            SCOPED_TRACE(begin * 100 + end);
            // One refusal is queued. The first begin uses it up and the second gets 0, so the flag
            // is seen to follow the engine's answer and not the mere attempt.
            engine.statuses = {2};
            call(begin, 44, QString());
            EXPECT_FALSE(btr::PbBBtrTransaction) << "a refused begin opens nothing";
            call(begin, 44, QString());
            EXPECT_TRUE(btr::PbBBtrTransaction);
            call(end, 44, QString());
            EXPECT_FALSE(btr::PbBBtrTransaction);
        }
    }
}

// An end that fails (a full disk, a control file that cannot be written) is reported once, in
// words, is not tried again, rolls back what the engine may still hold and leaves no transaction
// open: the next writer opens its own instead of committing each write alone.
TEST_F(CallLayer, AFailedEndIsReportedOnceAndLeavesNoTransaction) {
    struct Case {
        int16_t operation;
        int16_t status;
        QString words;
    };
    // The words come from the failing status itself, even for 39, where the engine says that no
    // transaction is open. The flag must drop in that case too.
    const Case cases[] = {
        {op::EndTransaction, 18, u"Err:18: The disk is full\n"_s},
        {op::EndTransaction, 38, u"Err:38: The transaction control file could not be written\n"_s},
        {op::EndTransaction, 39, u"Err:39: No transaction is open"_s},
        {op::EndTransaction, 2, u"Err:2: The application encountered an I/O error\n"_s},
        {op::AbortTransaction, 38, u"Err:38: "_s},
    };
    engine.install();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << "/" << c.status);
        engine.statuses = {0};
        call(op::BeginTransaction, 44, QString());
        ASSERT_TRUE(btr::PbBBtrTransaction);
        engine.calls.clear();
        boxes.clear();
        waits.clear();
        // Whatever comes after the failure: only one more call, the engine's abort, is made.
        engine.statuses = {c.status, 39, 39, 39};
        // Retry is given as the answer on purpose: the list of operations below shows that the end
        // is not sent again even then.
        answers = {mb::vbRetry, mb::vbRetry};
        call(c.operation, 44, QString());
        EXPECT_EQ(btr::PbIBtrStatus, c.status);
        EXPECT_FALSE(btr::PbBBtrTransaction);
        EXPECT_TRUE(waits.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.contains(c.words)) << boxes[0].prompt.toStdString();
        std::vector<int16_t> operations;
        for (const auto& e : engine.calls) {
            operations.push_back(e.operation);
        }
        // A failed end is followed by one abort, to release what the engine may hold. A failed
        // abort is not followed by another, so the list has a single entry.
        const std::vector<int16_t> expected =
            c.operation == op::EndTransaction
                ? std::vector<int16_t>{op::EndTransaction, op::AbortTransaction}
                : std::vector<int16_t>{op::AbortTransaction};
        EXPECT_EQ(operations, expected);
        // The next transaction is its own again.
        engine.statuses = {0};
        call(op::BeginTransaction, 44, QString());
        EXPECT_TRUE(btr::PbBBtrTransaction);
        call(op::EndTransaction, 44, QString());
        EXPECT_FALSE(btr::PbBBtrTransaction);
    }
}

TEST_F(CallLayer, GetLessTurnsChr255IntoZ) {
    engine.install();
    const QString key = u"POD"_s + QChar(0xFF) + QChar(0xFF);
    struct Case {
        int16_t operation;
        QByteArray sent;
    };
    // Each character 255 at the end of the key becomes a z, so POD and two of them are sent as
    // PODzz. Only the two searches downwards do this; a search upwards sends the bytes unchanged.
    const Case cases[] = {{op::GetLess, "PODzz"},
                          {op::GetLessOrEqual, "PODzz"},
                          {op::GetGreaterOrEqual, "POD\xFF\xFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        engine.calls.clear();
        call(c.operation, 44, key);
        ASSERT_EQ(engine.calls.size(), 1u);
        EXPECT_EQ(engine.calls[0].key, c.sent);
    }
}

TEST_F(CallLayer, EmptyKeyReachesTheEngineAsHundredBlanks) {
    engine.install();
    call(op::GetFirst, 44, QString());
    ASSERT_EQ(engine.calls.size(), 1u);
    // The layer never passes an empty key buffer: it sends 100 blanks. The data length sent along
    // is the record length of file 44, 4000.
    EXPECT_EQ(engine.calls[0].key, QByteArray(100, ' '));
    EXPECT_EQ(engine.calls[0].dataLength, 4000);
}

TEST_F(CallLayer, HandsTheFilesPositionBlockAndLengthAndKeepsWhatComesBack) {
    // The block is filled with A before the call and with B by the engine, so the test can tell
    // what was handed in from what was kept afterwards.
    btr::PbSBtrBlocPosition[0][44][1].fill(std::byte{'A'});
    engine.onCall = [](const testsupport::EngineCall&, QByteArray& image, QByteArray& key) {
        image.replace(0, 8, "POD00009");
        key = "POD00009";
    };
    // This test brings its own engine function because it has to change the position block and the
    // length, both passed by reference, besides the image and the key.
    const testsupport::SeamGuard engineSeam(
        &platform::btrieve::setEngineForTests,
        [this](int16_t operation, platform::btrieve::PositionBlock& block, QByteArray& image,
               int32_t& length, QByteArray& key, int16_t keyLength, int16_t keyNumber) {
            // The call is recorded before the block is overwritten, otherwise the record would
            // show B and prove nothing about what was handed in.
            engine.calls.push_back({.operation = operation,
                                    .key = key,
                                    .keyNumber = keyNumber,
                                    .dataLength = length,
                                    .image = {},
                                    .block = block});
            EXPECT_EQ(keyLength, 255);
            block.fill(std::byte{'B'});
            length = 1234;
            engine.onCall(engine.calls.back(), image, key);
            return int16_t{0};
        });
    QString key = u"POD"_s;
    btr::BTRieve(0, op::GetGreaterOrEqual, key, 1, 44, 0, u"Test:Appel"_s);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].block[0], std::byte{'A'}) << "station 0 is station 1";
    EXPECT_EQ(engine.calls[0].keyNumber, 1);
    // A position block has 128 bytes, so index 127 is the last one: the whole block has to come
    // back, not just its beginning.
    EXPECT_EQ(btr::PbSBtrBlocPosition[0][44][1][127], std::byte{'B'});
    // The length the engine returns replaces the one in the table, here 4000 by 1234, and is what
    // the table holds for the next call on the file.
    EXPECT_EQ(btr::PbIBtrLngEnregistrement[44], 1234);
    EXPECT_EQ(key, u"POD00009"_s);
    EXPECT_EQ(btr::recordImage(44).left(8), QByteArray("POD00009"));
    // The history shows the key as the caller gave it, POD, and not POD00009, which the engine put
    // in its place.
    EXPECT_EQ(btr::PbSBtrHistorique[0][0],
              u"S:0 File:44 Station:1 OP:09 K:01 [POD] [Test:Appel]"_s);
}

TEST_F(CallLayer, StationAboveTenGivesMessageNineWithoutEngineCall) {
    engine.install();
    struct Case {
        int16_t operation;
        int16_t status;
    };
    // The status fits what the caller would expect of each operation: a direct read answers 4, not
    // found, while the next record and the insert answer 9. None of them may look like a success.
    for (const Case c : {Case{op::GetEqual, 4}, Case{op::GetNext, 9}, Case{op::Insert, 9}}) {
        SCOPED_TRACE(c.operation);
        boxes.clear();
        call(c.operation, 44, u"POD00001"_s, 11, u"Frm:Lire"_s);
        EXPECT_EQ(btr::PbIBtrStatus, c.status);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.startsWith(u"N° station hors limite:11"_s))
            << boxes[0].prompt.toStdString();
        // The sixteen characters compared start with File and not with S, because no engine call
        // was made and so no status was put in front of the line.
        EXPECT_EQ(btr::PbSBtrHistorique[0][0].left(16), u"File:44 Station:"_s);
    }
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(programEnds, 0);
}

TEST_F(CallLayer, FileWithoutBufferAnswersSuccessWithoutEngineCall) {
    engine.install();
    wantFile(8);
    // The status starts at 9, so the 0 checked below has to be written by this call and cannot be
    // left over from before.
    btr::PbIBtrStatus = 9;
    call(op::GetEqual, 8, u"X"_s);
    EXPECT_EQ(btr::PbIBtrStatus, 0);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(btr::PbSBtrHistorique[0][0].startsWith(u"S:0 File:08 "_s));
}

TEST_F(CallLayer, WantedFileThatDidNotOpenAnswersNotOpenWithoutEngineCall) {
    engine.install();
    // The file stays wanted and only its open flag is taken down. That gives a plain status,
    // whereas a file not wanted at all ends the program.
    btr::PbBBtrFichierOuvert[0][44][1] = false;
    call(op::GetEqual, 44, u"POD00001"_s);
    EXPECT_EQ(btr::PbIBtrStatus, platform::btrieve::status::FileNotOpen);
    EXPECT_TRUE(engine.calls.empty());
}

// A zone or file outside the tables never reads as the previous call's success.
TEST_F(CallLayer, ZoneOrFileOutOfRangeAnswersAFailureWithoutEngineCall) {
    engine.install();
    for (const auto& [zone, file] : {std::pair<int16_t, int16_t>{8, 44}, {-1, 44}, {0, 51}}) {
        SCOPED_TRACE(testing::Message() << "zone " << zone << ", file " << file);
        // Starts from 0, the value that would pass for success if the layer returned without
        // setting a status.
        btr::PbIBtrStatus = 0;
        btr::PbIBtrOperation = op::GetEqual;
        btr::PbSBtrCle = u"POD00001"_s;
        btr::BTRieve(zone, op::GetEqual, btr::PbSBtrCle, 0, file, 1, u"Test:Hors"_s);
        EXPECT_NE(btr::PbIBtrStatus, 0);
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(CallLayer, EngineThatFailsToAnswerIsAnIoErrorNotASuccess) {
    engine.install();
    // The engine throws instead of answering. The exception must not leave BTRieve: it becomes an
    // I/O error status and takes the usual way through the report.
    engine.onCall = [](const testsupport::EngineCall&, QByteArray&, QByteArray&) {
        throw std::runtime_error("engine gone");
    };
    call(op::GetEqual, 44, u"POD00001"_s);
    EXPECT_EQ(btr::PbIBtrStatus, platform::btrieve::status::IoError);
    EXPECT_FALSE(boxes.empty()) << "the failure is reported like any other";
}

TEST_F(CallLayer, FileNotWantedAtStartReportsAndEndsTheProgram) {
    engine.install();
    struct Case {
        QString label;
        QString shown;
    };
    // The message uses the file's label when there is one. A label of blanks counts as missing,
    // and the file number is shown in its place.
    const Case cases[] = {{u"Vedi022"_s, u"Fichier Vedi022 non ouvert"_s},
                          {u"  "_s, u"Fichier #: 22 non ouvert"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        boxes.clear();
        programEnds = 0;
        btr::PbSBtrLibelleFichier[0][22] = c.label;
        call(op::GetEqual, 22, u"00000001"_s);
        EXPECT_EQ(btr::PbIBtrStatus, 20);
        // Two boxes appear: the first names the file, the second is the general report with status
        // 20. After them the program is ended, once for each case.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0].prompt.startsWith(c.shown)) << boxes[0].prompt.toStdString();
        EXPECT_TRUE(boxes[1].prompt.contains(u"Err:20\n"_s)) << boxes[1].prompt.toStdString();
        EXPECT_EQ(boxes[1].title, u"Lib_Data_Pervasive:BTRieve"_s);
        EXPECT_EQ(programEnds, 1);
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(CallLayer, ConflictThatLastsEndsWithItsStatusAndOneReport) {
    engine.install();
    // Eleven refusals cover the first try and the ten retries, with a wait of 500 before each
    // retry. Status 80 then goes back to the caller after a single report, with no further try.
    engine.statuses.assign(11, 80);
    call(op::GetEqual, 44, u"POD00001"_s);
    EXPECT_EQ(btr::PbIBtrStatus, 80);
    EXPECT_EQ(engine.calls.size(), 11u);
    EXPECT_EQ(waits, std::vector<int>(10, 500));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.contains(u"Err:80\n"_s)) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(btr::PbSBtrHistorique[0][0].startsWith(u"S:80 File:44"_s));
}

TEST_F(CallLayer, ConflictCleared) {
    engine.install();
    // Two refusals cost two waits. The history of failures is not reported once a later try
    // succeeds.
    engine.statuses = {80, 80, 0};
    call(op::GetEqual, 44, u"POD00001"_s);
    EXPECT_EQ(btr::PbIBtrStatus, 0);
    EXPECT_EQ(waits, std::vector<int>(2, 500));
    EXPECT_TRUE(boxes.empty());
}

// An update or delete that meets 80 reads its record again (the other process's save is in it)
// and writes over that: an update only the caller's own changes, a delete the removal. An
// update that cannot say what it changed writes nothing; a record gone meanwhile ends the call.
TEST_F(CallLayer, RetriedWritesGoOverTheRecordAsItNowIs) {
    struct Case {
        const char* name;
        int16_t operation;
        bool withChanges;
        std::vector<int16_t> statuses; // the engine's answers, in order
        int16_t status;                // what the caller sees
        std::vector<int16_t> operations;
        QByteArray written; // the image the last write carried ("" when not checked)
        size_t boxes;
    };
    // In the first case the last image is the reread record, ART00001 and AUTRE, with NOUVEAU
    // written over ANCIEN at position 17. For a record that is gone, an update answers 4 so that
    // the caller knows nothing was saved, while a delete answers 0 because its goal is already
    // reached.
    const Case cases[] = {
        {"update with its changes",
         op::Update,
         true,
         {80, 0, 0},
         0,
         {op::Update, op::GetEqual, op::Update},
         "ART00001AUTRE    NOUVEAU  ",
         0},
        {"update without its changes", op::Update, false, {80}, 80, {op::Update}, "", 1},
        {"update of a record deleted meanwhile",
         op::Update,
         true,
         {80, 4},
         4,
         {op::Update, op::GetEqual},
         "",
         0},
        {"delete", op::Delete, false, {80, 0, 0}, 0, {op::Delete, op::GetEqual, op::Delete}, "", 0},
        {"delete of a record deleted meanwhile",
         op::Delete,
         false,
         {80, 4},
         0,
         {op::Delete, op::GetEqual},
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.calls.clear();
        boxes.clear();
        waits.clear();
        engine.statuses.assign(c.statuses.begin(), c.statuses.end());
        // What the other process saved: its own field at 8, ours untouched at 17.
        engine.onCall = [](const testsupport::EngineCall& call, QByteArray& image, QByteArray&) {
            if (call.operation == op::GetEqual) {
                image.replace(0, 26, "ART00001AUTRE    ANCIEN   ");
            }
        };
        engine.install();
        // The caller's image holds MIENNE at position 8, a field it does not claim as its own
        // change. If the layer simply sent this image again, it would wipe out the AUTRE saved by
        // the other process.
        btr::recordImage(44).replace(0, 26, "ART00001MIENNE   NOUVEAU  ");
        int reapplied = 0;
        btr::ReapplyChanges changes;
        if (c.withChanges) {
            // The callback writes only the caller's own field, nine characters from position 17,
            // into the shared image. The layer runs it after the reread and before the second
            // write.
            changes = [&reapplied] {
                ++reapplied;
                btr::recordImage(44).replace(17, 9, "NOUVEAU  ");
            };
        }
        btr::PbSBtrCle = u"ART00001"_s;
        btr::BTRieve(0, c.operation, btr::PbSBtrCle, 0, 44, 1, u"Test:Appel"_s, changes);
        EXPECT_EQ(btr::PbIBtrStatus, c.status);
        std::vector<int16_t> operations;
        for (const auto& call : engine.calls) {
            operations.push_back(call.operation);
        }
        EXPECT_EQ(operations, c.operations);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(engine.calls.back().image.left(26), c.written);
            // The changes are applied once, for the retry alone; the first write went out with the
            // image the caller had prepared.
            EXPECT_EQ(reapplied, 1);
        }
        EXPECT_EQ(boxes.size(), c.boxes);
        // Only the update that brought no changes ends in a report, because the layer cannot
        // repeat it and the conflict stays unsolved.
        if (c.boxes > 0) {
            EXPECT_TRUE(boxes[0].prompt.contains(u"Err:80\n"_s)) << boxes[0].prompt.toStdString();
        }
    }
}

TEST_F(CallLayer, LockStatusesRetrySilentlyTenTimesThenAsk) {
    engine.install();
    for (const int16_t status : {81, 84, 85, 36, 37, 38, 39, 83, 92}) {
        SCOPED_TRACE(status);
        engine.calls.clear();
        waits.clear();
        boxes.clear();
        // Eleven failed tries, then Retry at the first report and Ignore at the second.
        engine.statuses.assign(12, status);
        answers = {mb::vbRetry, mb::vbIgnore};
        call(op::GetEqual, 44, u"POD00001"_s);
        EXPECT_EQ(btr::PbIBtrStatus, status);
        EXPECT_EQ(engine.calls.size(), 12u);
        // There is one wait for each repeated try: ten silent ones and the one asked for with
        // Retry. A lock waits 1000 each time, where conflict 80 waits 500.
        EXPECT_EQ(waits, std::vector<int>(11, 1000));
        // After Retry a single failed try is enough to bring the second box; the ten silent tries
        // do not start over.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].buttons, mb::vbCritical + mb::vbAbortRetryIgnore);
        EXPECT_EQ(boxes[0].title, u"Lib_Data_Pervasive:BTRieve"_s);
        EXPECT_EQ(programEnds, 0);
    }
}

// Held across a transaction, a failure's report is logged at once and its box opens when the
// holder ends, after those of nested holders; a locked file's box, whose answer tries the call
// again, still asks at once. Abort in a held box ends the program when it is shown.
TEST_F(CallLayer, AHeldReportWaitsForItsHolderAndALockedFileStillAsks) {
    engine.install();
    {
        // Declared before the holder and so destroyed after it, which keeps the capture running
        // while the held boxes are shown.
        const testsupport::LogCapture log;
        const btr::HeldReports held;
        engine.statuses = {2};
        call(op::GetEqual, 44, u"POD00001"_s);
        EXPECT_EQ(btr::PbIBtrStatus, 2);
        EXPECT_TRUE(boxes.empty()) << "the box waits for the holder";
        // The report counts as made although its box is still waiting. Otherwise the caller would
        // add a second one for the same failure.
        EXPECT_TRUE(btr::lastCallReported()) << "the caller does not report it again";
        EXPECT_EQ(log.texts().filter(u"Err:2: "_s).size(), 1)
            << log.texts().join(u'\n').toStdString();
        {
            const btr::HeldReports nested;
            engine.statuses = {3};
            call(op::GetEqual, 44, u"POD00002"_s);
        }
        EXPECT_TRUE(boxes.empty()) << "a nested holder shows nothing";
        // Eleven answers of 85 use up the silent tries and bring up the box. It cannot be held
        // back, since the layer needs the answer to know whether to call again.
        engine.statuses.assign(11, 85);
        answers = {mb::vbIgnore};
        call(op::GetEqual, 44, u"POD00003"_s);
        ASSERT_EQ(boxes.size(), 1u) << "a locked file asks at once";
        EXPECT_TRUE(boxes[0].prompt.contains(u"Err:85"_s)) << boxes[0].prompt.toStdString();
        // These answers are for the two held boxes that open when the block ends: Ignore goes to
        // the report of status 2, Abort to that of status 3.
        answers = {mb::vbIgnore, mb::vbAbort};
    }
    // The box of the locked file came first, at once. The held ones follow in the order in which
    // the failures happened, also across the nested holder.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[1].prompt.contains(u"Err:2: "_s)) << boxes[1].prompt.toStdString();
    EXPECT_TRUE(boxes[2].prompt.contains(u"Err:3: "_s)) << boxes[2].prompt.toStdString();
    EXPECT_EQ(boxes[1].buttons, mb::vbCritical + mb::vbAbortRetryIgnore);
    EXPECT_EQ(programEnds, 1);
}

TEST_F(CallLayer, LockClearedAfterRetry) {
    engine.install();
    // The eleven refusals are used up when the box appears, so the try made after Retry, the
    // twelfth, succeeds. Unlike conflict 80, a lock repeats the update as it stands: twelve calls
    // leave no room for a reread.
    engine.statuses.assign(11, 84);
    answers = {mb::vbRetry};
    call(op::Update, 44, u"POD00001"_s);
    EXPECT_EQ(btr::PbIBtrStatus, 0);
    EXPECT_EQ(engine.calls.size(), 12u);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CallLayer, AbortOnALockEndsTheProgram) {
    engine.install();
    engine.statuses.assign(11, 85);
    answers = {mb::vbAbort};
    call(op::GetEqual, 44, u"POD00001"_s);
    EXPECT_EQ(programEnds, 1);
    // No call follows Abort: the count stays at the eleven tries made before the box.
    EXPECT_EQ(engine.calls.size(), 11u);
}

TEST_F(CallLayer, ChangedKeyNumber) {
    struct Case {
        const char* name;
        int16_t operation;
        int16_t file;
        std::deque<int16_t> statuses;
        int32_t answer;
        int16_t expected;
        size_t calls;
        size_t reports;
    };
    // On 44, status 7 from a next or previous read leads to a reread. If that succeeds, the caller
    // still gets 7 and no report. If it fails, as in 7 then 4, a box appears: Retry runs the call
    // again and gives 0 on the third call, Ignore hands back the 7 and not the 4. The cases on 34
    // and 35 end quietly after one call.
    const Case cases[] = {
        {"update on 35 ends", op::Update, 35, {7}, mb::vbIgnore, 7, 1, 0},
        {"get next on 34 ends", op::GetNext, 34, {7}, mb::vbIgnore, 7, 1, 0},
        {"get previous on 44 reread", op::GetPrevious, 44, {7, 0}, mb::vbIgnore, 7, 2, 0},
        {"reread fails, retry", op::GetNext, 44, {7, 4, 0}, mb::vbRetry, 0, 3, 1},
        {"reread fails, ignore", op::GetNext, 44, {7, 4}, mb::vbIgnore, 7, 2, 1},
        {"other operation reported", op::GetEqual, 44, {7}, mb::vbIgnore, 7, 1, 1},
        {"other operation retried", op::Insert, 44, {7, 0}, mb::vbRetry, 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wantFile(c.file);
        engine.calls.clear();
        boxes.clear();
        engine.statuses = c.statuses;
        answers = {c.answer};
        engine.install();
        call(c.operation, c.file, u"12345678"_s);
        EXPECT_EQ(btr::PbIBtrStatus, c.expected);
        EXPECT_EQ(engine.calls.size(), c.calls);
        EXPECT_EQ(boxes.size(), c.reports);
        // A changed key number is not a matter of time, so none of the cases waits before calling
        // again.
        EXPECT_TRUE(waits.empty());
    }
}

TEST_F(CallLayer, ReportsFailuresUnlessExpected) {
    struct Case {
        int16_t operation;
        int16_t file;
        int16_t status;
        int16_t expected;
        bool reported;
    };
    // Whether a status is reported depends on the operation: 4 is a normal answer to a read but
    // not to an insert, and 9 is normal for the next record but not for an update. Status 54 is
    // turned into 0 only for an update of file 35; the same update on 44 and a read of 35 both
    // report it.
    const Case cases[] = {
        {op::GetEqual, 44, 4, 4, false},  {op::GetNext, 44, 9, 9, false},
        {op::GetEqual, 44, 5, 5, false},  {op::Insert, 44, 5, 5, false},
        {op::Update, 44, 5, 5, false},    {op::Insert, 44, 4, 4, true},
        {op::Update, 44, 9, 9, true},     {op::GetEqual, 44, 3, 3, true},
        {op::Update, 35, 54, 0, false},   {op::Update, 44, 54, 54, true},
        {op::GetEqual, 35, 54, 54, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << "/" << c.file << "/" << c.status);
        wantFile(c.file);
        boxes.clear();
        engine.calls.clear();
        engine.statuses = {c.status};
        engine.install();
        call(c.operation, c.file, u"12345678"_s);
        EXPECT_EQ(btr::PbIBtrStatus, c.expected);
        // One call in each case: none of these statuses is retried by the layer on its own.
        EXPECT_EQ(engine.calls.size(), 1u);
        EXPECT_EQ(boxes.size(), c.reported ? 1u : 0u);
        // The history keeps the engine's own status.
        EXPECT_TRUE(btr::PbSBtrHistorique[0][0].startsWith(u"S:%1 "_s.arg(c.status)))
            << btr::PbSBtrHistorique[0][0].toStdString();
    }
}

TEST_F(CallLayer, GetDirectFindsThePositionThatGetPositionSaved) {
    wantFile(20, 300);
    engine.onCall = [](const testsupport::EngineCall& c, QByteArray& image, QByteArray&) {
        if (c.operation == op::GetPosition) {
            // The engine returns the record's position in the first four bytes of the image, the
            // same place where a direct read expects to find it.
            image.replace(0, 4, "\x01\x02\x03\x04");
        }
    };
    engine.install();
    call(op::GetPosition, 20, QString());
    // Overwrites the position in the shared image, as any read in between would. The direct read
    // can then only succeed if the layer kept a copy and puts it back before the call.
    btr::recordImage(20).replace(0, 4, "xxxx");
    call(op::GetDirect, 20, QString());
    ASSERT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls[1].image.left(4), QByteArray("\x01\x02\x03\x04"));
}

TEST_F(CallLayer, DevelopmentModeRunsTheKeyTest) {
    engine.install();
    wantFile(22, 900);
    Lib_Public::PbBModeDeveloppement = true;
    // The key has seven characters, too short for file 22. The test of the key only warns, so the
    // engine must still get the call.
    call(op::GetEqual, 22, u"1234567"_s);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith(u"Key too short: "_s));
    EXPECT_EQ(engine.calls.size(), 1u) << "the call goes on after the box";
}

} // namespace

namespace {

using CallLayerOnFile = testsupport::BtrieveTest;

TEST_F(CallLayerOnFile, ReadsAndWritesARealFile) {
    // The scripted engine is not installed here, so the statuses below come from the real engine
    // and the file it writes.
    createAndOpen(44);
    insertCode(44, u"ART00001"_s);
    insertCode(44, u"ART00002"_s);

    EXPECT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0);
    EXPECT_EQ(btr::PbSBtrHistorique[0][0],
              u"S:0 File:44 Station:1 OP:05 K:00 [ART00001] [Test:Appel]"_s);
    // Passes the global key itself, so the key of the record found comes back in it. The read goes
    // on from the position left by the GetEqual before it.
    EXPECT_EQ(call(op::GetNext, 44, btr::PbSBtrCle), 0);
    EXPECT_EQ(btr::PbSBtrCle.left(8), u"ART00002"_s);
    EXPECT_EQ(btr::recordImage(44).left(8), QByteArray("ART00002"));

    // Changes five characters after the code and leaves the code alone, so the update keeps the
    // record's key.
    btr::recordImage(44).replace(8, 5, "Titre");
    EXPECT_EQ(call(op::Update, 44, btr::PbSBtrCle), 0);
    EXPECT_EQ(call(op::Delete, 44, btr::PbSBtrCle), 0);
    // ART00002 was the last record and has just been deleted, so the next read runs into the end
    // of the file, and a direct read of its code finds nothing.
    EXPECT_EQ(call(op::GetNext, 44, u"ART00002"_s), 9);
    EXPECT_EQ(call(op::GetEqual, 44, u"ART00002"_s), 4);
    // ART00001 is still in the file, so inserting its code again is refused as a duplicate with 5.
    btr::recordImage(44).replace(0, 8, "ART00001");
    EXPECT_EQ(call(op::Insert, 44, u"ART00001"_s), 5);
    EXPECT_TRUE(boxes.empty()) << "4, 5 and 9 are the caller's business";

    EXPECT_EQ(btr::PbSBtrHistorique[0][1],
              u"S:4 File:44 Station:1 OP:05 K:00 [ART00002] [Test:Appel]"_s);
}

// A record read by this station, then deleted by another, whose new record takes its code: the
// update or delete that meets 80 reads the code again and finds a record that is not the one it
// read. An update writes nothing and answers 4 (the caller's record is gone), a delete has
// nothing left to do; the other station's record stays byte for byte.
TEST_F(CallLayerOnFile, ARetriedWriteNeverGoesOverAnotherRecordThatTookTheCode) {
    createAndOpen(44);
    // The other station: its own open of the same file.
    platform::btrieve::PositionBlock other{};
    other.fill(std::byte{' '});
    QByteArray otherImage(4000, ' ');
    const auto otherCall = [&](int16_t operation, const QByteArray& code) {
        int32_t length = 4000;
        // The call declares a key length of 255, so the code is filled up with blanks to a buffer
        // of that size.
        QByteArray key = code.leftJustified(255, ' ');
        return BTRCALL(operation, other, otherImage, length, key, 255, 0);
    };
    {
        int32_t length = 4000;
        QByteArray key = platform::win::toAnsi(u"C:\\Tarvik\\Data\\VediA44.bt6 "_s);
        ASSERT_EQ(BTRCALL(op::Open, other, otherImage, length, key, 255, 0), 0);
    }
    const struct {
        const char* name;
        int16_t operation;
        int16_t status;
    } cases[] = {{"update", op::Update, 4}, {"delete", op::Delete, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        insertCode(44, u"ART00001"_s);
        ASSERT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0);
        // The other station has to read the record first: its delete removes the record its own
        // position block stands on.
        ASSERT_EQ(otherCall(op::GetEqual, "ART00001"), 0);
        ASSERT_EQ(otherCall(op::Delete, "ART00001"), 0);
        otherImage.fill(' ');
        otherImage.replace(0, 13, "ART00001AUTRE");
        // The new record has the same code as the one this station read, so looking it up by key
        // finds it. Only something beyond the code can show that it is a different record.
        ASSERT_EQ(otherCall(op::Insert, "ART00001"), 0);

        int reapplied = 0;
        const btr::ReapplyChanges changes = [&reapplied] {
            ++reapplied;
            btr::recordImage(44).replace(8, 6, "MIENNE");
        };
        // The caller's image already carries its change, as it would in the program. A write sent
        // again without a check would put MIENNE into the other station's record.
        btr::recordImage(44).replace(8, 6, "MIENNE");
        btr::PbSBtrCle = u"ART00001"_s;
        btr::BTRieve(0, c.operation, btr::PbSBtrCle, 0, 44, 1, u"Test:Appel"_s, changes);
        EXPECT_EQ(btr::PbIBtrStatus, c.status);
        // The callback must not run at all, not even for the update, because the record found
        // again is not the one it was meant for.
        EXPECT_EQ(reapplied, 0);
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(otherCall(op::GetEqual, "ART00001"), 0);
        // Fourteen characters are compared, one more than ART00001AUTRE. MIENNE is a letter longer
        // than AUTRE, so the blank at the end shows that no part of it was written.
        EXPECT_EQ(otherImage.left(14), "ART00001AUTRE ");
        // Clears the code for the next case, whose first insert would otherwise be refused as a
        // duplicate.
        ASSERT_EQ(otherCall(op::Delete, "ART00001"), 0);
    }
}

} // namespace
