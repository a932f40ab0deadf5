// The show and episode pages' buttons, the GMT text and the publication requests, on a whole
// start of the program on the demo site.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <optional>

#include <gtest/gtest.h>

#include "common/maker.h"
#include "local_clock.h"
#include "log_capture.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "publishing/frm_setup_ftp_test.h"
#include "scoped_env.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
using platform::controls::DTPicker;
namespace mb = platform::win::mb;

namespace {

// Start of the request for the demo show. The episode page's request is this text with the
// episode's code added behind it.
const QString kRequete = u"<POD><EmissionId:POD00001>"_s;

// Adds two things to a started program: scripted answers to the file dialogs, and a record of the
// captions that arrive at the listeners. A test sets the answer, presses a button by its index,
// then reads the fields, the questions asked and the requests sent.
class CommandesTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns only from that function, so it is tested here
        // before the window is used.
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        // The answer is read when the dialog is asked for, so a test can change it between two
        // clicks. The request is kept for checks on its filter and folder.
        seams.set(&platform::win::setFileDialogAnswerer,
                  [this](const platform::win::FileDialogRequest& r) {
                      dialogues.push_back(r);
                      return reponseDialogue;
                  });
        // Notes the index and the caption as one text, "0 <POD>..." for listener 0, so a single
        // list comparison checks target, content and order.
        runs.emplace([this](int16_t index, const QString& caption) {
            requetes << u"%1 %2"_s.arg(index).arg(caption);
        });
        // Boxes shown during the start are dropped, so that the tests count only what their own
        // clicks cause.
        questions.clear();
        titles.clear();
    }
    void TearDown() override {
        // The observer calls back into this fixture, so it goes before the program ends. The two
        // forms a test may have opened are unloaded while the program still stands.
        runs.reset();
        FrmSetupFTPTest::unload();
        FrmTagMP3::unload();
        testsupport::StartedProgram::TearDown();
    }

    // A program named `name` on the PATH that records its argument count and arguments.
    QString recorder(const QString& name) {
        const QString record = site.root() + u"/"_s + name + u".txt"_s;
        const QString path = site.root() + u"/bin/"_s + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the argument count, a colon, then each argument in brackets: one argument gives
        // "1:[x]", none gives "0:". The ".done" file is touched last, so whoever sees it finds the
        // line complete.
        f.write("#!/bin/sh\nprintf '%s:' \"$#\" >> \"" + record.toUtf8() +
                "\"\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> \"" + record.toUtf8() +
                "\"; done\necho >> \"" + record.toUtf8() + "\"\ntouch \"" + record.toUtf8() +
                ".done\"\n");
        f.close();
        // Without the execute permission the program could not start the script.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return record;
    }
    // Waits for the recorder's next run and reads its line.
    static QString awaitRecord(const QString& record) {
        // The started program runs on its own, so the wait lets events through and gives up after
        // 30 seconds. The result is then an empty line, which fails the caller's comparison.
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(record + u".done"_s) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // Both files are removed because the script appends: a leftover line or mark would be
        // taken for the next run's.
        QFile::remove(record + u".done"_s);
        QFile f(record);
        const QString line =
            f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        f.close();
        QFile::remove(record);
        return line;
    }
    void setPickers(const std::array<DTPicker*, 2>& pickers, QDate date, QTime time) {
        // The first picker counts for its date and the second for its time. The fixed day of 2000
        // given to the second must not reach the text.
        pickers[0]->setValue(QDateTime(date, QTime(0, 0)));
        pickers[1]->setValue(QDateTime(QDate(2000, 1, 1), time));
    }

    std::vector<platform::win::FileDialogRequest> dialogues;
    // No value stands for Cancel, which is also the state a test starts with.
    std::optional<QString> reponseDialogue;
    QStringList requetes;
    // Optional so that watching can begin after the start of the program and end before its
    // shutdown.
    std::optional<LabelDataArrivalObserver::Guard> runs;
};

