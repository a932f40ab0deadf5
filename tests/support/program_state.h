#pragma once

namespace testsupport {

// Puts every module that keeps state of its own back as at start, and every seam back to the
// real service: what a test leaves behind never reaches the next one, whatever their order.
void resetProgramState();

// The same for the layers above the database when the test binary links them (the program
// layer's resetProgramLayer); resetProgramState runs it once the seams are back. Each binary
// links one definition: tests/support/world/ holds both, chosen by tests/CMakeLists.txt.
void resetUpperLayers();

} // namespace testsupport
