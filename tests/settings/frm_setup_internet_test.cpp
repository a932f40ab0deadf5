// The FTP connections file: twelve rows read at the options window's load and written back by
// each save of the FTP group, the passwords kept readable by the file's owner and the site's group
// only, whichever user of the site saves.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "frm_setup_fixture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "site_users.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;

namespace {

const QString kInternetFile = settingstest::kSettingsFolder + u"TK7_Feedmill_Internet.Ini"_s;
const QString kPassword = u"s3cr3t-Pw!"_s;

class FtpFileTest : public FrmSetupTest {
protected:
    void writeInternet(const std::vector<testsupport::IniSection>& sections) const {
        site.writeFile(kInternetFile, testsupport::iniBytes(sections));
    }
    QString key(int row, const QString& k) const {
        return testsupport::iniValue(site.readFile(kInternetFile),
                                     u"ServeurFTP_"_s + QString::number(row), k)
            .value_or(u"<missing>"_s);
    }
    mode_t mode() const {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(site.native(kInternetFile)).constData(), &st), 0);
        return st.st_mode & 07777;
    }
};

} // namespace

TEST_F(FtpFileTest, NoFileGivesBlankRowsAndTheFirstSaveWritesThemAll) {
    FrmSetup* w = FrmSetup::instance();
    for (std::size_t i = 0; i < FrmSetup::kNbFtp; ++i) {
        EXPECT_EQ(w->ComboFTPCnx[i]->Text(), u"Active"_s);
        EXPECT_TRUE(w->TexteFTPServeur[i]->Text().isEmpty());
        EXPECT_EQ(w->CheckFTPRetry[i]->Value(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(site.native(kInternetFile)));
    w->SaveSettingsInternet();

    const QByteArray bytes = site.readFile(kInternetFile);
    QStringList order;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString l = QString::fromLatin1(line).trimmed();
        if (!l.isEmpty()) {
            order << l;
        }
    }
    QStringList expected;
    for (int i = 0; i < FrmSetup::kNbFtp; ++i) {
        expected << u"[ServeurFTP_%1]"_s.arg(i) << u"Serveur="_s << u"NoPort="_s << u"User="_s
                 << u"PW="_s << u"Cnx=0"_s << u"Dossier="_s << u"Retry=0"_s;
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mode(), 0660u) << "its owner and the settings folder's group";
}

TEST_F(FtpFileTest, RowsReadTheirKeysOnlyWhenTheServerIsNotBlank) {
    writeInternet({
        {u"ServeurFTP_0"_s,
         {{u"Serveur"_s, u"ftp.example.org"_s},
          {u"User"_s, u"radio"_s},
          {u"PW"_s, kPassword},
          {u"Dossier"_s, u"/pod"_s}}},
        {u"ServeurFTP_1"_s,
         {{u"Serveur"_s, u"   "_s}, {u"User"_s, u"ghost"_s}, {u"Cnx"_s, u"1"_s}}},
        {u"ServeurFTP_2"_s,
         {{u"Serveur"_s, QString()}, {u"User"_s, u"byhand"_s}, {u"PW"_s, u"old"_s}}},
        {u"ServeurFTP_3"_s, {{u"Serveur"_s, u"h3"_s}, {u"Cnx"_s, u"1"_s}, {u"Retry"_s, u"0"_s}}},
    });
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->TexteFTPServeur[0]->Text(), u"ftp.example.org"_s);
    EXPECT_EQ(w->TexteFTPNoPort[0]->Text(), u"21"_s);
    EXPECT_EQ(w->TexteFTPUser[0]->Text(), u"radio"_s);
    EXPECT_EQ(w->TexteFTPPW[0]->Text(), kPassword);
    EXPECT_EQ(w->ComboFTPCnx[0]->Text(), u"Active"_s);
    EXPECT_EQ(w->TexteFTPDossier[0]->Text(), u"/pod"_s);
    EXPECT_EQ(w->CheckFTPRetry[0]->Value(), 1);
    // Blank servers read nothing else.
    EXPECT_TRUE(w->TexteFTPUser[1]->Text().isEmpty());
    EXPECT_EQ(w->ComboFTPCnx[1]->Text(), u"Active"_s);
    EXPECT_TRUE(w->TexteFTPUser[2]->Text().isEmpty());
    EXPECT_EQ(w->ComboFTPCnx[3]->Text(), u"Passive"_s);
    EXPECT_EQ(w->CheckFTPRetry[3]->Value(), 0);
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);

    EXPECT_TRUE(w->TexteFTPServeur[1]->Text().trimmed().isEmpty());
    w->TexteFTPServeur[4]->setText(u"   "_s);
    w->SaveSettingsInternet();
    EXPECT_EQ(key(0, u"PW"_s), kPassword) << "stored as typed";
    EXPECT_TRUE(site.readFile(kInternetFile).contains("[ServeurFTP_4]\r\nServeur=   \r\n"))
        << "a blank server is written back as it stands";
    EXPECT_TRUE(key(1, u"User"_s).isEmpty());
    EXPECT_TRUE(key(2, u"User"_s).isEmpty()) << "a row filled by hand loses its values";
    EXPECT_TRUE(key(2, u"PW"_s).isEmpty());
    EXPECT_EQ(key(3, u"Cnx"_s), u"1"_s);
}

