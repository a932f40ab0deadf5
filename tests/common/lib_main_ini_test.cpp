/*
 * Checks reading and writing of ini files, of a registry store kept in ini files, and of the
 * read-only attribute, all through Windows-style paths that a test site maps to native files. A
 * typical test puts bytes in place with the site, calls Lib_Main, then compares both the returned
 * value and the raw file. LogCapture shows what was logged on the way, which matters as much as
 * the result: recoveries must stay silent and real failures must be heard. Tables of cases carry
 * the edge values, each run under its own trace name.
 */
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_settings.h"
#include "file_size_limit.h"
#include "log_capture.h"
#include "test_site.h"

using testsupport::LogCapture;

using namespace Qt::StringLiterals;

namespace {

const QString kIni = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s;

class LibMainIni : public testsupport::TestSiteFixture {
protected:
    // Lib_Main keeps its folder memory between calls, so it is reset before each test; otherwise a
    // folder met by an earlier test could change how a later one behaves.
    void SetUp() override { Lib_Main::resetFolderMemory(); }
};

} // namespace

TEST_F(LibMainIni, LectureIniReadsWholeValuesAndDefaults) {
    const QByteArray longValue(300, 'x');
    // The key is stored as "Long" and asked below as "long", so the first case also proves that
    // key names match whatever their case. "Vide=" is present but has no text, which is not the
    // same as a missing key.
    site.writeFile(kIni, "[Reglages]\r\nLong=" + longValue + "\r\nVide=\r\n");
    struct Case {
        const char* name;
        QString file;
        QString key;
        QString fallback;
        QString expected;
    };
    // The default is for a missing key, a missing file or a name that cannot be a file. A key that
    // exists with nothing after the equals sign gives an empty string, not "d".
    const Case cases[] = {
        {"a 300-character value comes back whole", kIni, u"long"_s, u"d"_s,
         QString::fromLatin1(longValue)},
        {"missing key", kIni, u"Absent"_s, u"d"_s, u"d"_s},
        {"missing key, empty default", kIni, u"Absent"_s, QString(), QString()},
        {"empty value", kIni, u"Vide"_s, u"d"_s, QString()},
        {"missing file", u"C:\\Nulle\\Part.ini"_s, u"Long"_s, u"d"_s, u"d"_s},
        {"bad file name", u"Set?tings.ini"_s, u"Long"_s, u"d"_s, u"d"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lib_Main::LectureIni(c.file, u"Reglages"_s, c.key, c.fallback), c.expected);
    }
}

