// Requests that arrive while a box waits inside a transaction of the record files: the call
// layer's "File locked" box, raised when another station holds the episodes' file past the silent
// retries of a save. No request may run inside that transaction (its answer would undo the
// request's stamps); each is received and said in the day file at once, with a line saying that
// it waits and for what, the listener takes the next one, and they run in the order they came once
// the box is answered. "Abandonner" ends the program at once: each request says it was dropped.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "event_loops.h"
#include "podcast_run.h"
#include "publishing/request_runner.h"

using namespace podcasttest;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;
namespace btr = Lib_Data_BTRieve;

namespace {

// The on-air system's three tracks, each with its per-track file and the name its sound takes.
struct HeldTrack {
    QString ini;
    QString exportName;
};
const HeldTrack kHeldTracks[] = {
    {u"C:\\OnAir\\Titre un.ini"_s, u"Un"_s},
    {u"C:\\OnAir\\Titre deux.ini"_s, u"Deux"_s},
    {u"C:\\OnAir\\Titre trois.ini"_s, u"Trois"_s},
};

// Another station: holds the write lock of a record file (a transaction begun and not ended)
// until its standard input closes.
const QString kRecordFileHolder = uR"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)
c.execute('BEGIN IMMEDIATE')
print('held', flush=True)
sys.stdin.read()
c.execute('ROLLBACK')
)"_s;

class RequestsHeldByATransactionBox : public PodcastRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PodcastRun::SetUp());
        port = listenOnLoopback();
        // The call layer's silent retries do not wait: the box comes at once.
        seams.set(&btr::setSleeperForTests, [](int) {});
        // "Abandonner" ends the program at once: here, after the day file's last write.
        seams.set(&Lib_Public::setEndProgramNowForTests, [this] { ++programEnds; });
        for (const HeldTrack& t : kHeldTracks) {
            site.writeFile(
                t.ini, testsupport::iniBytes(mainCase({{u"Son"_s, u"NomExport"_s, t.exportName}})));
        }
    }

    static QByteArray datagramOf(const HeldTrack& t) {
        return (u"<POD:"_s + t.ini + u">"_s).toLatin1();
    }
    // Each request's receipt and its line saying that it waits for the transaction.
    static bool eachSaidItWaits(const QString& day) {
        return std::ranges::all_of(kHeldTracks, [&day](const HeldTrack& t) {
            const QString text = u"<POD:"_s + t.ini + u">"_s;
            return day.contains(u"UDP: Receipt: "_s + text + u"\r\n"_s) &&
                   day.contains(u"UDP: Waiting: "_s + text +
                                u" |For: the end of a transaction of the record files (a save or "
                                u"a delete of this station)"_s);
        });
    }

    // A save of this station in its transaction while another station holds the episodes' file:
    // the call layer's box comes, `inTheBox` runs in it, then the other station lets go and the
    // box is answered `boxAnswer`. Returns the save's status.
    int16_t saveThroughTheLockedFileBox(const std::function<void()>& inTheBox, int32_t boxAnswer) {
        const QString episodesFile = native(Lib_Public::PbSDossierData[0] + u"VediA44.bt6"_s);
        // The episode that the station saves, read before the other station takes its file.
        QString key = u"ART00001"_s;
        btr::BTRieve(0, op::GetEqual, key, 0, 44, 1, u"Test:Lecture"_s);
        EXPECT_EQ(btr::PbIBtrStatus, 0);
        QProcess otherStation;
        otherStation.start(u"/usr/bin/python3"_s, {u"-c"_s, kRecordFileHolder, episodesFile});
        EXPECT_TRUE(otherStation.waitForReadyRead(30000))
            << otherStation.readAllStandardError().toStdString();
        EXPECT_EQ(otherStation.readAllStandardOutput().trimmed(), "held");
        int boxes = 0;
        seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest&) {
            ++boxes;
            inTheBox();
            otherStation.closeWriteChannel();
            otherStation.waitForFinished();
            return boxAnswer;
        });
        EXPECT_FALSE(btr::PbBBtrTransaction);
        btr::BTRieve(0, op::BeginTransaction, key, 0, 44, 1, u"Test:Poste"_s);
        EXPECT_TRUE(btr::PbBBtrTransaction);
        key = u"ART00001"_s;
        btr::BTRieve(0, op::Update, key, 0, 44, 1, u"Test:Poste"_s);
        const int16_t saved = btr::PbIBtrStatus;
        btr::BTRieve(0, saved == 0 ? op::EndTransaction : op::AbortTransaction, key, 0, 44, 1,
                     u"Test:Poste"_s);
        // Later boxes (the program's end) get the fixture's answer.
        seams.set(&platform::win::setMsgBoxAnswerer,
                  [this](const platform::win::MsgBoxRequest&) { return answer; });
        EXPECT_FALSE(btr::PbBBtrTransaction);
        EXPECT_EQ(boxes, 1) << "the call layer's box";
        return saved;
    }
    // Processes events until `done` holds or a minute has gone.
    static bool pumpUntil(const std::function<bool()>& done) {
        return testsupport::pumpUntil(done, 60000);
    }

    quint16 port = 0;
    int programEnds = 0;
};

} // namespace

