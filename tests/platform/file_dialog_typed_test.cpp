/*
 * Types names into the file dialogs as a user would and checks what comes back: the chosen path,
 * the refusal text or the folder entered. Paths have two spellings here, the suite's drive path
 * such as "C:\Sons perso" and the machine's path, which site.native gives for it. Requests and
 * expected texts use the first, while the dialog's own directory and the weighed steps use the
 * second. Most checks go through a running dialog, but the table of typed names calls
 * weighTypedName directly, and the start folders are first checked without a dialog.
 */
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <optional>

#include <gtest/gtest.h>

#include "file_dialog_probe.h"
#include "platform/win/file_dialog_paths.h"
#include "platform/win/msgbox.h"
#include "test_site.h"
#include "typed_file_dialog.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = platform::win::FileDialogRequest::Kind;
using Step = platform::win::TypedNameStep::Kind;
using platform::win::DialogPurpose;

// Refusal texts are compared whole, so the break has to be carriage return and line feed; a lone
// line feed would fail the comparison.
const QString kBreak = u"\r\n"_s;
// Follows the path and a break when a folder on the way is missing, or when the folder to choose
// is itself missing.
const QString kPathMissing = u"Le chemin d'accès n'existe pas."_s + kBreak +
                             u"Vérifiez que le chemin d'accès est correct."_s;
// Follows the path and a break when the folder is there and only the file is missing.
const QString kFileMissing =
    u"Fichier introuvable."_s + kBreak + u"Vérifiez que le nom de fichier est correct."_s;

// Each test starts with "C:\Sons perso\plain.wav" and the empty folder "Été" beside it. The names
// "Nouveau", "absent.wav" and "Q:" in the cases rely on nothing here creating them.
class TypedFileDialogTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        TestSiteFixture::SetUp();
        // Also makes the parent "Sons perso", the folder plain.wav goes into. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(QDir().mkpath(site.native(kShown)));
        site.writeFile(u"C:\\Sons perso\\plain.wav"_s, "RIFF");
    }
    // Where the dialogs open: a folder below the one the typed paths name.
    const QString kShown = u"C:\\Sons perso\\Été\\"_s;
};

// A typed name that misses, handed over by Enter (which Qt's dialog takes even while its button
// is off) or by the button: the dialog stays open and says, in the suite's words and paths,
// what is missing; the name box keeps what the user typed; no text holds the machine's path.
TEST_F(TypedFileDialogTest, AMissingFolderOrFileIsSaidWithTheSuitesPath) {
    using Press = testsupport::TypedNamePress;
    // The path said is the full one, whatever was typed: "Nouveau\x.mp3" is resolved against the
    // folder shown and becomes "C:\Sons perso\Été\Nouveau\x.mp3". Parts that exist take their
    // spelling on disk, so "c:/sons PERSO/absent.wav" is said as "C:\Sons perso\absent.wav".
    const struct {
        const char* name;
        Kind kind;
        QString typed;
        Press press;
        QString said;
    } kCases[] = {
        {"save into a missing folder, Enter", Kind::SaveFile, u"C:\\Sons perso\\Nouveau\\x.mp3"_s,
         Press::Enter, u"C:\\Sons perso\\Nouveau\\x.mp3"_s + kBreak + kPathMissing},
        {"save into a missing folder, Enregistrer", Kind::SaveFile,
         u"C:\\Sons perso\\Nouveau\\x.mp3"_s, Press::Button,
         u"C:\\Sons perso\\Nouveau\\x.mp3"_s + kBreak + kPathMissing},
        {"save into a missing folder below the one shown", Kind::SaveFile, u"Nouveau\\x.mp3"_s,
         Press::Enter, u"C:\\Sons perso\\Été\\Nouveau\\x.mp3"_s + kBreak + kPathMissing},
        {"open a missing file, Enter", Kind::OpenFile, u"C:\\Sons perso\\absent.wav"_s,
         Press::Enter, u"C:\\Sons perso\\absent.wav"_s + kBreak + kFileMissing},
        {"open a missing file written in another case", Kind::OpenFile,
         u"c:/sons PERSO/absent.wav"_s, Press::Enter,
         u"C:\\Sons perso\\absent.wav"_s + kBreak + kFileMissing},
        {"open a file in a missing folder", Kind::OpenFile, u"C:\\Sons perso\\Nouveau\\a.wav"_s,
         Press::Enter, u"C:\\Sons perso\\Nouveau\\a.wav"_s + kBreak + kPathMissing},
        {"open a missing bare name", Kind::OpenFile, u"absent.wav"_s, Press::Enter,
         u"C:\\Sons perso\\Été\\absent.wav"_s + kBreak + kFileMissing},
        {"choose a missing folder", Kind::Folder, u"C:\\Sons perso\\Nouveau"_s, Press::Enter,
         u"C:\\Sons perso\\Nouveau"_s + kBreak + kPathMissing},
    };
    // The site's root may be reached through a symbolic link, so a leaked path could appear in
    // either spelling; both are looked for below.
    const QString nativeRoot = QDir(site.root()).canonicalPath();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto [seen, chosen] = platformtest::answerTyped(c.kind, kShown, c.typed, c.press);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.refusal, c.said);
        // Compared with the typed text and not with the path said: "c:/sons PERSO/absent.wav"
        // keeps its slashes and case in the box.
        EXPECT_EQ(seen.nameBoxAtRefusal, c.typed);
        EXPECT_FALSE(chosen.has_value()) << chosen.value_or(QString()).toStdString();
        for (const QString& text : {seen.refusal, seen.nameBoxAtRefusal}) {
            EXPECT_FALSE(text.contains(site.root()) || text.contains(nativeRoot))
                << text.toStdString();
        }
    }
    // Refusing a name must not create the folder it names; one look after the loop covers all the
    // cases.
    EXPECT_FALSE(QFileInfo::exists(site.native(u"C:\\Sons perso\\Nouveau"_s)));
}

