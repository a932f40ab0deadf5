#pragma once

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <QUdpSocket>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "../settings/frm_setup_fixture.h"
#include "event_loops.h"
#include "local_clock.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "publishing/frm_main_publishing.h"
#include "publishing/publication_request.h"
#include "publishing/request_runner.h"
#include "udp_sender.h"

namespace requesttest {

using namespace Qt::StringLiterals;

// A UDP port of 127.0.0.1 that nothing holds now.

// The options window loaded with listeners 0 and 1 bound on 127.0.0.1, the start-up ended, and
// recorders in place of the publication pipeline and of the automatic podcast.
class RequestTest : public settingstest::FrmSetupTest {
protected:
    void SetUp() override {
        FrmSetupTest::SetUp();
        qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
        clock.set(QDate(2026, 3, 14), QTime(9, 26, 53));
    }

    void TearDown() override {
        FrmSetupTest::TearDown();
        qunsetenv("TARVIK_AUDIO_NULL_ONLY");
    }

    // Loads the window; `udpKeys` adds keys to section "UDP_IN".
    FrmSetup* load(std::vector<std::pair<QString, QString>> udpKeys = {}, bool endStartup = true) {
        ports = {testsupport::freeUdpPort(), testsupport::freeUdpPort()};
        for (int i = 0; i < 2; ++i) {
            const QString n = QString::number(i);
            udpKeys.emplace_back(u"IP_"_s + n, u"127.0.0.1"_s);
            udpKeys.emplace_back(u"Port_"_s + n, QString::number(ports[static_cast<size_t>(i)]));
            udpKeys.emplace_back(u"Actif_"_s + n, u"1"_s);
        }
        writeSettings({{u"UDP_IN"_s, udpKeys}});
        w = FrmSetup::instance();
        if (endStartup) {
            w->endOfStartup();
        }
        return w;
    }

    // Writes a per-track INI file in Windows-1252.
    void writeTrackIni(const QString& path, const QString& songCode, const QString& sound) const {
        std::vector<testsupport::IniSection> sections;
        if (!songCode.isNull()) {
            sections.push_back({u"CodeMorceau"_s, {{u"Id"_s, songCode}}});
        }
        sections.push_back({u"FichierSon"_s, {{u"Serveur"_s, sound}}});
        site.writeFile(path, testsupport::iniBytes(sections));
    }

    // Processes events until `done` holds or the time runs out.
    static bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        return testsupport::pumpUntil(done, timeoutMs);
    }
    static void pumpFor(int ms) {
        pumpUntil([] { return false; }, ms);
    }

    // Every line logged, "c1:c2:c3:text": the day files first, then the lists.
    QStringList loggedLines() const {
        QStringList out;
        for (const QString& line : dayFileLines()) {
            if (line.contains(u" :"_s)) {
                out << testsupport::logColumnsAndText(line);
            }
        }
        for (const QString& line : testsupport::logListLines()) {
            out << testsupport::logColumnsAndText(line);
        }
        return out;
    }
    // The lines of the day files of the log folder in use.
    QStringList dayFileLines() const {
        QStringList out;
        const QString folder = Lib_Public::PbSDossierLog.isEmpty() ? settingstest::kLogFolder
                                                                   : Lib_Public::PbSDossierLog;
        QDirIterator it(site.native(folder), {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                out << platform::win::fromAnsi(f.readAll()).split(u"\r\n"_s);
            }
        }
        return out;
    }
    QStringList texts() const {
        QStringList out;
        for (const QString& line : loggedLines()) {
            out << line.section(u':', 3);
        }
        return out;
    }
    // The lines of the day files alone.
    QStringList dayFileTexts() const {
        QStringList out;
        for (const QString& line : dayFileLines()) {
            out << testsupport::logText(line);
        }
        return out;
    }
    qsizetype arrivals(int listener) const {
        const QString start = u"UDP: Index: "_s + QString::number(listener) + u" <From: "_s;
        qsizetype n = 0;
        for (const QString& t : texts()) {
            n += t.startsWith(start) && !t.contains(u"> Refused: "_s) ? 1 : 0;
        }
        return n;
    }
    // A framed entry: the frame line as long as the text, the text, the frame again.
    bool framed(const QString& text) const {
        const QStringList t = texts();
        const QString frame(text.size(), u'=');
        for (qsizetype i = 1; i + 1 < t.size(); ++i) {
            if (t[i] == text && t[i - 1] == frame && t[i + 1] == frame) {
                return true;
            }
        }
        return false;
    }

    // Waits until the listener has read every datagram the kernel holds for it, and what they
    // started has ended: a refusal that is only counted leaves no other trace.
    void readEverything(int listener = 0) {
        const quint16 port = ports[static_cast<size_t>(listener)];
        ASSERT_TRUE(
            pumpUntil([&] { return testsupport::udpSocketCounts(port).queuedBytes == 0; }, 30000));
        settle();
    }

    void send(const QList<QByteArray>& payloads, int listener = 0,
              const QString& source = u"127.0.0.1"_s) {
        testsupport::sendDatagrams({.port = ports[static_cast<size_t>(listener)], .source = source},
                                   payloads);
    }
    // Sends one datagram and waits until the listener has shown it and every request has ended.
    void sendAndSettle(const QByteArray& payload, int listener = 0) {
        const qsizetype before = arrivals(listener);
        send({payload}, listener);
        pumpUntil([&] { return arrivals(listener) > before; }, 30000);
        settle();
    }
    void settle() {
        pumpUntil([&] { return !w->requestRunning() && !anyBusy(); }, 30000);
        pumpFor(20);
    }
    bool anyBusy() const {
        for (HiddenLabel* l : w->LabelDataArrivalUDP) {
            if (!l->Caption().isEmpty()) {
                return true;
            }
        }
        return false;
    }

    testsupport::LocalClock clock;
    std::array<quint16, 2> ports{};
    FrmSetup* w = nullptr;
    std::vector<publishing::PublicationRequest> published;
    std::vector<std::pair<int16_t, QString>> podcasts;
    // Runs inside the pipeline recorder (a request that processes events, for example).
    std::function<void(const publishing::PublicationRequest&)> duringPublish;
    publishing::PublishEpisodeObserver::Guard publishGuard{
        [this](const publishing::PublicationRequest& r) {
            published.push_back(r);
            if (duringPublish) {
                duringPublish(r);
            }
        }};
    GestionPodCastVantorelObserver::Guard podcastGuard{
        [this](int16_t zone, const QString& ini) { podcasts.emplace_back(zone, ini); }};
};

} // namespace requesttest