TEST_F(RequestsHeldByATransactionBox, TheyAreSaidAtOnceAndRunInOrderOnceTheBoxIsAnswered) {
    const struct Case {
        const char* name;
        int32_t answer;
    } kCases[] = {
        {"Réessayer, once the other station let go", mb::vbRetry},
        {"Abandonner", mb::vbAbort},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const qsizetype dayStart = dayFile().size();
        const qsizetype logStart = logged().size();
        const qsizetype receivedBefore = received().size();
        programEnds = 0;

        // The box waits for the person; the on-air system's three datagrams come to its loop.
        bool allSaid = false;
        bool ranInTheBox = false;
        qint64 saidAfterMs = -1;
        const int16_t saved = saveThroughTheLockedFileBox(
            [&] {
                QElapsedTimer t;
                t.start();
                QList<QByteArray> datagrams;
                for (const HeldTrack& held : kHeldTracks) {
                    datagrams << datagramOf(held);
                }
                testsupport::sendDatagrams({.port = port}, datagrams);
                pumpUntil([&] { return eachSaidItWaits(dayFile().mid(dayStart)); });
                saidAfterMs = t.elapsed();
                allSaid = eachSaidItWaits(dayFile().mid(dayStart));
                ranInTheBox = logged().mid(logStart).join(u'\n').contains(u"UDP: Upload Auto"_s);
            },
            c.answer);
        EXPECT_TRUE(allSaid) << dayFile().mid(dayStart).right(3000).toStdString();
        std::printf("[ figures  ] three receipts and waiting lines in the day file after %lld ms\n",
                    static_cast<long long>(saidAfterMs));
        EXPECT_FALSE(ranInTheBox) << "no request ran inside the transaction";

        QElapsedTimer t;
        t.start();
        while (FrmSetup::instance()->requestsPending() && t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_FALSE(FrmSetup::instance()->requestsPending());
        if (c.answer == mb::vbRetry) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(programEnds, 0);
            // All three, in the order they came.
            QStringList expected;
            for (const HeldTrack& held : kHeldTracks) {
                expected << u"/auto/13122026_"_s + held.exportName + u".mp3"_s;
            }
            const QStringList sounds =
                received().mid(receivedBefore).filter(QRegularExpression(u"\\.mp3$"_s));
            EXPECT_EQ(sounds, expected) << server.log().toStdString();
        } else {
            EXPECT_EQ(programEnds, 1);
            const QString day = dayFile().mid(dayStart);
            for (const HeldTrack& held : kHeldTracks) {
                EXPECT_TRUE(day.contains(u"UDP: Receipt: <POD:"_s + held.ini +
                                         u"> But Shutdown: Aborted"_s))
                    << held.ini.toStdString();
            }
            EXPECT_FALSE(day.contains(u"UDP: Upload Auto"_s)) << "none ran";
        }
    }
}

