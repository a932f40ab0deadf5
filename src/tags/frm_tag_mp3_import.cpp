// "Importer": the tag window's fields, a comment and a picture from the main window's pages.

#include <QApplication>
#include <QDate>
#include <QFile>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"
#include "settings/frm_setup.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
using platform::controls::RichTextBox;

namespace {

const QString kModule = u"FrmTagMP3:"_s;
const QString kWorkFile = u"RTF_2_Txt.txt"_s;

bool blank(const QString& texte) {
    return texte.trimmed().isEmpty();
}

// The first value that is not blank, trimmed; empty when all are blank.
QString firstFilled(std::initializer_list<QString> valeurs) {
    for (const QString& v : valeurs) {
        if (!blank(v)) {
            return v.trimmed();
        }
    }
    return {};
}

std::optional<int> yearOf(const platform::controls::DTPicker* picker) {
    const std::optional<QDateTime> value = picker->Value();
    if (!value || !value->isValid()) {
        return std::nullopt;
    }
    return value->date().year();
}

} // namespace

QString FrmTagMP3::ConvertRTF2Txt(RichTextBox* TxtRTF) {
    common::ErrorScope scope(kModule + u"ConvertRTF2Txt"_s);
    const QString fichier = Lib_Public::PbSDossierLocal[0] + kWorkFile;
    const QString natif = platform::win::toNativePath(fichier);
    scope.step([&] {
        QString texte = TxtRTF->Text();
        texte.replace(u"\r\n"_s, u"\n"_s);
        texte.replace(u'\n', u"\r\n"_s);
        platform::win::WholeFile sortie(natif);
        if (!sortie.open()) {
            common::raise(common::err::PathNotFound, sortie.failure()->cause, fichier);
        }
        if (!sortie.write(texte.toUtf8()) || !sortie.commit()) {
            common::raise(common::err::PathFileAccessError, sortie.failure()->cause, fichier);
        }
    });
    QString ligne;
    if (Lib_Main::File_Exist(fichier, kModule + u"ConvertRTF2Txt"_s, true)) {
        scope.step([&] {
            QFile entree(natif);
            if (!entree.open(QIODevice::ReadOnly)) {
                common::raise(common::err::PathFileAccessError, entree.errorString(), fichier);
            }
            QByteArray premiere = entree.readLine();
            entree.close();
            while (premiere.endsWith('\n') || premiere.endsWith('\r')) {
                premiere.chop(1);
            }
            ligne = QString::fromUtf8(premiere);
        });
        scope.step([&] { (void)Lib_Main::File_Delete(fichier); });
    }
    return ligne.trimmed();
}

void FrmTagMP3::ImportTag() {
    common::ErrorScope scope(kModule + u"ImportTag"_s);
    QWidget* actif = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : this;
    Lib_Public::SablierOn(actif);
    Frm_Main* main = Frm_Main::instance();
    const auto article = [main](size_t i) { return main->TexteArticle[i]->text(); };
    const auto emission = [main](size_t i) { return main->TexteEmission[i]->text(); };

    scope.step([&] {
        TexteArtiste->setText(firstFilled({article(15), article(8), emission(14)}));
    });
    scope.step([&] { TexteTitre->setText(firstFilled({article(1), emission(1)})); });
    scope.step([&] { TexteSousTitre->setText(firstFilled({article(2), emission(2)})); });
    scope.step([&] { TexteAlbum->setText(QString()); });
    scope.step([&] { TexteInformation->setText(QString()); });
    scope.step([&] { ComboGenre->setEditText(emission(12)); });
    scope.step([&] {
        const int annee = yearOf(main->DTPickerArticlePublicationDate[0])
                              .value_or(yearOf(main->DTPickerEmissionPublicationDate[0])
                                            .value_or(QDate::currentDate().year()));
        TexteAnnee->setText(u"%1"_s.arg(annee, 4, 10, QChar(u'0')));
    });
    scope.step([&] {
        QString commentaire;
        if (!blank(main->RTFArticle[0]->Text())) {
            commentaire = ConvertRTF2Txt(main->RTFArticle[0]);
        } else if (!blank(main->RTFEmission[0]->Text())) {
            commentaire = ConvertRTF2Txt(main->RTFEmission[0]);
        }
        if (blank(commentaire)) {
            commentaire = main->RTFEmission[0]->Text();
        }
        if (blank(commentaire)) {
            return;
        }
        requiredTagComponent().Comments().Add(commentaire, u"Description du commentaire"_s);
        int16_t aucun = 0;
        FillComments(aucun);
    });
    scope.step([&] { TexteLangue->setText(main->ComboEmission[1]->currentText()); });
    scope.step([&] { TexteEditeur->setText(emission(11)); });
    scope.step([&] { TexteComposer->setText(firstFilled({article(15), emission(14)})); });
    scope.step([&] { TexteCopyright->setText(emission(10)); });
    scope.step([&] { TexteOwner->setText(firstFilled({article(8), emission(11)})); });
    scope.step([&] { TexteRadioName->setText(FrmSetup::instance()->TexteNomRadio->text()); });
    scope.step(
        [&] { TexteRadioOwner->setText(FrmSetup::instance()->TexteProprietaireRadio->text()); });
    scope.step([&] { TexteUniqueFileIdentifier->setText(article(14)); });
    scope.step([&] { TexteTermOfUse->setText(QString()); });
    scope.step([&] { TexteURLUser->setText(QString()); });
    scope.step([&] { TexteURLArtiste->setText(QString()); });
    scope.step([&] { TexteSoftware->setText(u"Tarvik"_s); });
    scope.step([&] {
        const QString image = emission(17);
        if (blank(image) || !Lib_Main::File_Exist(image, kModule + u"ImportTag"_s, true)) {
            return;
        }
        requiredTagComponent().Pictures().Add(image, u"Description de l'image"_s);
        int16_t aucune = 0;
        FillPictures(aucune);
    });
    Lib_Public::SablierOff(actif);
}
