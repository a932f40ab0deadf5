/*
 * Checks the file record filled by InformationsFichier, the size given by TailleDuFichier and the
 * version text. Files are made on the real disk with chosen sizes and times, then read back
 * through their Windows paths. The program's clock is replaced by a fixed time, which shows where
 * a date comes from "now" and where from the file. The two version functions need neither files
 * nor clock and are tested without the fixture.
 */
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_public_erreurs.h"
#include "platform/win/clock.h"
#include "scoped_env.h"
#include "seam_guard.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class LibMainInfosFichier : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        // The lambda reads m_now at each call, so a test that changes the member changes the
        // program's time from then on.
        seams.set(&platform::win::clock::setNowSource, [this] { return m_now; });
    }

    QDateTime m_now = QDateTime(QDate(2026, 12, 14), QTime(6, 30, 15));
};

} // namespace

TEST_F(LibMainInfosFichier, MissingFileClearsTheRecord) {
    Lib_Public::TInformationsFichier infos;
    // Values left from an earlier file, to show that a missing file clears the record instead of
    // leaving it untouched.
    infos.Titre = u"old"_s;
    infos.Taille = 99;
    infos.Piste = 3;
    Lib_Public::InformationsFichier(u"C:\\Sons\\absent.mp3"_s, infos, false, false);
    EXPECT_EQ(infos.Titre, QString());
    EXPECT_EQ(infos.Taille, 0);
    EXPECT_EQ(infos.Piste, 0);
    // The dates of a missing file are not empty: all four take the current time of the replaced
    // clock.
    for (const common::DateVb& d :
         {infos.DateModification, infos.DateCreation, infos.DateAcces, infos.DatePriseDeVue}) {
        EXPECT_EQ(d.toQDateTime(), m_now);
    }
}

