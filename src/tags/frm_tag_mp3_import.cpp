// "Importer": the tag window's fields, a comment and a picture from the main window's pages.

#include <QApplication>
#include <QDate>
#include <QFile>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"
#include "settings/frm_setup.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_sources.h"

using namespace Qt::StringLiterals;
using platform::controls::RichTextBox;

namespace {

using tags::kTagWindowModule;
// The name is fixed, so every conversion uses the same file: two of them must not overlap.
const QString kWorkFile = u"RTF_2_Txt.txt"_s;

using tags::onlyWhiteSpace;

// The year shown by a picker, or nothing when it holds no valid date, so that "no date" stays
// distinct from a year.
std::optional<int> yearOf(const platform::controls::DTPicker* picker) {
    const std::optional<QDateTime> value = picker->Value();
    if (!value || !value->isValid()) {
        return std::nullopt;
    }
    return value->date().year();
}

} // namespace

// Gives the first line of the box's text, trimmed, by way of the work file. "Bonjour \r\nSuite"
// gives "Bonjour"; a text whose first line is blank gives an empty result, whatever follows.
QString FrmTagMP3::ConvertRTF2Txt(RichTextBox* TxtRTF) {
    common::ErrorScope scope(kTagWindowModule + u"ConvertRTF2Txt"_s);
    // The name is appended with no separator between, so the folder text must end with one.
    const QString file = Lib_Public::PbSDossierLocal[0] + kWorkFile;
    // Two forms of one path: the native one opens the file, the other goes to Lib_Main and into
    // the error texts.
    const QString native = platform::win::toNativePath(file);
    scope.step([&] {
        QString text = TxtRTF->Text();
        // Line ends are first brought down to "\n" and then all raised to "\r\n". Without the
        // first replacement, an existing "\r\n" would become "\r\r\n".
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\n', u"\r\n"_s);
        platform::win::WholeFile sortie(native);
        if (!sortie.open()) {
            common::raise(common::err::PathNotFound, sortie.failure()->cause, file);
        }
        // The commit is tried only after a write that succeeded; a failure of either ends the step
        // with the same error.
        if (!sortie.write(text.toUtf8()) || !sortie.commit()) {
            common::raise(common::err::PathFileAccessError, sortie.failure()->cause, file);
        }
    });
    QString line;
    // When the file is not there, the line stays empty and the caller gets an empty text, not an
    // error.
    if (Lib_Main::File_Exist(file, kTagWindowModule + u"ConvertRTF2Txt"_s, true)) {
        scope.step([&] {
            QFile entree(native);
            if (!entree.open(QIODevice::ReadOnly)) {
                common::raise(common::err::PathFileAccessError, entree.errorString(), file);
            }
            // readLine keeps the line's ending, which the loop below takes off: "abc\r\n" loses
            // two characters. An empty file gives an empty array, on which the loop does not turn.
            QByteArray premiere = entree.readLine();
            // Closed before the deletion below, since Windows refuses to delete a file that is
            // held open this way.
            entree.close();
            while (premiere.endsWith('\n') || premiere.endsWith('\r')) {
                premiere.chop(1);
            }
            // Read back as UTF-8 because the first step wrote it with toUtf8; the two must change
            // together.
            line = QString::fromUtf8(premiere);
        });
        // Outside the reading step, so the work file is deleted even when it could not be read.
        scope.step([&] { (void)Lib_Main::File_Delete(file); });
    }
    return line.trimmed();
}