TEST_F(CommandesTest, GmtTextIsThePublicationMomentInGreenwichTime) {
    testsupport::LocalClock clock;
    struct Cas {
        const char* name;
        QDate date;
        QTime time;
        QString texte;
    } const kCases[] = {
        {"summer", QDate(2026, 7, 1), QTime(16, 0, 30), u"01 Jul 2026 14:00:00 GMT"_s},
        {"winter from a summer clock", QDate(2027, 1, 15), QTime(10, 0),
         u"15 Jan 2027 09:00:00 GMT"_s},
        {"past, seconds dropped", QDate(2019, 3, 2), QTime(8, 15, 59),
         u"02 Mar 2019 07:15:00 GMT"_s},
    };
    // Two readings of the clock that differ only in their seconds must give the same texts, so the
    // seconds of the present moment may not leak into the result.
    for (const QTime now : {QTime(12, 0, 10), QTime(12, 0, 45)}) {
        clock.set(QDate(2026, 6, 10), now);
        // The clock stands in June, two hours ahead of Greenwich. January is one hour ahead, so
        // 10:00 becomes 09:00; using today's difference would give 08:00.
        for (const Cas& c : kCases) {
            SCOPED_TRACE(c.name);
            // Setting the pickers is enough to refresh the text on both pages; no button is
            // pressed.
            setPickers(main->DTPickerEmissionPublicationDate, c.date, c.time);
            setPickers(main->DTPickerArticlePublicationDate, c.date, c.time);
            EXPECT_EQ(main->TexteEmission[emission::texte::PublicationGMT]->Text(), c.texte);
            EXPECT_EQ(main->TexteArticle[article::texte::PublicationGMT]->Text(), c.texte);
        }
    }

    // A change that leaves the text as it was does not mark the episode page; one that changes it
    // does.
    Frm_Main::PbBArticleModifie = false;
    // From 8:15:59 to 8:15:01 the seconds alone change. They are dropped, so the text stays at
    // 07:15:00 and the page stays unmarked.
    main->DTPickerArticlePublicationDate[publication::Heure]->setValue(
        QDateTime(QDate(2000, 1, 1), QTime(8, 15, 1)));
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    main->DTPickerArticlePublicationDate[publication::Heure]->setValue(
        QDateTime(QDate(2000, 1, 1), QTime(8, 16)));
    EXPECT_EQ(main->TexteArticle[article::texte::PublicationGMT]->Text(),
              u"02 Mar 2019 07:16:00 GMT"_s);
    EXPECT_TRUE(Frm_Main::PbBArticleModifie);

    // Pickers without a date: Greenwich time now. Button 2 needs no show nor episode.
    main->TexteArticle[article::texte::CodeEmission]->setText(QString());
    // With neither date nor time the text has to come from the clock, which the loop left at
    // 12:00:45 on 10 June: two hours less, seconds dropped, 10:00:00.
    main->DTPickerArticlePublicationDate[publication::Date]->setValue(std::nullopt);
    main->DTPickerArticlePublicationDate[publication::Heure]->setValue(std::nullopt);
    main->CommandArticle_Click(article::commande::DateGMT);
    EXPECT_EQ(main->TexteArticle[article::texte::PublicationGMT]->Text(),
              u"10 Jun 2026 10:00:00 GMT"_s);
    // An empty show code raises no message here, unlike the episode buttons that check their entry
    // first.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CommandesTest, StartUpLeavesBothPagesUnmarkedWithTheirGmtText) {
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    // The day has two digits, the month is a capital and two small letters, and the seconds are
    // zero. The moment itself depends on the demo data, so only the shape is checked.
    const QRegularExpression gmt(u"^\\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:00 GMT$"_s);
    EXPECT_TRUE(gmt.match(main->TexteEmission[emission::texte::PublicationGMT]->Text()).hasMatch())
        << main->TexteEmission[emission::texte::PublicationGMT]->Text().toStdString();
    EXPECT_TRUE(gmt.match(main->TexteArticle[article::texte::PublicationGMT]->Text()).hasMatch());
}

