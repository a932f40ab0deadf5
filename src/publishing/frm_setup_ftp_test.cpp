#include "publishing/frm_setup_ftp_test.h"

#include <QFormLayout>

#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

FrmSetupFTPTest::FrmSetupFTPTest()
    : QWidget(nullptr, Qt::Window) {
    setObjectName(u"FrmSetupFTPTest"_s);
    setWindowTitle(u"Test de la connexion FTP"_s);
    auto* layout = new QFormLayout(this);
    const auto addField = [&](platform::controls::TextBox*& box, const QString& name,
                              const QString& label) {
        box = new platform::controls::TextBox(this);
        box->setObjectName(name);
        layout->addRow(label, box);
    };
    addField(serverBox, u"TexteServeur"_s, u"Serveur"_s);
    addField(portBox, u"TextePort"_s, u"Port"_s);
    addField(userBox, u"TexteUser"_s, u"Utilisateur"_s);
    addField(passwordBox, u"TextePW"_s, u"Mot de passe"_s);
    addField(folderBox, u"TexteDossier"_s, u"Dossier"_s);
    passwordBox->setPasswordMask(true);
}

// TODO(publishing): the connection and the walk down the remote folder.
void FrmSetupFTPTest::TesterCnx(const QString& Serveur, int32_t NoPort, const QString& User,
                                const QString& PW, const QString& Dossier, int16_t Index) {
    TesterCnxObserver::notify(Serveur, NoPort, User, PW, Dossier, Index);
    serverBox->setText(Serveur);
    portBox->setText(QString::number(NoPort));
    userBox->setText(User);
    passwordBox->setText(PW);
    folderBox->setText(u"/"_s);
    folderBox->setText(Dossier);
    PvIIndex = Index;
}
