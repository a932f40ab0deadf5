// "Convertir" of the episode page on a whole start of the program on the demo site: the suite
// sound of a track of its own (a recorder-table row, a station sound folder, a ".s48" made by
// ffmpeg) converted by the real converter stand-in into the file the test chooses.
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "../sound/sound_tools.h"
#include "common/lib_public_chemins.h"
#include "database/lib_sons.h"
#include "event_loops.h"
#include "file_dialog_probe.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "recorder_rows.h"
#include "settings/frm_setup.h"
#include "sound/lib_directx.h"
#include "sound/lib_public_son.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// Code of a track that belongs to the test alone. The sound, its profile and the recorder row must
// all carry this name to be found.
const QString kTitle = u"JIN00123"_s;
const QString kDossierSuite = u"C:\\Sons\\Jingles 2\\"_s;
const QString kS48 = kDossierSuite + kTitle + u".s48"_s;
const QString kGpx = kDossierSuite + kTitle + u".gpx"_s;
// Where the working copy of the track's sound goes before the conversion. The converted files go
// to another folder, so the tests can check the two apart.
const QString kDossierPodcast = u"E:\\Podcast\\"_s;
const QString kSortie = u"E:\\Sortie\\"_s;
// The log line that tells a launch of the converter from a stop before it.
const QString kLaunch = u"Launch Convert: Frm_Main:CommandArticle_Click"_s;