TEST_F(CommandesTest, WebLinksOpenTrimmedThenTheDefaultSiteThenTheMakers) {
    // The recorder takes the name of the desktop's opener, so the address the program would show
    // in a browser is written down instead.
    const QString record = recorder(u"xdg-open"_s);
    // The test's folder comes first, so its xdg-open is found before an installed one. The former
    // PATH stays behind it because the script still needs touch.
    const testsupport::ScopedEnv path("PATH",
                                      (site.root() + u"/bin:"_s).toUtf8() + qgetenv("PATH"));
    FrmSetup* setup = FrmSetup::instance();
    struct Cas {
        const char* name;
        QString lien;
        QString byDefault;
        QString ouvert;
    } const kCases[] = {
        {"link", u"  http://radio.example/emission  "_s, u"http://defaut.example"_s,
         u"http://radio.example/emission"_s},
        {"default site", u"   "_s, u" http://defaut.example "_s, u"http://defaut.example"_s},
        {"maker", QString(), u"  "_s, common::kMakerWebAddress.toString()},
    };
    // The first address that is not blank wins: the show's link, then the default site of the
    // options, then the maker's address.
    for (const Cas& c : kCases) {
        SCOPED_TRACE(c.name);
        setup->TexteDefaultWebSite->setText(c.byDefault);
        // Two buttons share the rule, each with a field of its own: button 0 opens field 3 and
        // button 7 opens field 16.
        for (const auto& [button, champ] : {std::pair{0, 3}, std::pair{7, 16}}) {
            main->TexteEmission[static_cast<size_t>(champ)]->setText(c.lien);
            main->CommandEmission[static_cast<size_t>(button)]->click();
            // One argument without outer blanks. Waiting here also clears the record before the
            // next button is pressed.
            EXPECT_EQ(awaitRecord(record), u"1:["_s + c.ouvert + u"]"_s);
        }
    }

    // The episode page opens its own addresses, and names a blank one.
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
    // Both codes are filled because the episode page's link button belongs to those that want a
    // show and an episode first.
    main->TexteArticle[article::texte::Code]->setText(u"ART00001"_s);
    main->TexteArticle[article::texte::Lien]->setText(u" http://radio.example/article "_s);
    main->CommandArticle_Click(article::commande::TesterLien);
    EXPECT_EQ(awaitRecord(record), u"1:[http://radio.example/article]"_s);
    main->TexteArticle[article::texte::Commentaires]->setText(u"  "_s);
    main->CommandArticle_Click(article::commande::TesterCommentaires);
    // The whole list is compared, so this also proves that none of the earlier links raised a
    // message.
    EXPECT_EQ(questions,
              QStringList{u"Il n'y a pas de nom de fichier ou d'adresse web à tester"_s});
}

