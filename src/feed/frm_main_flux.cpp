// The main window's feed writers from the feed record: the RSS feed file and the HTML view.
#include <variant>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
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
QString ecrire(common::ErrorScope& scope, const feed::FeedFile& f, const QString& chemin) {
    if (const platform::Result<void> written = f.commit(chemin); !written) {
        scope.report(written.error());
        return {};
    }
    return chemin;
}

} // namespace

QString Frm_MainFeed::FluxGenererContenu() {
    program::entryReached(u"Frm_Main:FluxGenererContenu");
    const QString chemin = ecrireFluxContenu();
    return FluxEcritStub::active() ? FluxEcritStub::call(u"Frm_Main:FluxGenererContenu"_s, chemin)
                                   : chemin;
}

QString Frm_MainFeed::FluxGenererHTML(bool ModeUpload, const QString& Fichier,
                                      const QString& FichierJPG) {
    program::entryReached(u"Frm_Main:FluxGenererHTML");
    const QString chemin = ecrireFluxHTML(ModeUpload, Fichier, FichierJPG);
    return FluxEcritStub::active() ? FluxEcritStub::call(u"Frm_Main:FluxGenererHTML"_s, chemin)
                                   : chemin;
}

QString Frm_MainFeed::ecrireFluxContenu() {
    const QString kAppelant = u"Frm_Main:FluxGenererContenu"_s;
    common::ErrorScope scope(kAppelant);
    FrmSetup* setup = FrmSetup::instance();
    const QString chemin = Lib_Public::CheckRep(setup->TexteDossier[1]->text()) + u"Flux.xml"_s;
    const TFlux& x = PbTFlux;
    feed::RssInputs entrees;
    entrees.generator = feed::generatorText(setup->TexteNomRadio->text());
    const platform::controls::ComboBox* types = self().ComboArticle[article::combo::Type];
    for (int i = 0; i < types->ListCount(); ++i) {
        entrees.types << types->List(i);
    }
    entrees.withImage = Lib_Main::File_Exist(x.Image.FichierLocal, kAppelant, false);
    feed::FeedFile f;
    scope.step([&] { f = feed::rssFile(x, entrees); });
    // The old file is replaced only by a whole new one.
    return ecrire(scope, f, chemin);
}

QString Frm_MainFeed::ecrireFluxHTML(bool ModeUpload, const QString& Fichier,
                                     const QString& FichierJPG) {
    const QString kAppelant = u"Frm_Main:FluxGenererHTML"_s;
    common::ErrorScope scope(kAppelant);
    const QString chemin =
        Fichier.isEmpty()
            ? Lib_Public::CheckRep(FrmSetup::instance()->TexteDossier[1]->text()) + u"Flux.html"_s
            : Fichier;
    const TFlux& x = PbTFlux;
    feed::HtmlInputs entrees{.upload = ModeUpload,
                             .imageName = FichierJPG,
                             .remoteFolder = Lib_Public::CheckRepFTP(x.FTPDossier)};
    feed::FeedFile f;
    if (x.FluxStandard == u"O"_s) {
        const QString image = common::trimBlanks(x.Image.FichierLocal);
        entrees.withImage = !image.isEmpty() && Lib_Main::File_Exist(image, kAppelant, false);
        scope.step([&] { f = feed::builtInPage(x, entrees); });
        return ecrire(scope, f, chemin);
    }
    const auto templates = feed::loadTemplates(
        x, [&](const QString& name) { return feed::readTemplate(name, kAppelant); });
    if (const auto* missing = std::get_if<feed::MissingTemplate>(&templates)) {
        // A template that is not there is a failure: its message, nothing written, no path.
        static_cast<void>(platform::win::MsgBox(feed::missingTemplateMessage(*missing),
                                                mb::vbCritical, self().windowTitle()));
        return {};
    }
    scope.step([&] {
        f = feed::templatePage(x, entrees, std::get<feed::HtmlTemplates>(templates), PvSBalise[0],
                               PvSBalise[1]);
    });
    return ecrire(scope, f, chemin);
}
