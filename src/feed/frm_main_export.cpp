// The main window's export XML: a show and its episodes read straight from the database, with
// the sounds to upload listed for the publication.
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "database/record_files.h"
#include "feed/export_file.h"
#include "feed/generator_text.h"
#include "feed/podcast_fichiers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "publishing/upload_history.h"
#include "publishing/upload_list.h"
#include "settings/frm_setup.h"
#include "sound/show_pattern.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

namespace {

const QString kFeedExportSource = u"Frm_Main:FluxGenereXML"_s;
using db::kProgramStation;
using db::kProgramZone;

feed::ExportOptions exportOptions(const FrmSetup& setup) {
    return {.generator = feed::generatorText(setup.TexteNomRadio->text()),
            .copyright = setup.TexteEmissionCopyRight->text(),
            .managingEditor = setup.TexteEmissionEditeur->text(),
            .category = setup.TexteEmissionCategorie->text(),
            .categoryDomain = setup.TexteEmissionDomaine->text(),
            .language = Frm_Main::ExtraireLanguage(setup.ComboEmissionLangue->Text()),
            .webMaster = setup.TexteEmissionWebMaster->text(),
            .uploadFolder = Lib_Public::CheckRep(setup.TexteDossier[0]->text())};
}

void trace(const QString& line, int16_t zone = -1) {
    Lib_Public::TraceLog(zone, -1, -1, line, false, true);
}

// Without a path the file is named after the show's pattern at its publication date, in the
// temporary folder; none when the pattern gives no name.
QString defaultPath(Frm_Main& w, const db::RecordBuffer& e, const common::DateVb& P,
                    common::ErrorScope& scope) {
    return scope.step(
        [&] {
            const QString name = w.DetermineNomFichierSon(
                sound::showPattern(feed::fieldText(e, S::FormatFichierSon)), P,
                feed::fieldText(e, S::Libelle), feed::fieldText(e, S::Categorie), e.text(S::Id),
                feed::fieldText(e, S::Libelle), QString(), QString(), QString());
            return common::trimBlanks(name).isEmpty()
                       ? QString()
                       : Lib_Public::CheckRep(FrmSetup::instance()->TexteDossier[1]->text()) +
                             name + u".xml"_s;
        },
        QString());
}

// The image block, when the show has an image record and its file is there.
void addImage(feed::ExportFile& f, const QString& EmissionId, const QString& FichierJPGLocal,
              const QString& FichierJPG, const QString& caption) {
    const int16_t status = db::getEqualKey0(kProgramZone, kProgramStation, feed::kImagesFile,
                                            EmissionId, kFeedExportSource);
    if (status == st::Success) {
        const QString image = common::trimBlanks(
            FichierJPGLocal.isEmpty() ? feed::fieldText(db::PbTBtrBuf045, I::FichierLocal)
                                      : FichierJPGLocal);
        if (Lib_Main::File_Exist(image, kFeedExportSource, false)) {
            f.addImage(db::PbTBtrBuf045, FichierJPG);
        } else {
            trace(u"File not found: "_s + image, kProgramZone);
        }
    } else if (status != st::KeyNotFound) {
        db::reportUnlessReported(kProgramZone, feed::kImagesFile, db::PbSBtrCle, caption);
    }
}

// The name under which the feed record's server and folder hold the episode's sound, when its
// local sound has not changed since it went there: the feed names the file that is there (a
// name of an earlier day), and the upload sends nothing for it. Otherwise `given`.
QString nameOnTheServer(const db::RecordBuffer& a, const QString& given,
                        const QString& uploadFolder) {
    const QString name = common::trimBlanks(given);
    if (name.isEmpty()) {
        return given;
    }
    const publishing::UploadHistory history(Lib_Site::PbTBase[0].DossierShared);
    const publishing::UploadHistory::SendTarget target = publishing::feedRecordTarget();
    if (target.server.isEmpty()) {
        return given;
    }
    const QString held = history.heldName(target, feed::fieldText(a, A::Id));
    if (held.isEmpty() || held == name) {
        return given;
    }
    const std::optional<publishing::UploadHistory::SentSound> sent =
        history.sentSound(target, held);
    const QString local = feed::fieldText(a, A::FichierLocal);
    const QString now =
        publishing::soundSignature(local.isEmpty() ? uploadFolder + held : local, uploadFolder,
                                   publishing::suiteSoundOf(a.text(A::IdMorceau)));
    return !now.isEmpty() && sent && sent->signature == now ? held : given;
}

// The episodes, in key order, each with its sound: the caller's, or with "*" each episode's own
// name built from the show's pattern; an unchanged sound the show's server holds under another
// name keeps that name.
void addEpisodes(Frm_Main& w, feed::ExportFile& f, const db::RecordBuffer& e,
                 const QString& EmissionId, const QString& ArticleId, const QString& FichierSon,
                 const QString& uploadFolder, common::ErrorScope& scope) {
    const bool ownSound = FichierSon == u"*"_s;
    const auto soundName = [&](const db::RecordBuffer& a) {
        if (!ownSound) {
            return nameOnTheServer(a, FichierSon, uploadFolder);
        }
        return nameOnTheServer(a,
                               w.DetermineNomFichierSon(
                                   sound::showPattern(feed::fieldText(e, S::FormatFichierSon)),
                                   common::DateVb::now(), QString(), QString(),
                                   a.text(A::IdEmission), feed::fieldText(e, S::Libelle),
                                   a.text(A::Id), feed::fieldText(a, A::Libelle), a.text(A::Ordre)),
                               uploadFolder);
    };
    QString lastKey;
    const auto onRead = [&](int16_t status, const QString& key) {
        if (status != st::Success) {
            db::reportUnlessReported(kProgramZone, feed::kEpisodesFile, lastKey, kFeedExportSource);
            return db::ScanStep::Next;
        }
        lastKey = key;
        db::RecordBuffer& a = db::PbTBtrBuf044;
        const QString sound = scope.step([&] { return soundName(a); }, QString());
        for (const QString& line : f.addItem(a, sound, ownSound).trace) {
            trace(line);
        }
        return db::ScanStep::Next;
    };
    scope.step([&] {
        db::scanKeyRange(feed::exportEpisodeScan(EmissionId, ArticleId, kFeedExportSource), onRead);
    });
}

} // namespace