// Prepares one track with a sound that can be converted and links it to the episode on the page.
// The button first checks the track, asks for a target, copies the sound into the podcast folder,
// converts that copy, then updates the episode. The helpers look at the traces of those steps:
// files, log, questions, the modified mark and the sound refreshes.
class ConvertirTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        // The folders live in globals that outlast a test, so earlier results are dropped before
        // this test's folder is entered.
        Lib_Public::resetDossiersSonVerifies();
        Lib_Sons::resetSoundFolders();
        // The last index is the "2" of the recorder row put in below: through it the track finds
        // this folder.
        Lib_Sons::PbSDossierSon[0][1][2] = kDossierSuite;
        ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(kTitle, u"2"_s));
        ASSERT_NO_FATAL_FAILURE(writeS48(3));
        QDir().mkpath(site.native(kSortie));
        FrmSetup::instance()->TextArticleDossierSons->setText(kDossierPodcast);
        seams.set(&platform::win::setFileDialogAnswerer,
                  [this](const platform::win::FileDialogRequest& r) {
                      dialogues.push_back(r);
                      if (pendantDialogue) {
                          pendantDialogue();
                      }
                      return dialogAnswer;
                  });
        // Writes index, line and caller as one text, so a test sees both that the sound's details
        // were refreshed and who asked for it.
        refreshes.emplace([this](int16_t index, int32_t line, const QString& caller) {
            refreshLines << u"%1 %2 %3"_s.arg(index).arg(line).arg(caller);
        });
        // The first episode of the demo show on the page, linked to the test's track.
        main->fpSpreadEmission_Click(1, 1);
        // The show is chosen first because its click fills the grid of episodes. The track's code
        // is typed last, since a row click loads the fields again.
        main->fpSpreadArticle_Click(1, 1);
        main->TexteArticle[article::texte::CodeMorceau]->setText(kTitle);
        // The codes are read from the page because the working copy's name is built from them.
        // Blank codes would make every later path meaningless, hence the two checks.
        emission = main->TexteEmission[emission::texte::Code]->Text();
        article = main->TexteArticle[article::texte::Code]->Text();
        ASSERT_FALSE(emission.trimmed().isEmpty());
        ASSERT_FALSE(article.trimmed().isEmpty());
        // The copy keeps the sound's content but is named <show>_<episode>.mp2.
        copy = kDossierPodcast + emission + u"_"_s + article + u".mp2"_s;
        questions.clear();
        refreshLines.clear();
        // Filling the page may have marked it as modified. The tests must start from an unmarked
        // page to tell whether the conversion marks it.
        Frm_Main::PbBArticleModifie = false;
    }
    void TearDown() override {
        // The observer calls back into this fixture, so it is released first. The sound folder is
        // taken back as well, so that the next test does not inherit it.
        refreshes.reset();
        Lib_Sons::resetSoundFolders();
        testsupport::StartedProgram::TearDown();
    }

    // The track's suite sound: `seconds` of sound as MPEG-1 Layer II at 48 kHz.
    void writeS48(double seconds) const {
        QDir().mkpath(site.native(kDossierSuite));
        const QString wav = site.root() + u"/source.wav"_s;
        // The three durations add up to `seconds`: for 3 they are 0.5, 2 and 0.5. The argument
        // must therefore be more than 1.
        ASSERT_NO_FATAL_FAILURE(soundtest::makeSound(wav, 0.5, seconds - 1, 0.5));
        ASSERT_NO_FATAL_FAILURE(soundtest::makeS48(wav, site.native(kS48)));
    }
    QByteArray contents(const QString& windowsPath) const {
        QFile f(site.native(windowsPath));
        // A missing file gives a marker text instead of no bytes, so it cannot be mistaken for an
        // empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    bool exists(const QString& windowsPath) const {
        return QFileInfo::exists(site.native(windowsPath));
    }
    void convert(const std::optional<QString>& dialogueAnswer) {
        // Set before the click because the dialog is answered inside it. The call returns only
        // when the button's work, conversion included, is over.
        dialogAnswer = dialogueAnswer;
        main->CommandArticle_Click(article::commande::Convertir);
    }
    // The log since the last call of forgetLog, written to the day file or still in the
    // lists (a converter failure writes the lists out): "c1:c2:c3:text".
    QStringList journal() const {
        QStringList lines;
        const QString dossier = site.native(Lib_Public::PbSDossierLog);
        for (const QString& name : QDir(dossier).entryList({u"*.Log"_s}, QDir::Files)) {
            QFile f(dossier + u'/' + name);
            if (f.open(QIODevice::ReadOnly)) {
                // The day files hold Latin-1 text with Windows line ends; empty pieces are left
                // out.
                lines << QString::fromLatin1(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
            }
        }
        // Lines not yet written out are added after those of the files, so a launch is found
        // wherever it currently stands.
        lines << testsupport::logListLines();
        for (QString& l : lines) {
            l = testsupport::logColumnsAndText(l);
        }
        return lines;
    }
    void forgetLog() const {
        const QString dossier = site.native(Lib_Public::PbSDossierLog);
        for (const QString& name : QDir(dossier).entryList({u"*.Log"_s}, QDir::Files)) {
            QFile::remove(dossier + u'/' + name);
        }
        // Made only for its effect: creating a capture drops the lines still waiting in the lists.
        // Deleting the files alone would leave those.
        testsupport::LogCapture emptyLog;
    }
    // Compares a whole line, columns included, so the launch text quoted inside a longer line does
    // not count.
    bool lance() const { return journal().contains(testsupport::logColumns(0) + kLaunch); }
    static QString question(const QString& target) {
        return u"Le fichier '"_s + target + u"' existe\r\n\r\nVoulez-vous le remplacer ?"_s;
    }

    QString emission;
    QString article;
    QString copy;
    std::vector<platform::win::FileDialogRequest> dialogues;
    std::optional<QString> dialogAnswer;
    // Empty unless a test sets it; the answerer tests it before the call.
    std::function<void()> pendantDialogue;
    QStringList refreshLines;
    std::optional<Frm_Main::InitDetailDonneesSonObserver::Guard> refreshes;
};

