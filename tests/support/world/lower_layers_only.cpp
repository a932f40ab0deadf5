#include "program_state.h"

namespace testsupport {

// The binary links no layer above the database: nothing more to reset.
void resetUpperLayers() {}

} // namespace testsupport
