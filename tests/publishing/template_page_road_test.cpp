// The publication road with a show whose feed is an HTML page of its own templates: a real
// datagram from another process, the pipeline, the real upload stage and the test FTP server.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// The request's episode names an item template that is not there any more: the request sends
// the page without that episode's lines, an incident names the template, and no box waits for
// anyone on the station.
TEST_F(TemplatePageRoad, AMissingItemTemplateIsPassedOverAndNoBoxWaits) {
    ASSERT_NO_FATAL_FAILURE(
        updateField(44, kEpisode, TemplateRoadA::FluxSpecifique, kTemplateRoadRenamed));
    ASSERT_NO_FATAL_FAILURE(startServer());

    ASSERT_NO_FATAL_FAILURE(sendTrackRequest());

    const QString page = kRemote + kShow + u".html"_s;
    EXPECT_TRUE(arrivals().contains(page)) << logTexts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.size(), 0) << (boxes.isEmpty() ? std::string()
                                                   : boxes.front().prompt.toStdString());
    const QString read = testsupport::runTool(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, json, html5lib\n"
         "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
         "print(json.dumps([t.find('.//h1').text, len(t.findall('.//li'))]))\n"_s,
         server->home() + page});
    EXPECT_EQ(QJsonDocument::fromJson(read.toUtf8()).array(), (QJsonArray{roadtest::kShowTitle, 0}))
        << read.toStdString();
    const QStringList incidents = common::logControls().ListeIncidents.lines();
    EXPECT_EQ(incidents
                  .filter(u"Err: HTML template "_s + kTemplateRoadRenamed +
                          u": not found, its episodes left out of the page: 1"_s)
                  .size(),
              1)
        << incidents.join(u'\n').toStdString();
    EXPECT_TRUE(logTexts().filter(u"File not found"_s).isEmpty())
        << logTexts().join(u'\n').toStdString();
}

} // namespace
