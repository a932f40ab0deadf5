// What the show and episode pages do when their text boxes change, and their GMT date texts.
#include <QLabel>

#include "common/cls_time.h"
#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_pages.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "records/frm_detail_donnees.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace {

constexpr size_t kCodeEmission = 3;
constexpr size_t kCodeMorceau = 5;
constexpr size_t kTitreMorceau = 18;
// The number goes with the record buffer: titreMorceau() reads PbTBtrBuf022 after searching this
// file, so the two change together.
constexpr int16_t kFichierMorceaux = 22;

// The episode page's handler runs once at a time: changes it makes itself are not handled.
bool s_articleChangeEnCours = false;

// The title of track `code` of base `NoZone`, empty when the track is not found.
QString titreMorceau(int16_t NoZone, const QString& code) {
    // Operation, key number, file and key are shared globals that other searches also use, so all
    // four are set right before the call. GetEqual finds an exact match of the key only.
    db::PbIBtrOperation = platform::btrieve::op::GetEqual;
    db::PbIBtrNoCle = 0;
    db::PbIBtrNoFichier = kFichierMorceaux;
    db::PbSBtrCle = code;
    db::BTRieve(NoZone, db::PbIBtrOperation, db::PbSBtrCle, db::PbIBtrNoCle, db::PbIBtrNoFichier,
                Lib_Public::PbLNoStation.at(static_cast<size_t>(NoZone)),
                u"Frm_Main:TexteArticle_Change"_s);
    // The buffer is read only after a success, so a failed search cannot return the title of an
    // earlier record.
    if (db::PbIBtrStatus != platform::btrieve::status::Success) {
        return {};
    }
    return records::cellText(db::PbTBtrBuf022, db::TBtrBuf022::Titre);
}

} // namespace

// Takes the day from the first picker and the time of day from the second, ignoring the other half
// of each. If either has no value the result is empty.
QString pages::texteDateGmt(const platform::controls::DTPicker& date,
                            const platform::controls::DTPicker& heure) {
    const auto jour = date.Value();
    const auto moment = heure.Value();
    if (!jour || !moment) {
        return {};
    }
    // The time is added to midnight as whole seconds: 14:30 is 52200000 ms, hence 52200 seconds,
    // and the division drops any milliseconds.
    const common::DateVb publication =
        common::DateVb::fromQDateTime(jour->date().startOfDay())
            .addSeconds(moment->time().msecsSinceStartOfDay() / 1000);
    Cls_Time temps;
    return temps.GetGlobalTimeString(publication, 0, true);
}

// Every slot of TexteArticle must hold its box by now. The index is captured by value, because the
// connection outlives the loop.
void Frm_Main::connectPages() {
    for (size_t i = 0; i < TexteArticle.size(); ++i) {
        connect(TexteArticle[i], &platform::controls::TextBox::Change, this,
                [this, i] { TexteArticle_Change(static_cast<int16_t>(i)); });
    }
}

void Frm_Main::TexteArticle_Change(int16_t Index) {
    if (s_articleChangeEnCours) {
        return;
    }
    s_articleChangeEnCours = true;
    // The destructor lowers the flag on every way out, early returns and exceptions included. A
    // flag left raised would silence the handler for the rest of the run.
    struct Fin {
        ~Fin() { s_articleChangeEnCours = false; }
    } fin;
    const QString chaine = u"Frm_Main:TexteArticle_Change"_s;
    common::ErrorScope scope(chaine, -1);
    if (!PbTInitDetail[1].EnCours) {
        PbBArticleModifie = true;
    }
    if (Index == static_cast<int16_t>(kCodeEmission)) {
        const QString code = TexteArticle[kCodeEmission]->Text();
        // Empties every box except the show's code, which is the one that has just changed.
        const auto viderPage = [&] {
            for (size_t i = 0; i < TexteArticle.size(); ++i) {
                if (i != kCodeEmission) {
                    scope.step([&] { TexteArticle[i]->setText(QString()); });
                }
            }
            scope.step([&] { InitDetailDonneesSon(1, 0, QString(), chaine); });
        };
        // Blanks alone count as no code: the label, the grid and the page are emptied without a
        // transfer.
        if (common::trimBlanks(code).isEmpty()) {
            LabelArticleLibEmission->clear();
            scope.step([&] { fpSpreadArticle->setRowCount(0); });
            viderPage();
            return;
        }
        // The title is taken from the show page's box, not looked up by `code`.
        LabelArticleLibEmission->setText(TexteEmission[1]->Text());
        scope.step([&] {
            FrmDetailDonnees::instance()->TransfertFile2Grid(1, PvINoZone, code, QString());
        });
        // Without rows there is no episode to display, so the page is emptied and keeps nothing of
        // the previous show.
        if (fpSpreadArticle->rowCount() > 0) {
            scope.step([&] { AfficherDetailDonnees(1, 1, chaine); });
        } else {
            viderPage();
        }
        return;
    }
    if (Index == static_cast<int16_t>(kCodeMorceau)) {
        const QString code = TexteArticle[kCodeMorceau]->Text();
        scope.step([&] {
            // A blank code clears the title without searching the database.
            TexteArticle[kTitreMorceau]->setText(
                common::trimBlanks(code).isEmpty() ? QString() : titreMorceau(PvINoZone, code));
        });
        scope.step([&] { RTFArticle[0]->setText(QString()); });
    }
}

// Only index 1 does something here: it writes the GMT text of the two pickers, which empties the
// box when one of them has no value.
void Frm_Main::CommandEmission_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:CommandEmission_Click"_s, -1);
    if (Index == 1) {
        TexteEmission[4]->setText(pages::texteDateGmt(*DTPickerEmissionPublicationDate[0],
                                                      *DTPickerEmissionPublicationDate[1]));
    }
}
