// An automatic podcast request that arrives while a producer works in the "Tag mp3" window of an
// episode's sound: the request tags its own sound in a window of its own and publishes it, and
// the producer's window, its typed fields and the box it is asking stay as they were.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "file_lock_holder.h"
#include "id3v22_bytes.h"
#include "platform/controls/text_box.h"
#include "podcast_run.h"
#include "publishing/request_runner.h"
#include "tags/frm_tag_mp3.h"
#include "udp_sender.h"

using namespace podcasttest;
namespace mb = platform::win::mb;

namespace {

const QString kTypedTitle = u"Titre tapé par la productrice"_s;
const QString kRoadSound = u"/auto/13122026_Jingle.mp3"_s;

// The ID3v2 title of a sound as mutagen reads it, "none" without a tag.
const QString kTitleReader = uR"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
try:
    print(ID3(sys.argv[1]).get("TIT2", "none"))
except ID3NoHeaderError:
    print("none")
)"_s;

class PodcastOpenTagWindow : public PodcastRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PodcastRun::SetUp());
        port = listenOnLoopback();
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes << r.prompt;
            if (whileAsking) {
                // The box waits for the producer; the request runs in its loop meanwhile.
                const std::function<void()> act = std::move(whileAsking);
                whileAsking = nullptr;
                act();
            }
            return boxAnswer;
        });
        site.writeFile(kIni, testsupport::iniBytes(mainCase()));
    }
    void TearDown() override {
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PodcastRun::TearDown();
    }

    // The request has ended once its receipt is in the day file, the listener's label is empty
    // again and no request runs.
    bool requestEnded() const {
        return !publishing::requestRunning() &&
               FrmSetup::instance()->LabelDataArrivalUDP[0]->Caption().isEmpty() &&
               dayFile().mid(m_dayStart).contains(u"UDP: Receipt: <POD:"_s + kIni + u">"_s);
    }
    // The on-air system's datagram, then a loop of its own, as a box's, until the request ended
    // and what the request left for later has run.
    void requestInALoop() {
        m_dayStart = dayFile().size();
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kIni + u">"_s).toLatin1()});
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (requestEnded() || t.elapsed() > 60000) {
                loop.quit();
            }
        });
        poll.start(5);
        loop.exec();
        // A deletion asked for by the request runs when its loop is back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(requestEnded()) << "the request ended";
    }

    // The episode page of the demo's first episode, its sound made anew with `tag` before it.
    QString episodeSound(const QByteArray& tag) {
        const auto rowOf = [](const platform::controls::FpSpread& grid, const QString& code) {
            for (int32_t r = 1; r <= grid.rowCount(); ++r) {
                if (grid.cellText(1, r).trimmed() == code) {
                    return r;
                }
            }
            return 0;
        };
        main->AfficherDetailDonnees(0, rowOf(*shows, u"POD00001"_s), u"Essai:Clic"_s);
        main->AfficherDetailDonnees(1, rowOf(*episodes, u"ART00001"_s), u"Essai:Clic"_s);
        const QString sound = main->TexteArticle[article::texte::FichierSon]->text();
        const QString made = dir.filePath(u"made.mp3"_s);
        testsupport::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                           u"-i"_s, u"sine=frequency=330:duration=2"_s, u"-c:a"_s,
                                           u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, made});
        site.writeFile(sound, tag + bytesOf(made));
        return sound;
    }

    quint16 port = 0;
    qsizetype m_dayStart = 0;
    QStringList boxes;
    int32_t boxAnswer = mb::vbOK;
    std::function<void()> whileAsking;
};

