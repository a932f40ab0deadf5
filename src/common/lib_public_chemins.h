#pragma once

#include <QString>

namespace Lib_Public {

// A path split into folder (with its "\"), file title and extension (with its ".").
struct TRepFicExt {
    QString Rep;
    QString Fic;
    QString Ext;
};
// The one shared split record, overwritten by every split.
extern TRepFicExt PbTRepFicExt;

// Splits a path into PbTRepFicExt.
void EclateRepFicExt(const QString& chemin);

} // namespace Lib_Public
