#include "common/lib_public_chemins.h"

#include "common/errors.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "platform/win/file_system.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

TRepFicExt PbTRepFicExt;

namespace {

QString withSeparator(const QString& chemin, QChar separator) {
    if (chemin.isEmpty() || chemin.back() == separator) {
        return chemin;
    }
    return chemin + separator;
}

void replaceEvery(QString& text, const QString& what, const QString& with) {
    while (text.contains(what)) {
        text.replace(what, with);
    }
}

} // namespace

QString CheckRep(const QString& chemin) {
    return withSeparator(chemin, u'\\');
}

QString CheckRepFTP(const QString& chemin) {
    return withSeparator(chemin, u'/');
}

void EclateRepFicExt(const QString& chemin) {
    common::ErrorScope scope(u"Lib_Public:EclateRepFicExt"_s);
    scope.step([&] {
        const QString path = common::trimBlanks(chemin);
        PbTRepFicExt = {.Rep = path, .Fic = {}, .Ext = {}};
        if (path.isEmpty()) {
            return;
        }
        qsizetype extensionAt = -1; // 0-based position of the extension's dot
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            const QChar c = path.at(i);
            if (c == u'.' && PbTRepFicExt.Ext.isEmpty()) {
                extensionAt = i;
                PbTRepFicExt.Ext = path.mid(i);
                continue;
            }
            if (i == 0 || c == u'\\') {
                const qsizetype folderLength = c == u'\\' ? i + 1 : i;
                PbTRepFicExt.Rep = path.left(folderLength);
                const qsizetype end = extensionAt >= 0 ? extensionAt : path.size();
                PbTRepFicExt.Fic =
                    path.mid(folderLength, std::max<qsizetype>(0, end - folderLength));
                return;
            }
        }
    });
}

QString NettoieNomDeDossier(const QString& dossier) {
    common::ErrorScope scope(u"Lib_Public:NettoieNomDeDossier"_s);
    QString text = dossier;
    scope.step([&] {
        for (const QChar c : {u'/', u'*', u'?', u'"', u'<', u'>', u'|', u','}) {
            text.replace(c, u' ');
        }
        text.remove(u"..."_s);
        text.remove(u".."_s);
        text.remove(u'%');
        if (text.size() > 2) {
            const QString head = text.left(2);
            QString rest = text.mid(2);
            rest.replace(u':', u' ');
            rest.replace(u"   "_s, u" "_s);
            text = head + rest;
        }
        replaceEvery(text, u" \\"_s, u"\\"_s);
        text = common::trimBlanks(text);
    });
    return text;
}

bool NomFichierCorrect(const QString& nomFichier) {
    if (nomFichier.contains(u":\\"_s)) {
        return true;
    }
    for (const QChar c : {u'*', u':', u'?', u'"', u'|'}) {
        if (nomFichier.contains(c)) {
            return false;
        }
    }
    return true;
}

int16_t CheckFreeFile(const QString& appelant, bool trace) {
    common::ErrorScope scope(u"Lib_Public:CheckFreeFile"_s);
    const int16_t numero = platform::win::fs::lowestFreeFileNumber();
    if (numero == 0) {
        scope.report(common::err::TooManyFiles);
        return 0;
    }
    if (trace && numero != 1) {
        TraceLog(-1, -1, -1, u"FreeFile #: %1 |Sub: %2"_s.arg(numero).arg(appelant), false, true);
    }
    return numero;
}

} // namespace Lib_Public