TEST_F(CommandesTest, FtpButtonsShowTheOptionsTabAndTestTheShowsConnection) {
    FrmSetup* setup = FrmSetup::instance();
    main->CommandEmission_Click(emission::commande::TesterConnexion);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->SftTabsOptions->currentPage(), 4);
    // Moves to another tab with the form already open: the second click must choose tab 4 again,
    // not merely show the form.
    setup->SftTabsOptions->setCurrentPage(0);
    main->CommandEmission_Click(emission::commande::TesterConnexion);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->SftTabsOptions->currentPage(), 4);

    QStringList tests;
    // Watches the values handed to the connection test, so they can be compared without depending
    // on a server's reply.
    FrmSetupFTPTest::TesterCnxObserver::Guard g([&](const QString& s, int32_t port,
                                                    const QString& u, const QString& p,
                                                    const QString& d, int16_t index) {
        tests << u"%1 %2 %3 %4 %5 %6"_s.arg(s).arg(port).arg(u, p, d).arg(index);
    });
    main->TexteEmission[emission::texte::Serveur]->setText(u"ftp.example"_s);
    main->TexteEmission[emission::texte::Utilisateur]->setText(u"moi"_s);
    main->TexteEmission[emission::texte::MotDePasse]->setText(u"secret"_s);
    main->TexteEmission[emission::texte::Dossier]->setText(u"/pod"_s);
    // The port is read as the whole number at the start of the text: an empty field gives 0,
    // "2121x" gives 2121 and "20.5" gives 20.
    for (const QString& port : {QString(), u"2121x"_s, u"20.5"_s}) {
        main->TexteEmission[emission::texte::Port]->setText(port);
        main->CommandEmission_Click(emission::commande::ChoisirServeur);
    }
    // The show page's own server passes index -1 in each call.
    EXPECT_EQ(tests, (QStringList{u"ftp.example 0 moi secret /pod -1"_s,
                                  u"ftp.example 2121 moi secret /pod -1"_s,
                                  u"ftp.example 20 moi secret /pod -1"_s}));
    EXPECT_TRUE(FrmSetupFTPTest::instance()->isVisible());
}

TEST_F(CommandesTest, FileChoicesKeepTheFieldOnCancelAndRefuseAPathTooLong) {
    // One row for each file field: the page it is on, the index of its button, the index of its
    // text box, and the filter its dialog must offer.
    struct Champ {
        const char* name;
        bool emission;
        int button;
        size_t champ;
        QString filter;
    } const kChamps[] = {
        {"image", true, 5, 17, u"jpeg|*.jpg; *.jpeg|gif|*.gif;|bmp|*.bmp;|tous|*.*;"_s},
        {"show template", true, 9, 21, u"html|*.htm; *.html|php|*.php;|xml|*.xml;|tous|*.*;"_s},
        {"sound", false, 5, 16,
         u"Wave|*.wav; *.wave;|MPEG|*.mp3;*.mp2;*.mp1;*.s48;*.s44;*.mpg;*.mpeg;*.mpga;*.mpa;|"
         "WMA|*.wma;*.asf;*.wmw;|OGG Vorbis|*.ogg;*.oga;|AIFF|*.aiff;*.aif;|AAC|*.aac;|"
         "CD Audio|*.cda;|Tous|*.*"_s},
        {"episode template", false, 9, 19, u"html|*.htm; *.html|php|*.php;|xml|*.xml;|tous|*.*;"_s},
    };
    // The episode buttons refuse to work without both codes, so they are filled before any dialog
    // is expected.
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
    main->TexteArticle[article::texte::Code]->setText(u"ART00001"_s);
    // The longest path allowed: "C:\Fichiers\" has 12 characters and ".mp3" has 4, so 239 letters
    // bring it to 255.
    const QString pile = u"C:\\Fichiers\\"_s + QString(255 - 12 - 4, u'a') + u".mp3"_s;
    ASSERT_EQ(pile.size(), 255);
    for (const Champ& c : kChamps) {
        SCOPED_TRACE(c.name);
        auto* champ = c.emission ? main->TexteEmission[c.champ] : main->TexteArticle[c.champ];
        // Calls the page's click handler with the row's index, so that the steps below serve both
        // pages.
        const auto clic = [&] {
            c.emission ? main->CommandEmission_Click(static_cast<int16_t>(c.button))
                       : main->CommandArticle_Click(static_cast<int16_t>(c.button));
        };
        // Emptied so that the field itself gives the dialog no starting folder.
        champ->setText(QString());
        dialogues.clear();
        questions.clear();

        // Blank field, nothing remembered: the program's folder.
        reponseDialogue = std::nullopt;
        clic();
        ASSERT_EQ(dialogues.size(), 1U);
        EXPECT_EQ(dialogues[0].filter, c.filter);
        // From the second round on, another field has already remembered C:\Fichiers\. Still
        // getting the program's folder shows that the memory belongs to each field.
        EXPECT_EQ(dialogues[0].initialFolder, u"C:\\Tarvik\\"_s);
        EXPECT_EQ(champ->Text(), QString());

        reponseDialogue = u"C:\\Sons\\choisi.mp3"_s;
        clic();
        EXPECT_EQ(champ->Text(), u"C:\\Sons\\choisi.mp3"_s);
        // A blank answer and a path one character too long leave the field.
        reponseDialogue = u"   "_s;
        // Counts like a Cancel and raises no message. The next answer has 256 characters and is
        // refused with one.
        clic();
        reponseDialogue = pile + u"x"_s;
        clic();
        EXPECT_EQ(champ->Text(), u"C:\\Sons\\choisi.mp3"_s);
        // The show image's preview also tells that the chosen picture does not exist.
        QStringList attendues{u"Texte trop long pour ce champ : 255 caractères au plus."_s};
        // The preview speaks when the first path is accepted, before the long path is refused, so
        // its message comes first in the list.
        if (c.champ == 17 && c.emission) {
            attendues.prepend(u"Fichier 'C:\\Sons\\choisi.mp3' non trouvé"_s);
        }
        EXPECT_EQ(questions, attendues);
        // Exactly 255 characters are accepted, the other side of the limit tested just above.
        reponseDialogue = pile;
        clic();
        EXPECT_EQ(champ->Text(), pile);

        // Cleared, the field's dialog starts from the path remembered.
        champ->setText(QString());
        // The field is empty again, so the folder can only come from the last accepted path.
        dialogues.clear();
        reponseDialogue = std::nullopt;
        clic();
        ASSERT_EQ(dialogues.size(), 1U);
        EXPECT_EQ(dialogues[0].initialFolder, u"C:\\Fichiers\\"_s);
    }
}

