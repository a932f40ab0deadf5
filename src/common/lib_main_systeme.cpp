#include "common/lib_main_systeme.h"

#include <QSysInfo>

namespace Lib_Main {

// TODO(config): the system facts issue's full versions (shares table, log line).
QString ComputerName() { return QSysInfo::machineHostName().toUpper(); }

QString ChangeUNCFolder2LocalFolder(int16_t colonne, const QString& dossier,
                                    const QString& ordinateur)
{
    Q_UNUSED(colonne);
    Q_UNUSED(ordinateur);
    return dossier;
}

} // namespace Lib_Main
