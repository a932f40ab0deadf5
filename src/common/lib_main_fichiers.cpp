#include "common/lib_main_fichiers.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/win/msgbox.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {

QString PbSDossierSelection;

// TODO(ini): the file operations issue's full versions with their log lines.
bool File_Exist(const QString& nomFichier, const QString& appelant, bool nonVide) {
    Q_UNUSED(appelant);
    if (nomFichier.trimmed().isEmpty()) {
        return false;
    }
    const QFileInfo info(platform::win::toNativePath(nomFichier));
    return info.exists() && (!nonVide || info.size() > 0);
}

void CheckAndCreateFolder(const QString& dossier, bool signalerEchec) {
    Q_UNUSED(signalerEchec);
    if (!dossier.trimmed().isEmpty()) {
        QDir().mkpath(platform::win::toNativePath(dossier));
    }
}

double CheckFreeSpace(const QString& racine) {
    const QStorageInfo info(platform::win::toNativePath(racine));
    return info.isValid() ? static_cast<double>(info.bytesAvailable()) : 0.0;
}

QString LibSize(double octets) {
    const char16_t* unites[] = {u" Ko", u" Mo", u" Go", u" To"};
    double valeur = octets / 1024.0;
    int u = 0;
    while (valeur >= 1024.0 && u < 3) {
        valeur /= 1024.0;
        ++u;
    }
    QString texte = QString::number(valeur, 'f', 2).replace(u'.', u',');
    return texte + QString::fromUtf16(unites[u]);
}

void resetFolderMemory() {}

QString SelectionDossier(QWidget* form, const QString& cheminDepart, const QString& titre) {
    PbSDossierSelection = cheminDepart;
    platform::win::FileDialogRequest demande;
    demande.kind = platform::win::FileDialogRequest::Kind::Folder;
    demande.title = titre;
    demande.initialFolder = cheminDepart;
    const std::optional<QString> choix = platform::win::showFileDialog(demande, form);
    if (!choix || choix->isEmpty()) {
        return u"*"_s;
    }
    return choix->endsWith(u'\\') ? *choix : *choix + u'\\';
}

} // namespace Lib_Main