TEST_F(ConvertirTest, EachStopEndsWithItsMessageAndLeavesTheEpisodeAlone) {
    const QString before = u"C:\\Ancien\\son.mp3"_s;
    // One character over the limit: the folder has 10 characters and ".mp3" has 4, so 242 letters
    // bring the path to 256.
    const QString longPath = kSortie + QString(256 - kSortie.size() - 4, u'x') + u".mp3"_s;
    ASSERT_EQ(longPath.size(), 256);
    // A plain file with this name stops anything from being written to "E:\Bloque\...". One case
    // uses it as the podcast folder, another as the target's folder.
    QFile(site.native(u"E:\\Bloque"_s)).open(QIODevice::WriteOnly);
    // One way for the conversion to stop: what to spoil, what the dialog answers, the messages
    // expected, and how far the work got. `copyMade` also stands for the converter's launch,
    // because the copy comes right before it.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::optional<QString> answer;
        QStringList messages;
        bool copyMade;
        bool refreshed;
    } const kCases[] = {
        {"no linked track",
         [this] { main->TexteArticle[article::texte::CodeMorceau]->setText(u"  "_s); },
         kSortie + u"a.mp3"_s,
         {u"Vous devez d'abord sélectionner un titre dans la base Tarvik"_s},
         false,
         false},
        {"no suite sound",
         [this] { QFile::remove(site.native(kS48)); },
         kSortie + u"a.mp3"_s,
         {u"Le fichier son Tarvik '"_s + kS48 + u"' n'existe pas"_s},
         false,
         false},
        {"empty suite sound",
         [this] { QFile(site.native(kS48)).open(QIODevice::WriteOnly | QIODevice::Truncate); },
         kSortie + u"a.mp3"_s,
         {u"Le fichier son Tarvik '"_s + kS48 + u"' n'existe pas"_s},
         false,
         false},
        {"track without sound folder",
         [this] { main->TexteArticle[article::texte::CodeMorceau]->setText(u"JIN09999"_s); },
         kSortie + u"a.mp3"_s,
         {u"Le fichier son Tarvik 'JIN09999.s48' n'existe pas"_s},
         false,
         false},
        {"suite sound removed while the dialog is open",
         [this] { pendantDialogue = [this] { QFile::remove(site.native(kS48)); }; },
         kSortie + u"a.mp3"_s,
         {u"Le fichier Tarvik '"_s + kS48 + u"' n'existe pas"_s},
         false,
         false},
        {"working copy cannot be made",
         [] { FrmSetup::instance()->TextArticleDossierSons->setText(u"E:\\Bloque\\"_s); },
         kSortie + u"a.mp3"_s,
         {u"Impossible de copier le fichier "_s + kS48 + u"\r\n\r\nVers:\r\n\r\nE:\\Bloque\\"_s +
          u"%1_%2.mp2"_s},
         false,
         false},
        {"target 256 characters long",
         [] {},
         longPath,
         {u"Texte trop long pour ce champ : 255 caractères au plus."_s},
         false,
         false},
        {"cancel", [] {}, std::nullopt, {}, false, false},
        {"blank target", [] {}, u"   "_s, {}, false, false},
        {"converter failure",
         [] {},
         u"E:\\Bloque\\sortie.mp3"_s,
         {u"Impossible de convertir le fichier son"_s},
         true,
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Several cases delete or empty the sound, so each round starts with a good one.
        ASSERT_NO_FATAL_FAILURE(writeS48(2));
        FrmSetup::instance()->TextArticleDossierSons->setText(kDossierPodcast);
        // Removes the copy a former round may have made; otherwise its presence would say nothing
        // about this one.
        QDir(site.native(kDossierPodcast)).removeRecursively();
        main->TexteArticle[article::texte::CodeMorceau]->setText(kTitle);
        main->TexteArticle[article::texte::FichierSon]->setText(before);
        // Reset before the case is prepared, since preparing may install a hook of its own.
        pendantDialogue = nullptr;
        c.prepare();
        // Cleared after the preparation, which may itself mark the page by changing a field.
        Frm_Main::PbBArticleModifie = false;
        questions.clear();
        refreshLines.clear();
        forgetLog();

        convert(c.answer);

        QStringList expected;
        for (const QString& m : c.messages) {
            // Only the message about the failed copy names the episode. The others hold no place
            // marks and are compared as they stand.
            expected << (m.contains(u"%1"_s) ? m.arg(emission, article) : m);
        }
        if (c.copyMade) {
            // The converter's own explanation comes before the handler's message.
            ASSERT_FALSE(questions.isEmpty());
            // The number and wording of the converter's own boxes are left open; only the closing
            // message is fixed.
            EXPECT_EQ(questions.last(), expected.last());
        } else {
            EXPECT_EQ(questions, expected);
        }
        // Only the converter failure gets as far as the copy. A Cancel or a refused target leaves
        // none, so the copy is made after the dialog.
        EXPECT_EQ(exists(copy), c.copyMade);
        EXPECT_EQ(lance(), c.copyMade);
        EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), before);
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
        // Once the converter has been launched the sound's details are refreshed even though it
        // failed; a stop before that refreshes nothing.
        EXPECT_EQ(refreshLines, c.refreshed ? QStringList{u"1 0 Frm_Main:CommandArticle_Click"_s}
                                            : QStringList{});
        EXPECT_EQ(main->TexteArticle[article::texte::Code]->Text(), article);
    }
    // A Cancel logs nothing at all.
    forgetLog();
    convert(std::nullopt);
    EXPECT_EQ(journal(), QStringList());
}

