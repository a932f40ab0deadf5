#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "log_capture.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "publishing/file_transfer.h"
#include "publishing/ftp_error_flags.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;

namespace {

class PublicationPage : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        Lib_Public::PbBErrorUploadFTP = false;
        Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        PbTFlux = TFlux{};
        clearLists();
    }
    void TearDown() override {
        PbTFlux = TFlux{};
        if (Frm_Main::isLoaded() && main->PvBConnecteFTP) {
            main->LaunchUpLoad(3, {});
        }
        StartedProgram::TearDown();
    }

    static void clearLists() {
        common::LogControls& c = common::logControls();
        c.ListeLog.clear();
        c.ListeLogTemp.clear();
        c.ListeIncidents.Clear();
    }

    // Every line logged since the test began: the day files, then the lists still held.
    QStringList logged() const {
        QStringList lines;
        if (!Lib_Public::PbSDossierLog.isEmpty()) {
            const QDir folder(platform::win::toNativePath(Lib_Public::PbSDossierLog));
            for (const QString& name : folder.entryList({u"*.Log"_s}, QDir::Files)) {
                QFile file(folder.filePath(name));
                if (file.open(QIODevice::ReadOnly)) {
                    lines << QString::fromLatin1(file.readAll()).split(u'\n');
                }
            }
        }
        lines << testsupport::logListLines();
        for (QString& line : lines) {
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
        }
        return lines;
    }
    QStringList texts() const {
        QStringList texts;
        for (const QString& line : logged()) {
            texts << testsupport::logText(line);
        }
        return texts;
    }
    // The texts logged from the page's FTP steps, in order.
    QStringList ftpTexts() const {
        QStringList result;
        for (const QString& text : texts()) {
            if (text.startsWith(u"UL: "_s) || text.startsWith(u"Err:"_s) ||
                text.startsWith(u"Upload:"_s)) {
                result << text;
            }
        }
        return result;
    }
    static QStringList incidents() {
        QStringList texts;
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            texts << testsupport::logText(line).trimmed();
        }
        return texts;
    }

    void useServer(const FtpServer& server, const QString& folder) {
        PbTFlux.FTPServeur = u" 127.0.0.1 "_s;
        PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
        PbTFlux.FTPUser = u" "_s + FtpServer::user() + u" "_s;
        PbTFlux.FTPPW = FtpServer::password() + u" "_s;
        PbTFlux.FTPDossier = folder;
    }
    void fillPage(const FtpServer& server, const QString& portText) {
        main->TxtServer->setText(u" 127.0.0.1"_s);
        main->TextPort->setText(portText.isNull() ? QString::number(server.port()) : portText);
        main->TxtUser->setText(FtpServer::user());
        main->TxtPassword->setText(FtpServer::password());
    }
    QStringList rowNames() const {
        QStringList names;
        const auto* list = main->ListViewPublication[0];
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names << list->topLevelItem(row)->text(0);
        }
        return names;
    }
    void select(const QString& name) {
        auto* list = main->ListViewPublication[0];
        list->clearSelection();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name) {
                list->topLevelItem(row)->setSelected(true);
            }
        }
    }
    // A local file of the drive map with `size` bytes; gives its Windows path.
    QString localFile(const QString& windowsPath, qsizetype size) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 7 + 3) % 251);
        }
        site.writeFile(windowsPath, bytes);
        content = bytes;
        return windowsPath;
    }
    QByteArray content;
};

TEST_F(PublicationPage, PageHoldsItsBoxesAndButtonsAboveTheList) {
    EXPECT_EQ(main->TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(main->TextPort->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(main->TextPort->alignment() & Qt::AlignRight);
    EXPECT_EQ(main->TxtServer->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(main->TextDossierFTP->Locked());
    ASSERT_EQ(main->ComboPublicationConnexion->ListCount(), 2);
    EXPECT_EQ(main->ComboPublicationConnexion->List(0), u"Active"_s);
    EXPECT_EQ(main->ComboPublicationConnexion->List(1), u"Passive"_s);
    const QStringList captions{u"Connecter"_s, u"Actualiser"_s, u"Uploader"_s, u"Déconnecter"_s};
    for (size_t i = 0; i < main->CommandPublication.size(); ++i) {
        EXPECT_EQ(main->CommandPublication[i]->text(), captions[static_cast<qsizetype>(i)]);
    }
    EXPECT_TRUE(main->ProgressBar1->isHidden());
    EXPECT_TRUE(main->ProgressBar2[0]->isHidden());
    EXPECT_TRUE(main->ProgressBar2[1]->isHidden());
    EXPECT_TRUE(main->TxtFichier->isHidden());
    EXPECT_TRUE(main->TextDossierCible->isHidden());
    EXPECT_FALSE(main->ListeUploadFichier->isHidden());
    QWidget* page = main->ListViewPublication[0]->parentWidget();
    for (QWidget* box : std::initializer_list<QWidget*>{
             main->TxtServer, main->TextPort, main->TxtUser, main->TxtPassword,
             main->ComboPublicationConnexion, main->TextDossierFTP, main->ListeUploadFichier,
             main->CommandPublication[0], main->CommandPublication[3],
             main->TexteUploadDossierCible[2]}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->parentWidget(), page);
        EXPECT_LE(box->geometry().bottom(), main->ListViewPublication[0]->geometry().top());
    }
    EXPECT_EQ(main->ListViewPublication[0]->columnCount(), 4);
}

TEST_F(PublicationPage, UploadWhileNotConnectedIsRefused) {
    EXPECT_FALSE(main->LaunchUpLoad(2, localFile(u"C:\\Upload\\ep1.mp3"_s, 10)));
    bool found = false;
    for (const QString& line : logged()) {
        if (testsupport::logColumnsAndText(line) ==
            testsupport::logColumns(0) + u"Upload: Not connected"_s) {
            found = true;
        }
    }
    EXPECT_TRUE(found) << logged().join(u'\n').toStdString();
    clearLists();
    main->CommandPublication_Click(2);
    EXPECT_TRUE(logged().isEmpty() || ftpTexts().isEmpty());
}

TEST_F(PublicationPage, OtherButtonsAndABlankServerDoNothing) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    for (const int16_t index : {int16_t{1}, int16_t{7}, int16_t{-1}, int16_t{2}}) {
        main->CommandPublication_Click(index);
    }
    main->TxtServer->setText(u"   "_s);
    main->CommandPublication_Click(0);
    PbTFlux.FTPServeur = u"  "_s;
    PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
    EXPECT_FALSE(main->LaunchUpLoad(0, {}));
    EXPECT_FALSE(main->LaunchUpLoad(1, {}));
    EXPECT_FALSE(main->LaunchUpLoad(9, {}));
    EXPECT_FALSE(main->PvBConnecteFTP);
    EXPECT_TRUE(ftpTexts().isEmpty()) << ftpTexts().join(u'\n').toStdString();
    EXPECT_FALSE(server.log().contains(u"USER"_s));
}

} // namespace
