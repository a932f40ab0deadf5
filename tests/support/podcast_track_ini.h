#pragma once

#include <QString>
#include <vector>

#include "ftp_server.h"
#include "ini_file.h"

namespace testsupport {

// The per-track file of an automatic podcast as the on-air system writes it: the test FTP
// server's account on 127.0.0.1:`ftpPort` and its "/auto/" folder, a 48 kHz "Jingle", and the
// suite sound `sound` of song 00000001.
inline std::vector<IniSection> podcastTrackSections(int ftpPort, const QString& sound) {
    using namespace Qt::StringLiterals;
    return {
        {u"FTP"_s,
         {{u"Server"_s, u"127.0.0.1"_s},
          {u"NoPort"_s, QString::number(ftpPort)},
          {u"User"_s, FtpServer::user()},
          {u"Pw"_s, FtpServer::password()},
          {u"Cnx"_s, u"1"_s}}},
        {u"Son"_s,
         {{u"NomExport"_s, u"Jingle"_s},
          {u"DossierExport"_s, u"/auto/"_s},
          {u"Fréquence"_s, u"48000"_s}}},
        {u"Image"_s, {{u"NomExport"_s, u"x"_s}}},
        {u"XML"_s,
         {{u"NomExport"_s, u"x"_s},
          {u"Emission"_s, u"Émission du matin & co"_s},
          {u"Description"_s, u"L'invité"_s}}},
        {u"CodeMorceau"_s, {{u"Id"_s, u"00000001"_s}}},
        {u"FichierSon"_s, {{u"Serveur"_s, sound}}},
    };
}

} // namespace testsupport