TEST_F(ConvertirTest, DialogProposesAndTheTargetTakesTheFormatsExtension) {
    // Proposed name: the episode's sound, else the show's pattern in the podcast folder, else none.
    main->TexteEmission[emission::texte::FormatSon]->setText(u"<Id_Emission>_<Id_Article>"_s);
    main->TexteArticle[article::texte::FichierSon]->setText(u"D:\\Episodes\\actuel.mp3"_s);
    // Each Cancel is enough to record what the dialog was going to propose, without converting
    // anything.
    convert(std::nullopt);
    main->TexteArticle[article::texte::FichierSon]->setText(u"  "_s);
    convert(std::nullopt);
    FrmSetup::instance()->TextArticleDossierSons->setText(u" "_s);
    convert(std::nullopt);
    ASSERT_EQ(dialogues.size(), 3U);
    EXPECT_EQ(dialogues[0].fileName, u"D:\\Episodes\\actuel.mp3"_s);
    // The pattern's marks are replaced by the two codes, and the extension comes from the chosen
    // format.
    EXPECT_EQ(dialogues[1].fileName, kDossierPodcast + emission + u"_"_s + article + u".mp3"_s);
    EXPECT_EQ(dialogues[2].fileName, QString());
    for (const auto& d : dialogues) {
        EXPECT_EQ(d.kind, platform::win::FileDialogRequest::Kind::SaveFile);
        EXPECT_EQ(d.filter, u"mp3|*.mp3"_s);
        EXPECT_EQ(d.filterIndex, 1);
    }
    EXPECT_TRUE(questions.isEmpty());
    FrmSetup::instance()->TextArticleDossierSons->setText(kDossierPodcast);

    // The target's name, seen in the question about an existing file; No changes nothing.
    const struct {
        const char* name;
        QString format;
        QString chosen;
        QString target;
    } kCases[] = {
        {"other extension", u"mp3"_s, u"E:\\Sortie\\a.wav"_s, u"E:\\Sortie\\a.mp3"_s},
        {"no extension", u"mp3"_s, u" E:\\Sortie\\b "_s, u"E:\\Sortie\\b.mp3"_s},
        {"capitals kept", u"mp3"_s, u"E:\\Sortie\\c.MP3"_s, u"E:\\Sortie\\c.MP3"_s},
        {"ogg chosen in the options", u"ogg"_s, u"E:\\Sortie\\d.mp3"_s, u"E:\\Sortie\\d.ogg"_s},
    };
    // No ends the work at the question, which is where the target's final name can be read.
    answer = mb::vbNo;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* format = FrmSetup::instance()->ComboPodcastSonFormat;
        // A format missing from the list would leave nothing selected; the check on the text below
        // catches that before the case goes on.
        format->setCurrentIndex(format->findText(c.format));
        ASSERT_EQ(format->Text(), c.format);
        // The target must exist for the question to be asked. It is left empty, so any byte found
        // in it later means that it was overwritten.
        QFile(site.native(c.target)).open(QIODevice::WriteOnly);
        main->TexteArticle[article::texte::FichierSon]->setText(u"C:\\Ancien.mp3"_s);
        Frm_Main::PbBArticleModifie = false;
        dialogues.clear();
        questions.clear();
        refreshLines.clear();
        convert(c.chosen);
        ASSERT_EQ(dialogues.size(), 1U);
        EXPECT_EQ(dialogues[0].filter, c.format + u"|*."_s + c.format);
        EXPECT_EQ(questions, QStringList{question(c.target)});
        // The question comes before the working copy, so a No leaves the podcast folder untouched
        // too.
        EXPECT_FALSE(exists(copy));
        // No bytes means still there and still empty; a deleted target would give the marker text.
        EXPECT_EQ(contents(c.target), QByteArray());
        EXPECT_TRUE(refreshLines.isEmpty());
        EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), u"C:\\Ancien.mp3"_s);
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    }
}

