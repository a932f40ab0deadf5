// Datagrams from another process reach the listeners, are shown, logged and parsed, and the
// accepted ones reach the publication pipeline or the automatic podcast.
#include <QDir>
#include <QPushButton>

#include "common/lib_main_doevents.h"
#include "platform/win/paths.h"
#include "publishing/log_safe_text.h"
#include "request_fixture.h"
#include "scoped_env.h"

using namespace Qt::StringLiterals;
using requesttest::RequestTest;

namespace {

// Sends real UDP datagrams to the publishing window and follows each from the socket to its
// hand-over. The window logs an arrival line, shows the text in its box and puts it in a label,
// whose handler logs a framed receipt and parses the request. An accepted request ends in the
// fixture's published list, or in podcasts when direct sending is on. load() opens the window and
// its listeners, so files and environment that matter at that moment are prepared before it.
// Arrivals are asynchronous, so the tests pump events before they check.
const QString kTrackIni = u"C:\\Sta\\00001234_PodCast.ini"_s;
const QString kArrivalTrackSound = u"C:\\Sons\\Morceau été.mp3"_s;

QStringList framedLines(const QString& text) {
    // The frame is as long as the text it surrounds, so an expected frame depends on the exact
    // text logged, including any shortening or escaping.
    const QString frame(text.size(), u'=');
    return {frame, text, frame};
}

QStringList arrival(const QString& text, int listener = 0) {
    return {u"UDP: Index: "_s + QString::number(listener) + u" <From: 127.0.0.1>"_s + text};
}

QStringList receipt(const QString& text) {
    return framedLines(u"UDP: Receipt: "_s + text);
}

class RequestArrivalTest : public RequestTest {
protected:
    void writeFixtureFiles() {
        writeTrackIni(kTrackIni, u"00001234"_s, kArrivalTrackSound);
        // An INI that exists and can be read but carries no song code. It separates "file refused"
        // from "file read, nothing to publish".
        writeTrackIni(u"C:\\Sta\\NoId_PodCast.ini"_s, QString(), kArrivalTrackSound);
        site.writeFile(u"C:\\Sta\\x.txt"_s, "[CodeMorceau]\r\nId=00001234\r\n");
        // A folder whose name ends in .ini, so a check of the extension or of mere existence would
        // accept it.
        QDir().mkpath(site.native(u"C:\\Sta\\y.ini"_s));
    }

    // The texts logged since `from` lines.
    QStringList textsSince(qsizetype from) const { return texts().mid(from); }
};

} // namespace

