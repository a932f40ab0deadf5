#include "publishing/frm_setup_ftp_test.h"

#include <QFormLayout>

#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

FrmSetupFTPTest::FrmSetupFTPTest()
    : QWidget(nullptr, Qt::Window) {
    setObjectName(u"FrmSetupFTPTest"_s);
    setWindowTitle(u"Test de la connexion FTP"_s);
    auto* layout = new QFormLayout(this);
    const auto champ = [&](platform::controls::TextBox*& box, const QString& nom,
                           const QString& libelle) {
        box = new platform::controls::TextBox(this);
        box->setObjectName(nom);
        layout->addRow(libelle, box);
    };
    champ(TexteServeur, u"TexteServeur"_s, u"Serveur"_s);
    champ(TextePort, u"TextePort"_s, u"Port"_s);
    champ(TexteUser, u"TexteUser"_s, u"Utilisateur"_s);
    champ(TextePW, u"TextePW"_s, u"Mot de passe"_s);
    champ(TexteDossier, u"TexteDossier"_s, u"Dossier"_s);
    TextePW->setPasswordMask(true);
}

// TODO(publishing): the connection and the walk down the remote folder.
void FrmSetupFTPTest::TesterCnx(const QString& Serveur, int32_t Port, const QString& User,
                                const QString& Password, const QString& Dossier, int16_t Index) {
    TesterCnxObserver::notify(Serveur, Port, User, Password, Dossier, Index);
    TexteServeur->setText(Serveur);
    TextePort->setText(QString::number(Port));
    TexteUser->setText(User);
    TextePW->setText(Password);
    TexteDossier->setText(u"/"_s);
    TexteDossier->setText(Dossier);
    PvIIndex = Index;
}