TEST_F(FtpFileTest, BadConnectionIndexIsLoggedAndTheListKeepsItsChoice) {
    writeInternet(
        {{u"ServeurFTP_5"_s, {{u"Serveur"_s, u"h5"_s}, {u"PW"_s, kPassword}, {u"Cnx"_s, u"2"_s}}}});
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->ComboFTPCnx[5]->ListIndex(), -1) << "a row with a server is not reset";
    EXPECT_EQ(w->TexteFTPPW[5]->Text(), kPassword);
    EXPECT_EQ(w->CheckFTPRetry[5]->Value(), 1) << "the next key goes on";
    const QStringList errors = errorsOf(u"FrmSetup:InitSettingsInternet"_s);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(u"Err:380 "_s));
}

TEST_F(FtpFileTest, FileIsTheSitesAloneAndThePasswordStaysOutOfTheLog) {
    writeInternet({{u"ServeurFTP_0"_s, {{u"Serveur"_s, u"h"_s}, {u"PW"_s, u"old"_s}}}});
    ASSERT_TRUE(QFile::setPermissions(site.native(kInternetFile),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(mode(), 0644u);
    FrmSetup* w = FrmSetup::instance();
    w->TexteFTPPW[0]->setText(kPassword);
    EXPECT_TRUE(Lib_Public::PbBSetupModifInternet);
    w->CommandSave_Click();
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    EXPECT_EQ(key(0, u"PW"_s), kPassword);
    EXPECT_EQ(mode(), 0660u) << "a wider mode is narrowed";
    w->TexteFTPUser[0]->setText(u"u"_s);
    w->SaveSettingsInternet();
    EXPECT_EQ(mode(), 0660u) << "later writes keep it";

    // A save that fails on every key logs the file, never the values.
    ASSERT_TRUE(QFile::remove(site.native(kInternetFile)));
    ASSERT_TRUE(QDir().mkdir(site.native(kInternetFile)));
    w->SaveSettingsInternet();
    EXPECT_FALSE(errorsOf(u"FrmSetup:SaveSettingsInternet"_s).isEmpty());
    for (const QString& t : logTexts()) {
        EXPECT_FALSE(t.contains(kPassword)) << t.toStdString();
    }
    for (const QString& q : questions) {
        EXPECT_FALSE(q.contains(kPassword));
    }
}

TEST_F(FtpFileTest, AnyRowControlChangedAfterTheLoadMarksTheGroup) {
    FrmSetup* w = FrmSetup::instance();
    const std::function<void(std::size_t)> changes[] = {
        [w](std::size_t i) { w->TexteFTPServeur[i]->setText(u"x"_s); },
        [w](std::size_t i) { w->TexteFTPNoPort[i]->setText(u"2121"_s); },
        [w](std::size_t i) { w->TexteFTPUser[i]->setText(u"x"_s); },
        [w](std::size_t i) { w->TexteFTPPW[i]->setText(u"x"_s); },
        [w](std::size_t i) { w->ComboFTPCnx[i]->setListIndex(1); },
        [w](std::size_t i) { w->TexteFTPDossier[i]->setText(u"x"_s); },
        [w](std::size_t i) { w->CheckFTPRetry[i]->setValue(1); },
    };
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        SCOPED_TRACE(c);
        Lib_Public::PbBSetupModifInternet = false;
        changes[c](c);
        EXPECT_TRUE(Lib_Public::PbBSetupModifInternet);
    }
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
}

namespace {

constexpr char kParentSite[] = "FEEDMILL_FTP_PARENT_SITE";
constexpr char kStationRow[] = "FEEDMILL_FTP_STATION_ROW";
constexpr gid_t kFtpSiteGroup = testsupport::kNobody - 1;

// The options window of a station of the site of the parent test.
class FtpFileChild : public FtpFileTest {
protected:
    void SetUp() override {
        const QByteArray root = qgetenv(kParentSite);
        if (root.isEmpty()) {
            GTEST_SKIP() << "only run as a child process";
        }
        qputenv("TARVIK_ROOT", root + "/drives");
        FtpFileTest::SetUp();
    }
};

// The FTP file of a site whose folders and files an administrator gave to the site's group, as
// the README says; stations of the site's users save rows into it.
class FtpFileSite : public FtpFileTest {
protected:
    void SetUp() override {
        FtpFileTest::SetUp();
        ASSERT_TRUE(testsupport::openFoldersUpTo(site.root(), site.root()));
        program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
        ASSERT_FALSE(program.isEmpty());
    }

    // Row 5 of an earlier save, then every folder of the site `folderMode` and every file 0660,
    // all root's and the site's group's.
    void layOut(mode_t folderMode) {
        writeInternet({{u"ServeurFTP_5"_s, {{u"Serveur"_s, u"h5"_s}, {u"PW"_s, u"old"_s}}}});
        ASSERT_TRUE(
            testsupport::giveTreeToGroup(site.root() + u"/drives"_s, kFtpSiteGroup, folderMode));
    }

    void give(uid_t owner, gid_t group, mode_t mode) const {
        const QByteArray name = QFile::encodeName(site.native(kInternetFile));
        ASSERT_EQ(::chown(name.constData(), owner, group), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    }

    // What a station of the user `become` makes said after it saved row `row`: whether the FTP
    // group stayed marked as changed, and its boxes.
    QStringList saveAs(const std::function<void()>& become, int row) const {
        testsupport::TestChild child(u"FtpFileChild.SaveARowAsAStation"_s,
                                     {{QString::fromLatin1(kParentSite), site.root()},
                                      {QString::fromLatin1(kStationRow), QString::number(row)}},
                                     become, program);
        QStringList said;
        for (QByteArray line = child.next(); line != "end"; line = child.next()) {
            if (line.isEmpty()) {
                ADD_FAILURE() << "the station ended early: "
                              << testsupport::howItEnded(child.process()).constData();
                break;
            }
            said << QString::fromUtf8(line);
        }
        EXPECT_TRUE(child.process().waitForFinished(60000));
        return said;
    }

    // The file is its owner's and the site's group's alone.
    void expectForTheSiteAlone(uid_t owner) const {
        const struct stat st = testsupport::statOf(site.native(kInternetFile));
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, kFtpSiteGroup);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
    }

    QString program;
};

const QString kSaved = u"modified 0"_s;
const QString kNotSaved = u"modified 1"_s;
const QString kRefusalStart = u"box Les connexions FTP ne sont pas enregistrées: le fichier « "_s +
                              kInternetFile + u" » ne peut pas être réservé au groupe du site ("_s;

} // namespace

// Runs only as the child of the tests below: a station fills a row with a server and a password
// and saves the FTP group; it says whether the group stayed changed, then its boxes.
TEST_F(FtpFileChild, SaveARowAsAStation) {
    FrmSetup* w = FrmSetup::instance();
    const auto row = static_cast<std::size_t>(qEnvironmentVariableIntValue(kStationRow));
    w->TexteFTPServeur[row]->setText(u"ftp%1.example.org"_s.arg(row));
    w->TexteFTPPW[row]->setText(kPassword);
    w->SaveSettingsInternet();
    testsupport::sayToParent("modified " + QByteArray::number(Lib_Public::PbBSetupModifInternet));
    for (const QString& q : questions) {
        testsupport::sayToParent("box " + q.simplified().toUtf8());
    }
    testsupport::sayToParent("end");
}

// A site's file from before its commands, 0660 root's: one user saves a row, then another; both
// rows are there beside the earlier one, and the file stays the site's group's, 0660, read by
// nobody else, in folders that give new files their group or not.
TEST_F(FtpFileSite, EachUserOfTheSiteSavesARowBesideTheOthers) {
    for (const mode_t folderMode : {mode_t{0770}, mode_t{02770}}) {
        SCOPED_TRACE(testing::Message() << "folders 0" << std::oct << folderMode);
        QFile::remove(site.native(kInternetFile));
        ASSERT_NO_FATAL_FAILURE(layOut(folderMode));
        const testsupport::SiteUsers users{kFtpSiteGroup, 022, 077};
        EXPECT_EQ(saveAs(users.becomeFirst(), 0), QStringList{kSaved});
        expectForTheSiteAlone(testsupport::SiteUsers::firstUser);
        EXPECT_EQ(saveAs(users.becomeOther(), 1), QStringList{kSaved});
        expectForTheSiteAlone(testsupport::SiteUsers::otherUser);
        EXPECT_EQ(key(0, u"Serveur"_s), u"ftp0.example.org"_s);
        EXPECT_EQ(key(1, u"Serveur"_s), u"ftp1.example.org"_s);
        EXPECT_EQ(key(1, u"PW"_s), kPassword);
        EXPECT_EQ(key(5, u"PW"_s), u"old"_s) << "a row saved before";
    }
}

// A file that its owner made readable by all, or that another user owns with another group: a
// member of the site's group who does not own it writes it again whole as a new file of his own,
// for the group alone, its rows kept.
TEST_F(FtpFileSite, AFileOpenToOthersIsWrittenAgainForTheSiteAlone) {
    const struct {
        const char* name;
        gid_t group;
        mode_t mode;
    } cases[] = {
        {"root's, readable by all", kFtpSiteGroup, 0644},
        {"root's, read and written by all", kFtpSiteGroup, 0666},
        {"another group's, which reads it", testsupport::SiteUsers::ownGroup, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(site.native(kInternetFile));
        ASSERT_NO_FATAL_FAILURE(layOut(0770));
        ASSERT_NO_FATAL_FAILURE(give(0, c.group, c.mode));
        const testsupport::SiteUsers users{kFtpSiteGroup, 002};
        EXPECT_EQ(saveAs(users.becomeOther(), 1), QStringList{kSaved});
        expectForTheSiteAlone(testsupport::SiteUsers::otherUser);
        EXPECT_EQ(key(1, u"PW"_s), kPassword);
        EXPECT_EQ(key(5, u"PW"_s), u"old"_s);
    }
}

// A file that an earlier version made for its owner alone: another member cannot read it, so
// his save is refused in French and changes nothing; the owner's next save opens it to the
// group, and the other's then goes beside it. A user outside the group is refused too.
TEST_F(FtpFileSite, AFileAnotherUserCannotReadIsRefusedInFrenchWithNothingLost) {
    ASSERT_NO_FATAL_FAILURE(layOut(0770));
    const testsupport::SiteUsers users{kFtpSiteGroup, 077};
    ASSERT_NO_FATAL_FAILURE(
        give(testsupport::SiteUsers::firstUser, testsupport::SiteUsers::ownGroup, 0600));
    const QByteArray before = site.readFile(kInternetFile);
    for (const auto& [who, become] :
         {std::pair{"the other user", users.becomeOther()},
          std::pair{"a user outside the group", users.becomeOutsider()}}) {
        SCOPED_TRACE(who);
        const QStringList said = saveAs(become, 1);
        ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
        EXPECT_EQ(said[0], kNotSaved);
        EXPECT_TRUE(said[1].startsWith(kRefusalStart)) << said[1].toStdString();
        EXPECT_TRUE(said[1].contains(u"droits insuffisants"_s)) << said[1].toStdString();
        EXPECT_TRUE(said[1].endsWith(u"Les connexions qu'il contient restent inchangées."_s));
        EXPECT_EQ(site.readFile(kInternetFile), before);
        const struct stat st = testsupport::statOf(site.native(kInternetFile));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(saveAs(users.becomeFirst(), 0), QStringList{kSaved});
    expectForTheSiteAlone(testsupport::SiteUsers::firstUser);
    EXPECT_EQ(saveAs(users.becomeOther(), 1), QStringList{kSaved});
    expectForTheSiteAlone(testsupport::SiteUsers::otherUser);
    EXPECT_EQ(key(0, u"PW"_s), kPassword);
    EXPECT_EQ(key(1, u"PW"_s), kPassword);
    EXPECT_EQ(key(5, u"PW"_s), u"old"_s);
}