TEST_F(RequestArrivalTest, DatagramsAreShownLoggedParsedAndHandedOver) {
    writeFixtureFiles();
    load();
    // The time each accepted request must carry. It can be compared exactly only because the clock
    // stands at this value during the test.
    const common::DateVb requestTime = *common::DateVb::fromParts(2026, 3, 14, 9, 26, 53);
    using Form = publishing::PublicationRequest::Form;
    struct Expected {
        Form form;
        QString songCode;
        QString trackSound;
        QString showCode;
        QString episodeCode;
    };
    struct Case {
        const char* name;
        QByteArray datagram;
        // The text as received; the log lines that follow the arrival line.
        QString text;
        QStringList after;
        // Empty when the datagram must not be published, in which case the list of published
        // requests must stay empty too.
        std::optional<Expected> request;
    };
    const QString track = u"<POD:"_s + kTrackIni + u">"_s;
    const QString trackInText = u"x <pod:"_s + kTrackIni + u">"_s;
    const QString showEpisode = u"<POD><EmissionId:POD00001><ArticleId:ART00007>"_s;
    const QString showOnly = u"<POD><EmissionId:POD00001>"_s;
    const QString spacedCode = u"<POD><EmissionId: POD00001>"_s;
    const QString songId = u"UDP: SongId: "_s;
    const QString padded = u"  <POD><EmissionId:POD00001>  "_s;
    // Gives the same lines as receipt(). The separate name marks the cases where no SongId line
    // follows, because the text is refused before a song code is looked for.
    const auto dropped = [](const QString& text) { return receipt(text); };
    const Case cases[] = {
        {"track request", track.toLatin1(), track,
         receipt(track) + QStringList{songId + u"00001234"_s},
         Expected{Form::Track, u"00001234"_s, kArrivalTrackSound, {}, {}}},
        {"tag after other text, lower case", trackInText.toLatin1(), trackInText,
         receipt(trackInText) + QStringList{songId + u"00001234"_s},
         Expected{Form::Track, u"00001234"_s, kArrivalTrackSound, {}, {}}},
        {"show and episode", showEpisode.toLatin1(), showEpisode,
         receipt(showEpisode) + QStringList{songId},
         Expected{Form::ShowEpisode, {}, {}, u"POD00001"_s, u"ART00007"_s}},
        {"show alone", showOnly.toLatin1(), showOnly, receipt(showOnly) + QStringList{songId},
         Expected{Form::ShowEpisode, {}, {}, u"POD00001"_s, {}}},
        {"show code with its space", spacedCode.toLatin1(), spacedCode,
         receipt(spacedCode) + QStringList{songId},
         Expected{Form::ShowEpisode, {}, {}, u" POD00001"_s, {}}},
        {"empty show code", "<POD><EmissionId:>", u"<POD><EmissionId:>"_s,
         dropped(u"<POD><EmissionId:>"_s), std::nullopt},
        {"space before <POD>", " <POD><EmissionId:POD00001>", u" <POD><EmissionId:POD00001>"_s,
         dropped(u" <POD><EmissionId:POD00001>"_s), std::nullopt},
        {"empty path", "<POD:>", u"<POD:>"_s, dropped(u"<POD:>"_s), std::nullopt},
        {"no closing >", "<POD:C:\\a.ini", u"<POD:C:\\a.ini"_s, dropped(u"<POD:C:\\a.ini"_s),
         std::nullopt},
        {"missing INI", "<POD:C:\\Sta\\00009999_PodCast.ini>",
         u"<POD:C:\\Sta\\00009999_PodCast.ini>"_s,
         dropped(u"<POD:C:\\Sta\\00009999_PodCast.ini>"_s), std::nullopt},
        {"not an INI", "<POD:C:\\Sta\\x.txt>", u"<POD:C:\\Sta\\x.txt>"_s,
         dropped(u"<POD:C:\\Sta\\x.txt>"_s), std::nullopt},
        {"a folder", "<POD:C:\\Sta\\y.ini>", u"<POD:C:\\Sta\\y.ini>"_s,
         dropped(u"<POD:C:\\Sta\\y.ini>"_s), std::nullopt},
        {"unconfigured share", "<POD:\\\\host\\share\\a.ini>", u"<POD:\\\\host\\share\\a.ini>"_s,
         dropped(u"<POD:\\\\host\\share\\a.ini>"_s), std::nullopt},
        {"INI without song code", "<POD:C:\\Sta\\NoId_PodCast.ini>",
         u"<POD:C:\\Sta\\NoId_PodCast.ini>"_s,
         receipt(u"<POD:C:\\Sta\\NoId_PodCast.ini>"_s) + QStringList{songId}, std::nullopt},
        {"spaces around", padded.toLatin1(), padded, dropped(padded), std::nullopt},
        {"Windows-1252 bytes", "<POD><EmissionId:POD0\xE9\x80>", u"<POD><EmissionId:POD0é€>"_s,
         receipt(u"<POD><EmissionId:POD0é€>"_s) + QStringList{songId},
         Expected{Form::ShowEpisode, {}, {}, u"POD0é€"_s, {}}},
    };
    ASSERT_EQ(w->SocketUDP[0]->state(), QAbstractSocket::BoundState);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = texts().size();
        published.clear();
        sendAndSettle(c.datagram);
        // Compares the whole list, so an extra line fails as surely as a missing one.
        EXPECT_EQ(textsSince(before), arrival(c.text) + c.after);
        EXPECT_EQ(w->TexteUDPDonneeRecues[0]->Text(), c.text);
        EXPECT_EQ(w->LabelDataArrivalUDP[0]->Caption(), QString()) << "the end steps ran";
        // An assertion that ends the test, because the code below takes the first published
        // request and would read an empty list otherwise.
        ASSERT_EQ(published.size(), c.request ? 1U : 0U);
        if (c.request) {
            const publishing::PublicationRequest& r = published.front();
            EXPECT_EQ(r.form, c.request->form);
            EXPECT_EQ(r.NoZone, 0);
            EXPECT_EQ(r.time, requestTime);
            EXPECT_EQ(r.songCode, c.request->songCode);
            EXPECT_EQ(r.trackSound, c.request->trackSound);
            EXPECT_EQ(r.showCode, c.request->showCode);
            EXPECT_EQ(r.episodeCode, c.request->episodeCode);
        }
    }
    EXPECT_TRUE(podcasts.empty());
    // The song code goes with base 0's column; the request's lines reached the day file.
    EXPECT_TRUE(loggedLines().contains(testsupport::logColumns(0) + songId + u"00001234"_s));
    // Finding the line in the day file shows that the request's end steps wrote the log out, not
    // only that it was logged in memory.
    EXPECT_TRUE(dayFileTexts().contains(songId + u"00001234"_s));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());

    // Spaces only: nothing at all, the box keeps the last text.
    const QString shown = w->TexteUDPDonneeRecues[0]->Text();
    const qsizetype before = texts().size();
    send({"     "});
    // No arrival line is expected, so there is nothing to wait for. The test gives the listener
    // 300 ms in which it could have reacted.
    pumpFor(300);
    EXPECT_EQ(texts().size(), before);
    EXPECT_EQ(w->TexteUDPDonneeRecues[0]->Text(), shown);
}