// The on-air system writes each announcement into one INI file name. The file names "Premier"
// when its datagram comes and waits behind the box; it is rewritten for "Second" and the same
// datagram comes again: a second request, received and said; after "Réessayer" both tracks are
// published, each as its file named it when it came.
TEST_F(RequestsHeldByATransactionBox,
       ATrackFileRewrittenWhileItsRequestWaitsIsPublishedAsAnnounced) {
    const QString ini = u"C:\\OnAir\\t1.ini"_s;
    const QString text = u"<POD:"_s + ini + u">"_s;
    const auto announce = [&](const QString& exportName) {
        site.writeFile(ini,
                       testsupport::iniBytes(mainCase({{u"Son"_s, u"NomExport"_s, exportName}})));
    };
    announce(u"Premier"_s);
    const qsizetype dayStart = dayFile().size();
    const qsizetype receivedBefore = received().size();
    const auto said = [&](const QString& line) { return dayFile().mid(dayStart).count(line); };
    const QString receipt = u"UDP: Receipt: "_s + text + u"\r\n"_s;
    const QString waiting = u"UDP: Waiting: "_s + text + u" |For: "_s;
    qsizetype receiptsInTheBox = 0;
    const int16_t saved = saveThroughTheLockedFileBox(
        [&] {
            testsupport::sendDatagrams({.port = port}, {text.toLatin1()});
            EXPECT_TRUE(pumpUntil([&] { return said(waiting) == 1; }));
            announce(u"Second"_s);
            testsupport::sendDatagrams({.port = port}, {text.toLatin1()});
            EXPECT_TRUE(pumpUntil([&] { return said(waiting) == 2; }))
                << dayFile().mid(dayStart).right(3000).toStdString();
            receiptsInTheBox = said(receipt);
        },
        mb::vbRetry);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(receiptsInTheBox, 2);
    ASSERT_TRUE(pumpUntil([] { return !FrmSetup::instance()->requestsPending(); }));
    const QStringList sounds =
        received().mid(receivedBefore).filter(QRegularExpression(u"\\.mp3$"_s));
    EXPECT_EQ(sounds,
              QStringList({u"/auto/13122026_Premier.mp3"_s, u"/auto/13122026_Second.mp3"_s}))
        << server.log().toStdString();
    EXPECT_EQ(programEnds, 0);
}

