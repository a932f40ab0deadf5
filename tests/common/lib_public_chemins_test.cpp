/*
 * Pins down how paths are completed, split, cleaned and judged, and which file number is reported
 * free. Most tests run a table of inputs against exact texts, with a trace naming the failing row.
 * Splitting leaves its result in the shared PbTRepFicExt instead of returning it, so it must be
 * read before the next call. The file number test changes shared state by claiming number 1 and
 * gives it back at the end.
 */
#include <gtest/gtest.h>

#include "common/lib_public_chemins.h"
#include "log_capture.h"
#include "platform/win/file_system.h"
#include "test_site.h"

using testsupport::LogCapture;

using namespace Qt::StringLiterals;

TEST(LibPublicChemins, CheckRepAddsOnlyItsOwnSeparator) {
    struct Case {
        QString in;
        QString local;
        QString ftp;
    };
    // Each function looks only for its own separator at the end, so "C:\Data\" still gains a "/"
    // in the FTP form. Empty text stays empty, but two blanks count as text and get a separator.
    const Case cases[] = {
        {u"C:\\Data"_s, u"C:\\Data\\"_s, u"C:\\Data/"_s},
        {u"C:\\Data\\"_s, u"C:\\Data\\"_s, u"C:\\Data\\/"_s},
        {u"/podcast/"_s, u"/podcast/\\"_s, u"/podcast/"_s},
        {QString(), QString(), QString()},
        {u"  "_s, u"  \\"_s, u"  /"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Lib_Public::CheckRep(c.in), c.local);
        EXPECT_EQ(Lib_Public::CheckRepFTP(c.in), c.ftp);
    }
}

TEST(LibPublicChemins, EclateRepFicExtSplitsFolderTitleAndExtension) {
    struct Case {
        QString path;
        QString rep;
        QString file;
        QString ext;
    };
    // The last "\" ends the folder and the last dot after it starts the extension, so
    // "Archive.tar.gz" gives "Archive.tar" and ".gz", and the dot in "C:\a.b\" is ignored. A bare
    // ".ini" is the odd row: it comes back as both folder and extension, with an empty title.
    const Case cases[] = {
        {u"C:\\Sons\\Jingle.mp3"_s, u"C:\\Sons\\"_s, u"Jingle"_s, u".mp3"_s},
        {u"C:\\Sons\\Archive.tar.gz"_s, u"C:\\Sons\\"_s, u"Archive.tar"_s, u".gz"_s},
        {u"C:\\Sons\\"_s, u"C:\\Sons\\"_s, QString(), QString()},
        {u"Jingle.mp3"_s, QString(), u"Jingle"_s, u".mp3"_s},
        {u"C:\\a.b\\Jingle"_s, u"C:\\a.b\\"_s, u"Jingle"_s, QString()},
        {u".ini"_s, u".ini"_s, QString(), u".ini"_s},
        {u"   "_s, QString(), QString(), QString()},
        {QString(), QString(), QString(), QString()},
        {u"  D:\\x\\y.wav  "_s, u"D:\\x\\"_s, u"y"_s, u".wav"_s},
        // Only blanks are trimmed: a tab stays part of the extension.
        {u"C:\\Sons\\a.mp3\t"_s, u"C:\\Sons\\"_s, u"a"_s, u".mp3\t"_s},
    };
    // Starting from "old" shows a field that a call leaves unwritten, which matters for the rows
    // that expect empty parts.
    Lib_Public::PbTRepFicExt = {u"old"_s, u"old"_s, u"old"_s};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Lib_Public::EclateRepFicExt(c.path);
        EXPECT_EQ(Lib_Public::PbTRepFicExt.Rep, c.rep);
        EXPECT_EQ(Lib_Public::PbTRepFicExt.Fic, c.file);
        EXPECT_EQ(Lib_Public::PbTRepFicExt.Ext, c.ext);
    }
}

TEST(LibPublicChemins, NettoieNomDeDossierKeepsAPath) {
    struct Case {
        QString in;
        QString out;
    };
    // A forbidden character becomes a blank, runs of blanks shrink to one, and blanks before a "\"
    // or at the end go. So "100%\" turns into "100 \" and then "100\". Two or more dots in a row
    // vanish without a blank, as in "x...y" to "xy". The drive colon and the leading "\\" of a
    // server path survive.
    const Case cases[] = {
        {u"C:\\Mes Sons\\Rock/Pop:2024\\"_s, u"C:\\Mes Sons\\Rock Pop 2024\\"_s},
        {u"C:\\Dossier \\Sous  \\"_s, u"C:\\Dossier\\Sous\\"_s},
        {u"C:\\..\\Sons"_s, u"C:\\\\Sons"_s},
        {u"\\\\Serveur\\Part|age\\100%\\"_s, u"\\\\Serveur\\Part age\\100\\"_s},
        {u"D:\\a*b?c\"d<e>f,g"_s, u"D:\\a b c d e f g"_s},
        {u"C:\\x...y\\"_s, u"C:\\xy\\"_s},
        {u"C:\\Espaces   en trop\\  "_s, u"C:\\Espaces en trop\\"_s},
        {u"C:"_s, u"C:"_s},
        {u"C:\\Sons\\\t"_s, u"C:\\Sons\\\t"_s}, // a tab is no blank: it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Lib_Public::NettoieNomDeDossier(c.in), c.out);
    }
}

TEST(LibPublicChemins, NomFichierCorrect) {
    struct Case {
        QString name;
        bool ok;
    };
    // A colon passes after the drive letter but not inside a server path. The "?" in the first row
    // is accepted, while "*", a quote and "|" are refused. An empty name counts as correct.
    const Case cases[] = {
        {u"C:\\Set?tings\\a.ini"_s, true},
        {u"\\\\Serveur\\Partage\\a.ini"_s, true},
        {u"\\\\Serveur\\Par:tage\\a.ini"_s, false},
        {u"a*.ini"_s, false},
        {u"a\"b.ini"_s, false},
        {u"a|b.ini"_s, false},
        {u"Win.ini"_s, true},
        {QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Lib_Public::NomFichierCorrect(c.name), c.ok);
    }
}

TEST(LibPublicChemins, CheckFreeFileTracesOnlyWhenAnotherFileIsOpen) {
    LogCapture log;
    EXPECT_EQ(Lib_Public::CheckFreeFile(u"Niveaux"_s, true), 1);
    EXPECT_TRUE(log.texts().isEmpty());

    // With number 1 taken the next free one is 2, and only then does the flag lead to a log line.
    platform::win::fs::claimFileNumber(1);
    EXPECT_EQ(Lib_Public::CheckFreeFile(u"Niveaux"_s, false), 2);
    EXPECT_TRUE(log.texts().isEmpty());
    EXPECT_EQ(Lib_Public::CheckFreeFile(u"Niveaux"_s, true), 2);
    EXPECT_EQ(log.texts(), QStringList{u"FreeFile #: 2 |Sub: Niveaux"_s});
    // Claimed numbers are shared by the process, so number 1 is released and seen to be free
    // again.
    platform::win::fs::releaseFileNumber(1);
    EXPECT_EQ(Lib_Public::CheckFreeFile(u"Niveaux"_s, true), 1);
}