// A show without a pattern of its own is proposed the default one its published sounds take;
// no name that is only the extension is proposed or written, whatever the dialog gives back.
TEST_F(ConvertirTest, NoNameThatIsOnlyAnExtensionIsProposedOrWritten) {
    // The options' default pattern ends in "_fixe", so a name built from it cannot be confused
    // with one from a show's own pattern.
    FrmSetup::instance()->TexteEmissionFormatSon->setText(u"<Id_Emission>_fixe"_s);
    // A pattern of blanks must count as none, like an empty one.
    for (const QString& showPattern : {QString(), u"   "_s}) {
        SCOPED_TRACE(showPattern.toStdString());
        main->TexteEmission[emission::texte::FormatSon]->setText(showPattern);
        main->TexteArticle[article::texte::FichierSon]->setText(QString());
        dialogues.clear();
        convert(std::nullopt);
        ASSERT_EQ(dialogues.size(), 1U);
        EXPECT_EQ(dialogues[0].fileName, kDossierPodcast + emission + u"_fixe.mp3"_s);
    }

    // In each path nothing is left for a name once folder, extension, blanks and points are taken
    // away. The last one shows that a slash separates folders as a backslash does.
    const struct {
        const char* name;
        QString chosen;
    } kCases[] = {
        {"the extension alone", u"E:\\Sortie\\.mp3"_s},
        {"blanks before another extension", u"E:\\Sortie\\  .wav"_s},
        {"points before the extension", u"E:\\Sortie\\..mp3"_s},
        {"a folder", u"E:\\Sortie\\"_s},
        {"a folder written with slashes", u"E:/Sortie/.mp3"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        main->TexteArticle[article::texte::FichierSon]->setText(u"C:\\Ancien.mp3"_s);
        Frm_Main::PbBArticleModifie = false;
        questions.clear();
        refreshLines.clear();
        forgetLog();
        convert(c.chosen);
        EXPECT_EQ(questions, QStringList{u"Vous devez saisir un nom de fichier"_s});
        // The hidden files are listed too: on Linux a file called ".mp3" is hidden, and a plain
        // listing would miss the very file this test looks for.
        EXPECT_EQ(QDir(site.native(kSortie))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // The name is refused before the copy and the launch, so a bad target leaves nothing to
        // tidy up.
        EXPECT_FALSE(exists(copy));
        EXPECT_FALSE(lance());
        EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), u"C:\\Ancien.mp3"_s);
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    }
}

TEST_F(ConvertirTest, ConvertsIntoTheChosenFileWithTheTracksProfileAndReplacesTheCopyAfter) {
    // A profile with contents of its own, so that finding them again beside the working copy
    // proves it was copied and not built from the sound.
    site.writeFile(kGpx, QByteArray(4096, 'g'));
    const QString target = kSortie + u"episode.mp3"_s;
    // An older file under the target's name brings up the question, this time answered with Yes.
    site.writeFile(target, "ancien");
    answer = mb::vbYes;
    forgetLog();
    convert(target);

    EXPECT_EQ(questions, QStringList{question(target)});
    // The working copy is the sound byte for byte; only its name differs.
    EXPECT_EQ(contents(copy), contents(kS48));
    EXPECT_EQ(contents(kDossierPodcast + emission + u"_"_s + article + u".gpx"_s),
              QByteArray(4096, 'g'));
    // Reads the finished file itself. The source runs at 48000 Hz, so 44100 shows that the sound
    // was really encoded again and not just renamed.
    const auto probed = soundtest::probe(site.native(target));
    EXPECT_EQ(probed.value(u"codec_name"_s), u"mp3"_s);
    EXPECT_EQ(probed.value(u"sample_rate"_s), u"44100"_s);
    EXPECT_EQ(probed.value(u"bit_rate"_s), u"128000"_s);
    EXPECT_TRUE(lance());
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), target);
    // The field has a new path that is not saved yet, so the page must be marked.
    EXPECT_TRUE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(refreshLines, QStringList{u"1 0 Frm_Main:CommandArticle_Click"_s});
    EXPECT_EQ(main->TexteArticle[article::texte::Code]->Text(), article);

    // Again with a longer sound and a new target: the working copy is replaced without a question.
    ASSERT_NO_FATAL_FAILURE(writeS48(5));
    // Makes sure the old copy and the new sound differ; otherwise the comparison after the second
    // conversion would pass without any replacement.
    ASSERT_NE(contents(copy), contents(kS48));
    questions.clear();
    convert(kSortie + u"episode 2.mp3"_s);
    // The second target is a new file, so the only thing overwritten is the working copy, and that
    // happens silently.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(contents(copy), contents(kS48));
    // The first sound lasted 3 seconds and this one 5, so the length proves that the new one was
    // converted. The margin allows for the encoder's padding.
    EXPECT_NEAR(soundtest::duration(site.native(kSortie + u"episode 2.mp3"_s)), 5.0, 0.2);
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), kSortie + u"episode 2.mp3"_s);
}

