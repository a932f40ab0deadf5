#include "common/lib_public_log.h"

#include <QDebug>

#include "common/log_lists.h"

namespace Lib_Public {

// TODO(log): the log list, the day file and the incidents list.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte, bool incident,
              bool ecritureAutorisee)
{
    Q_UNUSED(ecritureAutorisee);
    qInfo().noquote() << col1 << col2 << col3 << (incident ? "!" : " ") << texte;
    common::logControls().ListeLogTemp.append(texte);
}

void TraceLogForce(QStringList& liste, QString& dateTexte, bool hier)
{
    Q_UNUSED(dateTexte);
    Q_UNUSED(hier);
    liste.clear();
}

} // namespace Lib_Public
