/*
 * Installs the error reporter first, then connects the debug window to the log.
 */
#include "common/program_hooks.h"

#include "common/frm_debug_ecran.h"
#include "common/lib_public_erreurs.h"

namespace common {

void installProgramHooks() {
    Lib_Public::installErrorReporter();
    FrmDebugEcran::connectToLog();
}

} // namespace common