// The real dialogs, a drive path typed in their name box: "Fichier local" "..." holds that
// file, and "Convertir" writes that file, whatever folder the dialog showed.
TEST_F(ConvertirTest, ADrivePathTypedInTheRealDialogsIsTheFieldAndTheTarget) {
    // The dialogs' own event loops run, whatever an earlier program of this binary asked.
    testsupport::clearEndedLoops();
    // An empty answerer takes the script away, so the program shows its real dialog.
    seams.set(&platform::win::setFileDialogAnswerer, platform::win::FileDialogAnswerer{});
    const QString chosen = u"C:\\Sons perso\\plain.wav"_s;
    // The file has to exist because this dialog opens files. Four bytes are enough, since choosing
    // a sound only fills the field here.
    site.writeFile(chosen, "RIFF");
    const QString target = u"C:\\Sons perso\\converti.mp3"_s;
    const struct {
        const char* name;
        int16_t command;
        QString typed;
    } kRoads[] = {
        {"Fichier local ...", article::commande::ChercherSon, chosen},
        {"Convertir", article::commande::Convertir, target},
    };
    // The order matters: the first round leaves plain.wav in the field, Convertir then proposes
    // that name, and the typed target has to replace it.
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        const testsupport::TypedFileDialog seen = testsupport::typeInRealFileDialog(
            [&] { main->CommandArticle_Click(road.command); }, road.typed);
        // If the dialog never came up, the questions printed here tell which message stopped the
        // button before it.
        EXPECT_TRUE(seen.shown) << questions.join(u" | "_s).toStdString();
        EXPECT_EQ(seen.refusal, QString());
        EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), road.typed);
    }
    EXPECT_EQ(soundtest::probe(site.native(target)).value(u"codec_name"_s), u"mp3"_s);
    // A typed drive path taken as relative to the folder on show would have created a folder named
    // "C:" there.
    EXPECT_FALSE(QFileInfo::exists(site.native(u"C:\\Sons perso"_s) + u"/C:"_s));
}

// "Enregistrer sous", a drive path into a folder that is not there, and Enter: the dialog says
// so, naming the path as typed, and stays open; cancelled, nothing is converted, no other box
// shows and no line logged holds the machine's own path.
TEST_F(ConvertirTest, ADrivePathIntoAMissingFolderIsSaidByTheDialogAndConvertsNothing) {
    testsupport::clearEndedLoops();
    seams.set(&platform::win::setFileDialogAnswerer, platform::win::FileDialogAnswerer{});
    const QString typed = u"C:\\Sons perso\\Nouveau\\x.mp3"_s;
    // Only the parent is created, so "Nouveau" is the one part of the typed path that is missing.
    ASSERT_TRUE(QDir().mkpath(site.native(u"C:\\Sons perso"_s)));
    // The boxes shown for real: the dialog's, and any other, which the probe would report. The
    // program's end then asks the test again.
    platform::win::setMsgBoxAnswerer({});
    // Puts the answerer back however the test ends, failed assertions included. Without it a box
    // shown while the program closes would wait for a user.
    const auto askTheTest = qScopeGuard([this] {
        platform::win::setMsgBoxAnswerer([this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            return answer;
        });
    });
    // Kept for comparison, as the field must be the same after the refusal and the Cancel.
    const QString field = main->TexteArticle[article::texte::FichierSon]->Text();
    testsupport::LogCapture log;
    const testsupport::TypedFileDialog seen = testsupport::typeInRealFileDialog(
        [&] { main->CommandArticle_Click(article::commande::Convertir); }, typed,
        testsupport::TypedNamePress::Enter);
    EXPECT_TRUE(seen.shown);
    // The first line quotes the drive path as it was typed, not the place on disk it stands for.
    EXPECT_EQ(seen.refusal, typed + u"\r\nLe chemin d'accès n'existe pas.\r\n"_s +
                                u"Vérifiez que le chemin d'accès est correct."_s);
    // The typed text stays in the name box, so the user can correct it instead of typing it again.
    EXPECT_EQ(seen.nameBoxAtRefusal, typed);
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), field);
    // The dialog may not create the missing folder on its own.
    EXPECT_FALSE(exists(u"C:\\Sons perso\\Nouveau"_s));
    EXPECT_FALSE(log.logged(kLaunch));
    EXPECT_FALSE(log.errorLogged()) << log.texts().join(u'\n').toStdString();
    for (const QString& line : log.texts()) {
        EXPECT_FALSE(line.contains(site.root())) << line.toStdString();
    }
}

