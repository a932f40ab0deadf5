#pragma once

// The program's run once the application object exists: connects the lower layers' hooks, loads
// the main window, runs the event loop until the main window's unload, writes the last log lines.
// Returns the exit code.
int runProgram();