TEST_F(LibMainInfosFichier, ExistingFileGivesSizePathsAndDates) {
    site.writeFile(u"C:\\Sons\\x.mp3"_s, QByteArray(5000, 'a'));
    const QDateTime written(QDate(2024, 3, 1), QTime(10, 20, 30));
    QFile file(site.native(u"C:\\Sons\\x.mp3"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set after the content is written and nothing is written afterwards, as a later
    // write would move it again.
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    // The record starts with size 7 and extension "keep". With datesOnly both must survive, while
    // the other two modes replace them by 5000 and "mp3"; the modification date is filled in all
    // three.
    struct Case {
        const char* name;
        bool datesOnly;
        bool sizeAndDate;
        int64_t size;
        QString extension;
    };
    const Case cases[] = {
        {"everything", false, false, 5000, u"mp3"_s},
        {"size and date", false, true, 5000, u"mp3"_s},
        {"dates only: the rest as the caller had it", true, false, 7, u"keep"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lib_Public::TInformationsFichier infos;
        infos.Taille = 7;
        infos.Extension = u"keep"_s;
        Lib_Public::InformationsFichier(u"C:\\Sons\\x.mp3"_s, infos, c.datesOnly, c.sizeAndDate);
        EXPECT_EQ(infos.DateModification.toQDateTime(), written);
        EXPECT_EQ(infos.Taille, c.size);
        EXPECT_EQ(infos.Extension, c.extension);
    }
    Lib_Public::TInformationsFichier infos;
    Lib_Public::InformationsFichier(u"C:\\Sons\\x.mp3"_s, infos, false, false);
    EXPECT_EQ(infos.NomDeBase, u"x"_s);
    EXPECT_EQ(infos.Nom, u"x.mp3"_s);
    EXPECT_EQ(infos.CheminComplet, u"C:\\Sons\\x.mp3"_s);
    EXPECT_EQ(infos.DossierParent, u"C:\\Sons"_s);
    // The creation time comes from the file system and not from m_now, so it can only be checked
    // against a range that ends at the machine's real time.
    EXPECT_GE(infos.DateCreation.toQDateTime(), QDateTime(QDate(2026, 1, 1), QTime()));
    EXPECT_LE(infos.DateCreation.toQDateTime(), QDateTime::currentDateTime());
}

TEST_F(LibMainInfosFichier, SizesAreSixtyFourBit) {
    site.writeFile(u"C:\\Sons\\vide.mp3"_s, "");
    site.writeFile(u"C:\\Sons\\gros.wav"_s, "");
    // 4 GiB is 4294967296, whose low 32 bits are all zero: a size cut to 32 bits would read as 0,
    // like the empty file. The shift is done on int64_t because the result does not fit an int.
    const int64_t fourGiB = int64_t{4} << 30;
    // A sparse file: 4 GiB long without using the disk.
    ASSERT_EQ(
        ::truncate(QFile::encodeName(site.native(u"C:\\Sons\\gros.wav"_s)).constData(), fourGiB),
        0);
    EXPECT_EQ(Lib_Main::TailleDuFichier(u"C:\\Sons\\vide.mp3"_s), 0);
    EXPECT_EQ(Lib_Main::TailleDuFichier(u"C:\\Sons\\gros.wav"_s), fourGiB);
    // A missing file and a folder both give -1, which keeps them apart from an empty file's 0.
    EXPECT_EQ(Lib_Main::TailleDuFichier(u"C:\\Sons\\absent.mp3"_s), -1);
    EXPECT_EQ(Lib_Main::TailleDuFichier(u"C:\\Sons"_s), -1);

    Lib_Public::TInformationsFichier infos;
    Lib_Public::InformationsFichier(u"C:\\Sons\\gros.wav"_s, infos, false, true);
    EXPECT_EQ(infos.Taille, fourGiB);
}

TEST_F(LibMainInfosFichier, DateBeyondYear9999ReportsOverflowAndReturns) {
    // tmpfs keeps a modification time past 9999, where some disk file systems clamp it.
    QTemporaryDir shm(u"/dev/shm/feedmill-XXXXXX"_s);
    ASSERT_TRUE(shm.isValid());
    // Maps drive T: to the temporary folder, so that T:\futur.mp3 below reaches the file made
    // there.
    const testsupport::ScopedEnv drive("TARVIK_DRIVE_T", QFile::encodeName(shm.path()));
    QFile file(shm.filePath(u"futur.mp3"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closed before the time is set: bytes still buffered would be written at the close and bring
    // the modification time back to the present.
    file.close();
    constexpr time_t kYear10000 = 253402300800; // 1 January 10000, 00:00:00 UTC
    const timespec times[2] = {{kYear10000, 0}, {kYear10000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), times, 0), 0);

    // Cleared first, so that an error number left by an earlier call cannot satisfy the check.
    Lib_Public::PbLErreurNumero = 0;
    Lib_Public::TInformationsFichier infos;
    EXPECT_NO_THROW(Lib_Public::InformationsFichier(u"T:\\futur.mp3"_s, infos, false, false));
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::Overflow);
}

TEST(LibMainVersion, VersionTextFromNumbersAndBuildDate) {
    struct Case {
        uint16_t major;
        uint16_t minor;
        uint16_t revision;
        QString description;
        QString text;
    };
    // A description that reads as a date, day first, takes the place of the revision: 30/06/2015
    // 11:07:34 becomes 2015.0630.1107, without the seconds. Otherwise the revision follows with
    // three digits. The minor number has at least two digits, so 5 gives 05 and 149 stays whole.
    const Case cases[] = {
        {3, 49, 0, u"30/06/2015 11:07:34"_s, u"3.49.2015.0630.1107"_s},
        {3, 49, 0, u"Feedmill"_s, u"3.49.000"_s},
        {3, 5, 7, QString(), u"3.05.007"_s},
        {3, 149, 7, u"pas une date"_s, u"3.149.007"_s},
        {7, 0, 0, u"1/2/2026 9:05:00"_s, u"7.00.2026.0201.0905"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Lib_Main::versionTextOf(c.major, c.minor, c.revision, c.description), c.text);
    }
    // Only the beginning is fixed by the build's numbers; what follows depends on the description.
    EXPECT_TRUE(Lib_Main::VersionApplication().startsWith(
        u"%1.%2."_s.arg(FEEDMILL_VERSION_MAJOR).arg(FEEDMILL_VERSION_MINOR, 2, 10, QChar(u'0'))));
}
