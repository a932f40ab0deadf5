/*
 * Checks the system information helpers: the Windows version text, file attributes, file details
 * and versions, and the network shares of this computer. Version tests replace the source of the
 * system version through a SeamGuard and then read both the returned text and two globals that
 * GetOSDisplayString may set. File tests work on a test site that maps Windows paths to native
 * files. Share tests write a small share table there, which the enumeration, the UNC conversion
 * and the path mapping must all read in the same way.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>

#include <gtest/gtest.h>

#include "common/lib_main_systeme.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/sysinfo.h"
#include "seam_guard.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

using platform::win::OsVersion;

class OsDisplayTest : public ::testing::Test {
protected:
    // GetOSDisplayString leaves these globals alone for versions it does not know, so a value from
    // an earlier test would otherwise remain visible.
    void SetUp() override {
        Lib_Main::PbLVersionWindows = 0;
        Lib_Main::PbBWindows64 = false;
    }
};

// Fields not given here keep the defaults of OsVersion, which the cases rely on to describe a
// workstation of the NT family. Architecture 9 yields the 64-bit texts and 0 the 32-bit ones.
OsVersion windows(uint32_t major, uint32_t minor, uint32_t build, uint16_t architecture) {
    OsVersion v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.architecture = architecture;
    return v;
}

TEST_F(OsDisplayTest, NamesTheKnownVersions) {
    struct Case {
        const char* name;
        OsVersion version;
        QString text;
        int32_t code;
        bool windows64;
    };
    OsVersion sevenSp1 = windows(6, 1, 7601, 9);
    sevenSp1.servicePack = u"Service Pack 1"_s;
    OsVersion vista = windows(6, 0, 6002, 9);
    vista.productInfo = 3;
    OsVersion xpHome = windows(5, 1, 2600, 0);
    xpHome.suiteMask = 512;
    // The text continues after a null character, as a fixed-size system buffer may. Only the part
    // before it may appear in the result.
    xpHome.servicePack = QStringLiteral("Service Pack 3") + QChar(u'\0') + u"junk"_s;
    OsVersion server2003 = windows(5, 2, 3790, 0);
    server2003.productType = 3;
    server2003.suiteMask = 2;
    OsVersion server2000 = windows(5, 0, 2195, 0);
    server2000.productType = 3;
    server2000.suiteMask = 128;
    // An empty service pack still leaves its separator, hence the two blanks before "(build". The
    // 64-bit wording and the PbBWindows64 flag are separate matters: Vista x64 says 64-bit in its
    // text but leaves the flag false.
    const Case cases[] = {
        {"7 x64", windows(6, 1, 7600, 9),
         u"Microsoft Windows 7 Professional, 64-bit  (build 7600)"_s, 7, true},
        {"7 x64 SP1", sevenSp1,
         u"Microsoft Windows 7 Professional, 64-bit Service Pack 1 (build 7601)"_s, 7, true},
        {"8 x64", windows(6, 2, 9200, 9), u"Microsoft Windows 8 , 64-bit  (build 9200)"_s, 8, true},
        {"8 x86", windows(6, 2, 9200, 0), u"Microsoft Windows 8 , 32-bit  (build 9200)"_s, 8,
         false},
        {"Vista x64", vista,
         u"Microsoft Windows Vista Home Premium Edition, 64-bit  (build 6002)"_s, 6, false},
        {"XP Home", xpHome, u"Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"_s, 5,
         false},
        {"Server 2003", server2003,
         u"Microsoft Windows Server 2003, Enterprise Edition  (build 3790)"_s, 2003, false},
        {"2000 Datacenter", server2000, u"Microsoft Windows 2000 Datacenter Server  (build 2195)"_s,
         2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case as well, so that a version which sets nothing cannot pass on the
        // values of the one before.
        Lib_Main::PbLVersionWindows = 0;
        Lib_Main::PbBWindows64 = false;
        const testsupport::SeamGuard osVersionSeam(&platform::win::setOsVersionSource,
                                                   [&] { return std::optional(c.version); });
        EXPECT_EQ(Lib_Main::GetOSDisplayString(), c.text);
        EXPECT_EQ(Lib_Main::PbLVersionWindows, c.code);
        EXPECT_EQ(Lib_Main::PbBWindows64, c.windows64);
    }
}

TEST_F(OsDisplayTest, OtherVersionsLeaveTheCodeAlone) {
    // 42 is not the code of a version in these tests, so finding it again at the end proves that
    // nothing was assigned.
    Lib_Main::PbLVersionWindows = 42;
    const testsupport::SeamGuard osVersionSeam(
        &platform::win::setOsVersionSource, [] { return std::optional(windows(6, 3, 9600, 9)); });
    // Version 6.3 has no name here, so the text keeps its fixed parts and the build with just
    // blanks in between.
    EXPECT_EQ(Lib_Main::GetOSDisplayString(), u"Microsoft   (build 9600)"_s);
    EXPECT_EQ(Lib_Main::PbLVersionWindows, 42);

    OsVersion old = windows(4, 0, 1381, 0);
    // The lambda captures the variable by reference, so the changes made to it below reach the
    // source without a new guard.
    const testsupport::SeamGuard osVersionSeam2(&platform::win::setOsVersionSource,
                                                [&] { return std::optional(old); });
    EXPECT_EQ(Lib_Main::GetOSDisplayString(), QString());
    old = windows(5, 1, 2600, 0);
    // The numbers are those of XP, which has a name, but platform 1 is not the NT family and the
    // result is empty.
    old.platformId = 1;
    EXPECT_EQ(Lib_Main::GetOSDisplayString(), QString());
    // A source that cannot tell the version at all gives an empty text too.
    const testsupport::SeamGuard osVersionSeam3(&platform::win::setOsVersionSource,
                                                [] { return std::optional<OsVersion>(); });
    EXPECT_EQ(Lib_Main::GetOSDisplayString(), QString());
    EXPECT_EQ(Lib_Main::PbLVersionWindows, 42);
}

TEST_F(OsDisplayTest, ThisSystemDescribesItselfAndKeepsTheCodeAtZero) {
    // No source is replaced here, so the text comes from the real system and is compared with what
    // Qt reports about it. The code of zero shows that this system is not taken for a known
    // Windows version.
    const QString text = Lib_Main::GetOSDisplayString();
    EXPECT_TRUE(text.startsWith(QSysInfo::prettyProductName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QSysInfo::kernelVersion())) << text.toStdString();
    EXPECT_EQ(Lib_Main::PbLVersionWindows, 0);
    EXPECT_FALSE(Lib_Main::PbBWindows64);
    EXPECT_FALSE(Lib_Main::ComputerName().isEmpty());
}

TEST(GetStrAtt, SpellsTheAttributeBits) {
    struct Case {
        int32_t bits;
        QString text;
    };
    // The letters come from the bits that are set: 35 is 32 + 2 + 1 and gives three. 8224 is 8192
    // + 32, where 8192 adds nothing to the text. 128 stands alone as "N", so 160, which is 128 +
    // 32, is an error, as are 64 and 65536.
    const Case cases[] = {
        {128, u"N"_s},
        {0, u"None"_s},
        {8224, u"A"_s},
        {35, u"AHR"_s},
        {16, u"D"_s},
        {160, u"Erreur d'attribut"_s},
        {32768 + 16384 + 4096 + 2048 + 1024 + 512 + 256 + 4, u"LEOCR-Ps1-FTs1"_s},
        {64, u"Erreur d'attribut"_s},
        {65536, u"Erreur d'attribut"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(Lib_Main::GetStrAtt(c.bits), c.text);
    }
}

TEST(Conversions, HexAndWords) {
    // Short numbers are filled with zeros on the left. Long ones lose their upper digits, so
    // 0x12345678 in two places is 78, and -1 shows its 32 bits as eight F.
    EXPECT_EQ(Lib_Main::FixedHex(255, 4), u"00FF"_s);
    EXPECT_EQ(Lib_Main::FixedHex(0x12345678, 2), u"78"_s);
    EXPECT_EQ(Lib_Main::FixedHex(-1, 8), u"FFFFFFFF"_s);
    EXPECT_EQ(Lib_Main::HIWORD(0x00070001), 7);
    EXPECT_EQ(Lib_Main::LOWORD(0x00070030), 0x30);
    uint8_t a = 1;
    uint8_t b = 2;
    Lib_Main::SwapByte(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

class FileInfoTest : public testsupport::TestSiteFixture {};

TEST_F(FileInfoTest, MissingFileHasOnlyItsNames) {
    // The file name has no dot but its folder has one. The extension is what follows the dot in
    // the whole path, so it contains part of the folder here.
    const Lib_Main::TFileInfo info = Lib_Main::GetFileInfo(u"C:\\Dossier.old\\Fichier"_s);
    EXPECT_FALSE(info.Existe);
    EXPECT_EQ(info.NomFichier, u"Fichier"_s);
    EXPECT_EQ(info.CheminComplet, u"C:\\Dossier.old\\Fichier"_s);
    EXPECT_EQ(info.Extension, u"old\\Fichier"_s);
    EXPECT_EQ(info.Taille, 0);
    EXPECT_TRUE(info.Attributs.isEmpty());
    EXPECT_TRUE(info.ModifieLe.isEmpty());
    EXPECT_TRUE(info.FileVersion.isEmpty());
}

TEST_F(FileInfoTest, ExistingFileWithoutVersion) {
    site.writeFile(u"C:\\Sons\\Titre.mp3"_s, QByteArray(3000, 'x'));
    const Lib_Main::TFileInfo info = Lib_Main::GetFileInfo(u"C:\\Sons\\Titre.mp3"_s);
    EXPECT_TRUE(info.Existe);
    EXPECT_EQ(info.Taille, 3000);
    EXPECT_EQ(info.Extension, u"mp3"_s);
    EXPECT_EQ(info.Attributs, u"N"_s);
    // The expected date is read from the file itself, so the test does not depend on when it runs.
    const QDateTime modified = QFileInfo(site.native(u"C:\\Sons\\Titre.mp3"_s)).lastModified();
    EXPECT_EQ(info.ModifieLe, Lib_Main::StrFileTime(modified));
    EXPECT_TRUE(info.ProductName.isEmpty());

    // For a file without version data the global must end up empty, not hold the version of a file
    // asked about earlier.
    Lib_Main::VersionDesFichiers(u"C:\\Sons\\Titre.mp3"_s);
    EXPECT_TRUE(Lib_Main::PbSVersionFichier.isEmpty());
}

TEST_F(FileInfoTest, TheProgramCarriesItsVersion) {
    const QString self = platform::win::fromNativePath(QCoreApplication::applicationFilePath());
    Lib_Main::VersionDesFichiers(self);
    // Major and minor are filled to two digits and the patch to three, so 1.2.3 would read
    // 01.02.003.
    const QString expected = QStringLiteral("%1.%2.%3")
                                 .arg(FEEDMILL_VERSION_MAJOR, 2, 10, QChar(u'0'))
                                 .arg(FEEDMILL_VERSION_MINOR, 2, 10, QChar(u'0'))
                                 .arg(FEEDMILL_VERSION_PATCH, 3, 10, QChar(u'0'));
    EXPECT_EQ(Lib_Main::PbSVersionFichier, expected);
    const Lib_Main::TFileInfo info = Lib_Main::GetFileInfo(self);
    EXPECT_EQ(info.ProductName, u"Feedmill"_s);
    EXPECT_EQ(info.FileVersion, platform::win::ownVersionResource().fileVersion);
    // The field name matches whatever its case, and an unknown field gives an empty text.
    EXPECT_EQ(Lib_Main::SplitInfo(u"productname"_s), u"Feedmill"_s);
    EXPECT_EQ(Lib_Main::SplitInfo(u"Unknown"_s), QString());
}

TEST(StrFileTime, DateAloneAtMidnight) {
    const QDate day(2024, 3, 15);
    EXPECT_EQ(Lib_Main::StrFileTime(QDateTime(day, QTime(0, 0))), u"15/03/2024"_s);
    // The milliseconds are cut off, not rounded: 7.999 seconds stay 07. At exactly midnight the
    // time is left out altogether.
    EXPECT_EQ(Lib_Main::StrFileTime(QDateTime(day, QTime(9, 5, 7, 999))), u"15/03/2024 09:05:07"_s);
}

class SharesTest : public testsupport::TestSiteFixture {
protected:
    // A member of the fixture, so the replaced answerer stays in place during the whole test and
    // not just during SetUp.
    testsupport::SeamGuards seams;
    void SetUp() override {
        // A message box is answered with OK at once, so the test cannot stop to wait for a user.
        seams.set(&platform::win::setMsgBoxAnswerer,
                  [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbOK; });
        // Needed before the table is written, because each share is listed under the name of its
        // computer.
        host = Lib_Main::ComputerName();
        site.writeFile(u"C:\\Windows\\Registry\\Shares.ini"_s,
                       (u"[Shares]\r\n"_s + host + u"\\Sons=D:\\Sons\r\n"_s + host +
                        u"\\Racine=E:\\\r\n"_s + host + u"\\C$=C:\\\r\n"_s +
                        u"AUTRE\\Sons=F:\\Ailleurs\r\n"_s + host + u"\\Bloque=D:\\Bloque\r\n"_s)
                           .toUtf8());
        // A plain file stands where the share's folder should be, so no folder can be created
        // below it.
        site.writeFile(u"D:\\Bloque"_s, "a file, not a folder");
        QDir().mkpath(site.native(u"E:\\"_s));
    }
    static QStringList logLines() { return testsupport::logListLines(); }
    QString host;
};

TEST_F(SharesTest, EnumeratesTheSharesOfThisComputer) {
    std::vector<Lib_Main::TShareInfo> shares;
    // The table has five rows, one of which belongs to AUTRE, so four remain. An empty computer
    // name means this one. The assertion must stop the test on a wrong count, since the lines
    // below index into the vector.
    ASSERT_EQ(Lib_Main::EnumShares(shares, QString()), 4);
    EXPECT_EQ(shares[0].NetName, u"Sons"_s);
    EXPECT_EQ(shares[0].Path, u"D:\\Sons"_s);
    EXPECT_EQ(shares[0].ShareType, Lib_Main::kShareTypeDisk);
    // The third share is C$, which is marked as special and is not converted to a local path in
    // the next test.
    EXPECT_EQ(shares[2].ShareType, Lib_Main::kShareTypeSpecial);
    std::vector<Lib_Main::TShareInfo> none;
    EXPECT_EQ(Lib_Main::EnumShares(none, u"PERSONNE"_s), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(SharesTest, TurnsAUncFolderOfThisComputerIntoItsLocalPath) {
    struct Case {
        const char* name;
        QString folder;
        QString expected;
    };
    const QString unc = u"\\\\"_s + host;
    const Case cases[] = {
        {"disk share", unc + u"\\Sons\\Jingles\\"_s, u"D:\\Sons\\Jingles\\"_s},
        {"other case", u"\\\\"_s + host.toUpper() + u"\\SONS\\Pub\\"_s, u"D:\\Sons\\Pub\\"_s},
        {"share on a root", unc + u"\\Racine\\Sons\\"_s, u"E:\\Sons\\"_s},
        {"other computer", u"\\\\AUTRE\\Sons\\x\\"_s, u"\\\\AUTRE\\Sons\\x\\"_s},
        {"administrative share", unc + u"\\C$\\Data\\"_s, unc + u"\\C$\\Data\\"_s},
        {"cannot be made", unc + u"\\Bloque\\Sons\\"_s, unc + u"\\Bloque\\Sons\\"_s},
        {"local folder", u"D:\\Sons\\"_s, u"D:\\Sons\\"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log may already hold lines from earlier cases, so only those added after this point
        // are examined.
        const qsizetype before = logLines().size();
        EXPECT_EQ(Lib_Main::ChangeUNCFolder2LocalFolder(3, c.folder, host), c.expected);
        const QStringList added = logLines().mid(before);
        // An unchanged folder must not be logged as a change, not even when creating the local
        // folder failed.
        if (c.expected == c.folder) {
            EXPECT_TRUE(added.isEmpty()) << added.join(u'|').toStdString();
        } else {
            // The test did not create these folders itself, so their existence shows that the
            // conversion makes the local folder.
            EXPECT_TRUE(QFileInfo(site.native(c.expected)).isDir());
            const QString line =
                u"UNC: path change: from:'"_s + c.folder + u"' to '"_s + c.expected + u"'"_s;
            EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const QString& l) {
                return l.endsWith(line);
            })) << added.join(u'|').toStdString();
        }
    }
}

TEST_F(SharesTest, TheDriveMapReadsTheSameTable) {
    QDir().mkpath(site.native(u"D:\\Sons\\Jingles"_s));
    // The general path mapping must reach the same native folder by the UNC name as by the drive
    // letter, again with the share in another case.
    EXPECT_EQ(platform::win::toNativePath(u"\\\\"_s + host + u"\\sons\\Jingles"_s),
              site.native(u"D:\\Sons\\Jingles"_s));
}

} // namespace
