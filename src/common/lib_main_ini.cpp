#include "common/lib_main_ini.h"

namespace Lib_Main {

// TODO(ini): minimal body until the registry store lands: every value reads as missing.
int32_t GetRegValue(int32_t root, const QString& keyPath, const QString& valueName,
                    QString& value) {
    Q_UNUSED(root);
    Q_UNUSED(valueName);
    value.clear();
    return keyPath.isEmpty() ? 1010 : 0;
}

} // namespace Lib_Main
