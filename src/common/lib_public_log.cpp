#include "common/lib_public_log.h"

#include <QDebug>

namespace Lib_Public {

// TODO(log): the log list, the day file and the incidents list.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte, bool incident,
              bool ecritureAutorisee) {
    Q_UNUSED(ecritureAutorisee);
    qInfo().noquote() << col1 << col2 << col3 << (incident ? "!" : " ") << texte;
}

// TODO(log): the log issue's version.
void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
                     const QString& cadre, bool incident) {
    const QString frame = cadre.left(1).repeated(texte.size());
    TraceLog(col1, col2, col3, frame, false, true);
    TraceLog(col1, col2, col3, texte, incident, true);
    TraceLog(col1, col2, col3, frame, false, true);
}

} // namespace Lib_Public
