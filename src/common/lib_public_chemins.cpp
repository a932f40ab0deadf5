/*
 * Prepares path texts: adds trailing separators, splits a path, cleans folder names and checks
 * file names, working on the text alone; it also picks a free file number. The split leaves its
 * result in the shared PbTRepFicExt, so a second call replaces the parts of the first.
 */
#include "common/lib_public_chemins.h"

#include "common/errors.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "platform/win/file_system.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

TRepFicExt PbTRepFicExt;

namespace {

QString withSeparator(const QString& pathText, QChar separator) {
    if (pathText.isEmpty() || pathText.back() == separator) {
        return pathText;
    }
    return pathText + separator;
}

// Repeats because one pass can form new matches: two spaces before a "\" need two passes. `with`
// must not contain `what`, or the loop never ends.
void replaceEvery(QString& text, const QString& what, const QString& with) {
    while (text.contains(what)) {
        text.replace(what, with);
    }
}

} // namespace

QString CheckRep(const QString& pathText) {
    return withSeparator(pathText, u'\\');
}

QString CheckRepFTP(const QString& pathText) {
    return withSeparator(pathText, u'/');
}

void EclateRepFicExt(const QString& pathText) {
    common::ErrorScope scope(u"Lib_Public:EclateRepFicExt"_s);
    scope.step([&] {
        const QString path = common::trimBlanks(pathText);
        PbTRepFicExt = {.Rep = path, .Fic = {}, .Ext = {}};
        if (path.isEmpty()) {
            return;
        }
        qsizetype extensionAt = -1; // 0-based position of the extension's dot
        // Walks back from the end: the first dot met starts the extension, the first "\" ends the
        // folder. "C:\Son\a.b.mp3" gives "C:\Son\", "a.b" and ".mp3"; in a plain "a.mp3" the
        // folder is empty.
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
        // "..." goes before "..", which would otherwise take two of its dots and leave one.
        text.remove(u"..."_s);
        text.remove(u".."_s);
        text.remove(u'%');
        // The first two characters keep their colon, for a drive: "C:\a:b" becomes "C:\a b".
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

bool NomFichierCorrect(const QString& fileName) {
    // A drive root accepts the name at once; the colon test below would otherwise refuse it.
    if (fileName.contains(u":\\"_s)) {
        return true;
    }
    for (const QChar c : {u'*', u':', u'?', u'"', u'|'}) {
        if (fileName.contains(c)) {
            return false;
        }
    }
    return true;
}

int16_t CheckFreeFile(const QString& caller, bool trace) {
    common::ErrorScope scope(u"Lib_Public:CheckFreeFile"_s);
    const int16_t number = platform::win::fs::lowestFreeFileNumber();
    // 0 means that no number is free; the caller gets it back after the report and must check for
    // it.
    if (number == 0) {
        scope.report(common::err::TooManyFiles);
        return 0;
    }
    if (trace && number != 1) {
        TraceLog(-1, -1, -1, u"FreeFile #: %1 |Sub: %2"_s.arg(number).arg(caller), false, true);
    }
    return number;
}

} // namespace Lib_Public