TEST_F(RequestArrivalTest, EveryDatagramOfABurstIsReadAndOneSentDuringARequestStillArrives) {
    load();
    // Several datagrams can be waiting when the socket signals once. A listener that read just one
    // per signal could leave "b" and "c" unread.
    send({"a", "b", "c"});
    ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 3; }));
    // Leaves time for a datagram to be counted twice, which the wait for exactly three would not
    // notice.
    pumpFor(100);
    EXPECT_EQ(arrivals(0), 3);

    // A request that processes events for 2 s; the next datagram comes 1 s into it.
    duringPublish = [](const publishing::PublicationRequest&) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
    };
    // Started before the request is sent, because its one-second delay has to end while the
    // two-second request is still processing events.
    std::unique_ptr<QProcess> late =
        testsupport::startSendingDatagrams({.port = ports[0], .delayMs = 1000}, {"late"});
    send({"<POD><EmissionId:POD00001>"});
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 1; }));
    // Takes the slow step away before events are pumped again, so nothing handled later repeats
    // the two-second wait.
    duringPublish = nullptr;
    settle();
    late->waitForFinished();
    // Three from the burst, the request itself and "late" make five.
    ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 5; }));
    EXPECT_TRUE(texts().contains(u"UDP: Index: 0 <From: 127.0.0.1>late"_s));
}

TEST_F(RequestArrivalTest, HostileDatagramsCannotForgeLinesNorStopTheListener) {
    load();
    // 65507 bytes is the most a UDP datagram can carry over IPv4: 65535 less 20 for the IP header
    // and 8 for the UDP header.
    const QByteArray big(65507, 'A');
    // After the line break comes text shaped like a log line of its own. Logged raw, it would read
    // as the end of an upload that never took place; logged as \x0D\x0A, it stays inside one
    // entry.
    const QByteArray forged = "x\r\n12:00:00:000 :0: : :UDP: Upload Auto: End";
    // The length is given because a plain C string would end at the NUL and send "x" alone.
    const QByteArray withNullByte("x\0y", 3);
    struct Case {
        const char* name;
        QByteArray datagram;
        QString logged;
    };
    const Case cases[] = {
        // Logged cut, with its length; the box and the request keep it whole.
        {"largest datagram", big,
         QString(publishing::kLoggedTextChars, u'A') + u"... (65507 characters)"_s},
        {"line break", forged, u"x\\x0D\\x0A12:00:00:000 :0: : :UDP: Upload Auto: End"_s},
        {"NUL byte", withNullByte, u"x\\x00y"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = texts().size();
        sendAndSettle(c.datagram);
        EXPECT_EQ(texts().mid(before), arrival(c.logged) + receipt(c.logged));
        // The box keeps the text as received, as much as a box holds.
        const QString shown = w->TexteUDPDonneeRecues[0]->Text();
        // Needed beside the next check, since every text starts with the empty one and an empty
        // box would pass it.
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(platform::win::fromAnsi(c.datagram).startsWith(shown));
    }
    EXPECT_TRUE(published.empty());
    const qsizetype before = arrivals(0);
    sendAndSettle("still here");
    EXPECT_EQ(arrivals(0), before + 1);
}

TEST_F(RequestArrivalTest, SocketErrorClosesTheListenerUntilItsBoxIsTickedAgain) {
    load();
    // Calls the error handler directly with the Windows code for a connection reset by the peer,
    // so the test needs no real network failure.
    w->SocketUDP_Error(0, 10054, u"Connection reset"_s, u"SocketUDP"_s);
    EXPECT_TRUE(
        texts().contains(u"Err: SocketUDP # 0: Err: 10054 Connection reset Source: SocketUDP"_s));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());
    EXPECT_NE(w->SocketUDP[0]->state(), QAbstractSocket::BoundState);
    // The box stays ticked although the listener is closed, and the address and port fields stay
    // locked.
    EXPECT_EQ(w->CheckUDPInActif[0]->Value(), 1);
    EXPECT_FALSE(w->TexteUDPIPSource[0]->isEnabled());
    EXPECT_FALSE(w->TexteUDPPortSource[0]->isEnabled());
    send({"lost"});
    pumpFor(300);
    EXPECT_EQ(arrivals(0), 0);

    // Since the box still reads 1, it has to go through 0 for the second call to be a change that
    // opens the socket again.
    w->CheckUDPInActif[0]->setValue(0);
    w->CheckUDPInActif[0]->setValue(1);
    EXPECT_EQ(w->SocketUDP[0]->state(), QAbstractSocket::BoundState);
    sendAndSettle("heard again");
    // The count is one and not two: what was sent while the socket was closed is lost, not kept
    // for later.
    EXPECT_EQ(arrivals(0), 1);
}