TEST_F(LibMainIni, EcritureIniRecoversFromMissingFolderAndReadOnlyFile) {
    LogCapture log;
    const QString deep = u"C:\\Tarvik\\Nouveau\\Dossier\\Test.ini"_s;
    // None of the folders has been made by the test, so the write must create the path before it
    // can create the file.
    ASSERT_TRUE(Lib_Main::EcritureIni(deep, u"S"_s, u"K"_s, u"1"_s));
    EXPECT_EQ(site.readFile(deep), "[S]\r\nK=1\r\n");

    const QString native = site.native(deep);
    // Without WriteOwner the file counts as read-only, and the next write has to clear that before
    // it can store "2".
    ASSERT_TRUE(QFile::setPermissions(native, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(Lib_Main::EcritureIni(deep, u"S"_s, u"K"_s, u"2"_s));
    // Section and key are asked in lower case although they were written in capitals.
    EXPECT_EQ(Lib_Main::LectureIni(deep, u"s"_s, u"k"_s, QString()), u"2"_s);
    // The write permission stays on the file afterwards; the read-only state is not put back.
    EXPECT_TRUE(QFileInfo(native).permission(QFileDevice::WriteOwner));
    // Both obstacles were overcome, so neither may leave a line in the log.
    EXPECT_TRUE(log.texts().isEmpty());
}

// A write that still fails once the folder is there and the read-only attribute cleared (here a
// file that cannot grow, as on a full disk) is said in the incidents with its cause, once for
// each file however often it is tried again; the file stays as it was.
TEST_F(LibMainIni, AFailedWriteIsSaidOnceForEachFile) {
    const QString other = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Positions.Ini"_s;
    site.writeFile(kIni, "[Radio]\r\nNom=Avant\r\n");
    const QByteArray big(8192, 'x');
    // The limit applies in a child process, so the test's own process can still write. What
    // happened there comes back as text, one line for each result, and is judged by the parent.
    // The 8192-byte value cannot fit in 4096 bytes, so each write fails partway.
    const std::optional<QByteArray> said = testsupport::inChildWithFileSizeLimit(4096, [&] {
        LogCapture log;
        QByteArray out;
        // One file is tried three times, with another in between, so that remembering just the
        // last failed file would not be enough to pass.
        for (const QString& file : {kIni, kIni, other, kIni}) {
            out += Lib_Main::EcritureIni(file, u"Radio"_s, u"Nom"_s, QString::fromLatin1(big))
                       ? "written\n"
                       : "refused\n";
        }
        for (const QString& text : log.texts()) {
            // The prefix tells the parent whether a text reached the incidents or was an ordinary
            // log line.
            out += (log.loggedAsIncident(text) ? "incident " : "line ") + text.toUtf8() + '\n';
        }
        return out;
    });
    ASSERT_TRUE(said.has_value());
    const QStringList lines = QString::fromUtf8(*said).split(u'\n', Qt::SkipEmptyParts);
    // The loop ran before the log was read, so the first four lines are the four write results.
    EXPECT_EQ(lines.mid(0, 4), QStringList(4, u"refused"_s));
    for (const QString& file : {kIni, other}) {
        SCOPED_TRACE(file.toStdString());
        const QString opening =
            u"incident Écriture impossible dans le fichier « "_s + file + u" » : "_s;
        EXPECT_EQ(lines.filter(opening).size(), 1) << lines.join(u'\n').toStdString();
    }
    // The cause given must not be missing rights, since the files could be opened and only their
    // size was the obstacle.
    EXPECT_TRUE(lines.filter(u"Droits insuffisants"_s).isEmpty());
    EXPECT_EQ(site.readFile(kIni), "[Radio]\r\nNom=Avant\r\n");
}

TEST_F(LibMainIni, EcritureIniRefusesBlankNamesAndBadFiles) {
    struct Case {
        const char* name;
        QString file;
        QString section;
        QString key;
    };
    const Case cases[] = {
        {"blank section", kIni, u"   "_s, u"K"_s},
        {"blank key", kIni, u"S"_s, u" "_s},
        {"wildcard in a name without drive", u"a*.ini"_s, u"S"_s, u"K"_s},
        {"colon in a network name", u"\\\\Serveur\\Par:tage\\a.ini"_s, u"S"_s, u"K"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Lib_Main::EcritureIni(c.file, c.section, c.key, u"v"_s));
    }
    // The two blank-name cases aimed at this valid path, so its absence shows that they were
    // refused before a file was created.
    EXPECT_FALSE(QFile::exists(site.native(kIni)));
}

TEST_F(LibMainIni, RegistryValuesOfEachType) {
    using namespace Lib_Main;
    const QString key = u"Software\\Tarvik\\Feedmill"_s;
    struct Case {
        const char* name;
        QString valueName;
        QString written;
        int32_t type;
        QString readBack;
    };
    // What is read back can differ from what was written. A number is parsed from the start of the
    // text, so "2.5 fois" gives 2 and "abc" gives 0, while an empty text stays empty instead of
    // becoming 0.
    const Case cases[] = {
        {"text", u"Style"_s, u"Bleu nuit"_s, REG_SZ, u"Bleu nuit"_s},
        {"text with blanks and quotes kept", u"Blancs"_s, u"  \"a\"  "_s, REG_SZ, u"  \"a\"  "_s},
        {"Windows-1252 text", u"Titre"_s, u"Émission d'été"_s, REG_SZ, u"Émission d'été"_s},
        {"expandable asked: written as text", u"Chemin"_s, u"%ProgramFiles%\\X"_s, REG_EXPAND_SZ,
         u"%ProgramFiles%\\X"_s},
        {"number", u"ThemeActive"_s, u"17"_s, REG_DWORD, u"17"_s},
        {"negative number", u"Negatif"_s, u"-5"_s, REG_DWORD, u"-5"_s},
        {"number taken from the text's start", u"Arrondi"_s, u"2.5 fois"_s, REG_DWORD, u"2"_s},
        {"text without a number", u"Zero"_s, u"abc"_s, REG_DWORD, u"0"_s},
        {"empty number", u"SansDonnee"_s, QString(), REG_DWORD, QString()},
        {"empty text", u"TexteVide"_s, QString(), REG_SZ, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetRegValue(HKEY_LOCAL_MACHINE, key, c.valueName, c.written, c.type), 0);
        // A leftover text makes a read that forgets to set its output fail, notably where the
        // expected value is empty.
        QString value = u"stale"_s;
        // The key is written in mixed case and read in capitals, so key paths must match without
        // regard to case.
        EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, key.toUpper(), c.valueName, value), 0);
        EXPECT_EQ(value, c.readBack);
    }
    // Kept in the local-machine file only.
    QString other = u"stale"_s;
    // A value that does not exist is no error: the code is 0 and the output is emptied.
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, key, u"Style"_s, other), 0);
    EXPECT_EQ(other, QString());
}

