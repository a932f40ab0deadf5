// What the episode page does when its fields change.
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kModeDatePrecise = 0;
constexpr int32_t kTrackCodeLength = 8;
using Lib_Data_BTRieve::kTitlesFile;

const QString kArticleChangeCaller = u"Frm_Main:TexteArticle_Change"_s;

// The notes of a track that the suite keeps, read whole; an unreadable file is an error.
QByteArray lireNotes(const QString& file) {
    QFile f(platform::win::toNativePath(file));
    // The raised error carries both Qt's own reason and the file name. On success the file is
    // closed when f goes out of scope.
    if (!f.open(QIODevice::ReadOnly)) {
        common::raise(common::err::PathFileAccessError, f.errorString(), file);
    }
    return f.readAll();
}

} // namespace

// Reacts to a new show code by refilling the episode grid, and to a new track code by finding its
// sound, title and notes. The handler writes to the very fields it watches, so
// PvBTexteArticleEnCours makes nested calls return at once. Each path after the flag is set must
// reach the reset at the end: an early return outside a step would leave the page deaf to later
// changes.
void Frm_Main::TexteArticle_Change(int16_t Index) {
    if (PvBTexteArticleEnCours) {
        return;
    }
    PvBTexteArticleEnCours = true;
    common::ErrorScope scope(kArticleChangeCaller, -1);
    const int16_t base = 0;
    if (Index == article::texte::CodeEmission) {
        const QString code = TexteArticle[article::texte::CodeEmission]->Text();
        scope.step([&] {
            if (!code.trimmed().isEmpty()) {
                LabelArticleLibEmission->setText(TexteEmission[emission::texte::Titre]->Text());
                FrmDetailDonnees::instance()->TransfertFile2Grid(1, PvINoZone, code, QString());
            } else {
                LabelArticleLibEmission->clear();
                fpSpreadArticle->setRowCount(0);
            }
        });
        scope.step([&] {
            // Depends on the step before, which has just filled or emptied the grid: with a row
            // present the page shows an episode, otherwise it is cleared.
            if (fpSpreadArticle->rowCount() >= 1) {
                AfficherDetailDonnees(1, 1, kArticleChangeCaller);
                return;
            }
            // No episode: the page is emptied, the show code apart.
            for (size_t i = 0; i < TexteArticle.size(); ++i) {
                if (i != article::texte::CodeEmission) {
                    TexteArticle[i]->setText(QString());
                }
            }
            // Stops before ModePublication, so the publication mode keeps its choice; -1 means
            // nothing selected.
            for (size_t i = 0; i < article::combo::ModePublication; ++i) {
                ComboArticle[i]->setListIndex(-1);
            }
            TexteArticleFichierTaille->setText(QString());
            TexteArticleFichierDuree->setText(QString());
            PictureBMPCartouche.at(static_cast<size_t>(PvINoLecteur))->Cls();
        });
    }
    // While detail 1 is being loaded, the changes come from the program and do not mark the
    // episode as modified.
    if (!PbTInitDetail[1].EnCours) {
        PbBArticleModifie = true;
    }
    if (Index == article::texte::CodeMorceau) {
        // Two forms of the code are kept. The one sized by Calibre is the key for the title and
        // names the notes file; the trimmed one names the sound file, so AB12 gives AB12.s48.
        const QString code = Lib_Public::Calibre(TexteArticle[article::texte::CodeMorceau]->Text(),
                                                 u" "_s, kTrackCodeLength);
        const QString codeOnly = code.trimmed();
        if (codeOnly.isEmpty()) {
            // Without a track only the sound's folder and file are forgotten; the title and
            // description stay as they are.
            PvSDossierSonMorceau.clear();
            PvSFichierSonMorceau.clear();
        } else {
            scope.step([&] {
                PvSDossierSonMorceau = DetermineDossierSonTK(code, base);
                PvSFichierSonMorceau = PvSDossierSonMorceau + codeOnly + u".s48"_s;
            });
            // Emptied before the lookup, so a code that is not found leaves no title from the
            // previous track.
            scope.step([&] { TexteArticle[article::texte::TitreMorceau]->setText(QString()); });
            scope.step([&] {
                namespace db = Lib_Data_BTRieve;
                // The key is a copy, since code is still needed unchanged for the notes file
                // below.
                QString key = code;
                db::BTRieve(base, platform::btrieve::op::GetEqual, key, 0, kTitlesFile,
                            Lib_Public::PbLNoStation.at(base), kArticleChangeCaller);
                // The record buffer is read only after a successful status; otherwise its content
                // does not belong to this code.
                if (db::PbIBtrStatus == platform::btrieve::status::Success) {
                    TexteArticle[article::texte::TitreMorceau]->setText(
                        db::PbTBtrBuf022.text(db::TBtrBuf022::Titre).trimmed());
                }
            });
            // Cleared first, so a track without notes does not keep those of the one before.
            scope.step([&] { RTFArticle[article::riche::Description]->clear(); });
            scope.step([&] {
                const QString dossier = Lib_Public::PbSDossierBlocNotes[0];
                // The order decides: notes under Disque win over those under Artiste, and the
                // return ends the search at the first file found.
                for (const QString& sousDossier : {u"Disque\\"_s, u"Artiste\\"_s}) {
                    const QString file = dossier + sousDossier + code + u".Rtf"_s;
                    if (Lib_Main::File_Exist(file, kArticleChangeCaller, false)) {
                        RTFArticle[article::riche::Description]->loadRichText(lireNotes(file));
                        return;
                    }
                }
            });
        }
    }
    PvBTexteArticleEnCours = false;
}

void Frm_Main::ComboArticle_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:ComboArticle_Click"_s, -1);
    scope.step([&] {
        // An emptied list, at -1, is not counted as a change by the user.
        if (ComboArticle.at(static_cast<size_t>(Index))->ListIndex() != -1) {
            PbBArticleModifie = true;
        }
    });
    if (Index != article::combo::ModePublication) {
        return;
    }
    // The date, the time, the GMT text and its button show or hide together: index 0 shows them,
    // while any other index, -1 included, hides them.
    scope.step([&] {
        const bool visible =
            ComboArticle[article::combo::ModePublication]->ListIndex() == kModeDatePrecise;
        DTPickerArticlePublicationDate[publication::Date]->setVisible(visible);
        DTPickerArticlePublicationDate[publication::Heure]->setVisible(visible);
        TexteArticle[article::texte::PublicationGMT]->setVisible(visible);
        CommandArticle[article::commande::DateGMT]->setVisible(visible);
    });
}

void Frm_Main::CheckArticle_Click(int16_t Index) {
    Q_UNUSED(Index);
    PbBArticleModifie = true;
}

void Frm_Main::RTFArticle_Change(int16_t Index) {
    Q_UNUSED(Index);
    PbBArticleModifie = true;
}

// The GMT text combines date and time, so a change of either picker rebuilds it whole and Index is
// not needed. Unlike the handlers above, this one does not set PbBArticleModifie itself.
void Frm_Main::DTPickerArticlePublicationDate_Change(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(u"Frm_Main:DTPickerArticlePublicationDate_Change"_s, -1);
    scope.step([&] { GenereDateGMT(1); });
}
