#pragma once

namespace testsupport {

// Puts every module that keeps state of its own back as at start, and every seam back to the
// real service: what a test leaves behind never reaches the next one, whatever their order.
void resetProgramState();

} // namespace testsupport
