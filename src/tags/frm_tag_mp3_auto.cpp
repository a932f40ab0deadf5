#include <QFile>
#include <array>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace {

const QString kProcedure = u"FrmTagMP3:TaggageAuto"_s;
constexpr int16_t kFichierTitres = 22;
constexpr int16_t kFichierArtistes = 20;

// One get equal on key 0 of a file of the zone's station; the call's status.
int16_t lireParCode(int16_t noZone, int16_t noFichier, const QString& code) {
    QString cle = code;
    db::BTRieve(noZone, platform::btrieve::op::GetEqual, cle, 0, noFichier,
                Lib_Public::PbLNoStation[static_cast<size_t>(noZone)], kProcedure);
    return db::PbIBtrStatus;
}

// The whole content of a note; an unreadable file is an error of its step.
QByteArray lireFichier(const QString& chemin) {
    QFile f(platform::win::toNativePath(chemin));
    if (!f.open(QIODevice::ReadOnly)) {
        common::raise(common::err::PathFileAccessError, f.errorString(), chemin);
    }
    return f.readAll();
}

} // namespace

void FrmTagMP3::TaggageAuto(int16_t NoZone, const QString& CodeMorceau) {
    common::ErrorScope scope(kProcedure);
    const QString chemin = TxtMp3File.text();

    // The file loses every tag it carried; what the component then holds is written back.
    scope.step([&] { requiredTagComponent().RemoveTagsA(chemin); });
    scope.step([&] { requiredTagComponent().RemoveTagsC(chemin); });
    scope.step([&] { requiredTagComponent().RemoveTagsB(chemin); });
    scope.step([&] { requiredTagComponent().Comments().Clear(); });
    scope.step([&] { requiredTagComponent().WriteID3v1(chemin); });
    scope.step([&] { requiredTagComponent().WriteID3v2(chemin); });

    // The per-zone tables hold zones 0 to 7 only.
    const bool zoneValide = scope.step([&] {
        if (NoZone < 0 || NoZone >= Lib_Public::kNbZones) {
            common::raise(common::err::SubscriptOutOfRange);
        }
    });
    if (!zoneValide) {
        return;
    }
    scope.setZone(NoZone);
    const auto zone = static_cast<size_t>(NoZone);
    auto trace = [&](const QString& texte) { Lib_Public::TraceLog(NoZone, -1, -1, texte); };

    // An unknown track leaves the file with the tags just written and no field filled.
    if (scope.step([&] { return lireParCode(NoZone, kFichierTitres, CodeMorceau); },
                   static_cast<int16_t>(-1)) != platform::btrieve::status::Success) {
        return;
    }
    const QString titre = db::PbTBtrBuf022.text(db::TBtrBuf022::Titre);
    const QString codeArtiste = db::PbTBtrBuf022.text(db::TBtrBuf022::CodeArtiste, 0);

    scope.step([&] {
        if (lireParCode(NoZone, kFichierArtistes, codeArtiste) !=
            platform::btrieve::status::Success) {
            TexteArtiste->setText(u"Artiste: "_s + codeArtiste);
            return;
        }
        const QString second =
            common::trimBlanks(db::PbTBtrBuf020.text(db::TBtrBuf020::LibelleBis));
        TexteArtiste->setText(
            second.isEmpty() ? common::trimBlanks(db::PbTBtrBuf020.text(db::TBtrBuf020::Libelle))
                             : second);
    });
    scope.step([&] { TexteTitre->setText(common::trimBlanks(titre)); });
    scope.step([&] { TexteSousTitre->setText(QString()); });
    scope.step([&] { TexteAlbum->setText(QString()); });
    scope.step([&] { TexteInformation->setText(QString()); });
    scope.step([&] { ComboGenre->setEditText(u"Speech"_s); });
    scope.step([&] { TexteAnnee->setText(QString::number(common::DateVb::now().year())); });

    // The note of the track, "Disque" before "Artiste", as plain text.
    QString note;
    scope.step([&] { RTFArticle[0]->clear(); });
    scope.step([&] {
        const QString dossier = Lib_Public::PbSDossierBlocNotes[zone];
        const std::array<std::pair<QString, QString>, 2> notes{{
            {dossier + u"Disque\\"_s + CodeMorceau + u".Rtf"_s, u"RTF File workshop found: "_s},
            {dossier + u"Artiste\\"_s + CodeMorceau + u".Rtf"_s, u"File RTF artist found: "_s},
        }};
        for (const auto& [fichier, libelle] : notes) {
            if (Lib_Main::File_Exist(fichier, kProcedure, false)) {
                trace(libelle + fichier);
                RTFArticle[0]->loadRichText(lireFichier(fichier));
                note = RTFArticle[0]->Text();
                return;
            }
        }
    });
    if (!common::trimBlanks(note).isEmpty()) {
        scope.step([&] { trace(u"Add BN: "_s + note); });
        scope.step([&] { requiredTagComponent().Comments().Clear(); });
        scope.step(
            [&] { requiredTagComponent().Comments().Add(note, u"Description du commentaire"_s); });
        scope.step([&] {
            int16_t aucun = 0;
            FillComments(aucun);
        });
    }

    scope.step(
        [&] { TexteLangue->setText(FrmSetup::instance()->ComboEmissionLangue->currentText()); });
    scope.step([&] { TexteEditeur->setText(Frm_Main::instance()->TexteEmission[11]->text()); });
    scope.step([&] { TexteComposer->setText(QString()); });
    scope.step(
        [&] { TexteCopyright->setText(FrmSetup::instance()->TexteEmissionCopyRight->text()); });
    scope.step([&] { TexteOwner->setText(QString()); });
    scope.step([&] { TexteRadioName->setText(FrmSetup::instance()->TexteNomRadio->text()); });
    scope.step(
        [&] { TexteRadioOwner->setText(FrmSetup::instance()->TexteProprietaireRadio->text()); });
    for (platform::controls::TextBox* vide :
         {TexteUniqueFileIdentifier, TexteTermOfUse, TexteURLUser, TexteURLArtiste}) {
        scope.step([&] { vide->setText(QString()); });
    }
    scope.step([&] { TexteSoftware->setText(u"Tarvik"_s); });

    // The picture of the track: its own, else its artist's, else its category's, all named by
    // the track code; an empty file counts as missing. Pictures already held stay.
    scope.step([&] {
        const QString dossier = Lib_Public::CheckRep(Lib_Public::PbSDossierPartage[zone]);
        const std::array<std::pair<QString, QString>, 3> images{{
            {u"Morceau\\"_s, u"File picture workshop found: "_s},
            {u"Artiste\\"_s, u"File picture artist found: "_s},
            {u"Categorie\\"_s, u"File picture category found: "_s},
        }};
        for (const auto& [sousDossier, libelle] : images) {
            const QString fichier = dossier + u"Image\\"_s + sousDossier + CodeMorceau + u".jpg"_s;
            if (Lib_Main::File_Exist(fichier, kProcedure, true)) {
                trace(libelle + fichier);
                scope.step([&] {
                    requiredTagComponent().Pictures().Add(fichier, u"Description de l'image"_s);
                });
                int16_t aucun = 0;
                FillPictures(aucun);
                return;
            }
        }
    });

    scope.step([&] { SaveTag(); });
}