TEST_F(CommandesTest, ShowPageQuestionsAndMessages) {
    // The image question: No changes nothing, Yes empties the field.
    main->TexteEmission[emission::texte::FichierImage]->setText(u"C:\\Images\\logo.jpg"_s);
    // The preview's message about the missing picture is not the page's.
    questions.clear();
    // The box answers with this value when it is shown, so it has to be set before the click.
    answer = mb::vbNo;
    main->CommandEmission_Click(emission::commande::SupprimerImage);
    EXPECT_EQ(main->TexteEmission[emission::texte::FichierImage]->Text(),
              u"C:\\Images\\logo.jpg"_s);
    answer = mb::vbYes;
    main->CommandEmission_Click(emission::commande::SupprimerImage);
    EXPECT_EQ(main->TexteEmission[emission::texte::FichierImage]->Text(), QString());

    // The pattern test.
    main->TexteEmission[emission::texte::FormatSon]->setText(u"   "_s);
    main->CommandEmission_Click(emission::commande::TesterFormat);
    main->TexteEmission[emission::texte::FormatSon]->setText(u"podcast"_s);
    main->CommandEmission_Click(emission::commande::TesterFormat);
    // Four boxes in order: the image question for No, the same for Yes, the missing pattern, and
    // the preview of the pattern "podcast".
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0], u"Voulez-vous supprimer le lien vers l'image ?"_s);
    EXPECT_EQ(questions[2], u"Vous devez saisir un format de fichier"_s);
    // Only the start is compared: the extension after the point is left open here.
    EXPECT_TRUE(
        questions[3].startsWith(u"Le nom du fichier sera sous cette forme:\r\n\r\npodcast."_s))
        << questions[3].toStdString();
    EXPECT_EQ(titles.at(3), main->windowTitle());

    // The template edit of a file that is not there quotes it as typed; index 14 does nothing.
    questions.clear();
    // The leading blank is kept on purpose: the message must quote it, so the name may not be
    // trimmed before it is shown.
    main->TexteEmission[emission::texte::Modele]->setText(u" C:\\absent.html"_s);
    main->CommandEmission_Click(emission::commande::EditerModele);
    main->CommandEmission_Click(14);
    main->CommandArticle_Click(14);
    EXPECT_EQ(questions, QStringList{u"Fichier ' C:\\absent.html' non trouvé"_s});
}

