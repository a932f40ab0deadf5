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
QStringList readLines(const QString& native) {
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = platform::win::fromAnsi(f.readAll());
    text.remove(u'\r');
    return text.split(u'\n');
}

bool isSection(const QString& line, const QString& section) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']') &&
           t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
}

qsizetype keyLine(const QStringList& lines, qsizetype from, const QString& cle) {
    for (qsizetype i = from; i < lines.size() && !lines[i].trimmed().startsWith(u'['); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq > 0 && lines[i].left(eq).trimmed().compare(cle, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut) {
    const QStringList lines = readLines(platform::win::toNativePath(fichier));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i], section)) {
            const qsizetype k = keyLine(lines, i + 1, cle);
            if (k >= 0) {
                QString v = lines[k].mid(lines[k].indexOf(u'=') + 1).trimmed();
                if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
                    v = v.mid(1, v.size() - 2);
                }
                return v;
            }
        }
    }
    return defaut;
}

bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur) {
    if (section.trimmed().isEmpty() || cle.trimmed().isEmpty()) {
        return false;
    }
    const QString native = platform::win::toNativePath(fichier);
    QStringList lines = readLines(native);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    const QString entry = cle + u'=' + valeur;
    qsizetype s = 0;
    while (s < lines.size() && !isSection(lines[s], section)) {
        ++s;
    }
    if (s == lines.size()) {
        lines << u'[' + section + u']' << entry;
    } else if (const qsizetype k = keyLine(lines, s + 1, cle); k >= 0) {
        lines[k] = entry;
    } else {
        lines.insert(s + 1, entry);
    }
    QDir().mkpath(QFileInfo(native).absolutePath());
    QFile f(native);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return f.write(platform::win::toAnsi(lines.join(u"\r\n"_s) + u"\r\n"_s)) >= 0;
}

} // namespace Lib_Main
