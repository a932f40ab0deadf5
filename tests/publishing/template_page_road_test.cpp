// The publication road with a show whose feed is an HTML page of its own templates: a real
// datagram from another process, the pipeline, the real upload stage and the test FTP server.
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <utility>

#include <gtest/gtest.h>

#include "common/log_lists.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/frm_main_feed.h"
#include "mainwindow/frm_main_access.h"
#include "outside_tool.h"
#include "publication_road_fixture.h"

namespace {

using namespace Qt::StringLiterals;
using roadtest::kEpisode;
using roadtest::kRemote;
using roadtest::kShow;
using TemplateRoadS = Lib_Data_BTRieve::TBtrBuf043;
using TemplateRoadA = Lib_Data_BTRieve::TBtrBuf044;

const QString kTemplateRoadShowTemplate = u"C:\\Modeles\\emission.html"_s;
// The item template an episode still names, renamed since by the producer.
const QString kTemplateRoadRenamed = u"C:\\Modeles\\article-2025.html"_s;

class TemplatePageRoad : public roadtest::PublicationRoadTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PublicationRoadTest::SetUp());
        // The placeholder table, as the program's start fills it.
        mainwindow::mainWindow<Frm_MainFeed>().InitGeneralBalises();
        setOption(2, true);
        QDir().mkpath(native(u"C:\\Modeles\\"_s));
        site.writeFile(kTemplateRoadShowTemplate,
                       "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>\r\n"
                       "<h1>@XmlEmission@</h1><ul>@XmlArticles@</ul>\r\n</body></html>\r\n");
        ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, TemplateRoadS::FluxStandard, u"N"_s));
        ASSERT_NO_FATAL_FAILURE(
            updateField(43, kShow, TemplateRoadS::FluxSpecifique, kTemplateRoadShowTemplate));
    }
};

// Another show, published on its built-in page from its episode's own sound: what the road
// does with the next request.
const QString kTemplateRoadOtherShow = u"POD00002"_s;
const QString kTemplateRoadOtherEpisode = u"ART00002"_s;
const QString kTemplateRoadOtherSound = u"C:\\Sons2\\journal.mp3"_s;

class TemplatePageRoadNext : public TemplatePageRoad {
protected:
    void putOtherShow() {
        pipelinetest::ShowRow show;
        show.id = kTemplateRoadOtherShow;
        show.ftpServer = u"127.0.0.1"_s;
        show.ftpFolder = kRemote;
        ASSERT_NO_FATAL_FAILURE(putShow(show));
        for (const auto& [f, value] :
             {std::pair{TemplateRoadS::FluxStandard, u"O"_s},
              std::pair{TemplateRoadS::FTPUser, testsupport::FtpServer::user()},
              std::pair{TemplateRoadS::FTPPW, testsupport::FtpServer::password()},
              std::pair{TemplateRoadS::FTPNoPort, QString::number(server->port())}}) {
            ASSERT_NO_FATAL_FAILURE(updateField(43, kTemplateRoadOtherShow, f, value));
        }
        QDir().mkpath(native(u"C:\\Sons2\\"_s));
        site.writeFile(kTemplateRoadOtherSound, QByteArray(4000, 's'));
        pipelinetest::EpisodeRow episode;
        episode.id = kTemplateRoadOtherEpisode;
        episode.show = kTemplateRoadOtherShow;
        episode.mode = u"2"_s;
        episode.localSound = kTemplateRoadOtherSound;
        ASSERT_NO_FATAL_FAILURE(putEpisode(episode));
    }
};