TEST_F(CommandesTest, TemplateEditGivesTheViewerOneArgumentOrNone) {
    const QString record = recorder(u"viewer"_s);
    // This variable names the program that opens the template, here the recorder.
    const testsupport::ScopedEnv viewer("TARVIK_TEXT_VIEWER",
                                        (site.root() + u"/bin/viewer"_s).toUtf8());
    // The name holds blanks, quotes and a semicolon. A command line put together as text would
    // split it, whereas the recorder must see one argument.
    const QString templateName = u"C:\\Modèles\\mon \"modèle\"; rm -rf x.html"_s;
    site.writeFile(templateName, "<html/>");
    main->TexteEmission[emission::texte::Modele]->setText(templateName);
    main->CommandEmission_Click(emission::commande::EditerModele);
    // The viewer receives the machine's own path, not the drive path typed in the field.
    EXPECT_EQ(awaitRecord(record), u"1:["_s + site.native(templateName) + u"]"_s);
    main->TexteEmission[emission::texte::Modele]->setText(u"  "_s);
    main->CommandEmission_Click(emission::commande::EditerModele);
    // A blank template still starts the viewer, with no argument at all rather than an empty one,
    // which would have given "1:[]".
    EXPECT_EQ(awaitRecord(record), u"0:"_s);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CommandesTest, PublierHandsTheRequestToListenerZero) {
    // The show page has no code while the episode page has both of its own. Both buttons must
    // refuse, so the show page's code is the one that counts.
    main->TexteEmission[emission::texte::Code]->setText(QString());
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00003"_s);
    main->TexteArticle[article::texte::Code]->setText(u"ART00007"_s);
    main->CommandEmission_Click(emission::commande::Publier);
    main->CommandArticle_Click(article::commande::Publier);
    EXPECT_EQ(questions, (QStringList{u"Il n'y a pas d'émission de sélectionnée"_s,
                                      u"Il n'y a pas d'émission de sélectionnée"_s}));
    EXPECT_TRUE(requetes.isEmpty());

    // The show code is the show page's, as typed, even when the episode page holds another.
    main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
    main->CommandEmission_Click(emission::commande::Publier);
    main->CommandEmission_Click(emission::commande::Publier);
    main->CommandArticle_Click(article::commande::Publier);
    // The first click reports only the request; each later one reports an empty caption and then
    // its request. The emptying lets the second, identical request arrive as a change. The last
    // request names POD00001 although the episode page holds POD00003.
    EXPECT_EQ(requetes, (QStringList{u"0 "_s + kRequete, u"0 "_s, u"0 "_s + kRequete, u"0 "_s,
                                     u"0 "_s + kRequete + u"<ArticleId:ART00007>"_s}));
}