// While a request's call waits on its "File locked" box, the person works in their windows and
// their record calls run in the box's loop, on the same file and station: a read of another
// record, then their save of it. After "Réessayer" the request's call writes the request's record
// from the request's image, not the person's record from theirs. Inside the request's
// transaction, the person's save (which takes an open transaction for its caller's) is refused
// with the usual report and writes nothing, rather than being committed or undone with the
// request's.
TEST_F(RequestsHeldByATransactionBox, RecordCallsFromItsBoxLeaveTheWaitingCallItsOwnRecord) {
    auto& track = btr::PbTBtrBuf022;
    const auto titleOf = [&](const QString& code) {
        btr::PbSBtrCle = code;
        btr::BTRieve(0, op::GetEqual, btr::PbSBtrCle, 0, 22, 1, u"Test:Relecture"_s);
        EXPECT_EQ(btr::PbIBtrStatus, 0) << code.toStdString();
        return track.text(btr::TBtrBuf022::Titre).trimmed();
    };
    const QString tracksFile = native(Lib_Public::PbSDossierData[0] + u"VediA22.bt6"_s);
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "the request in its transaction" : "the request alone");
        ASSERT_NO_FATAL_FAILURE(putTrack(u"00000101"_s, u"A"_s));
        ASSERT_NO_FATAL_FAILURE(putTrack(u"00000102"_s, u"A"_s));
        ASSERT_TRUE(QFileInfo::exists(tracksFile));

        // The request reads its record and changes it; another station holds the file.
        ASSERT_EQ(titleOf(u"00000101"_s), u"Titre 00000101"_s);
        track.setText(btr::TBtrBuf022::Titre, u"Titre de la demande"_s);
        QProcess otherStation;
        otherStation.start(u"/usr/bin/python3"_s, {u"-c"_s, kRecordFileHolder, tracksFile});
        ASSERT_TRUE(otherStation.waitForReadyRead(30000))
            << otherStation.readAllStandardError().toStdString();

        int boxes = 0;
        int16_t personsWrite = -1;
        QStringList personsBoxes;
        seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest& r) {
            if (++boxes > 1) {
                personsBoxes << r.prompt;
                return int32_t{mb::vbIgnore};
            }
            otherStation.closeWriteChannel();
            otherStation.waitForFinished();
            // The person, in the box's loop: reads another track and saves it.
            EXPECT_EQ(titleOf(u"00000102"_s), u"Titre 00000102"_s);
            track.setText(btr::TBtrBuf022::Titre, u"Titre de la personne"_s);
            const bool own = !btr::PbBBtrTransaction;
            if (own) {
                btr::BTRieve(0, op::BeginTransaction, btr::PbSBtrCle, 0, 22, 1, u"Test:Page"_s);
                EXPECT_EQ(btr::PbIBtrStatus, 0);
            }
            btr::PbSBtrCle = u"00000102"_s;
            btr::BTRieve(0, op::Update, btr::PbSBtrCle, 0, 22, 1, u"Test:Page"_s);
            personsWrite = btr::PbIBtrStatus;
            if (own) {
                btr::BTRieve(0, op::EndTransaction, btr::PbSBtrCle, 0, 22, 1, u"Test:Page"_s);
            }
            return int32_t{mb::vbRetry};
        });
        if (inTransaction) {
            btr::BTRieve(0, op::BeginTransaction, btr::PbSBtrCle, 0, 22, 1, u"Test:Demande"_s);
            ASSERT_EQ(btr::PbIBtrStatus, 0);
        }
        btr::PbSBtrCle = u"00000101"_s;
        btr::BTRieve(0, op::Update, btr::PbSBtrCle, 0, 22, 1, u"Test:Demande"_s);
        const int16_t written = btr::PbIBtrStatus;
        EXPECT_EQ(btr::PbSBtrCle.trimmed(), u"00000101"_s) << "the request's key";
        if (inTransaction) {
            EXPECT_TRUE(btr::PbBBtrTransaction) << "the request's transaction still open";
            btr::BTRieve(0, op::EndTransaction, btr::PbSBtrCle, 0, 22, 1, u"Test:Demande"_s);
            EXPECT_EQ(btr::PbIBtrStatus, 0);
        }
        seams.set(&platform::win::setMsgBoxAnswerer,
                  [this](const platform::win::MsgBoxRequest&) { return answer; });
        EXPECT_EQ(written, 0);
        EXPECT_FALSE(btr::PbBBtrTransaction);
        EXPECT_EQ(titleOf(u"00000101"_s), u"Titre de la demande"_s);
        if (inTransaction) {
            EXPECT_EQ(personsWrite, platform::btrieve::status::TransactionActive);
            ASSERT_EQ(personsBoxes.size(), 1);
            EXPECT_TRUE(personsBoxes[0].contains(u"Err:37"_s)) << personsBoxes[0].toStdString();
            EXPECT_EQ(titleOf(u"00000102"_s), u"Titre 00000102"_s) << "the person's save wrote "
                                                                      "nothing";
        } else {
            EXPECT_EQ(personsWrite, 0);
            EXPECT_TRUE(personsBoxes.isEmpty()) << personsBoxes.join(u'\n').toStdString();
            EXPECT_EQ(titleOf(u"00000102"_s), u"Titre de la personne"_s);
        }
        EXPECT_EQ(boxes, inTransaction ? 2 : 1);
    }
}