TEST_F(RequestArrivalTest, DirectSendingHandsBothFormsToTheAutomaticPodcast) {
    writeFixtureFiles();
    load();
    w->CheckRadioEnvoi[0]->setValue(1);
    sendAndSettle((u"<POD:"_s + kTrackIni + u">"_s).toLatin1());
    sendAndSettle("<POD><EmissionId:POD00001><ArticleId:ART00007>");
    // Each pair is the listener and the per-track file. A show request has no such file, so it
    // arrives with an empty path, although the datagram named a show and an episode.
    const std::vector<std::pair<int16_t, QString>> expected{{0, kTrackIni}, {0, QString()}};
    EXPECT_EQ(podcasts, expected);
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(texts().contains(u"UDP: SongId: "_s)) << "direct sending reads no song code";
}

TEST_F(RequestArrivalTest, TestButtonOfDevelopmentModeRunsTheSample) {
    testsupport::ScopedEnv dev("TARVIK_DEVELOPMENT_MODE", "1");
    // As the main window's start-up sets it.
    Lib_Public::PbBModeDeveloppement = platform::win::developmentMode();
    // The mode has to be set before the window loads, as the next line expects the button to be
    // visible already.
    load();
    ASSERT_FALSE(w->CommandTest->isHidden());
    std::vector<std::pair<int16_t, QString>> runs;
    {
        LabelDataArrivalObserver::Guard g(
            [&](int16_t index, const QString& caption) { runs.emplace_back(index, caption); });
        w->CommandTest->click();
        w->CommandTest->click();
    }
    // The label is emptied first, so the same sample twice runs twice.
    const QString sample = u"<POD:"_s + FrmSetupPublishing::kSampleRequestIni + u">"_s;
    // The first click finds the label already empty, so emptying it changes nothing and reports
    // nothing. The second click reports the emptying and then the sample, which makes three
    // entries and not four.
    const std::vector<std::pair<int16_t, QString>> expected{
        {0, sample}, {0, QString()}, {0, sample}};
    EXPECT_EQ(runs, expected);
    EXPECT_TRUE(sample.endsWith(u"_PodCast.ini>"_s));
    EXPECT_EQ(arrivals(0), 0);

    // Without a watcher the handler itself runs: the receipt, no arrival line.
    w->LabelDataArrivalUDP[0]->setCaption(QString());
    // The INI is written only now, as the two watched clicks never got as far as reading it.
    writeTrackIni(FrmSetupPublishing::kSampleRequestIni, u"00001234"_s, kArrivalTrackSound);
    w->CommandTest->click();
    settle();
    EXPECT_TRUE(framed(u"UDP: Receipt: "_s + sample));
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0].songCode, u"00001234"_s);
    // The button fills the label directly and bypasses the socket, so the request is published
    // without counting as an arrival.
    EXPECT_EQ(arrivals(0), 0);
}