TEST_F(LibMainIni, RegistryStoreIsAFileOfOurs) {
    using namespace Lib_Main;
    // The store is written by hand here, to fix the format that reads must accept: a section for
    // each key, "@" for the default value, and a type prefix before the data.
    site.writeFile(u"C:\\Windows\\Registry\\HKEY_LOCAL_MACHINE.ini"_s,
                   "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tk7.exe]\r\n"
                   "@=sz:\"C:\\Tarvik\\Tk7.exe\"\r\n"
                   "Path=expand_sz:\"%SystemRoot%\\x\"\r\n"
                   "Blob=hex(3):01,02,03\r\n"
                   "Big=dword:ffffffff\r\n");
    const QString key = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TK7.exe"_s;
    struct Case {
        const char* name;
        QString valueName;
        int32_t code;
        QString value;
    };
    // An empty value name reads the "@" entry. The dword ffffffff has all 32 bits set, which as a
    // signed number is -1. A type that is neither text nor number gives kRegMoreData and an empty
    // output.
    const Case cases[] = {
        {"default value", QString(), 0, u"C:\\Tarvik\\Tk7.exe"_s},
        {"expandable text comes back unexpanded", u"Path"_s, 0, u"%SystemRoot%\\x"_s},
        {"other types: more data", u"Blob"_s, kRegMoreData, QString()},
        {"numbers are signed", u"Big"_s, 0, u"-1"_s},
        {"missing value", u"Absent"_s, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString value = u"stale"_s;
        EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, key, c.valueName, value), c.code);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(LibMainIni, RegistryPathsRootsAndMissingKeys) {
    using namespace Lib_Main;
    QString value = u"stale"_s;
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, QString(), u"x"_s, value), kRegMissingPath);
    EXPECT_EQ(value, QString());
    // Reading accepts an empty value name, but writing with one is refused with the same code as
    // an empty path.
    EXPECT_EQ(SetRegValue(HKEY_CURRENT_USER, u"A"_s, QString(), u"v"_s, REG_SZ), kRegMissingPath);
    EXPECT_EQ(SetRegValue(HKEY_CURRENT_USER, QString(), u"x"_s, u"v"_s, REG_SZ), kRegMissingPath);
    EXPECT_TRUE(site.readFile(u"C:\\Windows\\Registry\\HKEY_CURRENT_USER.ini"_s).isEmpty());

    // A missing key is created, empty, by a read.
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, u"Software\\Neuf"_s, u"x"_s, value), 0);
    EXPECT_EQ(site.readFile(u"C:\\Windows\\Registry\\HKEY_CURRENT_USER.ini"_s),
              "[Software\\Neuf]\r\n");

    // Root 0 follows the platform: the current user on the NT family.
    Lib_Public::PbTVersionOS.dwPlatformId = 2;
    EXPECT_EQ(SetRegValue(0, u"Software\\Neuf"_s, u"Plateforme"_s, u"NT"_s, REG_SZ), 0);
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, u"Software\\Neuf"_s, u"Plateforme"_s, value), 0);
    EXPECT_EQ(value, u"NT"_s);
    // With another platform number, root 0 no longer leads to the current user, so the value just
    // stored there is not found.
    Lib_Public::PbTVersionOS.dwPlatformId = 0;
    EXPECT_EQ(GetRegValue(0, u"Software\\Neuf"_s, u"Plateforme"_s, value), 0);
    EXPECT_EQ(value, QString());

    // A number beyond 32 bits is refused, not written and not reported as written.
    LogCapture log;
    // 3000000000 is above 2147483647, the largest signed 32-bit number.
    EXPECT_NE(SetRegValue(HKEY_CURRENT_USER, u"A"_s, u"Trop"_s, u"3000000000"_s, REG_DWORD), 0);
    EXPECT_TRUE(log.errorLogged());
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, u"A"_s, u"Trop"_s, value), 0);
    EXPECT_EQ(value, QString());
}

TEST_F(LibMainIni, RemoveFlagClearsOnlyWhatIsSet) {
    const QString file = u"C:\\Tarvik\\lecture.ini"_s;
    site.writeFile(file, "x");
    const QString native = site.native(file);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    const auto writable = readOnly | QFileDevice::WriteOwner;
    struct Case {
        const char* name;
        QFileDevice::Permissions before;
        int32_t mask;
        bool writableAfter;
    };
    // Bit 1 of the mask stands for read-only. The mask 2 + 32 = 34 does not contain it, so the
    // file must stay read-only.
    const Case cases[] = {
        {"read-only cleared", readOnly, 1, true},
        {"not read-only: unchanged", writable, 1, true},
        {"other bits leave read-only", readOnly, 2 + 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file, so each sets its own starting permissions and does not depend
        // on the one before.
        ASSERT_TRUE(QFile::setPermissions(native, c.before));
        Lib_Main::RemoveFlag(file, c.mask);
        EXPECT_EQ(QFileInfo(native).permission(QFileDevice::WriteOwner), c.writableAfter);
    }
    LogCapture log;
    // A blank name is ignored without a word, whereas a proper name with no file behind it is
    // logged as an error.
    Lib_Main::RemoveFlag(u"   "_s, 1);
    EXPECT_FALSE(log.errorLogged());
    Lib_Main::RemoveFlag(u"C:\\Tarvik\\absent.ini"_s, 1);
    EXPECT_TRUE(log.errorLogged());
}
