// The FTP connections file: twelve rows read at the options window's load and written back by
// each save of the FTP group, the passwords kept readable by the file's owner only.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "child_protocol.h"
#include "frm_setup_fixture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"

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
    EXPECT_EQ(mode(), 0600u);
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

TEST_F(FtpFileTest, FileIsOwnerOnlyAndThePasswordStaysOutOfTheLog) {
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
    EXPECT_EQ(mode(), 0600u) << "a wider mode is narrowed";
    w->TexteFTPUser[0]->setText(u"u"_s);
    w->SaveSettingsInternet();
    EXPECT_EQ(mode(), 0600u) << "later writes keep it";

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

// The options window of an ordinary user, on the site of the parent test.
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

} // namespace

// Runs only as the child of the test below.
TEST_F(FtpFileChild, SaveAsAnotherUser) {
    FrmSetup* w = FrmSetup::instance();
    w->TexteFTPPW[0]->setText(kPassword);
    w->SaveSettingsInternet();
    testsupport::sayToParent(
        "errors " + QByteArray::number(errorsOf(u"FrmSetup:SaveSettingsInternet"_s).size()) +
        " modified " + QByteArray::number(Lib_Public::PbBSetupModifInternet));
}

// Another user's file, open to all, cannot be narrowed: the save writes no key into it (the
// password would be readable by all) and logs one error.
TEST_F(FtpFileTest, AFileThatCannotBeMadeOwnerOnlyGetsNoKey) {
    writeInternet({{u"ServeurFTP_0"_s, {{u"Serveur"_s, u"h"_s}, {u"PW"_s, u"old"_s}}}});
    const QString file = site.native(kInternetFile);
    const QByteArray before = site.readFile(kInternetFile);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther));
    // Every folder of the site open to the child, who logs and keeps its registry there.
    QDirIterator folders(site.root(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    constexpr auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    while (folders.hasNext()) {
        ASSERT_TRUE(QFile::setPermissions(folders.next(), all));
    }
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());
    testsupport::TestChild child(u"FtpFileChild.SaveAsAnotherUser"_s,
                                 {{QString::fromLatin1(kParentSite), site.root()}},
                                 testsupport::becomeNobody, program);
    EXPECT_EQ(child.next(), "errors 1 modified 1");
    EXPECT_EQ(site.readFile(kInternetFile), before) << "no key written";
    EXPECT_EQ(mode(), 0666u);
}
