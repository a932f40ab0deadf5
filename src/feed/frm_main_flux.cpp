// The main window's feed writers from the feed record: the RSS feed file and the HTML view.
#include <QStringList>
#include <variant>
#include <vector>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "feed/feed_file.h"
#include "feed/flux.h"
#include "feed/generator_text.h"
#include "feed/html_page.h"
#include "feed/html_template.h"
#include "feed/rss_file.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// Writes the file; a failure is one error entry and no path.
QString writeFeedFile(common::ErrorScope& scope, const feed::FeedFile& f, const QString& path) {
    if (const platform::Result<void> written = f.commit(path); !written) {
        scope.report(written.error());
        return {};
    }
    return path;
}

// What a template page went without: one incident for each template line where a placeholder
// was written empty, one for each item template passed over (its episodes left out of the
// page); a person reads the templates passed over in one box as well.
void sayWhatThePageWentWithout(const feed::HtmlTemplates& templates,
                               const std::vector<feed::UnsafePlace>& unsafe, bool person,
                               const QString& title) {
    for (const feed::UnsafePlace& place : unsafe) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"Err: HTML template "_s + place.templateName + u" line "_s +
                                 QString::number(place.line) +
                                 u": placeholder in a tag or attribute name or a comment, "
                                 "written empty"_s,
                             true);
    }
    QStringList messages;
    for (const feed::PassedOverTemplate& passed : templates.passedOver) {
        Lib_Public::TraceLog(-1, -1, -1, feed::passedOverIncident(passed), true);
        messages << feed::missingTemplateMessage({passed.name, passed.fault});
    }
    if (person && !messages.isEmpty()) {
        static_cast<void>(platform::win::MsgBox(messages.join(u"\r\n"_s), mb::vbCritical, title));
    }
}

} // namespace

QString Frm_MainFeed::FluxGenererContenu() {
    program::entryReached(u"Frm_Main:FluxGenererContenu");
    const QString path = writeFeedContent();
    return FeedWrittenStub::active() ? FeedWrittenStub::call(u"Frm_Main:FluxGenererContenu"_s, path)
                                     : path;
}

QString Frm_MainFeed::FluxGenererHTML(bool ModeUpload, const QString& Fichier,
                                      const QString& FichierJPG, const QString& ownEpisode) {
    program::entryReached(u"Frm_Main:FluxGenererHTML");
    const QString path = writeFeedHtml(ModeUpload, Fichier, FichierJPG, ownEpisode);
    return FeedWrittenStub::active() ? FeedWrittenStub::call(u"Frm_Main:FluxGenererHTML"_s, path)
                                     : path;
}

QString Frm_MainFeed::writeFeedContent() {
    const QString kCaller = u"Frm_Main:FluxGenererContenu"_s;
    common::ErrorScope scope(kCaller);
    FrmSetup* setup = FrmSetup::instance();
    const QString path = Lib_Public::CheckRep(setup->TexteDossier[1]->text()) + u"Flux.xml"_s;
    const TFlux& x = PbTFlux;
    feed::RssInputs inputs;
    inputs.generator = feed::generatorText(setup->TexteNomRadio->text());
    const platform::controls::ComboBox* types = self().ComboArticle[article::combo::Type];
    for (int i = 0; i < types->ListCount(); ++i) {
        inputs.types << types->List(i);
    }
    inputs.withImage = Lib_Main::File_Exist(x.Image.FichierLocal, kCaller, false);
    feed::FeedFile f;
    scope.step([&] { f = feed::rssFile(x, inputs); });
    // The old file is replaced only by a whole new one.
    return writeFeedFile(scope, f, path);
}

QString Frm_MainFeed::writeFeedHtml(bool ModeUpload, const QString& Fichier,
                                    const QString& FichierJPG, const QString& ownEpisode) {
    const QString kCaller = u"Frm_Main:FluxGenererHTML"_s;
    common::ErrorScope scope(kCaller);
    const QString path =
        Fichier.isEmpty()
            ? Lib_Public::CheckRep(FrmSetup::instance()->TexteDossier[1]->text()) + u"Flux.html"_s
            : Fichier;
    const TFlux& x = PbTFlux;
    feed::HtmlInputs inputs{.upload = ModeUpload,
                            .imageName = FichierJPG,
                            .remoteFolder = Lib_Public::CheckRepFTP(x.FTPDossier)};
    feed::FeedFile f;
    if (x.FluxStandard == u"O"_s) {
        const QString image = common::trimBlanks(x.Image.FichierLocal);
        inputs.withImage = !image.isEmpty() && Lib_Main::File_Exist(image, kCaller, false);
        scope.step([&] { f = feed::builtInPage(x, inputs); });
        return writeFeedFile(scope, f, path);
    }
    const auto templates = feed::loadTemplates(
        x, [&](const QString& name) { return feed::readTemplate(name, kCaller); });
    // Only the publication road writes the page for the website. A template the page goes
    // without is said there in the incidents alone: no box waits on a station nobody watches,
    // and the listener stays free for the next request.
    const bool request = ModeUpload;
    if (const auto* missing = std::get_if<feed::MissingTemplate>(&templates)) {
        // Without the show's template there is no page: its incident, its message to a person,
        // nothing written, no path.
        Lib_Public::TraceLog(-1, -1, -1, feed::refusedShowTemplateIncident(*missing, x.IdEmission),
                             true);
        if (!request) {
            static_cast<void>(platform::win::MsgBox(feed::missingTemplateMessage(*missing),
                                                    mb::vbCritical, self().windowTitle()));
        }
        return {};
    }
    const auto& loaded = std::get<feed::HtmlTemplates>(templates);
    // A page published for one episode that would go without it is not written: the page on
    // the server stays the last good one.
    if (request && !ownEpisode.isEmpty()) {
        if (const feed::PassedOverTemplate* lost = feed::passedOverFor(x, loaded, ownEpisode)) {
            Lib_Public::TraceLog(-1, -1, -1, feed::lostEpisodeIncident(*lost, ownEpisode), true);
            return {};
        }
    }
    std::vector<feed::UnsafePlace> unsafe;
    scope.step([&] {
        f = feed::templatePage(x, inputs, loaded, PvSBalise[0], PvSBalise[1], &unsafe);
        // The page is read in the encoding its template declares.
        f.setEncoding(feed::declaredEncoding(f.lines()));
    });
    const QString written = writeFeedFile(scope, f, path);
    sayWhatThePageWentWithout(loaded, unsafe, !request, self().windowTitle());
    return written;
}