// The adapter drives the reads itself, so the database's own reports, the trace lines and the
// export's parts come in the order the records are read.
QString Frm_MainFeed::FluxGenereXML(const QString& EmissionId, const QString& ArticleId,
                                    const QString& Fichier, const QString& FichierJPGLocal,
                                    const QString& FichierJPG, const QString& FichierSon,
                                    const bool& Convertir) {
    Q_UNUSED(Convertir);
    common::ErrorScope scope(kFeedExportSource);
    if (db::getEqualKey0(kProgramZone, kProgramStation, feed::kShowsFile, EmissionId,
                         kFeedExportSource) != st::Success) {
        return {};
    }
    const db::RecordBuffer& e = db::PbTBtrBuf043;
    FrmSetup* setup = FrmSetup::instance();
    const common::DateVb P =
        scope.step([&] { return feed::exportPublicationDate(e); }, common::DateVb());
    const QString path = Fichier.isEmpty() ? defaultPath(self(), e, P, scope) : Fichier;
    if (common::trimBlanks(path).isEmpty()) {
        Lib_Public::TraceLog(-1, -1, -1, u"Err: Export Filename empty"_s, true, true);
        return path;
    }
    const feed::ExportOptions options = exportOptions(*setup);
    feed::ExportFile f(options, scope);
    f.addChannel(e, P);
    addImage(f, EmissionId, FichierJPGLocal, FichierJPG, self().windowTitle());
    addEpisodes(self(), f, e, EmissionId, ArticleId, FichierSon, options.uploadFolder, scope);
    // The sounds reach the upload lists only once the file is written: a failed export uploads
    // nothing.
    const feed::ExportResult result = std::move(f).finish();
    if (const platform::Result<void> written = result.file.commit(path); !written) {
        scope.report(written.error());
        return {};
    }
    publishing::appendToUploadLists(result.uploads, setup->ListeSonsAUploader);
    return path;
}