TEST_F(PodcastOpenTagWindow, ARequestLeavesTheProducersWindowItsTitleAndItsBoxAndIsTagged) {
    enum class Open { ClearQuestion, RefusedSaveBox, TypedTitleOnly };
    const struct Case {
        const char* name;
        Open open;
        QByteArray tag;    // the episode sound's tag before the window reads it
        int32_t boxAnswer; // what the producer answers once the request has run
        QString box;       // the start of the box open while the request runs
        bool saveWrites;   // "Enregistrer" can write the episode's sound
    } kCases[] = {
        {"the question of Nettoyer open",
         Open::ClearQuestion,
         {},
         mb::vbYes,
         u"Voulez-vous supprimer les tags du fichier?"_s,
         true},
        {"the box of a refused save open", Open::RefusedSaveBox, testsupport::id3v22TagWithADate(),
         mb::vbOK, u"Les tags ne sont pas enregistrés."_s, false},
        {"a typed title not saved", Open::TypedTitleOnly, {}, mb::vbOK, {}, true},
    };
    const QString sent = server.home() + kRoadSound;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(sent);
        const QString sound = episodeSound(c.tag);
        // "Son", "Tag mp3..." on the episode page, and a title typed.
        main->CommandArticle_Click(article::commande::TagMp3);
        ASSERT_TRUE(FrmTagMP3::isLoaded());
        const QPointer<FrmTagMP3> producers = FrmTagMP3::instance();
        ASSERT_TRUE(producers->isVisible());
        ASSERT_EQ(producers->TxtMp3File.text(), sound);
        ASSERT_TRUE(producers->CommandEnregistrer->isEnabled());
        producers->TexteTitre->setText(kTypedTitle);
        const QByteArray before = site.readFile(sound);

        boxes.clear();
        boxAnswer = c.boxAnswer;
        bool ranInBox = false;
        whileAsking = [&] {
            ranInBox = true;
            requestInALoop();
        };
        switch (c.open) {
        case Open::ClearQuestion:
            producers->CommandClear->click();
            break;
        case Open::RefusedSaveBox:
            producers->CommandEnregistrer->click();
            break;
        case Open::TypedTitleOnly:
            whileAsking = nullptr;
            requestInALoop();
            break;
        }
        if (c.open != Open::TypedTitleOnly) {
            ASSERT_TRUE(ranInBox) << "a box was open";
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
            EXPECT_TRUE(boxes[0].startsWith(c.box)) << boxes[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The road tagged and published its own sound.
        EXPECT_TRUE(dayFile().mid(m_dayStart).contains(u"UDP: Upload Auto: Unload FrmTagMp3"_s));
        EXPECT_TRUE(dayFile().mid(m_dayStart).contains(u"UDP: Upload Auto: End"_s));
        ASSERT_TRUE(QFile::exists(sent)) << server.log().toStdString();
        EXPECT_EQ(python(uR"(
import sys
from mutagen.mp3 import MP3
f = MP3(sys.argv[1])
print(f.tags["TIT2"].text[0], "|", f.tags["TPE1"].text[0], "|", f.tags["TSSE"].text[0])
)"_s,
                         {sent}),
                  u"La vie en rose | ÉDITH PIAF | Tarvik"_s);

        // The producer's window is the program's window still, shown, on the episode's sound,
        // with the typed title.
        ASSERT_FALSE(producers.isNull()) << "the producer's window was destroyed";
        ASSERT_TRUE(FrmTagMP3::isLoaded());
        EXPECT_EQ(FrmTagMP3::instance(), producers.data());
        EXPECT_TRUE(producers->isVisible());
        EXPECT_EQ(producers->TxtMp3File.text(), sound);
        EXPECT_EQ(producers->TexteTitre->text(), kTypedTitle);
        EXPECT_TRUE(producers->CommandEnregistrer->isEnabled());
        if (c.open == Open::ClearQuestion) {
            // The question answered after the request: its removal reached the episode's sound.
            EXPECT_EQ(python(kTitleReader, {native(sound)}), u"none"_s);
        } else {
            EXPECT_TRUE(site.readFile(sound) == before) << "the request left the sound alone";
        }

        // The producer's "Enregistrer" writes the typed title, or is refused again as before.
        boxes.clear();
        const QByteArray unsaved = site.readFile(sound);
        producers->CommandEnregistrer->click();
        if (c.saveWrites) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
            EXPECT_EQ(python(kTitleReader, {native(sound)}), kTypedTitle);
        } else {
            EXPECT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
            EXPECT_TRUE(site.readFile(sound) == unsaved);
        }
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Another process holds the lock of the episode's sound, as another station's save does; the
// producer's "Enregistrer" waits for it (up to 5 s) and keeps the program drawing meanwhile. A
// datagram and a close that come in that wait: the request is received and says at once that it
// waits, but runs only once the save has ended, and the window closes only then too. The sound is
// the producer's whole save when the lock is let go in the wait, and as it was when the lock
// outlasts it (the save refused with its box).
TEST_F(PodcastOpenTagWindow, ARequestAndACloseInASavesWaitWaitForTheSavesEnd) {
    const struct Case {
        const char* name;
        bool lockLetGo; // the other process lets go of the lock during the wait
        bool closeBox;  // the close comes from the window's close box, else from "Fermer"
    } kCases[] = {
        {"the lock let go in the wait, Fermer clicked", true, false},
        {"the lock held past the wait, the close box", false, true},
    };
    const QString sent = server.home() + kRoadSound;
    const QString waitingLine = u"UDP: Waiting: <POD:"_s + kIni +
                                u"> |For: the end of an operation of this station that processes "
                                u"events (a wait, a conversion)"_s;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(sent);
        const QString sound = episodeSound({});
        main->CommandArticle_Click(article::commande::TagMp3);
        ASSERT_TRUE(FrmTagMP3::isLoaded());
        const QPointer<FrmTagMP3> producers = FrmTagMP3::instance();
        producers->TexteTitre->setText(kTypedTitle);
        const QByteArray before = site.readFile(sound);

        // Another process holds the sound's lock, as another station's save does.
        testsupport::FileLockHolder holder(native(sound));
        ASSERT_TRUE(holder.holding());

        // In the save's wait: the datagram, then, once its waiting line is in the day file, the
        // close; the window is the program's still right after it.
        m_dayStart = dayFile().size();
        const qsizetype logStart = logged().size();
        boxes.clear();
        bool datagramSent = false;
        bool closeAsked = false;
        bool windowStayedUnderTheSave = false;
        QTimer inTheWait;
        QObject::connect(&inTheWait, &QTimer::timeout, [&] {
            if (!datagramSent) {
                datagramSent = true;
                testsupport::sendDatagrams({.port = port},
                                           {(u"<POD:"_s + kIni + u">"_s).toLatin1()});
                return;
            }
            if (closeAsked || !dayFile().mid(m_dayStart).contains(waitingLine)) {
                return;
            }
            closeAsked = true;
            if (c.closeBox) {
                producers->close();
            } else {
                QTest::mouseClick(producers->CommandFermer, Qt::LeftButton);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            windowStayedUnderTheSave = !producers.isNull() && FrmTagMP3::isLoaded() &&
                                       FrmTagMP3::instance() == producers.data();
            if (c.lockLetGo) {
                holder.letGo();
            }
        });
        inTheWait.start(10);
        producers->CommandEnregistrer->click();
        inTheWait.stop();
        const QString atTheSavesEnd = logged().mid(logStart).join(u'\n');

        EXPECT_TRUE(closeAsked) << "the request said in the wait that it waits";
        EXPECT_TRUE(windowStayedUnderTheSave);
        EXPECT_FALSE(atTheSavesEnd.contains(u"UDP: Upload Auto"_s))
            << "no request ran inside the save";
        EXPECT_TRUE(atTheSavesEnd.contains(u"UDP: Receipt: <POD:"_s + kIni + u">"_s));
        if (c.lockLetGo) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
            EXPECT_EQ(python(kTitleReader, {native(sound)}), kTypedTitle);
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(u"Les tags ne sont pas enregistrés."_s))
                << boxes[0].toStdString();
            EXPECT_TRUE(site.readFile(sound) == before) << "the refused save wrote nothing";
            holder.letGo();
        }
        // The close asked in the wait happened once the save had ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(FrmTagMP3::isLoaded());
        EXPECT_TRUE(producers.isNull());

        // Then the request runs, publishes its own sound, and the program runs on.
        QElapsedTimer t;
        t.start();
        while (FrmSetup::instance()->requestsPending() && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(FrmSetup::instance()->requestsPending());
        EXPECT_TRUE(dayFile().mid(m_dayStart).contains(u"UDP: Upload Auto: End"_s));
        EXPECT_TRUE(QFile::exists(sent)) << server.log().toStdString();
        EXPECT_TRUE(Frm_Main::isLoaded());
    }
}

} // namespace