TEST_F(ConvertirTest, OtherFormatWithoutProfileGivesThatFormat) {
    auto* format = FrmSetup::instance()->ComboPodcastSonFormat;
    // The format is taken from the options when the button is pressed, and it decides both the
    // filter and the extension added to the bare name below.
    format->setCurrentIndex(format->findText(u"ogg"_s));
    convert(kSortie + u"episode"_s);
    const QString target = kSortie + u"episode.ogg"_s;
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(soundtest::probe(site.native(target)).value(u"codec_name"_s), u"vorbis"_s);
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), target);
    // Without the track's profile, the waveform's drawing builds one from the working copy.
    const QFileInfo profile(site.native(kDossierPodcast + emission + u"_"_s + article + u".gpx"_s));
    // No .gpx was put beside the track in this test, so a file with contents here must have been
    // built during the conversion.
    EXPECT_GT(profile.size(), 0);
    // The profile is made of whole records of 4096 bytes, so a remainder would mean that one was
    // cut short.
    EXPECT_EQ(profile.size() % 4096, 0);
}

TEST_F(ConvertirTest, RowClicksDuringTheConversionChangeNothing) {
    // The clicks below go to row 2. They prove something only if another episode stands there to
    // be loaded.
    ASSERT_GE(episodes->rowCount(), 2);
    ASSERT_NE(episodes->cellText(1, 2), QString());
    const QString target = kSortie + u"episode.mp3"_s;
    // A long sound keeps the converter busy while the test clicks, from inside its wait.
    ASSERT_NO_FATAL_FAILURE(writeS48(30));
    bool clique = false;
    bool gridsDisabled = false;
    QTimer click;
    click.setSingleShot(true);
    QObject::connect(&click, &QTimer::timeout, [&] {
        // True only if the timer fired during the conversion. Had it fired afterwards, the clicks
        // would prove nothing.
        clique = main->conversionRunning();
        gridsDisabled = !episodes->isEnabled() && !shows->isEnabled() &&
                        !main->ImageAdd[1]->isEnabled() && !main->Mnu05Creer->isEnabled();
        // A disabled grid stops the mouse but not a signal or a direct call. These reach the
        // handlers anyway, so the handlers must refuse by themselves while a conversion runs.
        emit episodes->clicked(1, 2);
        main->fpSpreadArticle_Click(1, 2);
        main->fpSpreadEmission_Click(1, 1);
    });
    // Started while the dialog is being answered. A delay of zero fires at the next turn of the
    // event loop, which is the wait for the converter.
    pendantDialogue = [&] { click.start(0); };
    convert(target);

    EXPECT_TRUE(clique);
    EXPECT_TRUE(gridsDisabled);
    EXPECT_TRUE(questions.isEmpty());
    // The same episode is still on the page, so the converted file was entered for the right one.
    EXPECT_EQ(main->TexteArticle[article::texte::Code]->Text(), article);
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), target);
    EXPECT_TRUE(Frm_Main::PbBArticleModifie);
    EXPECT_FALSE(main->conversionRunning());
    // What was disabled for the conversion must be usable again after it.
    EXPECT_TRUE(episodes->isEnabled());
    EXPECT_TRUE(main->Mnu05Creer->isEnabled());

    // Afterwards the grid works again: the changed page asks first.
    answer = mb::vbNo;
    // The finished conversion marked the page, so leaving it brings up the question. No gives up
    // the change and loads row 2, hence the different code below.
    main->fpSpreadArticle_Click(1, 2);
    EXPECT_EQ(questions, QStringList{u"Voulez-vous enregistrer les changements sur l'article ?"_s});
    EXPECT_NE(main->TexteArticle[article::texte::Code]->Text(), article);
}

} // namespace

namespace {

TEST_F(ConvertirTest, AQuitDuringTheConversionWaitsForItsEnd) {
    const QString target = kSortie + u"episode.mp3"_s;
    bool requested = false;
    QTimer quitter;
    quitter.setSingleShot(true);
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        // Asks the window to close from inside the converter's wait, as a user might.
        main->Unload(1);
        // The request must be remembered and yet not carried out, because the click handler is
        // still running on this window.
        requested = main->unloadRequested() && !main->isUnloaded();
    });
    // The same road as for the row clicks: set off during the dialog, it fires in the wait that
    // follows.
    pendantDialogue = [&] { quitter.start(0); };
    convert(target);

    EXPECT_TRUE(requested);
    // The handler has returned and the window is still loaded, so the closing is left to a later
    // turn of the event loop and the episode could receive its file first.
    EXPECT_FALSE(main->isUnloaded());
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), target);
    EXPECT_EQ(soundtest::probe(site.native(target)).value(u"codec_name"_s), u"mp3"_s);
    // Back in the event loop, the quit goes on.
    QDeadlineTimer fin(10000);
    // Gives the loop the turns it needs, for ten seconds at most, so a quit that was lost fails
    // the check below instead of hanging.
    while (!main->isUnloaded() && !fin.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(main->isUnloaded());
}

} // namespace

