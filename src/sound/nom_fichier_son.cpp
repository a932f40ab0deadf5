#include "sound/nom_fichier_son.h"

#include <array>

#include "common/date_vb.h"
#include "common/lib_public_chemins.h"

using namespace Qt::StringLiterals;

namespace sound {

QString cleanInsertedValue(const QString& valeur) {
    static const QString refuses = u"\\/:*?\"<>|"_s;
    QString propre;
    propre.reserve(valeur.size());
    for (const QChar c : valeur) {
        if (c == u'.' && propre.endsWith(u'.')) {
            continue;
        }
        propre += refuses.contains(c) || c.category() == QChar::Other_Control ? u'_' : c;
    }
    return propre;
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
        {u"<Ordre_Article>"_s, &values.articleOrdre},
        {u"<Lib_TK>"_s, &values.libTK},
        {u"<Lib_Categorie>"_s, &values.libCategorie},
    }};

    // One pass: each field is replaced where it stands and inserted values are never read again,
    // so a value that holds a field (its own included) stays as it is.
    QString nom;
    nom.reserve(pattern.size() + 32);
    qsizetype pos = 0;
    while (pos < pattern.size()) {
        const qsizetype ouvrant = pattern.indexOf(u'<', pos);
        const qsizetype fermant = ouvrant < 0 ? -1 : pattern.indexOf(u'>', ouvrant + 1);
        if (fermant < 0) {
            nom += QStringView(pattern).mid(pos);
            break;
        }
        nom += QStringView(pattern).mid(pos, ouvrant - pos);
        const QStringView champ = QStringView(pattern).mid(ouvrant, fermant - ouvrant + 1);
        const Keyword* trouve = nullptr;
        for (const Keyword& k : keywords) {
            if (champ.compare(k.field, Qt::CaseInsensitive) == 0) {
                trouve = &k;
                break;
            }
        }
        if (trouve != nullptr) {
            nom += cleanInsertedValue(*trouve->value);
        } else {
            QString picture = champ.toString();
            picture.remove(u'<');
            picture.remove(u'>');
            nom += common::formatPicture(date, picture, common::MonthNames::Regional,
                                         common::MinutesAfterHour::UntilCode);
        }
        pos = fermant + 1;
    }

    const QString extension = u'.' + uploadFormat;
    Lib_Public::EclateRepFicExt(nom);
    if (Lib_Public::PbTRepFicExt.Ext.compare(extension, Qt::CaseInsensitive) == 0) {
        return nom;
    }
    return nom + extension;
}

} // namespace sound