TEST_F(CommandesTest, EpisodeButtonsCheckTheirEntryAndWork) {
    // Entry check, the show first.
    struct Cas {
        const char* name;
        QString emission;
        QString article;
        QString message;
    } const kCases[] = {
        {"no show", u"  "_s, u"ART00001"_s, u"Vous devez d'abord sélectionner une émission"_s},
        {"no episode", u"POD00001"_s, u" "_s, u"Vous devez d'abord sélectionner un article"_s},
    };
    // Codes made only of blanks count as missing, and each case leaves the other code filled so
    // that the message can only come from the blank one.
    for (const Cas& c : kCases) {
        SCOPED_TRACE(c.name);
        main->TexteArticle[article::texte::CodeEmission]->setText(c.emission);
        main->TexteArticle[article::texte::Code]->setText(c.article);
        main->TexteArticle[article::texte::Guid]->setText(QString());
        questions.clear();
        // Two buttons with different work give the same message, so both pass the same check
        // before doing anything: the GUID stays empty and no request leaves.
        main->CommandArticle_Click(article::commande::CreerGuid);
        main->CommandArticle_Click(article::commande::Publier);
        EXPECT_EQ(questions, (QStringList{c.message, c.message}));
        EXPECT_EQ(main->TexteArticle[article::texte::Guid]->Text(), QString());
        EXPECT_TRUE(requetes.isEmpty());
    }
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
    main->TexteArticle[article::texte::Code]->setText(u"ART00001"_s);

    // GUID: a blank field is filled without a question; No keeps the old one.
    questions.clear();
    main->TexteArticle[article::texte::Guid]->setText(QString());
    main->CommandArticle_Click(article::commande::CreerGuid);
    const QString guid = main->TexteArticle[article::texte::Guid]->Text();
    // Capital hexadecimal digits in groups of 8, 4, 4, 4 and 12, without braces.
    EXPECT_TRUE(
        QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
            .match(guid)
            .hasMatch())
        << guid.toStdString();
    EXPECT_TRUE(questions.isEmpty());
    answer = mb::vbNo;
    main->CommandArticle_Click(article::commande::CreerGuid);
    EXPECT_EQ(main->TexteArticle[article::texte::Guid]->Text(), guid);
    answer = mb::vbYes;
    main->CommandArticle_Click(article::commande::CreerGuid);
    // Yes must give a new code, not write the old one again.
    EXPECT_NE(main->TexteArticle[article::texte::Guid]->Text(), guid);
    // Two questions for three clicks: the first click found the field blank and asked nothing.
    EXPECT_EQ(questions, (QStringList{u"Il y a déjà un code GUID. Voulez-vous le remplacer ?"_s,
                                      u"Il y a déjà un code GUID. Voulez-vous le remplacer ?"_s}));

    // The sound: choice and clear with their log lines, none after a Cancel or a No.
    testsupport::LogCapture log;
    // Reads the captured log anew at each call, so the same check serves before and after the
    // changes.
    const auto lignesSon = [&] { return log.texts().filter(u"Selected: Sound file: "_s); };
    reponseDialogue = std::nullopt;
    // A Cancel on the choice, then a No on the clearing: neither changes the field, so neither may
    // leave a line.
    main->CommandArticle_Click(article::commande::ChercherSon);
    answer = mb::vbNo;
    main->CommandArticle_Click(article::commande::SupprimerSon);
    EXPECT_TRUE(lignesSon().isEmpty());
    reponseDialogue = u"C:\\Sons\\épisode 1.mp3"_s;
    main->CommandArticle_Click(article::commande::ChercherSon);
    answer = mb::vbYes;
    main->CommandArticle_Click(article::commande::SupprimerSon);
    // Clearing is logged as a selection too, with RAZ in place of a path.
    EXPECT_EQ(lignesSon(), (QStringList{u"Selected: Sound file: C:\\Sons\\épisode 1.mp3"_s,
                                        u"Selected: Sound file: RAZ"_s}));
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), QString());

    // The tag editor receives the sound; the waveform is asked for.
    main->TexteArticle[article::texte::FichierSon]->setText(u"C:\\Sons\\épisode 1.mp3"_s);
    main->CommandArticle_Click(article::commande::TagMp3);
    EXPECT_EQ(FrmTagMP3::instance()->TxtMp3File.text(), u"C:\\Sons\\épisode 1.mp3"_s);
    EXPECT_TRUE(FrmTagMP3::instance()->isVisible());
    QStringList atteints;
    // Collects the names of the procedures entered. The check asks only that the waveform's
    // procedure was reached, not what it draws.
    program::EntryProbeGuard probe([&](const QString& p) { atteints << p; });
    main->CommandArticle_Click(article::commande::Spectre);
    EXPECT_TRUE(atteints.contains(u"Frm_Main:GenererSpectre"_s));
}

} // namespace