// A name typed that names something there, handed over by Enter: a file is the answer, as the
// suite writes it; a folder is entered, the name box emptied and the folder box naming it by
// its drive path.
TEST_F(TypedFileDialogTest, ATypedPathThatIsThereIsTakenOrEnteredByEnter) {
    // An existing file is answered with its spelling on disk, "Plain.wav" giving "plain.wav". A
    // file to save need not exist as long as its folder does, and ".." is resolved from "Été",
    // which leads to "C:\Sons perso".
    const struct {
        const char* name;
        Kind kind;
        QString typed;
        QString chosen;
    } kFiles[] = {
        {"open", Kind::OpenFile, u"c:/sons PERSO/Plain.wav"_s, u"C:\\Sons perso\\plain.wav"_s},
        {"save", Kind::SaveFile, u"C:\\Sons perso\\converti.mp3"_s,
         u"C:\\Sons perso\\converti.mp3"_s},
        {"save below the folder shown", Kind::SaveFile, u"..\\converti.mp3"_s,
         u"C:\\Sons perso\\converti.mp3"_s},
    };
    for (const auto& c : kFiles) {
        SCOPED_TRACE(c.name);
        const auto [seen, chosen] =
            platformtest::answerTyped(c.kind, kShown, c.typed, testsupport::TypedNamePress::Enter);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.refusal, QString());
        // The placeholder turns a missing answer into a readable mismatch instead of an access to
        // an empty optional.
        EXPECT_EQ(chosen.value_or(u"<cancelled>"_s), c.chosen);
    }

    // A folder: the dialog shows it, by its drive path, and stays open.
    for (const Kind kind : {Kind::OpenFile, Kind::SaveFile}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QString entered;
        QString folderBox;
        // Differs from the empty text expected at the end, so a look that never got as far as
        // reading the box cannot pass.
        QString nameBox = u"<never looked>"_s;
        // Kept outside the look function because that function runs several times on one dialog
        // and must type only once.
        bool typed = false;
        platform::win::FileDialogRequest request;
        request.kind = kind;
        request.initialFolder = kShown;
        request.filter = u"Tous|*.*"_s;
        std::optional<QString> chosen;
        // The first function blocks while the dialog is open; the second is called on it
        // meanwhile. Its first call types and returns, later calls wait for the folder to change,
        // and the last one reads the boxes and closes the dialog.
        testsupport::lookAtRealFileDialog(
            [&] { chosen = platform::win::showFileDialog(request); },
            [&](QFileDialog* dialog) {
                // Qt's own dialog gives no public access to its boxes, so they are found by their
                // internal object names.
                auto* box = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
                ASSERT_NE(box, nullptr);
                if (!typed) {
                    typed = true;
                    box->setFocus();
                    box->setText(u"c:\\SONS PERSO\\"_s);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(box, &enter);
                    return;
                }
                // Still the folder it opened on: leave the dialog open and look again at the next
                // call.
                if (dialog->directory().absolutePath() == QDir::cleanPath(site.native(kShown))) {
                    return;
                }
                entered = dialog->directory().absolutePath();
                nameBox = box->text();
                // Without the box folderBox stays empty, and the comparison after the dialog
                // fails.
                if (auto* folders = dialog->findChild<QComboBox*>(u"lookInCombo"_s)) {
                    folderBox = folders->currentText();
                }
                // Ends the blocked showFileDialog call, which then has no path to return.
                dialog->reject();
            });
        EXPECT_FALSE(chosen.has_value());
        EXPECT_EQ(entered, site.native(u"C:\\Sons perso"_s));
        EXPECT_EQ(nameBox, QString());
        EXPECT_EQ(folderBox, u"C:\\Sons perso"_s);
    }
}

