/*
 * Passes the upper-layer reset on to the program's own reset.
 */
#include "mainwindow/program_reset.h"
#include "program_state.h"

namespace testsupport {

void resetUpperLayers() {
    program::resetProgramLayer();
}

} // namespace testsupport
