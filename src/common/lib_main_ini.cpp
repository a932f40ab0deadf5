#include "common/lib_main_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/win/ansi.h"
#include "platform/win/paths.h"

namespace Lib_Main {
namespace {

// TODO(ini): minimal bodies until the profile functions land.
QString nativeIni(const QString& fichier) {
    QString f = fichier.trimmed();
    if (!f.contains(u'\\') && !f.contains(u'/')) {
        f = QStringLiteral("C:\\Windows\\") + f;
    }
    return platform::win::toNativePath(f);
}

QStringList readLines(const QString& native) {
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = platform::win::fromAnsi(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

bool isSection(const QString& line, const QString& section) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']') &&
           t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
}

bool isKey(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(u'=');
    return eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut) {
    const QStringList lines = readLines(nativeIni(fichier));
    bool inSection = false;
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(u'[')) {
            inSection = isSection(line, section);
        } else if (inSection && isKey(line, cle)) {
            QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
                v = v.mid(1, v.size() - 2);
            }
            return v;
        }
    }
    return defaut;
}

bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur) {
    if (section.isEmpty() || cle.isEmpty()) {
        return false;
    }
    const QString native = nativeIni(fichier);
    QStringList lines = readLines(native);
    const QString entry = cle + u'=' + valeur;
    qsizetype sectionAt = -1;
    qsizetype lastKey = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(u'[')) {
            if (sectionAt >= 0) {
                break;
            }
            if (isSection(lines[i], section)) {
                sectionAt = i;
                lastKey = i;
            }
        } else if (sectionAt >= 0) {
            if (isKey(lines[i], cle)) {
                lines[i] = entry;
                sectionAt = -2;
                break;
            }
            if (!lines[i].trimmed().isEmpty()) {
                lastKey = i;
            }
        }
    }
    if (sectionAt == -1) {
        lines << u'[' + section + u']' << entry;
    } else if (sectionAt >= 0) {
        lines.insert(lastKey + 1, entry);
    }
    QDir().mkpath(QFileInfo(native).absolutePath());
    QSaveFile out(native);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    out.write(platform::win::toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return out.commit();
}

int32_t GetRegValue(int32_t racine, const QString& cle, const QString& nomValeur, QString& valeur) {
    Q_UNUSED(racine);
    Q_UNUSED(cle);
    Q_UNUSED(nomValeur);
    valeur.clear();
    return 0;
}

} // namespace Lib_Main