namespace {

// The demo site as it is built: its episode linked to the title "00000001", whose suite sound
// has its level profile.
class ConvertirDemoTest : public testsupport::StartedProgram {};

TEST_F(ConvertirDemoTest, DemoEpisodeOfTheFirstTitleConvertsWithItsProfile) {
    const QString target = u"E:\\Demo\\la vie en rose.mp3"_s;
    QDir().mkpath(site.native(u"E:\\Demo\\"_s));
    // The same target is given for each dialog, so the conversion needs no other input than the
    // button.
    seams.set(
        &platform::win::setFileDialogAnswerer,
        [&](const platform::win::FileDialogRequest&) -> std::optional<QString> { return target; });
    // The show is looked up by its code, so the test does not depend on its place in the grid.
    // Rows count from 1.
    for (int32_t row = 1; row <= shows->rowCount(); ++row) {
        if (shows->cellText(1, row).trimmed() == u"POD00001"_s) {
            main->fpSpreadEmission_Click(1, row);
        }
    }
    for (int32_t row = 1; row <= episodes->rowCount(); ++row) {
        main->fpSpreadArticle_Click(1, row);
        // The grid does not give the linked track, so each episode is loaded onto the page until
        // the right one is there.
        if (main->TexteArticle[article::texte::CodeMorceau]->Text().trimmed() == u"00000001"_s) {
            break;
        }
    }
    // The loop can also end without a match and leave the last row on the page; this check tells
    // the two apart.
    ASSERT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text().trimmed(), u"00000001"_s);
    const QByteArray profile = [&] {
        // A missing file gives no bytes, which the size check below turns into a plain failure.
        QFile f(site.native(u"C:\\TK_Sons\\Musique\\00000001.gpx"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // One record of 4096 bytes whose levels are the frames' peaks, not silence.
    ASSERT_EQ(profile.size(), 4096);
    // The number of levels stands as text in the ten characters from byte 20, and the levels
    // follow from byte 30, one byte each.
    const int levels = profile.mid(20, 10).toInt();
    ASSERT_GT(levels, 100);
    // The loudest level must be above 10, which a profile of pure silence would not reach.
    EXPECT_GT(*std::max_element(profile.begin() + 30, profile.begin() + 30 + levels), 10);
    // The program builds the same profile from the same sound for the same duration.
    const QString other = u"E:\\Demo\\copie.s48"_s;
    // The sound is copied without its profile, so the call below has to build one rather than read
    // the existing one.
    ASSERT_TRUE(
        QFile::copy(site.native(u"C:\\TK_Sons\\Musique\\00000001.s48"_s), site.native(other)));
    int32_t nb = 0;
    QByteArray table;
    // The first ten characters of the profile hold the duration; passing it on makes both profiles
    // cover the same length.
    Lib_DirectX::EnergieLit(nb, other, profile.left(10).toInt(), table);
    EXPECT_EQ(nb, levels);
    QFile built(site.native(u"E:\\Demo\\copie.gpx"_s));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    // Compares every byte, so the header must match as well as the levels.
    EXPECT_EQ(built.readAll(), profile);
    questions.clear();

    main->CommandArticle_Click(article::commande::Convertir);

    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(soundtest::probe(site.native(target)).value(u"codec_name"_s), u"mp3"_s);
    EXPECT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), target);
    // The folder is taken from the options as the demo site sets them. The file name is added
    // straight behind it, so the result has to end with a separator.
    const QString dossier =
        Lib_Public::CheckRep(FrmSetup::instance()->TextArticleDossierSons->Text());
    ASSERT_FALSE(dossier.trimmed().isEmpty());
    QFile profileCopy(site.native(dossier + u"POD00001_"_s +
                                  main->TexteArticle[article::texte::Code]->Text() + u".gpx"_s));
    ASSERT_TRUE(profileCopy.open(QIODevice::ReadOnly));
    // The track had a profile, so the one beside the working copy must be the same, byte for byte.
    EXPECT_EQ(profileCopy.readAll(), profile);
}

} // namespace
