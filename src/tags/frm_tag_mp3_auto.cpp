#include <QFile>
#include <optional>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_sources.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace {

const QString kProcedure = u"FrmTagMP3:TaggageAuto"_s;
using db::kTitlesFile;
constexpr int16_t kArtistsFile = 20;

// One get equal on key 0 of a file of the zone's station; the call's status.
int16_t lireParCode(int16_t noZone, int16_t fileNumber, const QString& code) {
    QString key = code;
    db::BTRieve(noZone, platform::btrieve::op::GetEqual, key, 0, fileNumber,
                Lib_Public::PbLNoStation[static_cast<size_t>(noZone)], kProcedure);
    return db::PbIBtrStatus;
}

// The whole content of a note; an unreadable file is an error of its step.
QByteArray readFile(const QString& path) {
    QFile f(platform::win::toNativePath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        common::raise(common::err::PathFileAccessError, f.errorString(), path);
    }
    return f.readAll();
}

// The track's facts from files 22 and 20 and the settings; nothing when the track is unknown.
std::optional<tags::TrackFacts> trackFacts(common::ErrorScope& scope, int16_t NoZone,
                                           const QString& CodeMorceau) {
    if (scope.step([&] { return lireParCode(NoZone, kTitlesFile, CodeMorceau); },
                   static_cast<int16_t>(-1)) != platform::btrieve::status::Success) {
        return std::nullopt;
    }
    tags::TrackFacts t;
    t.title = db::PbTBtrBuf022.text(db::TBtrBuf022::Titre);
    t.artistCode = db::PbTBtrBuf022.text(db::TBtrBuf022::CodeArtiste, 0);
    scope.step([&] {
        if (lireParCode(NoZone, kArtistsFile, t.artistCode) == platform::btrieve::status::Success) {
            t.artistNames = {db::PbTBtrBuf020.text(db::TBtrBuf020::LibelleBis),
                             db::PbTBtrBuf020.text(db::TBtrBuf020::Libelle)};
        }
    });
    t.year = common::DateVb::now().year();
    scope.step([&] {
        const FrmSetup* setup = FrmSetup::instance();
        t.language = setup->ComboEmissionLangue->currentText();
        t.copyright = setup->TexteEmissionCopyRight->text();
        t.radioName = setup->TexteNomRadio->text();
        t.radioOwner = setup->TexteProprietaireRadio->text();
    });
    scope.step([&] {
        t.publisher =
            mainwindow::mainWindow<Frm_MainPages>().TexteEmission[emission::texte::Editeur]->text();
    });
    return t;
}

} // namespace

// Beyond the adapter's usual steps the automatic tagging strips the file first and looks for
// the track's note and picture, each found file logged: hence its length.
void FrmTagMP3::TaggageAuto(int16_t NoZone, const QString& CodeMorceau) {
    common::ErrorScope scope(kProcedure);
    const QString path = TxtMp3File.text();

    // The file loses every tag it carried; what the component then holds is written back.
    scope.step([&] { requiredTagComponent().RemoveTagsA(path); });
    scope.step([&] { requiredTagComponent().RemoveTagsC(path); });
    scope.step([&] { requiredTagComponent().RemoveTagsB(path); });
    scope.step([&] { requiredTagComponent().Comments().Clear(); });
    scope.step([&] { requiredTagComponent().WriteID3v1(path); });
    scope.step([&] { requiredTagComponent().WriteID3v2(path); });

    // The per-zone tables hold zones 0 to 7 only.
    if (!scope.step([&] {
            if (NoZone < 0 || NoZone >= Lib_Public::kNbZones) {
                common::raise(common::err::SubscriptOutOfRange);
            }
        })) {
        return;
    }
    scope.setZone(NoZone);
    // An unknown track leaves the file with the tags just written and no field filled.
    const std::optional<tags::TrackFacts> track = trackFacts(scope, NoZone, CodeMorceau);
    if (!track) {
        return;
    }
    const auto zone = static_cast<size_t>(NoZone);
    addNote(scope, NoZone, tags::trackNotes(Lib_Public::PbSDossierBlocNotes[zone], CodeMorceau));
    showFields(tags::automaticFields(*track, DTPickerArticlePublicationDate->Value()));
    addPicture(scope, NoZone,
               tags::trackPictures(Lib_Public::CheckRep(Lib_Public::PbSDossierPartage[zone]),
                                   CodeMorceau));
    scope.step([&] { SaveTag(); });
}

void FrmTagMP3::addNote(common::ErrorScope& scope, int16_t NoZone,
                        const std::vector<tags::FoundFile>& notes) {
    // The note of the track as plain text, the first found.
    QString note;
    scope.step([&] { RTFArticle[0]->clear(); });
    scope.step([&] {
        if (const auto found = tags::firstFound(notes, kProcedure, false)) {
            Lib_Public::TraceLog(NoZone, -1, -1, found->logText + found->path);
            RTFArticle[0]->loadRichText(readFile(found->path));
            note = RTFArticle[0]->Text();
        }
    });
    const std::optional<QString> comment = tags::noteComment(note);
    if (!comment) {
        return;
    }
    scope.step([&] { Lib_Public::TraceLog(NoZone, -1, -1, u"Add BN: "_s + *comment); });
    scope.step([&] { requiredTagComponent().Comments().Clear(); });
    scope.step([&] {
        requiredTagComponent().Comments().Add(*comment,
                                              QString::fromUtf16(tags::kCommentDescription));
    });
    scope.step([&] {
        int16_t selected = 0;
        FillComments(selected);
    });
}

void FrmTagMP3::addPicture(common::ErrorScope& scope, int16_t NoZone,
                           const std::vector<tags::FoundFile>& images) {
    // Pictures already held stay.
    scope.step([&] {
        if (const auto found = tags::firstFound(images, kProcedure, true)) {
            Lib_Public::TraceLog(NoZone, -1, -1, found->logText + found->path);
            scope.step([&] {
                requiredTagComponent().Pictures().Add(
                    found->path, QString::fromUtf16(tags::kPictureDescription));
            });
            int16_t selected = 0;
            FillPictures(selected);
        }
    });
}
