/*
 * Runs Lib_Main's file and folder functions on Windows paths and checks their result, the real
 * files behind the paths, the log lines and the message boxes. The site turns each Windows path
 * into a native one, so a test prepares and inspects the disk without going through the function
 * it checks. Message boxes and the folder dialog are answered by lambdas, so no test waits for a
 * user. The folder functions remember across calls what they have made or reported, so that memory
 * is reset before each test.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "log_capture.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "seam_guard.h"
#include "test_site.h"

using testsupport::LogCapture;

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// Neither SetUp nor TearDown calls the base version, so work put into TestSiteFixture's SetUp or
// TearDown would not run for these tests. The message box lambda captures this and must not be
// called once the fixture is gone.
class LibMainFichiers : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        // The memory belongs to the program, not to the fixture: without the reset, a folder made
        // or reported by one test would be skipped silently in the next one of the same run.
        Lib_Main::resetFolderMemory();
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            prompts << r.prompt;
            return mb::vbOK;
        });
    }
    void TearDown() override {}
    bool isDir(const QString& windowsPath) const {
        return QFileInfo(site.native(windowsPath)).isDir();
    }

    // Texts of the boxes shown, in order; tests use the count to prove that a call stayed silent.
    QStringList prompts;
};

} // namespace

// The two names with a blank before the dot need different lookups. "Titre .mp3" is not on the
// disk and is found as "Titre.mp3", while "Autre .mp3" exists only with its blank, so always
// removing the blank would miss it.
TEST_F(LibMainFichiers, FileExistFindsFilesFoldersAndBlankBeforeTheDot) {
    site.writeFile(u"C:\\Sons\\Titre.mp3"_s, "id3");
    site.writeFile(u"C:\\Sons\\Autre .mp3"_s, "id3");
    site.writeFile(u"C:\\Sons\\Vide.mp3"_s, "");
    struct Case {
        const char* name;
        QString path;
        // Passed as the third argument: when true, a file of zero bytes counts as missing, so
        // Vide.mp3 gives true without it and false with it. A folder still counts as existing.
        bool nonEmpty;
        bool exists;
    };
    const Case cases[] = {
        {"empty name", QString(), false, false},
        {"blanks only", u"   "_s, false, false},
        {"blank before the dot: the name without it", u"C:\\Sons\\Titre .mp3"_s, false, true},
        {"blank before the dot: the name as given", u"C:\\Sons\\Autre .mp3"_s, true, true},
        {"other case", u"c:\\SONS\\titre.MP3"_s, true, true},
        {"surrounding blanks", u"  C:\\Sons\\Titre.mp3  "_s, true, true},
        {"a tab is no blank", u"C:\\Sons\\Titre.mp3\t"_s, false, false},
        {"folder without trailing backslash", u"C:\\Sons"_s, true, true},
        {"folder with trailing backslash", u"C:\\Sons\\"_s, false, false},
        {"empty file", u"C:\\Sons\\Vide.mp3"_s, false, true},
        {"empty file counted missing", u"C:\\Sons\\Vide.mp3"_s, true, false},
        {"wildcards", u"C:\\Sons\\T*.MP?"_s, true, true},
        {"wildcards matching nothing", u"C:\\Sons\\*.wav"_s, false, false},
        {"missing", u"C:\\Sons\\Absent.mp3"_s, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Main::File_Exist(c.path, u"Test:Case"_s, c.nonEmpty), c.exists);
    }
}

// A deletion that succeeds logs nothing. Four calls fail below but only three lines appear,
// because a missing .GPX file returns false without a word.
TEST_F(LibMainFichiers, FileDeleteDeletesAndLogsEachFailure) {
    site.writeFile(u"C:\\Sons\\a.mp3"_s, "id3");
    site.writeFile(u"C:\\Sons\\vide.mp3"_s, "");
    QDir().mkpath(site.native(u"C:\\Sons\\Dossier"_s));
    LogCapture log;
    EXPECT_TRUE(Lib_Main::File_Delete(u"C:\\Sons\\a.mp3"_s, 0, 0));
    // An empty file has to be found and deleted here, whereas File_Copy treats an empty source as
    // missing.
    EXPECT_TRUE(Lib_Main::File_Delete(u"C:\\Sons\\vide.mp3"_s, 0, 0));
    EXPECT_FALSE(QFile::exists(site.native(u"C:\\Sons\\a.mp3"_s)));
    EXPECT_FALSE(QFile::exists(site.native(u"C:\\Sons\\vide.mp3"_s)));
    EXPECT_TRUE(log.texts().isEmpty());

    EXPECT_FALSE(Lib_Main::File_Delete(u" "_s, 0, 0));
    // This relies on the deletion above: the same path is now a missing file.
    EXPECT_FALSE(Lib_Main::File_Delete(u"C:\\Sons\\a.mp3"_s, 0, 0));
    EXPECT_FALSE(Lib_Main::File_Delete(u"C:\\Sons\\trace.GPX"_s, 0, 0));
    EXPECT_FALSE(Lib_Main::File_Delete(u"C:\\Sons\\Dossier"_s, 0, 0));
    EXPECT_EQ(log.texts(), (QStringList{u"Warning: File_Delete: File name null"_s,
                                        u"Warning: File_Delete: File not found: C:\\Sons\\a.mp3"_s,
                                        u"File_Delete: Err: 5 |C:\\Sons\\Dossier"_s}));
    // Only the deletion that was tried and refused is an incident; a blank or missing name is
    // logged as a plain warning.
    EXPECT_TRUE(log.loggedAsIncident(u"File_Delete: Err: 5 |C:\\Sons\\Dossier"_s));
    EXPECT_FALSE(log.loggedAsIncident(u"Warning: File_Delete: File name null"_s));
    EXPECT_TRUE(isDir(u"C:\\Sons\\Dossier"_s));
}

TEST_F(LibMainFichiers, FileCopyCopiesAndLogsEachCase) {
    site.writeFile(u"C:\\Sons\\a.mp3"_s, "new bytes");
    // The target already exists with other bytes, so the first copy proves that it is replaced.
    site.writeFile(u"D:\\Cible\\a.mp3"_s, "old");
    site.writeFile(u"C:\\Sons\\vide.mp3"_s, "");
    // A file where the target needs a folder: no folder can be made under it, which forces the
    // copy to fail.
    site.writeFile(u"C:\\Sons\\fichier"_s, "a file, not a folder");
    {
        LogCapture log;
        EXPECT_TRUE(Lib_Main::File_Copy(u"C:\\Sons\\a.mp3"_s, u"D:\\Cible\\a.mp3"_s, 5764, 0));
        EXPECT_EQ(site.readFile(u"D:\\Cible\\a.mp3"_s), "new bytes");
        // Neither D:\Neuf nor D:\Neuf\Sous exists yet, so the copy has to make both levels.
        EXPECT_TRUE(Lib_Main::File_Copy(u"C:\\Sons\\a.mp3"_s, u"D:\\Neuf\\Sous\\b.mp3"_s, 0, 0));
        EXPECT_EQ(site.readFile(u"D:\\Neuf\\Sous\\b.mp3"_s), "new bytes");
        EXPECT_TRUE(log.texts().isEmpty());
    }

    struct Case {
        const char* name;
        QString source;
        QString target;
        bool result;
        QStringList lines;
    };
    // Start of the line logged when both paths name one file, whether spelled alike or in another
    // case. Such a call returns true although nothing is copied.
    const QString same = u"File_Copy: Source = Target: |Source: C:\\Sons\\a.mp3  Target: "_s;
    // The lines are beginnings of the expected log lines. A copy that fails on the target logs the
    // error, then the free space of the target's first three characters: "C:\" for a drive, but
    // "\\s" for \\serveur\partage, which is no root and so reads 0,00 Ko.
    const Case cases[] = {
        {"blank source", u"  "_s, u"D:\\x"_s, false, {u"Err: File_Copy: File name null"_s}},
        {"missing source",
         u"C:\\Sons\\b.mp3"_s,
         u"D:\\x"_s,
         false,
         {u"Err: File_Copy: File not found: C:\\Sons\\b.mp3"_s}},
        {"empty source counts as missing",
         u"C:\\Sons\\vide.mp3"_s,
         u"D:\\x"_s,
         false,
         {u"Err: File_Copy: File not found: C:\\Sons\\vide.mp3"_s}},
        {"missing track file", u"C:\\Sons\\b.gpx"_s, u"D:\\x"_s, false, {}},
        {"same text",
         u"C:\\Sons\\a.mp3"_s,
         u"C:\\Sons\\a.mp3"_s,
         true,
         {same + u"C:\\Sons\\a.mp3"_s}},
        {"same file, other case",
         u"C:\\Sons\\a.mp3"_s,
         u"c:\\sons\\A.MP3"_s,
         true,
         {same + u"c:\\sons\\A.MP3"_s}},
        {"target under a file",
         u"C:\\Sons\\a.mp3"_s,
         u"C:\\Sons\\fichier\\a.mp3"_s,
         false,
         {u"File_Copy: Err: 3 |Source: C:\\Sons\\a.mp3  Target: C:\\Sons\\fichier\\a.mp3"_s,
          u"Free space for C:\\: "_s}},
        {"share that does not exist",
         u"C:\\Sons\\a.mp3"_s,
         u"\\\\serveur\\partage\\a.mp3"_s,
         false,
         {u"File_Copy: Err: 3 |Source: C:\\Sons\\a.mp3  Target: \\\\serveur\\partage\\a.mp3"_s,
          u"Free space for \\\\s: 0,00 Ko"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the lines of earlier cases out of the count.
        LogCapture caseLog;
        EXPECT_EQ(Lib_Main::File_Copy(c.source, c.target, 0, 0), c.result);
        const QStringList lines = caseLog.texts();
        // The loop below indexes c.lines by the position in lines, so a differing count has to
        // stop the test here.
        ASSERT_EQ(lines.size(), c.lines.size()) << lines.join(u" / "_s).toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Only the beginning is compared, since the free space of C: depends on the machine.
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
            EXPECT_EQ(caseLog.loggedAsIncident(lines[i]), lines[i].startsWith(u"File_Copy: Err"_s));
        }
    }
    // Copying a file onto itself could have emptied it; the source must come through all the cases
    // unchanged.
    EXPECT_EQ(site.readFile(u"C:\\Sons\\a.mp3"_s), "new bytes");
}

TEST_F(LibMainFichiers, CheckAndCreateFolderMakesEachLevelOnce) {
    QDir().mkpath(site.native(u"D:\\"_s));
    Lib_Main::CheckAndCreateFolder(u"D:\\A\\B\\C"_s, true);
    EXPECT_TRUE(isDir(u"D:\\A\\B\\C\\"_s));
    EXPECT_TRUE(prompts.isEmpty());

    // A folder found or made once is never looked at again in this run.
    ASSERT_TRUE(QDir(site.native(u"D:\\A"_s)).removeRecursively());
    // The folders were removed behind the function's back, so a call that looked at the disk would
    // make them again. The spellings differ from the first call in the trailing backslash and the
    // case, and D:\A\B was only a level on the way to C: the memory must match all of these.
    Lib_Main::CheckAndCreateFolder(u"D:\\A\\B\\C\\"_s, true);
    Lib_Main::CheckAndCreateFolder(u"d:\\a\\b\\"_s, true);
    EXPECT_FALSE(isDir(u"D:\\A"_s));

    // Cleaned before it is made.
    Lib_Main::CheckAndCreateFolder(u"D:\\Rock/Pop:2024"_s, true);
    // The slash and the second colon become blanks, while the drive's own colon stays.
    EXPECT_TRUE(isDir(u"D:\\Rock Pop 2024"_s));
}

TEST_F(LibMainFichiers, CheckAndCreateFolderReportsALevelOncePerRun) {
    // No such share exists in the site, so the first level, \\Serveur\Partage\, already fails and
    // is the one reported.
    const QString first = u"\\\\Serveur\\Partage\\Dossier\\"_s;
    Lib_Main::CheckAndCreateFolder(first, true);
    ASSERT_EQ(prompts.size(), 1);
    // The level first, then the folder cleaned and as given (line breaks may become blanks).
    const auto namesLevel = [](const QString& prompt, const QString& level) {
        const QString head = u"Dossier '"_s + level;
        return prompt.startsWith(head) && prompt.size() > head.size() &&
               prompt[head.size()].isSpace();
    };
    EXPECT_TRUE(namesLevel(prompts[0], u"\\\\Serveur\\Partage\\"_s)) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(u"' non trouvé"_s));

    // The same folder again: nothing; a folder below: the first deeper level that fails.
    Lib_Main::CheckAndCreateFolder(first, true);
    Lib_Main::CheckAndCreateFolder(u"\\\\Serveur\\Partage\\Autre\\X"_s, true);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(namesLevel(prompts[1], u"\\\\Serveur\\Partage\\Autre\\"_s))
        << prompts[1].toStdString();

    // Not asked to report, or an administrative share: silent.
    Lib_Main::CheckAndCreateFolder(u"Q:\\Lecteur\\Absent\\"_s, false);
    Lib_Main::CheckAndCreateFolder(u"\\\\PC\\C$\\Sons\\"_s, true);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_FALSE(isDir(u"Q:\\Lecteur"_s));
}

// The unit is chosen before rounding: 1048575 bytes is still below 1 Mo, and 1048575 / 1024 =
// 1023.999 is then written as 1 024,00 Ko. To is the largest unit, so 1024^6 bytes become 1 048
// 576,00 To.
TEST_F(LibMainFichiers, LibSizeWritesFrenchSizes) {
    // Thousands are separated by a no-break space; an ordinary blank in the expected text would
    // not compare equal.
    const QString nbsp(QChar(0x00A0));
    struct Case {
        double bytes;
        QString text;
    };
    const Case cases[] = {
        {0, u"0,00 Ko"_s},
        {1024, u"1,00 Ko"_s},
        {1536, u"1,50 Ko"_s},
        {1048575, u"1"_s + nbsp + u"024,00 Ko"_s},
        {1048576, u"1,00 Mo"_s},
        {1024.0 * 1024 * 1024, u"1,00 Go"_s},
        {5.0 * 1024 * 1024 * 1024, u"5,00 Go"_s},
        {1024.0 * 1024 * 1024 * 1024, u"1,00 To"_s},
        {1024.0 * 1024 * 1024 * 1024 * 1024 * 1024,
         u"1"_s + nbsp + u"048"_s + nbsp + u"576,00 To"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Lib_Main::LibSize(c.bytes), c.text);
    }
}

TEST_F(LibMainFichiers, FreeSpaceOfDrivesAndUnknownRoots) {
    // The amount depends on the machine, so it can only be checked as positive; blank or unknown
    // roots give 0.
    EXPECT_GT(Lib_Main::CheckFreeSpace(u"C:\\"_s), 0);
    EXPECT_EQ(Lib_Main::CheckFreeSpace(u"  "_s), 0);
    EXPECT_EQ(Lib_Main::CheckFreeSpace(u"\\\\s"_s), 0);
    EXPECT_EQ(Lib_Main::CheckFreeSpace(u"Q:\\"_s), 0);
}

TEST_F(LibMainFichiers, SelectionDossierOpensOnTheStartFolder) {
    struct Case {
        const char* name;
        QString start;
        QString title;
        // Without a value the dialog counts as cancelled, and the function returns "*" instead of
        // a folder.
        std::optional<QString> answer;
        QString preselected;
        QString expectedTitle;
        QString result;
    };
    // The preselected folder is the start path up to its last backslash, whether it names a file
    // or a folder: C:\Musique\titre.mp3 gives C:\Musique, but C:\Musique gives C:. An empty title
    // is replaced by a default one, and the chosen folder comes back with a trailing backslash.
    const Case cases[] = {
        {"file path", u"C:\\Musique\\titre.mp3"_s, u"Choix"_s, u"C:\\Musique\\Jazz"_s,
         u"C:\\Musique"_s, u"Choix"_s, u"C:\\Musique\\Jazz\\"_s},
        {"folder without backslash", u"C:\\Musique"_s, QString(), u"D:\\Neuf\\Dossier"_s, u"C:"_s,
         u"Sélectionnez un dossier: "_s, u"D:\\Neuf\\Dossier\\"_s},
        {"no start: the program folder", QString(), QString(), std::nullopt, u"C:\\Tarvik"_s,
         u"Sélectionnez un dossier: "_s, u"*"_s},
    };
    QDir().mkpath(site.native(u"D:\\"_s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::win::FileDialogRequest seen;
        // The lambda refers to seen and c; declared after them, the guard is destroyed first.
        const testsupport::SeamGuard fileDialogSeam(&platform::win::setFileDialogAnswerer,
                                                    [&](const platform::win::FileDialogRequest& r) {
                                                        seen = r;
                                                        return c.answer;
                                                    });
        EXPECT_EQ(Lib_Main::SelectionDossier(nullptr, c.start, c.title), c.result);
        EXPECT_EQ(seen.kind, platform::win::FileDialogRequest::Kind::Folder);
        EXPECT_EQ(seen.initialFolder, c.preselected);
        EXPECT_EQ(seen.title, c.expectedTitle);
        if (c.result != u"*"_s) {
            // The dialog's answer is only text, so the function itself must have made
            // D:\Neuf\Dossier.
            EXPECT_TRUE(isDir(c.result));
        }
    }
}

TEST_F(LibMainFichiers, SpecialAndWindowsFolders) {
    const QString autostart = Lib_Main::GetSpecialFolderLocation(Lib_Main::CSIDL_STARTUP);
    EXPECT_FALSE(autostart.endsWith(u'\\'));
    EXPECT_EQ(platform::win::toNativePath(autostart),
              qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart"_s);
    EXPECT_EQ(Lib_Main::GetSpecialFolderLocation(Lib_Main::CSIDL_PROGRAM_FILES),
              u"C:\\Program Files"_s);
    // An id without a known folder gives an empty string, not an error.
    EXPECT_EQ(Lib_Main::GetSpecialFolderLocation(5), QString());
    EXPECT_EQ(Lib_Main::GetWinDir(), u"C:\\Windows"_s);
    EXPECT_EQ(Lib_Main::GetWinSysDir(), u"C:\\Windows\\System32"_s);
}
