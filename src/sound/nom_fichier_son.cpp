/*
 * Builds the file name of a sound from a pattern whose fields stand between "<" and ">". A known
 * field takes its value, cleaned for use in a file name; another one is read as a date picture.
 * The extension of the upload format is then added unless the name already ends with it. A
 * separate test recognises a path whose file name has nothing before its extension.
 */
#include "sound/nom_fichier_son.h"

#include <algorithm>
#include <array>

#include "common/date_vb.h"
#include "common/lib_public_chemins.h"

using namespace Qt::StringLiterals;

namespace sound {

// Each refused or control character becomes "_" and a run of dots shrinks to one, so "Info 12/05:
// midi..." gives "Info 12_05_ midi.". A value can thus add neither a folder separator nor a ".."
// to the path.
QString cleanInsertedValue(const QString& raw) {
    static const QString refuses = u"\\/:*?\"<>|"_s;
    QString cleaned;
    cleaned.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == u'.' && cleaned.endsWith(u'.')) {
            continue;
        }
        cleaned += refuses.contains(c) || c.category() == QChar::Other_Control ? u'_' : c;
    }
    return cleaned;
}

QString buildSoundName(const QString& pattern, const common::DateVb& date,
                       const PatternValues& values, const QString& uploadFormat) {
    struct Keyword {
        QString field;
        const QString* value;
    };
    const std::array<Keyword, 7> keywords{{
        {u"<Id_Emission>"_s, &values.emissionId},
        {u"<Titre_Emission>"_s, &values.emissionLib},
        {u"<Id_Article>"_s, &values.articleId},
        {u"<Titre_Article>"_s, &values.articleLib},
        {u"<Ordre_Article>"_s, &values.articleOrder},
        {u"<Lib_TK>"_s, &values.libTK},
        {u"<Lib_Categorie>"_s, &values.categoryLabel},
    }};

    // One pass: each field is replaced where it stands and inserted values are never read again,
    // so a value that holds a field (its own included) stays as it is.
    QString name;
    name.reserve(pattern.size() + 32);
    qsizetype pos = 0;
    while (pos < pattern.size()) {
        const qsizetype opening = pattern.indexOf(u'<', pos);
        const qsizetype closing = opening < 0 ? -1 : pattern.indexOf(u'>', opening + 1);
        // A "<" that is never closed is no field: the rest of the pattern is copied as it stands.
        if (closing < 0) {
            name += QStringView(pattern).mid(pos);
            break;
        }
        // The pattern's own text is not cleaned, so a "\" written there still separates folders.
        name += QStringView(pattern).mid(pos, opening - pos);
        const QStringView champ = QStringView(pattern).mid(opening, closing - opening + 1);
        const Keyword* found = nullptr;
        for (const Keyword& k : keywords) {
            if (champ.compare(k.field, Qt::CaseInsensitive) == 0) {
                found = &k;
                break;
            }
        }
        if (found != nullptr) {
            name += cleanInsertedValue(*found->value);
        } else {
            // Every bracket is removed, since a field such as "<<yyyy>" runs from the first "<"
            // and holds a second one.
            QString picture = champ.toString();
            picture.remove(u'<');
            picture.remove(u'>');
            name += common::formatPicture(date, picture, common::MonthNames::Regional,
                                          common::MinutesAfterHour::UntilCode);
        }
        pos = closing + 1;
    }

    const QString extension = u'.' + uploadFormat;
    // The split goes into the shared PbTRepFicExt, replacing what an earlier caller left there, so
    // it is read at once. For the format "mp3", "flash.MP3" is kept and "flash.v2" becomes
    // "flash.v2.mp3".
    Lib_Public::EclateRepFicExt(name);
    if (Lib_Public::PbTRepFicExt.Ext.compare(extension, Qt::CaseInsensitive) == 0) {
        return name;
    }
    return name + extension;
}

bool nameIsOnlyExtension(const QString& path) {
    // Without a separator both searches give -1, and the name then starts at 0, the whole path.
    const qsizetype folderEnd = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString file = path.mid(folderEnd + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString stem = dot >= 0 ? file.left(dot) : file;
    // An empty stem passes, so ".mp3" and a path ending in "\" both give True, as does " ..mp3";
    // "a.mp3" gives False.
    return std::all_of(stem.begin(), stem.end(), [](QChar c) { return c == u'.' || c.isSpace(); });
}

} // namespace sound
