#pragma once

#include <functional>

namespace Lib_Public {

// Ends the program at once, without the main window's shutdown steps (the database layer's
// Abort, the abandoned base chooser): every line logged so far goes to the day file first. Tests
// install a replacement, called after the log is written, and the call then returns.
void endProgramNow(int code = 1);
void setEndProgramNowForTests(std::function<void()> replacement);

// While one lives, endProgramNow runs its `note` before the log's last write: work that such an
// end drops (a waiting publication request) says so in the day file. Notes run newest first.
class EndNote {
public:
    explicit EndNote(std::function<void()> note);
    ~EndNote();
    EndNote(const EndNote&) = delete;
    EndNote& operator=(const EndNote&) = delete;

    // Runs every living note, newest first.
    static void runAll();

private:
    std::function<void()> m_note;
};

// Makes a lost display end the program as endProgramNow does: the window system's library ends
// the process on the spot when its connection breaks, and only says so first. Installed once, by
// the program; a message handler installed before keeps receiving every message.
void installEndOnLostDisplay();

// The last write of the program, at any end: every line logged so far goes to the day file, and
// what cannot reach it goes to the standard error.
void writeLogAtEnd();

} // namespace Lib_Public