namespace {

// The main window's page texts an import reads.
tags::PageTexts pageTexts(const Frm_MainPages* main) {
    // `main` is used without a test for null: ImportTag passes the address of a reference. The
    // values are all copied here, so the choice between episode, show and station works on plain
    // data and not on controls.
    const auto episodeText = [main](int i) { return main->TexteArticle[i]->text(); };
    const auto showText = [main](int i) { return main->TexteEmission[i]->text(); };
    tags::PageTexts p;
    p.episodeTitle = episodeText(article::texte::Titre);
    p.episodeSubject = episodeText(article::texte::Sujet);
    p.episodeAuthor = episodeText(article::texte::Auteur);
    p.episodeGuid = episodeText(article::texte::Guid);
    p.episodeJournalist = episodeText(article::texte::Journaliste);
    p.showTitle = showText(emission::texte::Titre);
    p.showSubject = showText(emission::texte::Sujet);
    p.showCopyright = showText(emission::texte::Copyright);
    p.showPublisher = showText(emission::texte::Editeur);
    p.showCategory = showText(emission::texte::Categorie);
    p.showJournalist = showText(emission::texte::Journaliste);
    p.language = main->ComboEmission[emission::combo::Langue]->currentText();
    // These two stay empty when their picker has no date, while currentYear below has a value in
    // any case.
    p.episodeYear = yearOf(main->DTPickerArticlePublicationDate[publication::Date]);
    p.showYear = yearOf(main->DTPickerEmissionPublicationDate[publication::Date]);
    p.currentYear = QDate::currentDate().year();
    p.radioName = FrmSetup::instance()->TexteNomRadio->text();
    p.radioOwner = FrmSetup::instance()->TexteProprietaireRadio->text();
    return p;
}

} // namespace

// The comment and the picture go into the tag held in memory, each a step of its own that the
// window's lists then show: hence the length.
void FrmTagMP3::ImportTag() {
    common::ErrorScope scope(kTagWindowModule + u"ImportTag"_s);
    // Kept in a variable because the active window can change during the import: the hourglass
    // must be taken off the window that received it.
    QWidget* active = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : this;
    Lib_Public::SablierOn(active);
    Frm_MainPages* main = &mainwindow::mainWindow<Frm_MainPages>();
    scope.step([&] {
        // The second argument is the date of the tag window's own picker; the main window's array
        // of the same name is read in pageTexts. The result is only shown in the fields, and a
        // save writes it later.
        showFields(tags::importedFields(pageTexts(main), DTPickerArticlePublicationDate->Value()));
    });
    scope.step([&] {
        // Only the description chosen goes through the work file.
        RichTextBox* description =
            !onlyWhiteSpace(main->RTFArticle[article::riche::Description]->Text())
                ? main->RTFArticle[article::riche::Description]
            : !onlyWhiteSpace(main->RTFEmission[emission::riche::Description]->Text())
                ? main->RTFEmission[emission::riche::Description]
                : nullptr;
        // The episode's description is preferred, then the show's; when both are blank the pointer
        // is null and the first argument is empty. The show's description is also passed as it
        // stands, without the cut to one line that ConvertRTF2Txt makes.
        const QString comment =
            tags::importedComment(description != nullptr ? ConvertRTF2Txt(description) : QString(),
                                  main->RTFEmission[emission::riche::Description]->Text());
        // This return leaves the step, not the import: the picture is still looked for.
        if (comment.isEmpty()) {
            return;
        }
        requiredTagComponent().Comments().Add(comment,
                                              QString::fromUtf16(tags::kCommentDescription));
        int16_t selected = 0;
        FillComments(selected);
    });
    scope.step([&] {
        const QString image = main->TexteEmission[emission::texte::FichierImage]->text();
        // The blank test comes first, so File_Exist is not asked about an empty path. A missing
        // picture is no failure of the import; the tag simply gets none.
        if (onlyWhiteSpace(image) ||
            !Lib_Main::File_Exist(image, kTagWindowModule + u"ImportTag"_s, true)) {
            return;
        }
        requiredTagComponent().Pictures().Add(image, QString::fromUtf16(tags::kPictureDescription));
        int16_t selectedPicture = 0;
        FillPictures(selectedPicture);
    });
    // Reached after a failed step too, since the scope keeps each failure within its step;
    // otherwise the hourglass would stay on.
    Lib_Public::SablierOff(active);
}
