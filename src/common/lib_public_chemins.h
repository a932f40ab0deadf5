#pragma once

#include <QString>

namespace Lib_Public {

// A path split into folder (with its "\"), file title and extension (with its ".").
struct TRepFicExt {
    QString Rep;
    QString Fic;
    QString Ext;
};
extern TRepFicExt PbTRepFicExt;

// The path with a trailing "\"; an empty path stays empty.
QString CheckRep(const QString& chemin);
// Splits a path into PbTRepFicExt.
void EclateRepFicExt(const QString& chemin);

} // namespace Lib_Public