// The engine's other answers: what it leaves to Qt's dialog, and the question before replacing.
TEST_F(TypedFileDialogTest, TheNamesQtsDialogReadsAndTheQuestionBeforeReplacing) {
    const QString shown = site.native(kShown);
    // The two "an existing file" cases differ only in the ask flag, which turns Take into
    // AskReplace. "\Sons perso\plain.wav" names no drive and gets that of the folder shown, C:.
    const struct {
        const char* name;
        QString typed;
        DialogPurpose purpose;
        bool ask;
        Step step;
        QString native; // checked when not empty
        QString text;   // checked when not empty
    } kCases[] = {
        {"a pattern", u"*.mp3"_s, DialogPurpose::OpenFile, false, Step::LeaveToDialog, {}, {}},
        {"a bare name to save",
         u"nouveau.mp3"_s,
         DialogPurpose::SaveFile,
         false,
         Step::LeaveToDialog,
         {},
         {}},
        {"nothing", u"  "_s, DialogPurpose::OpenFile, false, Step::LeaveToDialog, {}, {}},
        {"the drive's root of the folder shown",
         u"\\Sons perso\\plain.wav"_s,
         DialogPurpose::OpenFile,
         false,
         Step::Take,
         site.native(u"C:\\Sons perso\\plain.wav"_s),
         {}},
        {"an existing file, no question wanted",
         u"C:\\Sons perso\\plain.wav"_s,
         DialogPurpose::SaveFile,
         false,
         Step::Take,
         site.native(u"C:\\Sons perso\\plain.wav"_s),
         {}},
        {"an existing file, the question wanted", u"C:\\Sons perso\\plain.wav"_s,
         DialogPurpose::SaveFile, true, Step::AskReplace,
         site.native(u"C:\\Sons perso\\plain.wav"_s),
         u"C:\\Sons perso\\plain.wav existe déjà."_s + kBreak + u"Voulez-vous le remplacer ?"_s},
        {"a folder to choose",
         u"C:\\Sons perso"_s,
         DialogPurpose::Folder,
         false,
         Step::Take,
         site.native(u"C:\\Sons perso"_s),
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const platform::win::TypedNameStep step =
            platform::win::weighTypedName(c.typed, shown, c.purpose, c.ask);
        EXPECT_EQ(static_cast<int>(step.kind), static_cast<int>(c.step));
        if (!c.native.isEmpty()) {
            EXPECT_EQ(QDir::cleanPath(step.native), QDir::cleanPath(c.native));
        }
        // Compared in every case, so a step without a question has to carry an empty text.
        EXPECT_EQ(step.text, c.text);
    }
}

// The dialog opens on a drive: the folder asked, else the nearest one above it on its drive,
// else drive C:, never the machine's list of its places.
TEST_F(TypedFileDialogTest, TheDialogOpensOnTheFolderAskedOrADrive) {
    // In "a folder gone" both "Plus" and "Nouveau" are missing, so the search climbs two levels to
    // "C:\Sons perso". Nothing exists on Q:, so that case ends at "C:\".
    const struct {
        const char* name;
        QString asked;
        QString opened;
    } kCases[] = {
        {"no folder", QString(), u"C:\\"_s},
        {"a folder that is there", u"C:\\Sons perso\\Été\\"_s, u"C:\\Sons perso\\Été"_s},
        {"a folder gone", u"C:\\Sons perso\\Nouveau\\Plus\\"_s, u"C:\\Sons perso"_s},
        {"a drive that is not there", u"Q:\\Sons\\"_s, u"C:\\"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString folder = platform::win::startFolderForDialog(c.asked);
        EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(site.native(c.opened)));
        // Translating back gives the drive path without a closing backslash, except for a drive's
        // root.
        EXPECT_EQ(platform::win::suiteFolderText(folder), c.opened);
    }
    // The real dialog, asked no folder (as "Tag mp3"'s "Images", "Ajouter" asks none).
    platform::win::FileDialogRequest request;
    // initialFolder is left unset, the same case as "no folder" above but through the real dialog.
    request.kind = Kind::OpenFile;
    request.filter = u"Fichiers JPEG|*.jpg;*.jpeg"_s;
    const testsupport::ShownFileDialog seen =
        testsupport::cancelRealFileDialog([&] { platform::win::showFileDialog(request); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(QDir::cleanPath(seen.folder), QDir::cleanPath(site.native(u"C:\\"_s)));
}

} // namespace
