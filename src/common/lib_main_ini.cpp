#include "common/lib_main_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/win/ansi.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {
namespace {

// TODO(ini): minimal profile reader and writer until the INI issue's profile layer lands.
QStringList lignes(const QString& natif)
{
    QFile f(natif);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString texte = platform::win::fromAnsi(f.readAll());
    texte.remove(u'\r');
    QStringList resultat = texte.split(u'\n');
    if (!resultat.isEmpty() && resultat.last().isEmpty()) {
        resultat.removeLast();
    }
    return resultat;
}

bool estSection(const QString& ligne)
{
    const QString t = ligne.trimmed();
    return t.startsWith(u'[') && t.contains(u']');
}

bool estLaSection(const QString& ligne, const QString& section)
{
    const QString t = ligne.trimmed();
    return estSection(ligne) &&
           t.mid(1, t.indexOf(u']') - 1).trimmed().compare(section.trimmed(),
                                                          Qt::CaseInsensitive) == 0;
}

qsizetype ligneCle(const QStringList& l, qsizetype debut, const QString& cle)
{
    for (qsizetype i = debut; i < l.size() && !estSection(l[i]); ++i) {
        const qsizetype egal = l[i].indexOf(u'=');
        if (egal > 0 && l[i].left(egal).trimmed().compare(cle.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut)
{
    const QStringList l = lignes(platform::win::toNativePath(fichier));
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (estLaSection(l[i], section)) {
            const qsizetype k = ligneCle(l, i + 1, cle);
            if (k >= 0) {
                QString v = l[k].mid(l[k].indexOf(u'=') + 1).trimmed();
                if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
                    v = v.mid(1, v.size() - 2);
                }
                return v;
            }
            return defaut;
        }
    }
    return defaut;
}

bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur)
{
    if (section.trimmed().isEmpty() || cle.trimmed().isEmpty()) {
        return false;
    }
    const QString natif = platform::win::toNativePath(fichier);
    QStringList l = lignes(natif);
    const QString entree = cle + u'=' + valeur;
    qsizetype s = 0;
    while (s < l.size() && !estLaSection(l[s], section)) {
        ++s;
    }
    if (s == l.size()) {
        l << u'[' + section + u']' << entree;
    } else if (const qsizetype k = ligneCle(l, s + 1, cle); k >= 0) {
        l[k] = entree;
    } else {
        qsizetype fin = s + 1;
        while (fin < l.size() && !estSection(l[fin])) {
            ++fin;
        }
        while (fin > s + 1 && l[fin - 1].trimmed().isEmpty()) {
            --fin;
        }
        l.insert(fin, entree);
    }
    QDir().mkpath(QFileInfo(natif).absolutePath());
    QFile f(natif);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return f.write(platform::win::toAnsi(l.join(u"\r\n"_s) + u"\r\n"_s)) >= 0;
}

} // namespace Lib_Main