// A show template renamed, or none named, on the road: no box, the request ends by itself with
// nothing sent, an incident names the template, the episode keeps no stamp, and the next
// request, for another show, reaches the server.
TEST_F(TemplatePageRoadNext, AShowTemplateThatGivesNoPageFailsThePublicationAndWaitsOnNobody) {
    const struct {
        const char* name;
        QString showTemplate;
        QString incident;
    } kCases[] = {
        {"renamed", u"C:\\Modeles\\emission-2025.html"_s,
         u"Err: HTML template C:\\Modeles\\emission-2025.html: not found, no page written"_s},
        {"none named", QString(),
         u"Err: HTML template of the show POD00001: none named, no page written"_s},
    };
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(putOtherShow());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            updateField(43, kShow, TemplateRoadS::FluxSpecifique, c.showTemplate));
        const QStringList before = stores();
        boxes.clear();
        common::logControls().ListeIncidents.Clear();
        clearLog();

        ASSERT_NO_FATAL_FAILURE(sendTrackRequest());

        EXPECT_EQ(boxes.size(), 0)
            << (boxes.isEmpty() ? std::string() : boxes.front().prompt.toStdString());
        EXPECT_EQ(stores(), before) << "nothing of the request reaches the server";
        const QStringList incidents = common::logControls().ListeIncidents.lines();
        EXPECT_EQ(incidents.filter(c.incident).size(), 1) << incidents.join(u'\n').toStdString();
        EXPECT_EQ(logTexts().filter(u"UDP: Not published: stamp put back: "_s + kEpisode).size(), 1)
            << logTexts().join(u'\n').toStdString();
        EXPECT_TRUE(logTexts().filter(u"UDP: XML: File not found"_s).isEmpty())
            << logTexts().join(u'\n').toStdString();
        EXPECT_NE(soundPublishedMark(), u"O"_s);
        EXPECT_TRUE(field(44, kEpisode, TemplateRoadA::DateAPublier).trimmed().isEmpty());

        // The listener is free: the next request publishes its show.
        const QString next = kRemote + kTemplateRoadOtherShow + u".html"_s;
        ASSERT_NO_FATAL_FAILURE(sendAndWait((u"<POD><EmissionId:"_s + kTemplateRoadOtherShow +
                                             u"><ArticleId:"_s + kTemplateRoadOtherEpisode + u">"_s)
                                                .toLatin1()));
        EXPECT_EQ(arrivals().filter(next).size(), &c - kCases + 1)
            << logTexts().join(u'\n').toStdString();
    }
}

// On the single-episode road the request's episode names an item template that is not there
// any more: the page would go without its episode, so none goes; the page a good publication
// put on the server stays, an incident names the template, the episode keeps no new stamp, and
// no box waits for anyone on the station.
TEST_F(TemplatePageRoad, APageThatLostItsOwnEpisodeIsNotPublished) {
    const QString kGoodItem = u"C:\\Modeles\\article.html"_s;
    site.writeFile(kGoodItem, "<li>@XmlTitle@</li>\r\n");
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, TemplateRoadA::FluxSpecifique, kGoodItem));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());
    const QString page = kRemote + kShow + u".html"_s;
    ASSERT_TRUE(arrivals().contains(page)) << logTexts().join(u'\n').toStdString();
    ASSERT_EQ(soundPublishedMark(), u"O"_s);
    const QByteArray good = onServer(page);

    // The day after, the item template was renamed.
    ASSERT_NO_FATAL_FAILURE(
        updateField(44, kEpisode, TemplateRoadA::FluxSpecifique, kTemplateRoadRenamed));
    ASSERT_NO_FATAL_FAILURE(updateField(44, kEpisode, TemplateRoadA::SonPublie, u"N"_s));
    const QString stamped = field(44, kEpisode, TemplateRoadA::DateAPublier);
    clock.set(QDate(2026, 12, 14), QTime(6, 10, 0));
    const QStringList before = stores();
    common::logControls().ListeIncidents.Clear();
    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());

    EXPECT_EQ(stores(), before) << logTexts().join(u'\n').toStdString();
    EXPECT_EQ(onServer(page), good);
    const QString read = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, json, html5lib\n"
         "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
         "print(json.dumps([t.find('.//h1').text, [li.text for li in t.findall('.//li')]]))\n"_s,
         server->home() + page});
    EXPECT_EQ(QJsonDocument::fromJson(read.toUtf8()).array(),
              (QJsonArray{roadtest::kShowTitle, QJsonArray{roadtest::kEpisodeTitle}}))
        << read.toStdString();
    EXPECT_EQ(soundPublishedMark(), u"N"_s);
    EXPECT_EQ(field(44, kEpisode, TemplateRoadA::DateAPublier), stamped);
    EXPECT_EQ(boxes.size(), 0) << (boxes.isEmpty() ? std::string()
                                                   : boxes.front().prompt.toStdString());
    const QStringList incidents = common::logControls().ListeIncidents.lines();
    EXPECT_EQ(incidents
                  .filter(u"Err: HTML template "_s + kTemplateRoadRenamed +
                          u": not found, the page would go without its episode "_s + kEpisode +
                          u": no page written"_s)
                  .size(),
              1)
        << incidents.join(u'\n').toStdString();
}

} // namespace
